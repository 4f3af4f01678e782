// Settings.h -- the display settings file "video.qm": its name and the reading of its record.
#pragma once
#include <cstddef>
#include <cstdio>

#include "core/Globals.h"

// The settings file, opened by its bare name in the working directory.
#define DISPLAY_SETTINGS_FILE "video.qm"

// Decodes the 16-byte little-endian record; bytes past size read as zero.
DisplaySettings DecodeDisplaySettings(const unsigned char* bytes, size_t size);
// Reads one record from an open file; a short file leaves the missing fields zero.
DisplaySettings ReadDisplaySettings(std::FILE* file);
