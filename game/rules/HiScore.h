// HiScore.h -- the table of the player's ten best games: its entries, their order, and the
// text the table is kept in. Pure rules: no files, no drawing.
#pragma once
#include <cstddef>

const int kHiScoreEntries = 10;  // games the table keeps

// A player's name as the table keeps it: UTF-8 of at most kHiScoreNameGlyphs characters, and
// no more than kHiScoreNameBytes - 1 bytes, zero-terminated; no control character, no byte out of
// a well-formed sequence, no space at either end. Empty: a game without a name.
const int kHiScoreNameGlyphs = 20;
const int kHiScoreNameBytes = 64;

// One ended game. A valid entry has 1 to 999999999 points, a real calendar date YYYYMMDD
// from 19700101 to 99991231, and 0 to 999999999 turns; its name is of the form above (games of
// the first version of the file have none).
struct HiScoreEntry {
    int points;
    int date;
    int turns;
    char name[kHiScoreNameBytes] = {};
};

// Makes a name of the table's form out of any bytes: control characters (C0, DEL, C1) and bytes
// of no well-formed UTF-8 sequence are dropped, spaces at either end too, and what is left is
// cut after kHiScoreNameGlyphs characters or where the next would not fit, never inside one.
void HiScoreCleanName(const char* text, size_t length, char (&name)[kHiScoreNameBytes]);

// The date YYYYMMDD as the player reads it, "2026-12-31" (ten characters and the zero).
void HiScoreDateText(int date, char (&text)[11]);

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
//   quillmoor hiscore 2          the version line
//   2450 20261218 37 Ada Byron   one line per entry, best first: points, date, turns, name
//   end                          the last line
//
// Decimal numbers, single spaces, every line ends in '\n'. The name is the rest of the line
// after the turns and one space, so that it may hold spaces; a game without a name ends its line
// after the turns. Nothing may follow "end": a text cut anywhere lacks it. The first version
// ("quillmoor hiscore 1") had no names: its lines end after the turns, and it still reads.
const size_t kHiScoreTextMax = 4096;  // no text of a table is longer; a longer file is not ours

// Writes the text of table into text (capacity bytes); returns its length, 0 when it does not fit.
size_t HiScoreFormat(const HiScoreTable& table, char* text, size_t capacity);

enum HiScoreParseResult : int {
    HS_TABLE,   // a table of ours (entries with values out of range left out)
    HS_FOREIGN  // anything else: another version, cut, too long, garbage
};
// Reads the text of a table into table, a text of either version; a name is taken as
// HiScoreCleanName makes it. With HS_FOREIGN the table is empty. HiScoreFormat writes version 2.
HiScoreParseResult HiScoreParse(const char* text, size_t length, HiScoreTable& table);
