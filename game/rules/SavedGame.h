// SavedGame.h -- the game kept in the game folder when the program ends while it runs, taken up
// again at the next start: what a game is, and the angle the table was seen at.
//
// Its text, every line ending in '\n', nothing after "end":
//
//   quillmoor game 1            the version line
//   board 000200000...          the 81 fields row by row, each 0 (empty) to 8 (the joker)
//   next 12345                  the five colours to come, 1-8; the first three are the preview
//   points 120                  decimal, 0 to 999999999
//   turns 7                     decimal, 0 to 999999999
//   launches 1                  0 or 1
//   armed 0                     1: a launch is armed (only with a launch left)
//   view bfc90fdb               the view angle's single-precision bits, hexadecimal
//   end
//
// The file is taken at the start (read and removed under the lock), so that of two games that
// start in one folder only one goes on with it.
#pragma once
#include "rules/Game.h"

#include <cstddef>

// The kept game's file: kSavedGameFile in the game folder; the tests point it elsewhere.
extern const char* savedGamePath;

const size_t kSavedGameTextMax = 512;  // no text of a kept game is longer

// The text of a kept game into text (capacity bytes); its length, 0 when it does not fit.
size_t FormatSavedGame(const Game& g, float view, char* text, size_t capacity);
// Reads a kept game's text; false (and g, view untouched) for anything else.
bool ParseSavedGame(const char* text, size_t length, Game& g, float& view);

enum SavedGameResult : int {
    SG_NONE,     // no game was kept (no file, or nothing readable there)
    SG_TAKEN,    // the kept game is in g and view, and the file is gone
    SG_FOREIGN   // the file was no kept game of ours; it is kept aside (a line on standard error)
};

// Takes up the game kept at path: under the lock reads it and removes it.
SavedGameResult TakeSavedGame(const char* path, Game& g, float& view);

// Keeps g and view at path for the next start, unless a game is kept there already (another
// copy of the game kept its own): false then, and when it cannot be written (a line on
// standard error says why).
bool KeepSavedGame(const char* path, const Game& g, float view);
