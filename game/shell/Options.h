// Options.h -- the player's options file "options.qm" in the game folder: the symbol mode, and
// whether the first start's hint that F1 shows the help has been shown.
#pragma once

// The options file, opened by its bare name in the working directory (the game folder). It is
// a short text of the game's own, one option a line, "key value": "symbols on" or "symbols off",
// and "help-hint shown" once the hint has been shown. A file of the first version holds the
// symbols line alone; a missing line means the option's first value (off, not shown).
#define OPTIONS_FILE "options.qm"

// What the options file holds.
struct PlayerOptions {
    bool symbols;        // the symbol mode
    bool helpHintShown;  // the hint has been shown in this folder
};

// The options file at path. A missing or unreadable file, anything but a regular file, or a file
// of more than 4 KiB holds nothing: every option at its first value. Otherwise "symbols on" means
// on and "help-hint shown" shown, the last line of a key counting; other lines are ignored.
PlayerOptions ReadOptions(const char* path);
bool ReadSymbolMode(const char* path);  // ReadOptions(path).symbols

// Writes the options file at path anew, atomically: a temporary file in the same folder, flushed
// to the disk, then renamed over the old name (a link there is replaced, never followed). The
// symbols line is always written, the hint's once it has been shown. False when a step fails; the
// old file then stays as it was and no temporary file is left.
bool WriteOptions(const char* path, const PlayerOptions& options);
// The file at path with one option changed and the others as it holds them, written as above.
bool WriteSymbolMode(const char* path, bool on);
bool WriteHelpHintShown(const char* path);

// The key C: switches symbolMode and keeps the choice in OPTIONS_FILE. A file that cannot be
// written is reported on standard error; the mode switches all the same.
void ToggleSymbolMode();
