// HiScore.cpp -- the ten best games: entering a game, and the table's text both ways.
#include "rules/HiScore.h"

#include <cstdio>
#include <cstring>

namespace {

// Both marker lines include their newline, so HiScoreParse can compare them byte for byte.
// Changing either one makes every table already saved read as HS_FOREIGN.
const char kVersionLine[] = "quillmoor hiscore 1\n";
const char kEndLine[] = "end\n";
const long long kMaxValue = 999999999;

bool LeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Splits the number by division: 20240229 gives 2024, 2 and 29, and passes because the leap year
// raises February's 28 to 29; 20230229 fails. A date of 0 fails on the year. The month is checked
// before it indexes the table of days.
bool CalendarDate(int date)
{
    const int year = date / 10000, month = date / 100 % 100, day = date % 100;
    if (year < 1970 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int last = days[month - 1] + (month == 2 && LeapYear(year) ? 1 : 0);
    return day <= last;
}

// A decimal number of one digit or more at p, up to end; saturates above kMaxValue so that
// an absurd number is out of range rather than wrapped. Null when p holds no digit.
const char* Number(const char* p, const char* end, long long& value)
{
    if (p == end || *p < '0' || *p > '9') return nullptr;
    value = 0;
    for (; p != end && *p >= '0' && *p <= '9'; p++) {
        value = value * 10 + (*p - '0');
        // A clamped value times ten still fits a long long, so a digit run of any length cannot
        // overflow. The remaining digits are consumed all the same, which leaves p on the
        // separator.
        if (value > kMaxValue) value = kMaxValue + 1;
    }
    return p;
}

}  // namespace

bool HiScoreValid(const HiScoreEntry& e)
{
    return e.points >= 1 && e.points <= kMaxValue && CalendarDate(e.date) && e.turns >= 0 && e.turns <= kMaxValue;
}

int HiScoreInsert(HiScoreTable& table, const HiScoreEntry& e)
{
    if (!HiScoreValid(e)) return 0;
    int at = 0;
    while (at < table.count && table.entries[at].points >= e.points) at++;
    // Only a full table whose ten games all have at least as many points lets the search get this
    // far.
    if (at == kHiScoreEntries) return 0;
    // A full table shifts from index 9, overwriting the tenth game; otherwise the shift starts at
    // the first unused slot. With 10 games and at = 3, entries 3 to 8 move to 4 to 9.
    const int last = table.count < kHiScoreEntries ? table.count : kHiScoreEntries - 1;
    for (int i = last; i > at; i--) table.entries[i] = table.entries[i - 1];
    table.entries[at] = e;
    if (table.count < kHiScoreEntries) table.count++;
    return at + 1;
}

size_t HiScoreFormat(const HiScoreTable& table, char* text, size_t capacity)
{
    size_t len = 0;
    auto put = [&](const char* s) {
        const size_t n = std::strlen(s);
        // An exact fit is refused as well, because the terminating zero needs a byte of its own.
        if (len + n >= capacity) return false;
        std::memcpy(text + len, s, n);
        len += n;
        text[len] = 0;
        return true;
    };
    if (!put(kVersionLine)) return 0;
    for (int i = 0; i < table.count && i < kHiScoreEntries; i++) {
        char line[48];
        const HiScoreEntry& e = table.entries[i];
        std::snprintf(line, sizeof line, "%d %d %d\n", e.points, e.date, e.turns);
        if (!put(line)) return 0;
    }
    if (!put(kEndLine)) return 0;
    return len;
}

HiScoreParseResult HiScoreParse(const char* text, size_t length, HiScoreTable& table)
{
    table.count = 0;
    const size_t versionLen = sizeof kVersionLine - 1, endLen = sizeof kEndLine - 1;
    // The minimum length keeps both comparisons below inside the text and stops the two marker
    // lines from overlapping.
    if (length > kHiScoreTextMax || length < versionLen + endLen) return HS_FOREIGN;
    if (std::memcmp(text, kVersionLine, versionLen) != 0) return HS_FOREIGN;
    if (std::memcmp(text + length - endLen, kEndLine, endLen) != 0) return HS_FOREIGN;

    const char* p = text + versionLen;
    const char* const end = text + length - endLen;
    // Entries are gathered in a local table, so a bad line halfway through leaves the caller's
    // table empty, not partly filled.
    HiScoreTable read = {};
    int lines = 0;
    while (p != end) {
        if (++lines > kHiScoreEntries) return HS_FOREIGN;
        long long v[3];
        for (int k = 0; k < 3; k++) {
            p = Number(p, end, v[k]);
            if (!p || p == end) return HS_FOREIGN;
            if (*p++ != (k < 2 ? ' ' : '\n')) return HS_FOREIGN;
        }
        // Tested while still long long. Such a line is skipped but still counts towards the ten
        // allowed; a bad date or zero points is dropped by HiScoreInsert.
        const bool inRange = v[0] <= kMaxValue && v[1] <= kMaxValue && v[2] <= kMaxValue;
        if (!inRange) continue;
        // Entering each in file order keeps a hand-made order right and the ties' order as it was.
        HiScoreInsert(read, HiScoreEntry{(int)v[0], (int)v[1], (int)v[2]});
    }
    table = read;
    return HS_TABLE;
}
