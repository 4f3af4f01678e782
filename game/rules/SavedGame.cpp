// SavedGame.cpp -- the kept game's text both ways, and taking it up or keeping it in its file.
#include "rules/SavedGame.h"
#include "core/Text.h"

#include "core/Files.h"
#include "rules/FolderFile.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <unistd.h>

const char* savedGamePath = kSavedGameFile;

namespace {

const char kVersionLine[] = "quillmoor game 1\n";
const long long kMaxValue = 999999999;
// A game that keeps or takes up its game holds the lock only for a few milliseconds.
const int kLockTries = 100;

// Reads one line "<key> <value>\n" at p; the value's characters go to value (up to its
// capacity - 1, zero-terminated). Null when the line is not that line.
const char* Line(const char* p, const char* end, const char* key, char* value, size_t capacity)
{
    const size_t k = std::strlen(key);
    if ((size_t)(end - p) < k + 1 || std::memcmp(p, key, k) != 0 || p[k] != ' ') return nullptr;
    p += k + 1;
    size_t n = 0;
    while (p != end && *p != '\n') {
        if (n + 1 >= capacity) return nullptr;
        value[n++] = *p++;
    }
    if (p == end || n == 0) return nullptr;
    value[n] = 0;
    return p + 1;
}

// A decimal number of one to nine digits, nothing else.
bool Decimal(const char* s, long long& v)
{
    const size_t n = std::strlen(s);
    if (n == 0 || n > 9) return false;
    v = 0;
    for (size_t i = 0; i < n; i++) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    return v <= kMaxValue;
}

// `count` digits, each from lo to hi.
bool Digits(const char* s, size_t count, char lo, char hi)
{
    if (std::strlen(s) != count) return false;
    for (size_t i = 0; i < count; i++)
        if (s[i] < lo || s[i] > hi) return false;
    return true;
}

uint32_t FloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

}  // namespace

size_t FormatSavedGame(const Game& g, float view, char* text, size_t capacity)
{
    char board[82], next[6];
    for (int i = 0; i < 81; i++) board[i] = (char)('0' + (&g.board[0][0])[i]);
    board[81] = 0;
    for (int i = 0; i < 5; i++) next[i] = (char)('0' + g.incoming[i]);
    next[5] = 0;
    const int n = std::snprintf(text, capacity,
                                "%sboard %s\nnext %s\npoints %d\nturns %d\nlaunches %d\narmed %d\nview %08x\nend\n",
                                kVersionLine, board, next, g.score, g.turns, g.launches, g.rrr ? 0 : 1,
                                (unsigned)FloatBits(view));
    return n > 0 && (size_t)n < capacity ? (size_t)n : 0;
}

bool ParseSavedGame(const char* text, size_t length, Game& g, float& view)
{
    const size_t versionLen = sizeof kVersionLine - 1;
    if (length > kSavedGameTextMax || length < versionLen || std::memcmp(text, kVersionLine, versionLen) != 0)
        return false;
    const char* p = text + versionLen;
    const char* const end = text + length;
    char board[83], next[7], points[11], turns[11], launches[3], armed[3], bits[10];
    if (!(p = Line(p, end, "board", board, sizeof board)) || !(p = Line(p, end, "next", next, sizeof next)) ||
        !(p = Line(p, end, "points", points, sizeof points)) || !(p = Line(p, end, "turns", turns, sizeof turns)) ||
        !(p = Line(p, end, "launches", launches, sizeof launches)) ||
        !(p = Line(p, end, "armed", armed, sizeof armed)) || !(p = Line(p, end, "view", bits, sizeof bits)))
        return false;
    if (end - p != 4 || std::memcmp(p, "end\n", 4) != 0) return false;

    long long score, played, left;
    if (!Digits(board, 81, '0', '8') || !Digits(next, 5, '1', '8') || !Decimal(points, score) ||
        !Decimal(turns, played) || !Digits(launches, 1, '0', '1') || !Digits(armed, 1, '0', '1'))
        return false;
    left = launches[0] - '0';
    if (armed[0] == '1' && left == 0) return false;  // nothing to arm
    uint32_t u = 0;
    if (!Digits(bits, 8, '0', 'f')) return false;
    for (int i = 0; i < 8; i++) {
        const char c = bits[i];
        if (c > '9' && c < 'a') return false;
        u = u * 16 + (uint32_t)(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    float angle;
    std::memcpy(&angle, &u, sizeof angle);
    if (!std::isfinite(angle) || std::fabs(angle) > 1e6f) return false;

    Game read = {};
    for (int i = 0; i < 81; i++) (&read.board[0][0])[i] = (COLORS)(board[i] - '0');
    for (int i = 0; i < 5; i++) read.incoming[i] = (COLORS)(next[i] - '0');
    read.score = (int)score;
    read.turns = (int)played;
    read.launches = (int)left;
    read.rrr = armed[0] == '0';
    g = read;
    view = angle;
    return true;
}

SavedGameResult TakeSavedGame(const char* path, Game& g, float& view)
{
    const int lock = LockFolderFile(path, kLockTries);
    if (lock < 0) {
        // Without the lock another game may be taking it at this moment: leave it to that one.
        if (errno != ENOENT)
            SayLine("Quillmoor", _("the kept game in %s is not taken up: its lock cannot be taken: %s"), path,
                    std::strerror(errno));
        return SG_NONE;
    }
    char text[kSavedGameTextMax];
    size_t len = 0;
    SavedGameResult result = SG_NONE;
    switch (ReadFolderFile(path, text, sizeof text, len)) {
    case FF_MISSING:
        unlink(path);  // an empty file keeps nothing
        break;
    case FF_OTHER: break;  // not ours to touch
    case FF_FOREIGN:
        KeepFolderFileAside(path, N_("a kept game"));
        result = SG_FOREIGN;
        break;
    case FF_READ:
        if (!ParseSavedGame(text, len, g, view)) {
            KeepFolderFileAside(path, N_("a kept game"));
            result = SG_FOREIGN;
        } else if (unlink(path) == 0) {
            result = SG_TAKEN;
        } else {
            // A game that cannot be removed would be taken up again by every start.
            SayLine("Quillmoor", _("the kept game in %s is not taken up: it cannot be removed: %s"), path,
                    std::strerror(errno));
        }
        break;
    }
    close(lock);
    return result;
}

bool KeepSavedGame(const char* path, const Game& g, float view)
{
    char text[kSavedGameTextMax];
    const size_t len = FormatSavedGame(g, view, text, sizeof text);
    const int lock = LockFolderFile(path, kLockTries);
    const char* failure = nullptr;
    int error = 0;
    if (lock < 0) {
        failure = N_("its lock cannot be taken");
        error = errno;
    } else if (access(path, F_OK) == 0 || errno != ENOENT) {
        failure = N_("a game is kept there already");  // another copy's; this one enters the table instead
    } else if (len == 0 || !ReplaceFolderFile(path, text, len)) {
        failure = N_("writing it failed");
        error = errno;
    }
    if (lock >= 0) close(lock);
    if (failure) {
        // TRANSLATORS: the file's name, why ("writing it failed"), and the system's reason where there is one.
        SayLine("Quillmoor", _("the running game is not kept in %s: %s%s%s"), path, _(failure), error ? ": " : "",
                error ? std::strerror(error) : "");
        return false;
    }
    return true;
}
