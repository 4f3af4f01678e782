// Image.cpp -- picture buffer, shape drawing, BMP and PNG writers, deterministic noise.
#include "Image.h"

#include "PngWriter.h"
#include "core/ByteOrder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <sys/stat.h>
#include <thread>

namespace gen {

// Supplies the picture work of the generator: colour blending, resampling, signed distance shapes,
// repeatable noise and file output. Shapes are functions of (u, v) that Paint and Glow evaluate at
// pixel centres and turn into coverage or falloff, while Render averages a colour function over
// sub-samples. All three spread their rows through ParallelRows, so their callbacks can run on
// several threads at once and must not change shared state. Colour channels may go above 1 until
// the writers clamp them to bytes.
float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
float Mix(float a, float b, float t) { return a + (b - a) * t; }
float Smoothstep(float e0, float e1, float x)
{
    // The edges must differ, or this divides by zero. With edges 0.2 and 0.6, x = 0.3 gives t =
    // 0.25 and a result of about 0.156.
    float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

Rgba Lerp(const Rgba& a, const Rgba& b, float t)
{
    return Rgba{Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}
Rgba Scale(const Rgba& c, float k) { return Rgba{c.r * k, c.g * k, c.b * k, c.a}; }

Rgba Hsv(float h, float s, float v)
{
    // Keeps only the fraction, so hue wraps round: -0.25 becomes 0.75.
    h = h - std::floor(h);
    float hh = h * 6.0f;
    // A tiny negative hue can round up to exactly 1 above, making hh 6; the modulo sends it back
    // to sector 0.
    int i = int(hh) % 6;
    float f = hh - std::floor(hh);
    float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    switch (i) {
    case 0: return MakeRgb(v, t, p);
    case 1: return MakeRgb(q, v, p);
    case 2: return MakeRgb(p, v, t);
    case 3: return MakeRgb(p, q, v);
    case 4: return MakeRgb(t, p, v);
    default: return MakeRgb(v, p, q);
    }
}

Image::Image(int w, int h, Rgba fill) : width(w), height(h), px(size_t(w) * h, fill) {}

Rgba Image::SampleWrap(float u, float v) const
{
    // Pixel centres sit at half positions. At width 4, u = 0.375 gives x = 1, which is pixel 1
    // with no blending.
    float x = u * width - 0.5f, y = v * height - 0.5f;
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = x - x0, fy = y - y0;
    auto at = [&](int xi, int yi) -> const Rgba& {
        // The remainder of a negative number is negative in C++, so width is added before the
        // second modulo: -1 at width 4 becomes 3.
        xi = ((xi % width) + width) % width;
        yi = ((yi % height) + height) % height;
        return At(xi, yi);
    };
    Rgba top = Lerp(at(x0, y0), at(x0 + 1, y0), fx);
    Rgba bottom = Lerp(at(x0, y0 + 1), at(x0 + 1, y0 + 1), fx);
    return Lerp(top, bottom, fy);
}

Image Image::MirroredLeftRight() const
{
    Image out(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out.At(x, y) = At(width - 1 - x, y);
    return out;
}

Image Image::Resized(int w, int h) const
{
    Image out(w, h);
    // The box filter needs whole-number ratios. Any other shrink takes the bilinear path below,
    // which reads at most four source pixels per output pixel. An unchanged size also lands here
    // and copies through 1 x 1 boxes.
    if (w <= width && h <= height && width % w == 0 && height % h == 0) {
        int fx = width / w, fy = height / h;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                Rgba s{0, 0, 0, 0};
                for (int j = 0; j < fy; ++j)
                    for (int i = 0; i < fx; ++i) {
                        const Rgba& p = At(x * fx + i, y * fy + j);
                        s.r += p.r;
                        s.g += p.g;
                        s.b += p.b;
                        s.a += p.a;
                    }
                float k = 1.0f / float(fx * fy);
                out.At(x, y) = Rgba{s.r * k, s.g * k, s.b * k, s.a * k};
            }
        return out;
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Maps output pixel centres to source positions. Going from 4 to 8 pixels, x = 0 gives
            // -0.25; the clamps below turn that into pixel 0 with fraction 0, so the border colour
            // is held.
            float sx = (x + 0.5f) * width / w - 0.5f, sy = (y + 0.5f) * height / h - 0.5f;
            int x0 = std::clamp(int(std::floor(sx)), 0, width - 1);
            int y0 = std::clamp(int(std::floor(sy)), 0, height - 1);
            int x1 = std::min(x0 + 1, width - 1), y1 = std::min(y0 + 1, height - 1);
            float fx = Clamp01(sx - x0), fy = Clamp01(sy - y0);
            out.At(x, y) = Lerp(Lerp(At(x0, y0), At(x1, y0), fx), Lerp(At(x0, y1), At(x1, y1), fx), fy);
        }
    return out;
}

void ParallelRows(int rows, const std::function<void(int)>& row)
{
    // hardware_concurrency may return 0 when the count is unknown; the lower bound then gives the
    // single-threaded path.
    unsigned n = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
    if (rows < 16 || n == 1) {
        for (int y = 0; y < rows; ++y) row(y);
        return;
    }
    std::atomic<int> next{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < n; ++t)
        workers.emplace_back([&] {
            // Each worker claims the next unclaimed row, so slow rows do not leave the other
            // threads idle. Rows can finish in any order.
            for (int y; (y = next.fetch_add(1)) < rows;) row(y);
        });
    // The workers hold references to next and row, so they must end before this function returns.
    for (auto& w : workers) w.join();
}

void Render(Image& img, int n, const std::function<Rgba(float, float)>& f)
{
    const float inv = 1.0f / float(n * n);
    ParallelRows(img.height, [&](int y) {
        for (int x = 0; x < img.width; ++x) {
            Rgba s{0, 0, 0, 0};
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    // Samples sit at the centres of an n x n grid: with n = 2 they are 0.25 and
                    // 0.75 of the way across the pixel. n must be at least 1.
                    float u = (x + (i + 0.5f) / n) / img.width;
                    float v = (y + (j + 0.5f) / n) / img.height;
                    Rgba c = f(u, v);
                    s.r += c.r;
                    s.g += c.g;
                    s.b += c.b;
                    s.a += c.a;
                }
            img.At(x, y) = Rgba{s.r * inv, s.g * inv, s.b * inv, s.a * inv};
        }
    });
}

float SdCircle(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

float SdBox(float x, float y, float cx, float cy, float hw, float hh, float round)
{
    // Measures against a box shrunk by round, then grows the result back by it. With half sizes
    // 0.3 and round 0.1, a point 0.5 right of the centre has dx = 0.3 and dy = -0.2, giving 0.3 -
    // 0.1 = 0.2.
    float dx = std::fabs(x - cx) - (hw - round), dy = std::fabs(y - cy) - (hh - round);
    float ox = std::max(dx, 0.0f), oy = std::max(dy, 0.0f);
    return std::hypot(ox, oy) + std::min(std::max(dx, dy), 0.0f) - round;
}

float SdSegment(float x, float y, float ax, float ay, float bx, float by, float hw)
{
    float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    float len2 = dx * dx + dy * dy;
    // Clamping the projection to the segment gives rounded ends. A segment of no length becomes a
    // circle around its start point.
    float t = len2 > 0 ? Clamp01((px * dx + py * dy) / len2) : 0.0f;
    return std::hypot(px - dx * t, py - dy * t) - hw;
}

float SdPolygon(float x, float y, const std::vector<float>& v)
{
    size_t n = v.size() / 2;
    float d = 1e9f;
    bool inside = false;
    // j trails i and starts at the last vertex, which closes the outline. With no vertices the
    // loop is skipped and the result is 1e9, far outside.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        float xi = v[2 * i], yi = v[2 * i + 1], xj = v[2 * j], yj = v[2 * j + 1];
        float ex = xj - xi, ey = yj - yi, wx = x - xi, wy = y - yi;
        float len2 = ex * ex + ey * ey;
        float t = len2 > 0 ? Clamp01((wx * ex + wy * ey) / len2) : 0.0f;
        d = std::min(d, std::hypot(wx - ex * t, wy - ey * t));
        // Each edge crossed to the right of the point flips the state. Testing one end with > and
        // the other without equality counts a shared vertex once, and it also rules out level
        // edges before the division by yj - yi.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside ? -d : d;
}

float SdArc(float x, float y, float cx, float cy, float r, float a0, float a1, float hw)
{
    float a = std::atan2(y - cy, x - cx);
    // Bring the angle into [a0, a0 + 2pi).
    while (a < a0) a += 2 * kPi;
    while (a >= a0 + 2 * kPi) a -= 2 * kPi;
    // Inside the sweep the distance is to the circle line; elsewhere it is to the nearer end
    // point, which rounds the ends. a1 must not be below a0, and a sweep of a full turn closes the
    // ring.
    if (a <= a1) return std::fabs(std::hypot(x - cx, y - cy) - r) - hw;
    float e0 = std::hypot(x - (cx + r * std::cos(a0)), y - (cy + r * std::sin(a0)));
    float e1 = std::hypot(x - (cx + r * std::cos(a1)), y - (cy + r * std::sin(a1)));
    return std::min(e0, e1) - hw;
}

float SdStar(float x, float y, float cx, float cy, float ro, float ri, int points, float rot)
{
    std::vector<float> v;
    for (int k = 0; k < 2 * points; ++k) {
        // Outer and inner vertices alternate every pi / points, so five points step by 36 degrees.
        // With rot = 0 the first outer tip points straight up, because y runs down.
        float a = rot + kPi * k / points;
        float r = (k % 2 == 0) ? ro : ri;
        v.push_back(cx + r * std::sin(a));
        v.push_back(cy - r * std::cos(a));
    }
    return SdPolygon(x, y, v);
}

void Paint(Image& img, const std::function<float(float, float)>& sd, const Rgba& c)
{
    // One pixel of the longer side in picture units, used as the width of the soft edge: 1/512 for
    // a 512 x 256 image.
    const float pw = 1.0f / float(std::max(img.width, img.height));
    ParallelRows(img.height, [&](int y) {
        for (int x = 0; x < img.width; ++x) {
            float u = (x + 0.5f) / img.width, v = (y + 0.5f) / img.height;
            float k = Cover(sd(u, v), pw) * c.a;
            if (k <= 0) continue;
            Rgba& p = img.At(x, y);
            p.r = Mix(p.r, c.r, k);
            p.g = Mix(p.g, c.g, k);
            p.b = Mix(p.b, c.b, k);
            // Source-over alpha: half coverage over an alpha of 0.5 gives 0.5 + 0.25 = 0.75.
            p.a = k + p.a * (1 - k);
        }
    });
}

void Glow(Image& img, const std::function<float(float, float)>& sd, const Rgba& c, float w)
{
    ParallelRows(img.height, [&](int y) {
        for (int x = 0; x < img.width; ++x) {
            float u = (x + 0.5f) / img.width, v = (y + 0.5f) / img.height;
            // Points inside the shape count as distance 0, so they receive the full glow. At
            // distance w it has fallen to about 37 percent.
            float d = std::max(sd(u, v), 0.0f);
            float k = std::exp(-d / w) * c.a;
            // Beyond 8 w the factor is under 0.0004, so the pixel is left alone. w must be
            // positive.
            if (d > 8 * w) continue;
            Rgba& p = img.At(x, y);
            p.r += c.r * k;
            p.g += c.g * k;
            p.b += c.b * k;
            p.a = std::min(1.0f, p.a + k);
        }
    });
}

// Rounds to nearest after clamping, so 0.5 becomes 128 and a glow above 1 becomes 255.
static uint8_t ToByte(float v) { return uint8_t(std::lround(Clamp01(v) * 255.0f)); }

static bool WriteAll(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose runs first so the file is closed even after a short write. Its result counts because
    // buffered bytes may only reach the disk here.
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

bool WriteBmp(const std::string& path, const Image& img, bool withAlpha)
{
    const int bpp = withAlpha ? 4 : 3;
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels of 3 bytes are 15, padded to 16.
    const uint32_t line = uint32_t((img.width * bpp + 3) & ~3);
    const uint32_t dataSize = line * uint32_t(img.height);
    std::vector<uint8_t> b;
    b.reserve(54 + dataSize);
    b.push_back('B');
    b.push_back('M');
    // 54 is the 14-byte file header plus the 40-byte info header. The appends are the layout
    // itself, so their order and widths must stay.
    AppendLE32(b, 54 + dataSize);
    AppendLE32(b, 0);
    AppendLE32(b, 54);
    AppendLE32(b, 40);
    AppendLE32(b, uint32_t(img.width));
    AppendLE32(b, uint32_t(img.height));  // positive: bottom row first
    AppendLE16(b, 1);
    AppendLE16(b, uint16_t(bpp * 8));
    AppendLE32(b, 0);  // BI_RGB, no compression
    AppendLE32(b, dataSize);
    AppendLE32(b, 2835);
    AppendLE32(b, 2835);  // 72 dpi
    AppendLE32(b, 0);
    AppendLE32(b, 0);
    for (int y = img.height - 1; y >= 0; --y) {
        size_t start = b.size();
        for (int x = 0; x < img.width; ++x) {
            const Rgba& p = img.At(x, y);
            // BMP stores blue first, unlike the PNG path.
            b.push_back(ToByte(p.b));
            b.push_back(ToByte(p.g));
            b.push_back(ToByte(p.r));
            if (withAlpha) b.push_back(ToByte(p.a));
        }
        while (b.size() - start < line) b.push_back(0);
    }
    return WriteAll(path, b);
}

std::vector<uint8_t> EncodePng(const Image& img)
{
    std::vector<uint8_t> rgba;
    rgba.reserve(size_t(img.height) * 4 * size_t(img.width));
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const Rgba& p = img.At(x, y);
            rgba.insert(rgba.end(), {ToByte(p.r), ToByte(p.g), ToByte(p.b), ToByte(p.a)});
        }
    return EncodePng8(img.width, img.height, 4, rgba.data());
}

bool WritePng(const std::string& path, const Image& img)
{
    std::vector<uint8_t> bytes = EncodePng(img);
    // An empty result counts as an encoding failure, and no file is opened for it.
    return !bytes.empty() && WriteAll(path, bytes);
}

uint32_t Hash(uint32_t a, uint32_t b, uint32_t c)
{
    // Each argument has its own multiplier, so swapping two of them generally changes the result.
    // Overflow is well defined here because the values are unsigned.
    uint32_t h = a * 0x8DA6B343u ^ b * 0xD8163841u ^ c * 0xCB1AB31Fu;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}
// Keeps 24 bits, which a float holds exactly, so the largest result stays below 1. Converting all
// 32 bits could round up to 1.
float Hash01(uint32_t a, uint32_t b, uint32_t c) { return float(Hash(a, b, c) >> 8) / 16777216.0f; }

uint32_t Rng::Next()
{
    // A zero state would stay zero for good; the constructor turns seed 0 into state 1. Every call
    // changes s, so sharing one generator between threads would be a data race.
    s ^= s >> 12;
    s ^= s << 25;
    s ^= s >> 27;
    return uint32_t((s * 0x2545F4914F6CDD1Dull) >> 32);
}
float Rng::Uniform() { return float(Next() >> 8) / 16777216.0f; }
float Rng::Signed() { return Uniform() * 2.0f - 1.0f; }

// The slope is zero at 0 and 1, so neighbouring noise cells meet without a crease.
static float Fade(float t) { return t * t * (3 - 2 * t); }

float TileNoise(float x, float y, int period, uint32_t seed)
{
    int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    float fx = Fade(x - x0), fy = Fade(y - y0);
    auto h = [&](int xi, int yi) {
        // Lattice points wrap, so with period 4 cell 4 reads cell 0 and cell -1 reads cell 3. This
        // makes opposite borders match.
        xi = ((xi % period) + period) % period;
        yi = ((yi % period) + period) % period;
        return Hash01(uint32_t(xi), uint32_t(yi), seed);
    };
    return Mix(Mix(h(x0, y0), h(x0 + 1, y0), fx), Mix(h(x0, y0 + 1), h(x0 + 1, y0 + 1), fx), fy);
}

float TileFbm(float x, float y, int period, int octaves, uint32_t seed)
{
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * TileNoise(x, y, period, seed + uint32_t(o) * 7919u);
        norm += amp;
        x *= 2;
        y *= 2;
        // The period grows with the coordinates, so every octave repeats over the same original
        // span: 4 cells, then 8, then 16.
        period *= 2;
        amp *= 0.5f;
    }
    // Dividing by the summed weights keeps the range of a single octave; three octaves sum to
    // 0.875. At least one octave is needed, or this is 0 / 0.
    return sum / norm;
}

float Noise3(float x, float y, float z, uint32_t seed)
{
    int x0 = int(std::floor(x)), y0 = int(std::floor(y)), z0 = int(std::floor(z));
    float fx = Fade(x - x0), fy = Fade(y - y0), fz = Fade(z - z0);
    auto h = [&](int i, int j, int k) { return Hash01(uint32_t(i) * 73856093u ^ seed, uint32_t(j), uint32_t(k)); };
    // In these names the first digit is the step in y and the second the step in z; x is already
    // blended.
    float c00 = Mix(h(x0, y0, z0), h(x0 + 1, y0, z0), fx);
    float c10 = Mix(h(x0, y0 + 1, z0), h(x0 + 1, y0 + 1, z0), fx);
    float c01 = Mix(h(x0, y0, z0 + 1), h(x0 + 1, y0, z0 + 1), fx);
    float c11 = Mix(h(x0, y0 + 1, z0 + 1), h(x0 + 1, y0 + 1, z0 + 1), fx);
    return Mix(Mix(c00, c10, fy), Mix(c01, c11, fy), fz);
}

float Fbm3(float x, float y, float z, int octaves, uint32_t seed)
{
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * Noise3(x, y, z, seed + uint32_t(o) * 104729u);
        norm += amp;
        // A factor slightly off 2 stops the lattice points of successive octaves from lining up
        // throughout. Nothing has to tile here.
        x *= 2.03f;
        y *= 2.03f;
        z *= 2.03f;
        amp *= 0.5f;
    }
    return sum / norm;
}

bool MakeDirs(const std::string& path)
{
    std::string cur;
    // Runs one step past the end so the last component is created too: "a/b" makes "a", then
    // "a/b". A leading slash leaves cur empty and is skipped, and existing directories are
    // accepted.
    for (size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            if (!cur.empty() && mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
        }
        if (i < path.size()) cur += path[i];
    }
    return true;
}

}  // namespace gen
