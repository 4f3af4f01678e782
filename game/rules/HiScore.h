// HiScore.h -- the table of the player's ten best games: its entries, their order, and the
// text the table is kept in. Pure rules: no files, no drawing.
#pragma once
#include <cstddef>

const int kHiScoreEntries = 10;  // games the table keeps

// One ended game. A valid entry has 1 to 999999999 points, a real calendar date YYYYMMDD
// from 19700101 to 99991231, and 0 to 999999999 turns.
struct HiScoreEntry {
    int points;
    int date;
    int turns;
};

// The best games, best first; among equal points the older game first. Only valid entries,
// count 0 to kHiScoreEntries.
struct HiScoreTable {
    int count;
    HiScoreEntry entries[kHiScoreEntries];
};

bool HiScoreValid(const HiScoreEntry& e);

// Enters a game behind every entry with as many points or more (so a tie keeps the older game
// first); a full table drops its last entry for it. Returns the rank it took, 1 to 10, or 0
// when it does not enter (invalid, or no better than the tenth game of a full table).
int HiScoreInsert(HiScoreTable& table, const HiScoreEntry& e);

// The text of a table, written and read by the functions below:
//
//   quillmoor hiscore 1          the version line
//   2450 20261218 37             one line per entry, best first: points, date, turns
//   end                          the last line
//
// Decimal numbers, single spaces, every line ends in '\n'. Nothing may follow "end": a text
// cut anywhere lacks it.
const size_t kHiScoreTextMax = 4096;  // no text of a table is longer; a longer file is not ours

// Writes the text of table into text (capacity bytes); returns its length, 0 when it does not fit.
size_t HiScoreFormat(const HiScoreTable& table, char* text, size_t capacity);

enum HiScoreParseResult : int {
    HS_TABLE,   // a table of ours (entries with values out of range left out)
    HS_FOREIGN  // anything else: another version, cut, too long, garbage
};
// Reads the text of a table into table; with HS_FOREIGN the table is empty.
HiScoreParseResult HiScoreParse(const char* text, size_t length, HiScoreTable& table);
