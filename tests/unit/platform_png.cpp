// platform_png.cpp -- the window icon's PNG reader: pictures made here with every row filter,
// rejected kinds, and random mutations.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "platform/Png.h"
#include "platform/Platform.h"

namespace {

// Shifts of 24, 16, 8 and 0 put the high byte first, the order PNG uses for its numbers:
// 0x01020304 becomes 01 02 03 04.
void BE(std::vector<unsigned char>& b, uint32_t v) {
    for (int i = 3; i >= 0; i--) b.push_back((unsigned char)(v >> (8 * i)));
}

// The length counts the body alone, while the CRC covers type and body but not the length. `type`
// must point to at least four characters.
void Chunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& body) {
    BE(out, (uint32_t)body.size());
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    BE(out, (uint32_t)crc32(0, &out[start], (uInt)(4 + body.size())));
}

// Serves both as the encoder's input and as the expected value after decoding. The sum wraps
// modulo 256: Pixel(6, 9, 3) is 222 + 99 + 213 = 534, stored as 22.
unsigned char Pixel(int x, int y, int c) { return (unsigned char)(x * 37 + y * 11 + c * 71); }

// Each row uses filter (row mod 5), encoded by the standard rules.
std::vector<unsigned char> MakePng(int w, int h, int color, int depth = 8) {
    // Only the header takes `color` and `depth` as given. The samples stay 8-bit, and every type
    // but 6 gets three channels, so a palette or 16-bit picture made here differs from a readable
    // one in its IHDR.
    int ch = color == 6 ? 4 : 3;
    std::vector<unsigned char> raw;
    // The row above the first one counts as zeros for the filters.
    std::vector<int> prev(w * ch, 0);
    for (int y = 0; y < h; y++) {
        int f = y % 5;
        raw.push_back((unsigned char)f);
        std::vector<int> cur(w * ch);
        for (int i = 0; i < w * ch; i++) cur[i] = Pixel(i / ch, y, i % ch);
        for (int i = 0; i < w * ch; i++) {
            // Neighbours lie `ch` bytes back, so a sample is predicted from the same channel of
            // the pixel to its left (a), above (b) and above left (c). They are unfiltered values,
            // and the missing ones at the left edge are 0.
            int a = i >= ch ? cur[i - ch] : 0, b = prev[i], c = i >= ch ? prev[i - ch] : 0, pred = 0;
            if (f == 1) pred = a;
            if (f == 2) pred = b;
            if (f == 3) pred = (a + b) / 2;
            if (f == 4) {
                int p = a + b - c, pa = abs(p - a), pb = abs(p - b), pc = abs(p - c);
                // The order of the tests settles ties: a before b before c. With a = 10, b = 25, c
                // = 20, p is 15 and the distances are 5, 10 and 5, so a wins over c.
                pred = (pa <= pb && pa <= pc) ? a : (pb <= pc ? b : c);
            }
            // The difference is kept modulo 256: 5 predicted as 10 is stored as 251, and 251 + 10
            // wraps back to 5.
            raw.push_back((unsigned char)(cur[i] - pred));
        }
        prev = cur;
    }
    std::vector<unsigned char> z(compressBound((uLong)raw.size()));
    // Goes in as the buffer's capacity and comes back as the compressed length, to which the
    // buffer is then cut.
    uLongf zl = (uLongf)z.size();
    compress2(z.data(), &zl, raw.data(), (uLong)raw.size(), 6);
    z.resize(zl);
    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> ihdr;
    BE(ihdr, (uint32_t)w);
    BE(ihdr, (uint32_t)h);
    ihdr.insert(ihdr.end(), {(unsigned char)depth, (unsigned char)color, 0, 0, 0});
    Chunk(out, "IHDR", ihdr);
    // An extra chunk the decoder has to step over on its way to the pixel data.
    Chunk(out, "tEXt", {'a', 0, 'b'});
    // The data split over two chunks.
    size_t half = z.size() / 2;
    // The cut falls inside the zlib stream, so neither half inflates alone; the bodies have to be
    // joined first.
    Chunk(out, "IDAT", std::vector<unsigned char>(z.begin(), z.begin() + half));
    Chunk(out, "IDAT", std::vector<unsigned char>(z.begin() + half, z.end()));
    Chunk(out, "IEND", {});
    return out;
}

}  // namespace

