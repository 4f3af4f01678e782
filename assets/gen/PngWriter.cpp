// PngWriter.cpp -- PNG files of 8-bit pixels: one IDAT of unfiltered rows, zlib level 6.
#include "PngWriter.h"

#include <zlib.h>

#include <cstdio>

namespace gen {

namespace {

// Builds a PNG in memory and, if asked, saves it to disk. EncodePng8 packs the pixels into rows,
// compresses them with zlib and passes header, data and end marker through Chunk, whose lengths
// and checksums go out high byte first, as PNG requires. WritePng8 encodes before it opens the
// path, so a failed encode leaves an existing file untouched. An empty vector is the failure
// signal between the two.
void AppendBE32(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(uint8_t(v >> 24));
    out.push_back(uint8_t(v >> 16));
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    AppendBE32(out, uint32_t(data.size()));
    // The checksum covers type and data but not the length, so its start is marked after the
    // length is in.
    size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    AppendBE32(out, uint32_t(crc32(0L, out.data() + typeAt, uInt(4 + data.size()))));
}

}  // namespace

std::vector<uint8_t> EncodePng8(int width, int height, int channels, const uint8_t* pixels)
{
    if (width <= 0 || height <= 0 || (channels != 3 && channels != 4) || !pixels) return {};
    const size_t row = size_t(width) * size_t(channels);
    std::vector<uint8_t> raw;
    raw.reserve(size_t(height) * (1 + row));
    for (int y = 0; y < height; ++y) {
        // Every row needs its own filter byte: 2 x 2 RGB pixels give 2 * (1 + 6) = 14 bytes.
        raw.push_back(0);  // no filter
        raw.insert(raw.end(), pixels + size_t(y) * row, pixels + size_t(y + 1) * row);
    }
    uLongf zlen = compressBound(uLong(raw.size()));
    std::vector<uint8_t> z(zlen);
    if (compress2(z.data(), &zlen, raw.data(), uLong(raw.size()), 6) != Z_OK) return {};
    // compress2 has replaced the worst-case bound in zlen with the real size.
    z.resize(zlen);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    AppendBE32(ihdr, uint32_t(width));
    AppendBE32(ihdr, uint32_t(height));
    ihdr.push_back(8);                      // bit depth
    ihdr.push_back(channels == 4 ? 6 : 2);  // RGBA or RGB
    ihdr.push_back(0);                      // deflate
    ihdr.push_back(0);                      // adaptive filtering
    ihdr.push_back(0);                      // no interlace
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", z);
    Chunk(out, "IEND", {});
    return out;
}

bool WritePng8(const std::string& path, int width, int height, int channels, const uint8_t* pixels)
{
    std::vector<uint8_t> bytes = EncodePng8(width, height, channels, pixels);
    if (bytes.empty()) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing comes first so that the file is closed even after a short write; it can also report
    // buffered bytes that failed to reach the disk.
    return std::fclose(f) == 0 && ok;
}

}  // namespace gen
