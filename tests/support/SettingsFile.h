// SettingsFile.h -- the 16 bytes of "video.qm" for tests: little-endian width, height, the
// full-screen and bump-mapping bytes, two padding bytes and the colour bits.
#pragma once
#include <cstdint>
#include <vector>

inline std::vector<unsigned char> SettingsRecord(int32_t w, int32_t h, uint8_t full, uint8_t bump,
                                                 int32_t bits, unsigned char padding = 0)
{
    std::vector<unsigned char> b(16, padding);
    for (int i = 0; i < 4; i++) {
        b[i] = (unsigned char)((uint32_t)w >> (8 * i));
        b[4 + i] = (unsigned char)((uint32_t)h >> (8 * i));
        b[12 + i] = (unsigned char)((uint32_t)bits >> (8 * i));
    }
    b[8] = full;
    b[9] = bump;
    return b;
}
