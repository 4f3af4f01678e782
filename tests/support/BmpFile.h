// BmpFile.h -- builds small BMP files in memory for the reader's tests.
#pragma once
#include "core/ByteOrder.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace bmptest {

inline void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v) { WriteLE16(&b[at], v); }
inline void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) { WriteLE32(&b[at], v); }

// The byte of channel c (0 blue, 1 green, 2 red, 3 fourth) of pixel (x, row) in the pattern
// the tests use: every byte different within a small picture.
inline uint8_t PatternByte(int x, int row, int c) { return (uint8_t)(x * 16 + row * 64 + c * 3 + 1); }

// A bottom-up BMP of the given size and bit depth with the pattern above; row padding bytes
// are 0xEE so that reading them as pixels shows. infoSize: the info header's size field.
inline std::vector<uint8_t> Make(int width, int height, int bits, uint32_t infoSize = 40)
{
    int bpp = bits / 8;
    size_t row = (size_t)width * (bpp > 0 ? bpp : 1);
    size_t line = (row + 3) / 4 * 4;
    size_t offset = 14 + infoSize;
    std::vector<uint8_t> b(offset + line * (size_t)height, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, (uint32_t)b.size());
    Put32(b, 10, (uint32_t)offset);
    Put32(b, 14, infoSize);
    Put32(b, 18, (uint32_t)width);
    Put32(b, 22, (uint32_t)height);
    Put16(b, 26, 1);
    Put16(b, 28, (uint32_t)bits);
    for (int y = 0; y < height; y++) {
        uint8_t* p = &b[offset + line * y];
        for (int x = 0; x < width; x++)
            for (int c = 0; c < bpp; c++) p[x * bpp + c] = PatternByte(x, y, c);
        for (size_t i = row; i < line; i++) p[i] = 0xEE;
    }
    return b;
}

inline bool Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace bmptest
