// Settings.cpp -- reading the display settings record of "video.qm".
#include "shell/Settings.h"

#include "core/ByteOrder.h"
#include <cstring>

DisplaySettings DecodeDisplaySettings(const unsigned char* bytes, size_t size)
{
    unsigned char raw[sizeof(DisplaySettings)] = {};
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