TEST(Png, DecodesRgbaAndRgbWithEveryFilter) {
    for (int color : {6, 2}) {
        // Ten rows use each of the five filters twice, once on the first five rows and once
        // further down.
        auto png = MakePng(7, 10, color);
        std::vector<unsigned char> rgba;
        int w = 0, h = 0;
        ASSERT_TRUE(DecodePng(png.data(), png.size(), &rgba, &w, &h)) << color;
        ASSERT_EQ(w, 7);
        ASSERT_EQ(h, 10);
        for (int y = 0; y < 10; y++)
            for (int x = 0; x < 7; x++) {
                for (int c = 0; c < 3; c++) ASSERT_EQ(rgba[(y * 7 + x) * 4 + c], Pixel(x, y, c)) << x << "," << y;
                // RGB has no alpha of its own, so the decoder must fill in 255.
                ASSERT_EQ(rgba[(y * 7 + x) * 4 + 3], color == 6 ? Pixel(x, y, 3) : 255);
            }
    }
}

TEST(Png, RejectsWhatItCannotRead) {
    std::vector<unsigned char> rgba;
    auto good = MakePng(4, 4, 6);
    auto sig = good;
    sig[1] = 'Q';
    auto crc = good;
    // Skips the signature (8), then the chunk's length and type (8), to the third width byte. The
    // width would read as 260 instead of 4, still a plausible size, so the CRC has to catch it.
    crc[8 + 8 + 2] ^= 1;  // inside IHDR: its CRC no longer matches
    auto cut = good;
    // Takes off the 12 bytes of IEND and the last 8 of the second IDAT chunk, its CRC among them.
    cut.resize(cut.size() - 20);
    std::vector<std::pair<const char*, std::vector<unsigned char>>> bad = {
        {"signature", sig}, {"crc", crc}, {"truncated", cut}, {"16-bit", MakePng(4, 4, 6, 16)},
        {"palette", MakePng(4, 4, 3)}, {"too large", MakePng(kPngMaxSide + 1, 1, 2)}, {"empty", {}},
    };
    for (auto& b : bad) EXPECT_FALSE(DecodePng(b.second.data(), b.second.size(), &rgba, nullptr, nullptr)) << b.first;
}

TEST(PngFuzz, RandomMutationsNeverFault) {
    // A fixed seed repeats the same inputs on every run.
    std::mt19937 rng(42);
    auto seed = MakePng(9, 6, 6);
    const int kInputs = 3000;
    int decoded = 0;
    for (int i = 0; i < kInputs; i++) {
        auto b = seed;
        for (int e = 0, n = 1 + rng() % 4; e < n; e++) {
            // One edit in three truncates, possibly to nothing, which is why the byte change below
            // checks for an empty buffer.
            if (rng() % 3 == 0) b.resize(rng() % (b.size() + 1));
            else if (!b.empty()) b[rng() % b.size()] = (unsigned char)rng();
        }
        // Half the inputs get their CRCs fixed so that the mutation reaches the pixel data.
        if (i % 2) {
            // Walks the chunks from behind the signature. The 12 bytes are length, type and CRC;
            // requiring them here keeps the subtraction below from wrapping under zero.
            for (size_t pos = 8; pos + 12 <= b.size();) {
                uint32_t len = (uint32_t)b[pos] << 24 | b[pos + 1] << 16 | b[pos + 2] << 8 | b[pos + 3];
                // A mutated length may point past the end; the walk stops there and leaves the
                // remaining bytes as they are.
                if (len > b.size() - pos - 12) break;
                uint32_t c = (uint32_t)crc32(0, &b[pos + 4], 4 + len);
                for (int k = 0; k < 4; k++) b[pos + 8 + len + k] = (unsigned char)(c >> (24 - 8 * k));
                pos += 12 + len;
            }
        }
        std::vector<unsigned char> rgba;
        int w = 0, h = 0;
        if (DecodePng(b.data(), b.size(), &rgba, &w, &h)) {
            decoded++;
            // Whatever size a mutated header claims, an accepted picture must hold four bytes for
            // each pixel.
            ASSERT_EQ(rgba.size(), (size_t)w * h * 4);
        }
    }
    std::printf("PNG fuzz: %d inputs, %d decoded\n", kInputs, decoded);
}

// The game's own icon, when the asset generator has written it, becomes the class icon.
TEST(Png, GameIconLoadsAsClassIcon) {
    std::string path = std::string(QUILL_GAME_DIR) + "/quillmoor.png";
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) GTEST_SKIP() << "no generated icon at " << path;
    std::fclose(f);
    PlatformInstance* inst = PlatformCurrentInstance();
    PlatformRegisterClass(inst, "Quillmoor", path.c_str());
    int w = 0, h = 0;
    EXPECT_TRUE(PlatformClassIcon(inst, &w, &h));
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 256);
    PlatformUnregisterClass(inst, "Quillmoor");
    // Unregistering drops the icon, so the next registration starts without one.
    EXPECT_FALSE(PlatformClassIcon(inst, &w, &h));
    PlatformRegisterClass(inst, "Quillmoor", "/nonexistent/quillmoor.png");
    EXPECT_FALSE(PlatformClassIcon(inst, &w, &h)) << "a missing icon is no error";
    PlatformUnregisterClass(inst, "Quillmoor");
}
