// Bitmap.cpp -- MY_BITMAP: the BMP reader, row by row straight into the pixel store.
#include "render/Bitmap.h"
#include "core/Text.h"

#include "core/ByteOrder.h"
#include "platform/Platform.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <new>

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
    long long line = (long long)w * bpp;
    line = (line + 3) / 4 * 4;
    if (line * h > kMaxStoreBytes) return false;
    unsigned char* p = new (std::nothrow) unsigned char[(size_t)(line * h)]();
    if (!p) return false;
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
    do {
        if (std::fread(head, 1, sizeof head, f) != sizeof head || head[0] != 'B' || head[1] != 'M') {
            *why = N_("not a BMP picture");
            break;
        }
        uint32_t offset = ReadLE32(head + 10);
        int32_t w = (int32_t)ReadLE32(head + 18);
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
            if (std::fread(GetLinePtr(y), 1, (size_t)row, f) != (size_t)row)
                rowsOk = false;
            else if (line != row && std::fseek(f, (long)(line - row), SEEK_CUR) != 0)
                rowsOk = false;
        }
        if (!rowsOk) *why = N_("it cannot be read to its end");
    } while (false);
    std::fclose(f);
    if (*why) FreeMem();  // nothing read: the object stays empty
    return *why == nullptr;
}
