// Choices.h -- what the setup dialog's controls hold, the settings record OK builds from
// them, writing "video.qm" and starting the game. No toolkit here: the window only shows
// a DialogControls and reports the player's clicks to the functions below.
#pragma once

#include <string>
#include <utility>
#include <vector>

// One of the three classic resolutions: its text and the size written for it.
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

// The full-screen box's text.
extern const char* const FULL_SCREEN_TEXT;  // "Run in full screen (Recommended)"

/* DisplayFacts: what the dialog knows of the display it runs on, read once at its start.
   Sizes of modes are in the display's pixels; the room for a window is in the desktop's units
   (what the game opens its windows in). A value it could not learn is 0 or empty. */
struct DisplayFacts {
    int desktopWidth = 0, desktopHeight = 0;        // the mode the display shows
    std::vector<std::pair<int, int>> modes;         // every mode the display has, any order, repeats allowed
    int windowAreaWidth = 0, windowAreaHeight = 0;  // the room windows have on the desktop
};

// One entry of the resolution list: its text and the size OK writes for it. The desktop's own
// resolution has the size 0 x 0 (the record's encoding of it).
struct ResolutionEntry {
    std::string text;
    int width;
    int height;
    bool Desktop() const { return width == 0 && height == 0; }
};

// The resolution list's two forms, top to bottom. In full screen: the desktop's own resolution,
// then the display's other modes from 640 x 480 up, largest first, then those of the three
// classic entries the display has. In a window: the usual window sizes beyond the classic ones
// that fit the desktop, largest first, then the classic entries that fit (640 x 480 always).
std::vector<ResolutionEntry> FullScreenResolutions(const DisplayFacts& display);
std::vector<ResolutionEntry> WindowResolutions(const DisplayFacts& display);

/* DialogControls: the content of every control of the dialog, the only state the tool has.
   The window shows exactly this record and changes it only through the functions below.
   Always holds (after InitDialog): resolution is an index into resolutionItems (the list never
   loses its selection), which is the form of fullScreen; colorSelection is -1 (nothing
   selected) or an index into colorItems; the colour list is in the full-screen form, and
   enabled, exactly when full screen in a display mode of its own is chosen (the desktop's own
   resolution and a window keep the desktop's colours). */
struct DialogControls {
    DisplayFacts display;                          // the lists' source
    std::vector<ResolutionEntry> resolutionItems;  // the resolution list's entries, top to bottom
    int resolution = 0;                            // selected index of the resolution list
    std::vector<std::string> colorItems;           // the colour list's entries, top to bottom
    int colorSelection = -1;                       // selected index of the colour list, -1 for none
    bool colorEnabled = false;                     // whether the colour list takes input
    bool fullScreen = false;                       // "Run in full screen (Recommended)"
    bool bumpMapping = false;                      // "Use bump-mapping (If supported)"
};

struct SettingsRecord;

// The state the dialog opens in. With the record of a usable "video.qm" (saved), the settings
// in use: its size in its form of the list (a display mode the display lacks gives the
// desktop's own resolution; a window size the list lacks the largest entry within it), its full
// screen, colour depth and bump mapping. Without one: full screen at the desktop's own
// resolution with bump mapping.
void InitDialog(DialogControls& dialog, const DisplayFacts& display, const SettingsRecord* saved);

// Appends the entries of one form of the colour list without clearing it: list_status 0
// is the windowed form ("As desktop"), any other value the full-screen form.
void SetListItems(DialogControls& dialog, int list_status);

// The full-screen box was clicked and is now `checked`: the resolution list changes to the
// other form, keeping the size where that form has it (a display mode, or the desktop's
// resolution, otherwise; the largest window within it otherwise); the colour list is emptied and
// refilled in the matching form; the earlier colour choice is not remembered.
void FullScreenClicked(DialogControls& dialog, bool checked);

// The player picked an entry of a list. Returns false, changing nothing, for an index the
// list does not have or for a disabled colour list. A resolution that changes the colour list's
// form (between the desktop's own and a display mode of its own) refills it, "Best (32-bit)"
// selected.
bool SelectResolution(DialogControls& dialog, int index);
bool SelectColor(DialogControls& dialog, int index);

/* SettingsRecord: the display settings record the game reads from "video.qm", field by
   field. EncodeSettings lays it out as the file's 16 little-endian bytes. A width and a height
   of 0 in full screen are the desktop's own resolution. */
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

// The record OK writes: the size of the selected resolution (0 x 0 for the desktop's own), the
// two boxes as 1 or 0, and 16 colour bits when the colour list's first entry is selected,
// otherwise 32 (a window and the desktop's own resolution, whose list has no selection, always
// get 32).
SettingsRecord BuildRecord(const DialogControls& dialog);

// The file image of a record: width, height, the two flags, two zero padding bytes, the
// colour bits; integers little-endian whatever the machine.
void EncodeSettings(const SettingsRecord& record, unsigned char out[SETTINGS_FILE_SIZE]);
// The record of a settings file's bytes when they are one the game and the launcher take as
// usable: exactly 16 bytes, the desktop's own resolution or a size from 320 x 240 to 16384 x
// 16384, and in full screen a colour depth a display mode has (15, 16, 24, 32). Flags are read
// as 1 when non-zero. false for anything else.
bool DecodeUsableSettings(const std::vector<unsigned char>& bytes, SettingsRecord* record);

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
