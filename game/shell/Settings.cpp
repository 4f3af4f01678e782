// Settings.cpp -- reading the display settings record of "video.qm".
#include "shell/Settings.h"

#include <cstring>

static int32_t ReadLE32(const unsigned char* p) {
    return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

DisplaySettings DecodeDisplaySettings(const unsigned char* bytes, size_t size) {
    unsigned char raw[sizeof(DisplaySettings)] = {};
    if (bytes) std::memcpy(raw, bytes, size < sizeof raw ? size : sizeof raw);
    DisplaySettings s{};
    s.width = ReadLE32(raw + 0);
    s.height = ReadLE32(raw + 4);
    s.fullScreen = raw[8];
    s.bumpMapping = raw[9];
    s.padding[0] = raw[10];
    s.padding[1] = raw[11];
    s.colorBits = ReadLE32(raw + 12);
    return s;
}

DisplaySettings ReadDisplaySettings(std::FILE* file) {
    unsigned char raw[sizeof(DisplaySettings)] = {};
    size_t n = file ? std::fread(raw, 1, sizeof raw, file) : 0;
    return DecodeDisplaySettings(raw, n);
}
