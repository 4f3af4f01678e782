// Png.cpp -- the icon reader: chunk walk with checked lengths and CRCs, zlib inflation into a
// buffer of the exact expected size, and the five row filters.
#include "platform/Png.h"

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Decodes a PNG in two stages. DecodePng first walks the chunks, checking each length and CRC
// before it uses the body, and joins the IDAT bodies into one zlib stream. It then inflates that
// stream and undoes the filters row by row from the top, since a row may be predicted from the one
// above. BE32 reads the big-endian fields and needs four readable bytes. Width and height are
// written only on success, but rgba may be half filled after a failure.
static uint32_t BE32(const unsigned char* p) {
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | (uint32_t)p[3];
}

// Picks the neighbour nearest to a + b - c; ties must go to a, then b, as PNG defines. With a=10,
// b=20, c=12, p is 18, the distances are 8, 2 and 6, and b wins.
static int Paeth(int a, int b, int c) {
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

bool DecodePng(const unsigned char* data, size_t size, std::vector<unsigned char>* rgba, int* width, int* height) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!data || !rgba || size < 8 || std::memcmp(data, sig, 8) != 0) return false;
    size_t pos = 8;
    uint32_t w = 0, h = 0;
    int channels = 0;
    bool header = false, end = false;
    std::vector<unsigned char> z;
    while (!end) {
        if (size - pos < 12) return false;
        uint32_t len = BE32(data + pos);
        // Subtracting from what is left, at least 12 here, cannot wrap, whereas adding to a huge
        // len could.
        if (len > size - pos - 12) return false;
        const unsigned char* type = data + pos + 4;
        const unsigned char* body = data + pos + 8;
        uLong crc = crc32(0, type, 4 + len);
        if (crc != BE32(body + len)) return false;
        if (std::memcmp(type, "IHDR", 4) == 0) {
            if (header || len != 13) return false;
            w = BE32(body);
            h = BE32(body + 4);
            int depth = body[8], color = body[9];
            if (w == 0 || h == 0 || w > (uint32_t)kPngMaxSide || h > (uint32_t)kPngMaxSide) return false;
            if (depth != 8 || (color != 2 && color != 6) || body[10] != 0 || body[11] != 0 || body[12] != 0)
                return false;
            channels = color == 6 ? 4 : 3;
            header = true;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            if (!header) return false;
            if (z.size() + len > (size_t)64 << 20) return false;
            z.insert(z.end(), body, body + len);
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            end = true;
        } else if (!(type[0] & 0x20)) {
            return false;  // an unknown critical chunk (a palette picture, ...)
        }
        pos += 12 + len;
    }
    if (!header || z.empty()) return false;
    size_t stride = (size_t)w * channels;
    // Each row carries one filter byte ahead of its pixels.
    std::vector<unsigned char> raw((stride + 1) * h);
    uLongf rawLen = (uLongf)raw.size();
    // A longer stream fails in uncompress, a shorter one at the size comparison.
    if (uncompress(raw.data(), &rawLen, z.data(), (uLong)z.size()) != Z_OK || rawLen != raw.size()) return false;

    rgba->assign((size_t)w * h * 4, 0);
    // The zeroed prev stands in for the row above the first.
    std::vector<unsigned char> prev(stride, 0), cur(stride);
    for (uint32_t y = 0; y < h; y++) {
        const unsigned char* line = &raw[y * (stride + 1)];
        int filter = line[0];
        if (filter > 4) return false;
        for (size_t i = 0; i < stride; i++) {
            int a = i >= (size_t)channels ? cur[i - channels] : 0;
            int b = prev[i];
            int c = i >= (size_t)channels ? prev[i - channels] : 0;
            int x = line[1 + i];
            switch (filter) {
            case 1: x += a; break;
            case 2: x += b; break;
            case 3: x += (a + b) / 2; break;
            case 4: x += Paeth(a, b, c); break;
            default: break;
            }
            // Filter sums wrap modulo 256: 250 + 10 is stored as 4.
            cur[i] = (unsigned char)x;
        }
        unsigned char* out = &(*rgba)[(size_t)y * w * 4];
        for (uint32_t x = 0; x < w; x++) {
            out[x * 4 + 0] = cur[x * channels + 0];
            out[x * 4 + 1] = cur[x * channels + 1];
            out[x * 4 + 2] = cur[x * channels + 2];
            out[x * 4 + 3] = channels == 4 ? cur[x * channels + 3] : 255;
        }
        prev.swap(cur);
    }
    if (width) *width = (int)w;
    if (height) *height = (int)h;
    return true;
}
