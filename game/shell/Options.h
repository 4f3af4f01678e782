// Options.h -- the player's options file "options.qm" in the game folder: the symbol mode.
#pragma once

// The options file, opened by its bare name in the working directory (the game folder). It is
// a short text of the game's own, one option a line: "symbols on" or "symbols off".
#define OPTIONS_FILE "options.qm"

// Whether the options file at path asks for the symbol mode. A missing or unreadable file,
// anything but a regular file, a file of more than 4 KiB, or one without the line
// "symbols on" means off; the last "symbols" line counts.
bool ReadSymbolMode(const char* path);

// Writes the options file at path anew with the symbol mode, atomically: a temporary file in
// the same folder, flushed to the disk, then renamed over the old name (a link there is
// replaced, never followed). False when a step fails; the old file then stays as it was and no
// temporary file is left.
bool WriteSymbolMode(const char* path, bool on);

// The key C: switches symbolMode and keeps the choice in OPTIONS_FILE. A file that cannot be
// written is reported on standard error; the mode switches all the same.
void ToggleSymbolMode();
