// Bitmap.cpp -- MY_BITMAP: the BMP reader, row by row straight into the pixel store; the
// mipmap chain of a picture.
#include "render/Bitmap.h"
#include "core/Text.h"

#include "core/ByteOrder.h"
#include "platform/Platform.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>

// Reads a BMP file into rows of pixels in memory, and turns such a picture into the successively
// halved levels of its texture. Load checks the header against the file's size, has SetSize
// allocate the store, then reads each row to the address GetLinePtr gives. Build reads that store
// but fills buffers of its own, so a finished chain no longer needs the picture. Both classes drop
// their old content before taking new, and a failure leaves them empty.
MY_BITMAP::~MY_BITMAP() { FreeMem(); }

void MY_BITMAP::FreeMem()
{
    delete[] store;
    store = nullptr;
    pixels = nullptr;
    width = height = bytesPerPixel = bytesPerLine = 0;
}

bool MY_BITMAP::SetSize(int w, int h, int bpp)
{
    FreeMem();
    if (w <= 0 || h <= 0 || bpp <= 0 || bpp > 4 || w > kMaxSide || h > kMaxSide) return false;
    // Rows are padded to 4 bytes: 5 pixels of 3 bytes take 15, stored as 16.
    long long line = (long long)w * bpp;
    line = (line + 3) / 4 * 4;
    // Sides within the limit can still be too much together: 16384 x 16384 x 3 bytes is 768 MiB,
    // over the 256 MiB allowed.
    if (line * h > kMaxStoreBytes) return false;
    unsigned char* p = new (std::nothrow) unsigned char[(size_t)(line * h)]();
    if (!p) return false;
    // The fields are filled in only once the memory is there, so a failed allocation leaves the
    // zeroes FreeMem wrote.
    width = w;
    height = h;
    bytesPerPixel = bpp;
    bytesPerLine = (int)line;
    store = p;
    pixels = p;
    return true;
}

unsigned char* MY_BITMAP::GetLinePtr(int row) { return pixels + (std::ptrdiff_t)row * bytesPerLine; }

bool MY_BITMAP::Load(const char* fileName, const char** why)
{
    // Gives why a target even when the caller passed none: from here on *why doubles as the
    // failure flag that the end of the function tests.
    const char* unused;
    if (!why) why = &unused;
    *why = nullptr;
    FreeMem();
    if (!fileName) {
        *why = N_("no name");
        return false;
    }
    uint64_t fileSize = 0;
    std::FILE* f = PlatformOpenRegularFile(fileName, kMaxFileBytes, &fileSize, why);
    if (!f) return false;
    unsigned char head[14 + 40];
    // Runs once; every break lands on the fclose below, so no refusal leaks the file.
    do {
        if (std::fread(head, 1, sizeof head, f) != sizeof head || head[0] != 'B' || head[1] != 'M') {
            *why = N_("not a BMP picture");
            break;
        }
        uint32_t offset = ReadLE32(head + 10);
        int32_t w = (int32_t)ReadLE32(head + 18);
        // Read as signed, so a top-down picture, whose height is negative, is caught by the size
        // check below.
        int32_t h = (int32_t)ReadLE32(head + 22);
        uint16_t bits = ReadLE16(head + 28);
        if (bits != 24 && bits != 32) {
            *why = N_("not a 24- or 32-bit BMP picture");
            break;
        }
        int bpp = bits / 8;
        // The header's sizes are checked against the file itself before anything is allocated:
        // the pixel data (every row but the last with its padding) must lie inside the file.
        if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
            *why = N_("a picture size the game does not take");
            break;
        }
        long long row = (long long)w * bpp;
        long long line = (row + 3) / 4 * 4;
        long long need = (long long)offset + line * (h - 1) + row;
        if ((uint64_t)need > fileSize) {
            *why = N_("cut short: its pixels end past the end of the file");
            break;
        }
        if (!SetSize(w, h, bpp)) {
            *why = N_("no memory for its pixels");
            break;
        }
        bool rowsOk = std::fseek(f, (long)offset, SEEK_SET) == 0;
        for (int y = 0; y < height && rowsOk; y++) {
            // Only the pixels are read; the padding is stepped over and stays zero in the store.
            // Seeking past the end of a regular file succeeds, so a last row without its padding
            // still loads.
            if (std::fread(GetLinePtr(y), 1, (size_t)row, f) != (size_t)row)
                rowsOk = false;
            else if (line != row && std::fseek(f, (long)(line - row), SEEK_CUR) != 0)
                rowsOk = false;
        }
        if (!rowsOk) *why = N_("it cannot be read to its end");
    } while (false);
    std::fclose(f);
    // A read that fails midway has already filled some rows; they are dropped too.
    if (*why) FreeMem();  // nothing read: the object stays empty
    return *why == nullptr;
}

