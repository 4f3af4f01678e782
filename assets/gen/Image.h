// Image.h -- the generator's picture buffer, its anti-aliased shape drawing and its file writers.
//
// An Image is a grid of linear RGBA floats, row 0 at the top as the picture is looked at.
// The BMP writer turns that the way the game's reader expects (bottom row first); the PNG
// writer keeps it top-down. Shapes are signed distance functions in picture units, so one
// drawing renders crisply at any pixel size (the program icons use this).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace gen {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

inline Rgba MakeRgb(float r, float g, float b) { return Rgba{r, g, b, 1.0f}; }
Rgba Lerp(const Rgba& a, const Rgba& b, float t);
Rgba Scale(const Rgba& c, float k);  // rgb scaled, alpha kept
Rgba Hsv(float hue01, float sat, float val);

float Clamp01(float v);
float Smoothstep(float e0, float e1, float x);
float Mix(float a, float b, float t);
constexpr float kPi = 3.14159265358979f;

struct Image {
    int width = 0;
    int height = 0;
    std::vector<Rgba> px;  // width * height, row 0 at the top

    Image() = default;
    Image(int w, int h, Rgba fill = Rgba{0, 0, 0, 1});
    Rgba& At(int x, int y) { return px[size_t(y) * width + x]; }
    const Rgba& At(int x, int y) const { return px[size_t(y) * width + x]; }
    // Bilinear sample with wrap-around, u and v in [0, 1) across the picture (v = 0 at the top).
    Rgba SampleWrap(float u, float v) const;
    Image MirroredLeftRight() const;
    Image Resized(int w, int h) const;  // box filter down, bilinear up
};

// Runs row(y) for y = 0 .. rows - 1 on a few threads; each row must touch only its own pixels.
void ParallelRows(int rows, const std::function<void(int)>& row);
// Fills every pixel with f(u, v), u and v the pixel-centre position in [0, 1] (v down),
// averaged over an n x n grid of sub-samples.
void Render(Image& img, int n, const std::function<Rgba(float u, float v)>& f);

// Signed distance helpers in picture units (negative inside).
float SdCircle(float x, float y, float cx, float cy, float r);
float SdBox(float x, float y, float cx, float cy, float hw, float hh, float round = 0);
float SdSegment(float x, float y, float ax, float ay, float bx, float by, float halfWidth);
float SdPolygon(float x, float y, const std::vector<float>& xy);  // closed polygon, xy pairs
float SdArc(float x, float y, float cx, float cy, float r, float a0, float a1, float halfWidth);
float SdStar(float x, float y, float cx, float cy, float rOuter, float rInner, int points, float rot);

// Coverage of a shape at a pixel of width pw: 1 inside, 0 outside, a smooth edge of one pixel.
inline float Cover(float sd, float pw) { return Clamp01(0.5f - sd / pw); }

// Paints colour c over img with the shape's coverage (source-over with alpha).
void Paint(Image& img, const std::function<float(float u, float v)>& sd, const Rgba& c);
// Adds colour c times a soft glow that falls off outside the shape over width w.
void Glow(Image& img, const std::function<float(float u, float v)>& sd, const Rgba& c, float w);

// Writers. Return false when the file could not be written completely.
bool WriteBmp(const std::string& path, const Image& img, bool withAlpha);
bool WritePng(const std::string& path, const Image& img);
std::vector<uint8_t> EncodePng(const Image& img);

// Small deterministic generators: the same numbers on every run.
uint32_t Hash(uint32_t a, uint32_t b = 0, uint32_t c = 0);
float Hash01(uint32_t a, uint32_t b = 0, uint32_t c = 0);
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t Next();
    float Uniform();  // [0, 1)
    float Signed();   // [-1, 1)
};
// Value noise on a lattice that repeats every `period` cells (so a picture of it tiles).
float TileNoise(float x, float y, int period, uint32_t seed);
float TileFbm(float x, float y, int period, int octaves, uint32_t seed);
// 3D value noise without period, for patterns on the sphere.
float Noise3(float x, float y, float z, uint32_t seed);
float Fbm3(float x, float y, float z, int octaves, uint32_t seed);

bool MakeDirs(const std::string& path);

}  // namespace gen
