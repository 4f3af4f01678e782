// Settings.cpp -- reading the display settings record of "video.qm".
#include "shell/Settings.h"
#include "core/Text.h"

#include "core/ByteOrder.h"
#include "core/WriteAll.h"
#include "platform/Platform.h"

#include <cstring>

// Converts the display settings between their 16-byte file record and a DisplaySettings, and loads
// and saves that record. Loading checks the file's length before it reads and decodes; saving
// encodes into a local buffer and hands it to ReplaceFile in one piece. Both directions go field
// by field at fixed offsets, so the file's layout does not depend on the machine's byte order.
DisplaySettings DecodeDisplaySettings(const unsigned char* bytes, size_t size)
{
    unsigned char raw[sizeof(DisplaySettings)] = {};
    // Copies the smaller of size and the record's length: with 10 bytes, width, height and both
    // flags are filled and colorBits decodes as 0.
    if (bytes) std::memcpy(raw, bytes, size < sizeof raw ? size : sizeof raw);
    DisplaySettings s{};
    s.width = (int32_t)ReadLE32(raw + 0);
    s.height = (int32_t)ReadLE32(raw + 4);
    s.fullScreen = raw[8];
    s.bumpMapping = raw[9];
    s.padding[0] = raw[10];
    s.padding[1] = raw[11];
    s.colorBits = (int32_t)ReadLE32(raw + 12);
    return s;
}

DisplaySettings ReadDisplaySettings(std::FILE* file)
{
    unsigned char raw[sizeof(DisplaySettings)] = {};
    size_t n = file ? std::fread(raw, 1, sizeof raw, file) : 0;
    return DecodeDisplaySettings(raw, n);
}

bool LoadDisplaySettings(const char* fileName, DisplaySettings* settings)
{
    uint64_t size = 0;
    const char* why = nullptr;
    std::FILE* f = PlatformOpenRegularFile(fileName, DISPLAY_SETTINGS_FILE_BYTES, &size, &why);
    if (f && size != DISPLAY_SETTINGS_FILE_BYTES) why = N_("shorter than the 16 bytes of a settings record");
    if (why) {
        // A file of the wrong length is refused after it was opened, so this path has to close it
        // too.
        if (f) std::fclose(f);
        // No file at all needs no word beyond the box; one that is there and is no record does.
        if (std::strcmp(why, "missing") != 0) PlatformSayRefused(fileName, why);
        return false;
    }
    *settings = ReadDisplaySettings(f);
    std::fclose(f);
    return true;
}

void EncodeDisplaySettings(const DisplaySettings& settings, unsigned char bytes[DISPLAY_RECORD_BYTES])
{
    WriteLE32(bytes + 0, (uint32_t)settings.width);
    WriteLE32(bytes + 4, (uint32_t)settings.height);
    bytes[8] = settings.fullScreen;
    bytes[9] = settings.bumpMapping;
    // Whatever settings.padding holds is dropped here, so a decoded record with other bytes there
    // does not come back identical.
    bytes[10] = bytes[11] = 0;
    WriteLE32(bytes + 12, (uint32_t)settings.colorBits);
}

bool SaveDisplaySettings(const char* fileName, const DisplaySettings& settings)
{
    unsigned char bytes[DISPLAY_RECORD_BYTES];
    EncodeDisplaySettings(settings, bytes);
    return ReplaceFile(fileName, bytes, sizeof bytes);
}

bool DisplaySizeUsable(const DisplaySettings& settings)
{
    return RecordSizeUsable(settings.width, settings.height, settings.fullScreen);
}

bool DesktopFullScreen(const DisplaySettings& settings)
{
    return IsDesktopRecord(settings.width, settings.height, settings.fullScreen);
}

DisplaySettings DesktopSettingsFor(const DisplaySettings& settings)
{
    // Width and height stay 0 from the braces; the old size is not carried over.
    DisplaySettings desktop{};
    desktop.fullScreen = 1;
    desktop.bumpMapping = settings.bumpMapping != 0 ? 1 : 0;
    desktop.colorBits = 32;
    return desktop;
}