MipmapChain::~MipmapChain() { FreeMem(); }

void MipmapChain::FreeMem()
{
    // Only counted levels are released, which is why Build counts a level as soon as its texels
    // exist.
    for (int i = 0; i < count; i++) {
        delete[] levels[i].texels;
        levels[i] = Level();
    }
    count = 0;
    width = height = bytesPerPixel = 0;
}

bool MipmapChain::BuiltFor(const MY_BITMAP& picture) const
{
    // Compares sizes, not pixels. The width test keeps an empty chain from matching an empty
    // picture.
    return width > 0 && width == picture.width && height == picture.height && bytesPerPixel == picture.bytesPerPixel;
}

namespace {

// n & (n - 1) clears the lowest set bit: 64 gives 0, 96 gives 64.
bool PowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// One level from the one above it (src, w x h pixels of bpp bytes, rows srcLine bytes apart).
void Halve(const unsigned char* src, int w, int h, int srcLine, int bpp, const MipmapChain::Level& to)
{
    if (w > 1 && h > 1) {
        for (int y = 0; y < to.height; y++) {
            const unsigned char* a = src + (std::ptrdiff_t)(2 * y) * srcLine;
            const unsigned char* b = a + srcLine;
            unsigned char* d = to.texels + (std::ptrdiff_t)y * to.bytesPerLine;
            // The 2 rounds to nearest: 1, 2, 2, 2 sum to 7, and 9 / 4 gives 2.
            for (int x = 0; x < to.width; x++, a += 2 * bpp, b += 2 * bpp)
                for (int c = 0; c < bpp; c++) *d++ = (unsigned char)((a[c] + a[bpp + c] + b[c] + b[bpp + c] + 2) / 4);
        }
        return;
    }
    // A row or a column: each pixel the mean of two neighbours along it.
    const std::ptrdiff_t step = w > 1 ? bpp : srcLine;
    const int n = w > 1 ? to.width : to.height;
    for (int i = 0; i < n; i++) {
        // In a column the step is a whole source row, so the second pixel lies below the first in
        // memory. The mean rounds down here: 3 and 4 give 3.
        const unsigned char* a = src + 2 * i * step;
        unsigned char* d =
            w > 1 ? to.texels + (std::ptrdiff_t)i * bpp : to.texels + (std::ptrdiff_t)i * to.bytesPerLine;
        for (int c = 0; c < bpp; c++) d[c] = (unsigned char)((a[c] + a[step + c]) / 2);
    }
}

}  // namespace

bool MipmapChain::Build(const MY_BITMAP& picture)
{
    FreeMem();
    if (!picture.store || !PowerOfTwo(picture.width) || !PowerOfTwo(picture.height)) return false;
    const int bpp = picture.bytesPerPixel;
    const unsigned char* src = picture.pixels;
    int w = picture.width, h = picture.height, srcLine = picture.bytesPerLine;
    // An 8 x 2 picture yields 4 x 1, 2 x 1 and 1 x 1: a side that has reached 1 stays there while
    // the other shrinks.
    while ((w > 1 || h > 1) && count < kMaxLevels) {
        Level& to = levels[count];
        to.width = w > 1 ? w / 2 : 1;
        to.height = h > 1 ? h / 2 : 1;
        to.bytesPerLine = (to.width * bpp + 3) / 4 * 4;
        to.texels = new (std::nothrow) unsigned char[(size_t)to.bytesPerLine * to.height]();
        if (!to.texels) {
            // This level is not counted yet, so FreeMem would pass it by and leave its sizes set.
            to = Level();
            FreeMem();
            return false;
        }
        count++;
        Halve(src, w, h, srcLine, bpp, to);
        // The next level is made from this one, not from the picture.
        src = to.texels;
        w = to.width, h = to.height, srcLine = to.bytesPerLine;
    }
    // Set last, so BuiltFor can be true only of a complete chain; a 1 x 1 picture counts as one,
    // with no levels.
    width = picture.width;
    height = picture.height;
    bytesPerPixel = bpp;
    return true;
}
