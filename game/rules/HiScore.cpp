// HiScore.cpp -- the ten best games: entering a game, and the table's text both ways.
#include "rules/HiScore.h"

#include "core/GlyphSheet.h"

#include <cstdio>
#include <cstring>

namespace {

// The version written, and the first one, whose lines have no name.
const char kVersionLine[] = "quillmoor hiscore 2\n";
const char kFirstVersionLine[] = "quillmoor hiscore 1\n";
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

void HiScoreCleanName(const char* text, size_t length, char (&name)[kHiScoreNameBytes])
{
    size_t len = 0;
    int glyphs = 0;
    for (size_t i = 0; i < length;) {
        // The character at i, read from a copy that ends where the text does.
        char piece[5] = {0};
        for (size_t k = 0; k < 4 && i + k < length; k++) piece[k] = text[i + k];
        const char* p = piece;
        const char32_t c = piece[0] ? NextCharacter(p) : 0;
        const size_t n = piece[0] ? (size_t)(p - piece) : 1;
        i += n;
        const bool bad = c == kBadByte && n == 1;
        const bool control = c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
        if (bad || control || (c == ' ' && len == 0)) continue;
        if (glyphs == kHiScoreNameGlyphs || len + n >= sizeof name) break;
        std::memcpy(name + len, piece, n);
        len += n;
        glyphs++;
    }
    while (len > 0 && name[len - 1] == ' ') len--;
    name[len] = 0;
}

void HiScoreDateText(int date, char (&text)[11])
{
    // YYYYMMDD's digits with a hyphen after the year's and the month's.
    unsigned v = date < 0 ? 0u : (unsigned)date % 100000000u;
    for (int i = 9; i >= 0; i--) {
        if (i == 4 || i == 7) {
            text[i] = '-';
            continue;
        }
        text[i] = (char)('0' + v % 10);
        v /= 10;
    }
    text[10] = 0;
}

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
        if (len + n >= capacity) return false;
        std::memcpy(text + len, s, n);
        len += n;
        text[len] = 0;
        return true;
    };
    if (!put(kVersionLine)) return 0;
    for (int i = 0; i < table.count && i < kHiScoreEntries; i++) {
        char line[40];
        const HiScoreEntry& e = table.entries[i];
        std::snprintf(line, sizeof line, "%d %d %d", e.points, e.date, e.turns);
        // A name of another form would break the line: it is written as the table keeps names.
        char name[kHiScoreNameBytes];
        HiScoreCleanName(e.name, strnlen(e.name, sizeof e.name), name);
        if (!put(line) || (name[0] && (!put(" ") || !put(name))) || !put("\n")) return 0;
    }
    if (!put(kEndLine)) return 0;
    return len;
}

HiScoreParseResult HiScoreParse(const char* text, size_t length, HiScoreTable& table)
{
    table.count = 0;
    static_assert(sizeof kVersionLine == sizeof kFirstVersionLine, "the version lines are as long");
    const size_t versionLen = sizeof kVersionLine - 1, endLen = sizeof kEndLine - 1;
    if (length > kHiScoreTextMax || length < versionLen + endLen) return HS_FOREIGN;
    const bool named = std::memcmp(text, kVersionLine, versionLen) == 0;
    if (!named && std::memcmp(text, kFirstVersionLine, versionLen) != 0) return HS_FOREIGN;
    if (std::memcmp(text + length - endLen, kEndLine, endLen) != 0) return HS_FOREIGN;

    const char* p = text + versionLen;
    const char* const end = text + length - endLen;
    HiScoreTable read = {};
    int lines = 0;
    while (p != end) {
        if (++lines > kHiScoreEntries) return HS_FOREIGN;
        long long v[3];
        for (int k = 0; k < 3; k++) {
            p = Number(p, end, v[k]);
            if (!p || p == end) return HS_FOREIGN;
            if (k < 2 && *p++ != ' ') return HS_FOREIGN;
        }
        HiScoreEntry e = {(int)v[0], (int)v[1], (int)v[2], {0}};
        if (named && *p == ' ') {
            // The name: at least one byte, up to the line's end.
            const char* nameEnd = (const char*)std::memchr(p + 1, '\n', (size_t)(end - p - 1));
            if (!nameEnd || nameEnd == p + 1) return HS_FOREIGN;
            HiScoreCleanName(p + 1, (size_t)(nameEnd - p - 1), e.name);
            p = nameEnd;
        }
        if (*p++ != '\n') return HS_FOREIGN;
        const bool inRange = v[0] <= kMaxValue && v[1] <= kMaxValue && v[2] <= kMaxValue;
        if (!inRange) continue;
        // Entering each in file order keeps a hand-made order right and the ties' order as it was.
        HiScoreInsert(read, e);
    }
    table = read;
    return HS_TABLE;
}
