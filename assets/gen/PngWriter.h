// PngWriter.h -- writing 8-bit RGB or RGBA pictures as PNG files: the generator's icons and
// contact sheet, and the pictures the tests keep of what they drew.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace gen {

// A PNG of width x height pixels of `channels` bytes each (3: RGB, 4: RGBA), rows top first;
// empty when the encoder fails.
std::vector<uint8_t> EncodePng8(int width, int height, int channels, const uint8_t* pixels);
// The same, written to a file; false when it cannot be written.
bool WritePng8(const std::string& path, int width, int height, int channels, const uint8_t* pixels);

}  // namespace gen
