// Settings.h -- the display settings file "video.qm": its name, the reading of its record, and
// the one time the game writes it (a full-screen mode the display refused).
#pragma once
#include <cstddef>
#include <cstdio>

#include "core/DisplayRecord.h"
#include "core/Globals.h"
#include "core/Text.h"

// The settings file, opened by its bare name in the working directory.
#define DISPLAY_SETTINGS_FILE "video.qm"

// The settings file is the 16-byte record and nothing else: a file of any other size is no
// settings file (a torn write, another file under the name).
enum {
    DISPLAY_SETTINGS_FILE_BYTES = 16
};

// The smallest client size the game lays its table, buttons and text out in.
enum {
    MIN_DISPLAY_WIDTH = RECORD_MIN_WIDTH,
    MIN_DISPLAY_HEIGHT = RECORD_MIN_HEIGHT
};

// What the player is told when the record asks for less than that.
#define DISPLAY_TOO_SMALL_TEXT                                                                                         \
    N_("Display mode too small: the game needs at least 320x240. Please select display mode using 'Video setup'")

// Reads the record of the settings file. false, with *settings untouched, when the file is
// missing or unreadable, is not a regular file (a FIFO or a device is refused without waiting for
// it) or is not exactly DISPLAY_SETTINGS_FILE_BYTES long: such a file counts as missing, and one
// that is there is said on standard error (its name and why).
bool LoadDisplaySettings(const char* fileName, DisplaySettings* settings);

// Whether the record's size is one the game can be laid out in: at least 320 x 240, or the
// desktop's own resolution (DesktopFullScreen).
bool DisplaySizeUsable(const DisplaySettings& settings);
// Whether the record asks for full screen at the desktop's own resolution, with no mode change.
bool DesktopFullScreen(const DisplaySettings& settings);
// The record that plays full screen at the desktop's own resolution in place of `settings`,
// keeping its bump mapping; the colour bits become the desktop's (32).
DisplaySettings DesktopSettingsFor(const DisplaySettings& settings);

// Decodes the 16-byte little-endian record; bytes past size read as zero.
DisplaySettings DecodeDisplaySettings(const unsigned char* bytes, size_t size);
// Reads one record from an open file; a short file leaves the missing fields zero.
DisplaySettings ReadDisplaySettings(std::FILE* file);
// The 16-byte little-endian file image of a record, padding zero.
void EncodeDisplaySettings(const DisplaySettings& settings, unsigned char bytes[DISPLAY_RECORD_BYTES]);
// Replaces the settings file with the record, whole or not at all; false with errno when it
// could not be written.
bool SaveDisplaySettings(const char* fileName, const DisplaySettings& settings);
