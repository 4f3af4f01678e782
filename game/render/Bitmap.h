// Bitmap.h -- MY_BITMAP, the reader of the game's pictures: uncompressed 24- and 32-bit BMP
// files, stored bottom row first; and MipmapChain, the smaller levels of a texture made from one.
#pragma once

// What always holds: either the object is empty (every field zero, no store), or store holds
// height rows of bytesPerLine bytes, row 0 first, pixels == store, width and height are
// positive and bytesPerLine is width x bytesPerPixel rounded up to a multiple of 4. A pixel is
// blue, green, red (and a fourth byte in 32-bit files). The object owns the store.
class MY_BITMAP {
public:
    int width = 0;                    // pixels per row
    int height = 0;                   // rows
    int bytesPerPixel = 0;            // 3 or 4 after a load
    int bytesPerLine = 0;             // row stride, a multiple of 4
    unsigned char* store = nullptr;   // the pixel store, null when empty
    unsigned char* pixels = nullptr;  // first byte of row 0, null when empty

    // Largest side and store the reader accepts; no picture of the game comes near either.
    static const int kMaxSide = 16384;
    static const long long kMaxStoreBytes = 256ll << 20;
    // Largest file Load reads: the game's pictures are at most 256 x 256 x 3 bytes (192 KiB);
    // this takes a 2048 x 2048 24-bit picture.
    static const long long kMaxFileBytes = 16ll << 20;

    MY_BITMAP() = default;
    MY_BITMAP(const MY_BITMAP&) = delete;
    MY_BITMAP& operator=(const MY_BITMAP&) = delete;
    ~MY_BITMAP();

    // Makes an empty, zero-filled store of width x height pixels; false (and empty) for a
    // size that is not positive or beyond the limits above.
    bool SetSize(int width, int height, int bytesPerPixel);
    // Reads a BMP file; false (with nothing read) unless the file is a regular file of at most
    // kMaxFileBytes holding a complete 24- or 32-bit picture of positive height whose pixel data
    // lies inside the file. A FIFO or a device is refused without waiting for it. *why, when
    // given, gets why a file was refused (static text), null after a load.
    bool Load(const char* fileName, const char** why = nullptr);
    // First byte of a row; no range check.
    unsigned char* GetLinePtr(int row);
    // Releases the store and zeroes every field.
    void FreeMem();
};

// The levels below a picture's own in its texture's mipmap chain, made without a GL context (on
// the thread that reads the pictures ahead), so that making the texture only uploads them. Each
// level halves the one above it, every byte of a pixel the rounded mean of the 2 x 2 pixels it
// stands for ((a + b + c + d + 2) / 4), of the 2 pixels once one side is 1 ((a + b) / 2), down
// to 1 x 1: the texels GLU's gluBuild2DMipmaps makes of a picture whose sides are powers of two.
// Rows are padded to 4 bytes, as in MY_BITMAP.
class MipmapChain {
public:
    static const int kMaxLevels = 15;  // below a side of MY_BITMAP::kMaxSide: 14 halvings
    struct Level {
        int width = 0, height = 0, bytesPerLine = 0;
        unsigned char* texels = nullptr;
    };
    // The size of the picture the chain was built of; zero while it holds no chain.
    int width = 0, height = 0, bytesPerPixel = 0;
    int count = 0;  // levels[0 .. count - 1] hold levels 1, 2, ... of the texture (none for 1 x 1)
    Level levels[kMaxLevels];

    MipmapChain() = default;
    MipmapChain(const MipmapChain&) = delete;
    MipmapChain& operator=(const MipmapChain&) = delete;
    ~MipmapChain();

    // Builds the chain of a picture; false (and empty) for an empty picture, a side that is not
    // a power of two (GLU scales such a picture first: it is left to GLU), or no memory.
    bool Build(const MY_BITMAP& picture);
    // Whether this is a chain built of a picture of that size.
    bool BuiltFor(const MY_BITMAP& picture) const;
    // Releases every level.
    void FreeMem();
};
