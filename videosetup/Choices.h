// Choices.h -- what the setup dialog's controls hold, the settings record OK builds from
// them, writing "video.qm" and starting the game. No toolkit here: the window only shows
// a DialogControls and reports the player's clicks to the functions below.
#pragma once

#include <string>
#include <vector>

// One entry of the resolution list: its text and the size written for it.
struct Resolution {
    const char* text;
    int width;
    int height;
};

enum {
    RESOLUTION_COUNT = 3
};
extern const Resolution resolutions[RESOLUTION_COUNT];

// The colour list's texts, in the order its two forms show them.
extern const char* const COLOR_GOOD;     // "Good (16-bit)"
extern const char* const COLOR_BEST;     // "Best (32-bit)"
extern const char* const COLOR_DESKTOP;  // "As desktop"

/* DialogControls: the content of every control of the dialog, the only state the tool has.
   The window shows exactly this record and changes it only through the functions below.
   Always holds (after InitDialog): resolution is an index into resolutions (the list never
   loses its selection); colorSelection is -1 (nothing selected) or an index into colorItems;
   the colour list is enabled exactly in the full-screen form. */
struct DialogControls {
    int resolution = 0;                   // selected index of the resolution list
    std::vector<std::string> colorItems;  // the colour list's entries, top to bottom
    int colorSelection = -1;              // selected index of the colour list, -1 for none
    bool colorEnabled = false;            // whether the colour list takes input
    bool fullScreen = false;              // "Run in full screen (Recomended)"
    bool bumpMapping = false;             // "Use bump-mapping (If supported)"
};

// The state the dialog opens in: 640x480, both boxes checked, the full-screen colour list
// with "Best (32-bit)" selected. Every run starts here; the tool never reads the file.
void InitDialog(DialogControls& dialog);

// Appends the entries of one form of the colour list without clearing it: list_status 0
// is the windowed form ("As desktop"), any other value the full-screen form.
void SetListItems(DialogControls& dialog, int list_status);

// The full-screen box was clicked and is now `checked`: the colour list is emptied and
// refilled in the matching form; the earlier colour choice is not remembered.
void FullScreenClicked(DialogControls& dialog, bool checked);

// The player picked an entry of a list. Returns false, changing nothing, for an index the
// list does not have or for a disabled colour list.
bool SelectResolution(DialogControls& dialog, int index);
bool SelectColor(DialogControls& dialog, int index);

/* SettingsRecord: the display settings record the game reads from "video.qm", field by
   field. EncodeSettings lays it out as the file's 16 little-endian bytes. */
struct SettingsRecord {
    int width;
    int height;
    unsigned char fullScreen;   // 1 or 0
    unsigned char bumpMapping;  // 1 or 0
    int colorBits;              // 16 or 32
};

enum {
    SETTINGS_FILE_SIZE = 16
};
extern const char* const SETTINGS_FILE;  // "video.qm"
extern const char* const GAME_PROGRAM;   // "./Quillmoor": the game of the working directory

// The record OK writes: the size of the selected resolution, the two boxes as 1 or 0, and
// 16 colour bits when the colour list's first entry is selected, otherwise 32 (a window,
// whose list has no selection, always gets 32).
SettingsRecord BuildRecord(const DialogControls& dialog);

// The file image of a record: width, height, the two flags, two zero padding bytes, the
// colour bits; integers little-endian whatever the machine.
void EncodeSettings(const SettingsRecord& record, unsigned char out[SETTINGS_FILE_SIZE]);

// Writes the 16 bytes to a new file in the folder of `path` and renames it over `path` once
// every byte is written and on disk: the old file stays whole until then, and a link, a FIFO or
// a device standing at `path` is replaced, never followed or opened (a dangling link creates
// nothing where it points). Returns true when the record stands at `path`; otherwise false
// with a sentence for the player in *error, `path` as it was and no file left behind.
bool WriteSettingsFile(const char* path, const unsigned char bytes[SETTINGS_FILE_SIZE], std::string* error);

// Reads a file the tool loads (its icon) whole into *bytes: opened without waiting, taken only
// when it is a regular file of at most `limit` bytes. False otherwise (missing, a FIFO, a
// device, a folder, too large, unreadable), with *bytes empty.
bool ReadSmallFile(const char* path, size_t limit, std::vector<unsigned char>* bytes);

// Runs the program at `path` in this process's place (no shell, no search of PATH, no
// arguments; this process's id and environment, the default signal handling, no descriptor but
// the standard three), so that whatever started the dialog is the game's parent and sees it end.
// Returns only when it could not be started (missing, not a program): false, with a sentence
// for the player in *error and this process as it was.
bool BecomeProgram(const char* path, std::string* error);
