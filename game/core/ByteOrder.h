// ByteOrder.h -- little-endian integers in byte buffers: the byte order of every file format
// the game reads and its tools write (BMP, WAV, "video.qm"). Header only, so that the asset
// generator, the setup dialog and the tests share it without linking the game.
#pragma once
#include <cstdint>
#include <vector>

inline uint16_t ReadLE16(const unsigned char* p) { return (uint16_t)(p[0] | p[1] << 8); }
inline uint32_t ReadLE32(const unsigned char* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// Writes in place; p must hold 2 or 4 bytes.
inline void WriteLE16(unsigned char* p, uint32_t v)
{
    p[0] = (unsigned char)v;
    p[1] = (unsigned char)(v >> 8);
}
inline void WriteLE32(unsigned char* p, uint32_t v)
{
    WriteLE16(p, v & 0xFFFF);
    WriteLE16(p + 2, v >> 16);
}

// Appends to a growing file image.
inline void AppendLE16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
}
inline void AppendLE32(std::vector<uint8_t>& b, uint32_t v)
{
    AppendLE16(b, v & 0xFFFF);
    AppendLE16(b, v >> 16);
}
