// Png.h -- a small reader of the PNG pictures the platform shows as window icons: 8-bit RGB
// or RGBA, not interlaced.
#pragma once
#include <cstddef>
#include <vector>

// Largest side accepted; icons are at most 256 pixels.
const int kPngMaxSide = 1024;

// Decodes a PNG held in memory into rows of RGBA bytes, top row first; false for anything
// but a complete, well-formed 8-bit RGB/RGBA, non-interlaced file within kPngMaxSide.
bool DecodePng(const unsigned char* data, size_t size, std::vector<unsigned char>* rgba, int* width, int* height);
