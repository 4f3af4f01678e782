// SettingsFile.h -- the 16 bytes of "video.qm" for tests: little-endian width, height, the
// full-screen and bump-mapping bytes, two padding bytes and the colour bits.
#pragma once
#include "core/ByteOrder.h"

#include <cstdint>
#include <vector>

inline std::vector<unsigned char> SettingsRecord(int32_t w, int32_t h, uint8_t full, uint8_t bump, int32_t bits,
                                                 unsigned char padding = 0)
{
    std::vector<unsigned char> b(16, padding);
    WriteLE32(&b[0], (uint32_t)w);
    WriteLE32(&b[4], (uint32_t)h);
    WriteLE32(&b[12], (uint32_t)bits);
    b[8] = full;
    b[9] = bump;
    return b;
}
