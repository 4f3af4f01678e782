// The generated pictures: headers the game's reader accepts, seamless balls and table, the
// normal map's encoding, the font sheet's glyphs, and the screen bitmaps' orientation.
#include "assets_files.h"
#include "core/Files.h"
#include "core/GlyphSheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

using namespace assets_test;

namespace {

const std::string kGame = std::string(QUILL_GAME_DIR) + "/";

const Bmp& Picture(const std::string& name)
{
    static std::map<std::string, Bmp> cache;
    auto it = cache.find(name);
    if (it == cache.end()) it = cache.emplace(name, ReadBmp(kGame + name)).first;
    return it->second;
}

bool PowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

float ColumnDiff(const Bmp& b, int x0, int x1)
{
    double s = 0;
    for (int y = 0; y < b.height; ++y)
        for (int c = 0; c < 3; ++c) s += std::fabs(b.At(x0, y, c) - b.At(x1, y, c));
    return float(s / (b.height * 3));
}

float RowDiff(const Bmp& b, int y0, int y1)
{
    double s = 0;
    for (int x = 0; x < b.width; ++x)
        for (int c = 0; c < 3; ++c) s += std::fabs(b.At(x, y0, c) - b.At(x, y1, c));
    return float(s / (b.width * 3));
}

// The typical difference between neighbouring columns (rows): what a seam may be.
float TypicalColumnStep(const Bmp& b)
{
    double s = 0;
    for (int x = 0; x + 1 < b.width; ++x) s += ColumnDiff(b, x, x + 1);
    return float(s / (b.width - 1));
}
float TypicalRowStep(const Bmp& b)
{
    double s = 0;
    for (int y = 0; y + 1 < b.height; ++y) s += RowDiff(b, y, y + 1);
    return float(s / (b.height - 1));
}

// The ball pictures, the screen bitmaps and the symbol mode's balls: runs of slots in the
// game's table.
const char* const* const kBalls = &kTextureFiles[TEX_BALL];
const size_t kBallCount = TEX_JOKER_BALL - TEX_BALL + 1;
const char* const* const kScreen = &kTextureFiles[TEX_LAUNCH];
const size_t kScreenCount = TEX_MUSIC_OFF_GRAY - TEX_LAUNCH + 1;
const char* const* const kSymbols = &kTextureFiles[TEX_SYMBOL_ORANGE];
const size_t kSymbolCount = TEX_SYMBOL_JOKER - TEX_SYMBOL_ORANGE + 1;

// Every ball picture, of both modes.
std::vector<const char*> AllBalls()
{
    std::vector<const char*> all(kBalls, kBalls + kBallCount);
    all.insert(all.end(), kSymbols, kSymbols + kSymbolCount);
    return all;
}

}  // namespace

TEST(AssetPictures, EveryPictureIsAnUncompressedBottomUpBmpOfPowerOfTwoSides)
{
    const std::map<std::string, std::pair<int, int>> sizes = {
        {kTextureFiles[TEX_TABLE], {256, 256}},
        {kPlainTableFile, {256, 256}},
        {kNormalMapFile, {256, 256}},
        {kTextureFiles[TEX_SHADOW], {256, 256}},
        {kTextureFiles[TEX_FONT], {kGlyphSheetWidth, kGlyphSheetHeight}},
        {kTextureFiles[TEX_BALL], {256, 256}},
        {kTextureFiles[TEX_SYMBOL_ORANGE], {256, 256}},
        {kTextureFiles[TEX_STAR1], {128, 128}},
        {kTextureFiles[TEX_STAR2], {128, 128}},
        {kTextureFiles[TEX_LOGO], {256, 256}},
        {kTextureFiles[TEX_MOUSE], {64, 64}},
        {kTextureFiles[TEX_UNDERLINE], {256, 32}},
        {kTextureFiles[TEX_SOUND], {128, 128}}};
    std::vector<std::string> all(kBalls, kBalls + kBallCount);
    all.insert(all.end(), kScreen, kScreen + kScreenCount);
    all.insert(all.end(), kSymbols, kSymbols + kSymbolCount);
    for (const char* n : {kTextureFiles[TEX_TABLE], kPlainTableFile, kNormalMapFile, kTextureFiles[TEX_SHADOW],
                          kTextureFiles[TEX_FONT], kTextureFiles[TEX_STAR1], kTextureFiles[TEX_STAR2]})
        all.push_back(n);
    for (const std::string& name : all) {
        SCOPED_TRACE(name);
        const Bmp& b = Picture(name);
        ASSERT_EQ(b.error, "");
        EXPECT_EQ(b.bpp, 24);
        EXPECT_TRUE(PowerOfTwo(b.width));
        EXPECT_TRUE(PowerOfTwo(b.height));
        auto it = sizes.find(name);
        if (it != sizes.end()) {
            EXPECT_EQ(b.width, it->second.first);
            EXPECT_EQ(b.height, it->second.second);
        }
    }
}

TEST(AssetPictures, BallsWrapSeamlesslyAroundTheSphere)
{
    for (const char* name : AllBalls()) {
        SCOPED_TRACE(name);
        const Bmp& b = Picture(name);
        ASSERT_EQ(b.error, "");
        // s = 0 and s = 1 meet on the sphere: the outer columns are neighbours there.
        EXPECT_LE(ColumnDiff(b, 0, b.width - 1), 2.0f * TypicalColumnStep(b) + 0.01f);
    }
}

TEST(AssetPictures, BallPolesAreOneColourAllAround)
{
    for (const char* name : AllBalls()) {
        SCOPED_TRACE(name);
        const Bmp& b = Picture(name);
        for (int y : {0, b.height - 1}) {
            float lo = 1, hi = 0;
            for (int x = 0; x < b.width; ++x) {
                lo = std::min(lo, b.Lum(x, y));
                hi = std::max(hi, b.Lum(x, y));
            }
            EXPECT_LE(hi - lo, 0.06f) << "pole row " << y;
        }
    }
}

TEST(AssetPictures, SpecialBallsDifferFromTheGenericOneAndTheJokerIsColourful)
{
    auto mean = [](const Bmp& b, int c, bool upperHalf) {
        double s = 0;
        const int rows = upperHalf ? b.height / 2 : b.height;
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < b.width; ++x) s += b.At(x, y, c);
        return s / (double(rows) * b.width);
    };
    auto meanDiff = [](const Bmp& a, const Bmp& b) {
        double s = 0;
        for (size_t i = 0; i < a.rgb.size(); ++i) s += std::fabs(a.rgb[i] - b.rgb[i]);
        return s / double(a.rgb.size());
    };
    auto saturation = [](const Bmp& b) {
        double s = 0;
        for (size_t i = 0; i < b.rgb.size(); i += 3)
            s += std::max({b.rgb[i], b.rgb[i + 1], b.rgb[i + 2]}) - std::min({b.rgb[i], b.rgb[i + 1], b.rgb[i + 2]});
        return s / double(b.rgb.size() / 3);
    };
    for (size_t i = 0; i < 6; ++i)
        for (size_t j = i + 1; j < 6; ++j)
            EXPECT_GT(meanDiff(Picture(kBalls[i]), Picture(kBalls[j])), 0.02) << kBalls[i] << " vs " << kBalls[j];
    // The shared picture is white where the camera looks (the upper half, row 0 the top pole),
    // so that ORANGE, YELLOW and PEACH show their tints at full strength; WHITE is nearly white.
    for (int slot : {TEX_BALL, TEX_WHITE_BALL}) {
        SCOPED_TRACE(kTextureFiles[slot]);
        const Bmp& b = Picture(kTextureFiles[slot]);
        EXPECT_LT(saturation(b), slot == TEX_BALL ? 0.05 : 0.12);
        for (int c = 0; c < 3; ++c) EXPECT_GT(mean(b, c, true), slot == TEX_BALL ? 0.95 : 0.85);
    }
    // The own pictures of the other colours lean toward their names (the tint deepens them).
    const Bmp& blue = Picture(kTextureFiles[TEX_BLUE_BALL]);
    EXPECT_GT(mean(blue, 2, false), mean(blue, 1, false) + 0.1);
    EXPECT_GT(mean(blue, 1, false), mean(blue, 0, false) + 0.2);
    const Bmp& green = Picture(kTextureFiles[TEX_GREEN_BALL]);
    EXPECT_GT(mean(green, 1, false), mean(green, 0, false) + 0.3);
    EXPECT_GT(mean(green, 1, false), mean(green, 2, false) + 0.3);
    const Bmp& purple = Picture(kTextureFiles[TEX_PURPLE_BALL]);
    EXPECT_GT(mean(purple, 0, false), mean(purple, 1, false) + 0.2);
    EXPECT_GT(mean(purple, 2, false), mean(purple, 1, false) + 0.3);
    // The joker carries its own colours.
    EXPECT_GT(saturation(Picture(kTextureFiles[TEX_JOKER_BALL])), 0.3);
}

// The luminance of a ball picture over its top cap, each texel weighted by the area it covers
// on the sphere; the picture's top row is the top pole.
struct CapLuminance {
    std::vector<double> y, weight;
};
CapLuminance TopCap(const Bmp& b)
{
    CapLuminance c;
    const int rows = b.height * 3 / 10;  // 54 degrees from the pole
    for (int yTop = 0; yTop < rows; ++yTop) {
        const double w = std::sin(M_PI * (yTop + 0.5) / b.height);
        for (int x = 0; x < b.width; ++x) {
            c.y.push_back(0.2126 * b.At(x, yTop, 0) + 0.7152 * b.At(x, yTop, 1) + 0.0722 * b.At(x, yTop, 2));
            c.weight.push_back(w);
        }
    }
    return c;
}
// The root mean square of the difference of two luminance patterns, each from its own mean.
double PatternDistance(const CapLuminance& a, const CapLuminance& b)
{
    double ma = 0, mb = 0, w = 0;
    for (size_t i = 0; i < a.y.size(); ++i) {
        ma += a.weight[i] * a.y[i];
        mb += a.weight[i] * b.y[i];
        w += a.weight[i];
    }
    ma /= w;
    mb /= w;
    double s = 0;
    for (size_t i = 0; i < a.y.size(); ++i) s += a.weight[i] * std::pow((a.y[i] - ma) - (b.y[i] - mb), 2);
    return std::sqrt(s / w);
}

TEST(AssetPictures, EverySymbolBallHasALuminancePatternOfItsOwnOnItsCap)
{
    // Three colours share one ball picture: only the symbols tell them apart, by luminance alone.
    std::vector<CapLuminance> caps;
    for (size_t k = 0; k < kSymbolCount; ++k) {
        const Bmp& b = Picture(kSymbols[k]);
        ASSERT_EQ(b.error, "") << kSymbols[k];
        caps.push_back(TopCap(b));
    }
    for (size_t i = 0; i < kSymbolCount; ++i)
        for (size_t j = i + 1; j < kSymbolCount; ++j)
            EXPECT_GT(PatternDistance(caps[i], caps[j]), 0.2) << kSymbols[i] << " vs " << kSymbols[j];
    // The symbol is dark on a light cap: it reads in luminance, not only in hue.
    for (size_t k = 0; k < kSymbolCount; ++k) {
        double lo = 1, hi = 0;
        for (double y : caps[k].y) {
            lo = std::min(lo, y);
            hi = std::max(hi, y);
        }
        EXPECT_LT(lo, 0.15) << kSymbols[k];
        EXPECT_GT(hi, 0.6) << kSymbols[k];
    }
}

TEST(AssetPictures, SymbolBallsAreTheirKindsBallsAwayFromTheCaps)
{
    // Around the equator each symbol ball shows its kind's own picture (the joker's without its
    // caps): the colour of a kind reads the same in both modes.
    const int own[8] = {TEX_BALL, TEX_GREEN_BALL,  TEX_BLUE_BALL,  TEX_BALL,
                        TEX_BALL, TEX_PURPLE_BALL, TEX_WHITE_BALL, TEX_JOKER_BALL};
    for (size_t k = 0; k < kSymbolCount; ++k) {
        SCOPED_TRACE(kSymbols[k]);
        const Bmp& symbol = Picture(kSymbols[k]);
        const Bmp& ball = Picture(kTextureFiles[own[k]]);
        double diff = 0;
        int n = 0;
        for (int yTop = symbol.height * 4 / 10; yTop < symbol.height * 6 / 10; ++yTop)
            for (int x = 0; x < symbol.width; ++x)
                for (int c = 0; c < 3; ++c, ++n) diff += std::fabs(symbol.At(x, yTop, c) - ball.At(x, yTop, c));
        EXPECT_LT(diff / n, 0.01);
    }
}

TEST(AssetPictures, TableSurfacesTileOverThreeByThreeFields)
{
    for (const char* name : {kTextureFiles[TEX_TABLE], kPlainTableFile}) {
        SCOPED_TRACE(name);
        const Bmp& b = Picture(name);
        ASSERT_EQ(b.error, "");
        EXPECT_LE(ColumnDiff(b, 0, b.width - 1), 2.0f * TypicalColumnStep(b) + 0.01f);
        EXPECT_LE(RowDiff(b, 0, b.height - 1), 2.0f * TypicalRowStep(b) + 0.01f);
        // The field edges at a third and two thirds of the picture are darker than the middles.
        float edge = 0, middle = 0;
        for (int y = 0; y < b.height; ++y) {
            edge += b.Lum(b.width / 3, y) + b.Lum(2 * b.width / 3, y);
            middle += b.Lum(b.width / 6, y) + b.Lum(b.width / 2, y);
        }
        EXPECT_LT(edge, 0.85f * middle);
    }
}

TEST(AssetPictures, NormalMapHoldsUnitNormalsUpOnTheTileAndOutwardOnItsBevel)
{
    const Bmp& b = Picture(kNormalMapFile);
    ASSERT_EQ(b.error, "");
    auto normal = [&](int x, int yTop, int c) { return b.At(x, yTop, c) * 2 - 1; };
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            float nx = normal(x, y, 0), ny = normal(x, y, 1), nz = normal(x, y, 2);
            ASSERT_NEAR(std::sqrt(nx * nx + ny * ny + nz * nz), 1.0f, 0.03f) << x << "," << y;
            ASSERT_GT(nz, 0.3f) << x << "," << y;
        }
    // The top of the tile is flat: straight up, (0.5, 0.5, 1) encoded.
    for (int y = 64; y < 192; y += 7)
        for (int x = 64; x < 192; x += 7) {
            EXPECT_NEAR(normal(x, y, 0), 0.0f, 0.01f);
            EXPECT_NEAR(normal(x, y, 1), 0.0f, 0.01f);
            EXPECT_NEAR(normal(x, y, 2), 1.0f, 0.001f);
        }
    // The bevel leans outward: red is x along the rows (s), green is y along the columns (t);
    // the picture's bottom row (first in the file) is the field's low-y edge.
    const int mid = b.height / 2, in = 10;
    EXPECT_LT(normal(in, mid, 0), -0.3f);                 // low-x edge leans to -x
    EXPECT_GT(normal(b.width - 1 - in, mid, 0), 0.3f);    // high-x edge leans to +x
    EXPECT_LT(normal(mid, b.height - 1 - in, 1), -0.3f);  // bottom of the picture: low y, leans to -y
    EXPECT_GT(normal(mid, in, 1), 0.3f);                  // top of the picture: high y, leans to +y
}

TEST(AssetPictures, ShadowIsSoftAndRoundAndWhiteAtItsEdges)
{
    const Bmp& b = Picture(kTextureFiles[TEX_SHADOW]);
    ASSERT_EQ(b.error, "");
    for (int i = 0; i < b.width; ++i) {
        // The texture is clamped: its edge colour is what shows outside the shadow.
        for (int c = 0; c < 3; ++c) {
            ASSERT_EQ(b.At(i, 0, c), 1.0f);
            ASSERT_EQ(b.At(i, b.height - 1, c), 1.0f);
            ASSERT_EQ(b.At(0, i, c), 1.0f);
            ASSERT_EQ(b.At(b.width - 1, i, c), 1.0f);
        }
    }
    const int m = b.width / 2;
    EXPECT_LT(b.Lum(m, m), 0.5f);
    // Round: equally dark at the same distance in every direction, lighter further out.
    EXPECT_NEAR(b.Lum(m + 60, m), b.Lum(m, m - 60), 0.02f);
    EXPECT_NEAR(b.Lum(m + 42, m + 42), b.Lum(m - 60, m), 0.03f);
    EXPECT_LT(b.Lum(m + 30, m), b.Lum(m + 80, m));
}

TEST(AssetPictures, SparksGlowOnBlackAndTheBurstStarHasRays)
{
    for (const char* name : {kTextureFiles[TEX_STAR1], kTextureFiles[TEX_STAR2]}) {
        SCOPED_TRACE(name);
        const Bmp& b = Picture(name);
        ASSERT_EQ(b.error, "");
        for (int i = 0; i < b.width; ++i) {
            EXPECT_LE(b.Lum(i, 0), 1 / 255.0f);
            EXPECT_LE(b.Lum(0, i), 1 / 255.0f);
            EXPECT_LE(b.Lum(i, b.height - 1), 1 / 255.0f);
            EXPECT_LE(b.Lum(b.width - 1, i), 1 / 255.0f);
        }
        EXPECT_GT(b.Lum(b.width / 2, b.height / 2), 0.9f);
    }
    const Bmp& s = Picture(kTextureFiles[TEX_STAR2]);
    const int m = s.width / 2, r = s.width / 4;
    float onRay = s.Lum(m + r, m), offRay = s.Lum(m + int(r * 0.92f), m + int(r * 0.38f));
    EXPECT_GT(onRay, 2.0f * offRay);
}

// The font sheet: every glyph in the middle square of its cell, the rows around it black.
class FontSheet : public ::testing::Test {
protected:
    const Bmp& b = Picture(kTextureFiles[TEX_FONT]);
    const int side = kGlyphSquareSide;

    float Texel(int cell, int x, int y) const { return b.Lum(GlyphSquareLeft(cell) + x, GlyphSquareTop(cell) + y); }
    float Ink(char32_t c, int x0 = 0, int x1 = kGlyphSquareSide, int y0 = 0, int y1 = kGlyphSquareSide) const
    {
        double s = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) s += Texel(GlyphCell(c), x, y);
        return float(s);
    }
    float Diff(char32_t c, char32_t d) const
    {
        double s = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) s += std::fabs(Texel(GlyphCell(c), x, y) - Texel(GlyphCell(d), x, y));
        return float(s);
    }
    // The rows of a glyph's square that hold ink: first and one past the last.
    std::pair<int, int> InkRows(char32_t c) const
    {
        int first = side, end = 0;
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                if (Texel(GlyphCell(c), x, y) > 0.25f) first = std::min(first, y), end = std::max(end, y + 1);
        return {first, end};
    }
    void SetUp() override { ASSERT_EQ(b.error, ""); }
};

TEST_F(FontSheet, HoldsEveryGlyphInsideItsSquare)
{
    // Within the square, ink keeps 3 texels from the sides and 1 from the top and the bottom;
    // the 8 rows above and below every square, and the cells no character uses, are black.
    std::vector<char32_t> shown;
    for (char32_t c = kFontAsciiFirst; c <= kFontLatinLast; ++c)
        if (FontHolds(c)) shown.push_back(c);
    std::vector<bool> used(kGlyphColumns * kGlyphRows, false);
    for (char32_t c : shown) used[size_t(GlyphCell(c))] = true;
    used[size_t(kPlaceholderCell)] = true;
    for (int cell = 0; cell < kGlyphColumns * kGlyphRows; ++cell) {
        const int x0 = (cell % kGlyphColumns) * kGlyphCellWidth, y0 = (cell / kGlyphColumns) * kGlyphCellHeight;
        for (int y = 0; y < kGlyphCellHeight; ++y)
            for (int x = 0; x < kGlyphCellWidth; ++x) {
                const int sy = y - kGlyphSquareTop;
                const bool inkMayBe = used[size_t(cell)] && x >= 3 && x < side - 3 && sy >= 1 && sy < side - 1;
                if (!inkMayBe) {
                    ASSERT_EQ(b.Lum(x0 + x, y0 + y), 0.0f) << "cell " << cell << " at " << x << "," << y;
                }
            }
    }
    for (int x = kGlyphColumns * kGlyphCellWidth; x < b.width; ++x)
        for (int y = 0; y < b.height; ++y) ASSERT_EQ(b.Lum(x, y), 0.0f) << "beyond the grid";
    // Every character but the two spaces shows ink; the small signs (the dot, the comma, the
    // accents on their own) at least a few texels of it.
    for (char32_t c : shown) {
        const bool blank = c == ' ' || c == 0xA0;
        if (blank) {
            EXPECT_EQ(Ink(c), 0.0f) << std::hex << unsigned(c);
        } else {
            EXPECT_GT(Ink(c), 6.0f) << std::hex << unsigned(c);
        }
    }
}

TEST_F(FontSheet, GlyphsAreDistinctAndUpright)
{
    const char* classic = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int g = 0; g < 36; ++g)
        for (int h = g + 1; h < 36; ++h) EXPECT_GT(Diff(classic[g], classic[h]), 20.0f) << classic[g] << classic[h];
    // Small letters are not their capitals; accents and strokes make letters of their own.
    for (char32_t c = 'a'; c <= 'z'; ++c) EXPECT_GT(Diff(c, c - 32), 20.0f) << char(c);
    for (char32_t c = 0xE0; c <= 0xFE; ++c) {
        if (c != 0xF7) {
            EXPECT_GT(Diff(c, c - 32), 20.0f) << std::hex << unsigned(c);
        }
    }
    const std::pair<char32_t, char32_t> marked[] = {{0xC9, 'E'},  {0xF1, 'n'},  {0x141, 'L'},   {0x151, 'o'},
                                                    {0x15A, 'S'}, {0x17C, 'z'}, {0x119, 'e'},   {0xDF, 'B'},
                                                    {0x104, 'A'}, {0x107, 'c'}, {0x160, 0x15A}, {0xE4, 0xE0}};
    for (auto m : marked) EXPECT_GT(Diff(m.first, m.second), 10.0f) << std::hex << unsigned(m.first);
    for (char32_t c = kFontAsciiFirst; c <= kFontLatinLast; ++c) {
        if (FontHolds(c) && c != ' ' && c != 0xA0) {
            EXPECT_GT(Diff(c, kBadByte), 10.0f) << std::hex << unsigned(c);
        }
    }
    // L: its ink leans to the left and to the bottom, as L is read on screen (the font is drawn
    // unmirrored, the top row of the picture at the top of the square); the 7 has its bar on top.
    EXPECT_GT(Ink('L', 0, 21, 0, 42), 2 * Ink('L', 21, 42, 0, 42));
    EXPECT_GT(Ink('L', 0, 42, 21, 42), 1.3f * Ink('L', 0, 42, 0, 21));
    EXPECT_GT(Ink('7', 0, 42, 0, 21), 1.3f * Ink('7', 0, 42, 21, 42));
}

// The capitals and digits are as big and as placed as they always were: 23 texel rows high
// from row 9 of the square, on the baseline at row 32. Small letters stand on the same line,
// x below the capitals' height, p below the line; accents rise above the capitals.
TEST_F(FontSheet, LettersStandOnOneBaseline)
{
    EXPECT_EQ(InkRows('H'), std::make_pair(9, 32));
    EXPECT_EQ(InkRows('E'), std::make_pair(9, 32));
    EXPECT_EQ(InkRows('x').second, 32);
    EXPECT_GT(InkRows('x').first, 9 + 4) << "x is lower case";
    EXPECT_NEAR(InkRows('p').first, InkRows('x').first, 1);
    EXPECT_GT(InkRows('p').second, 32 + 3) << "p descends";
    EXPECT_LT(InkRows(0xC9).first, 9 - 3) << "the accent of the E rises above the capitals";
    EXPECT_EQ(InkRows(0xC9).second, 32);
}

// The placeholder is a hollow box as high as the capitals: lit along its edges, dark inside.
TEST_F(FontSheet, PlaceholderIsAHollowBox)
{
    const int cell = kPlaceholderCell;
    int left = side, right = 0, top = side, bottom = 0;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            if (Texel(cell, x, y) > 0.5f)
                left = std::min(left, x), right = std::max(right, x), top = std::min(top, y),
                bottom = std::max(bottom, y);
    EXPECT_EQ(top, 9);
    EXPECT_EQ(bottom, 31);
    EXPECT_GT(right - left, 12);
    for (int x = left; x <= right; ++x) EXPECT_GT(Texel(cell, x, top), 0.9f) << "top edge";
    for (int y = top; y <= bottom; ++y) EXPECT_GT(Texel(cell, left, y), 0.9f) << "left edge";
    for (int y = top + 5; y <= bottom - 5; ++y)
        for (int x = left + 5; x <= right - 5; ++x) EXPECT_EQ(Texel(cell, x, y), 0.0f) << "hollow";
}

TEST(AssetPictures, ScreenBitmapsAreOnBlackForAdditiveBlending)
{
    for (const char* name : std::vector<const char*>(kScreen, kScreen + kScreenCount)) {
        SCOPED_TRACE(name);
        const Bmp& b = Picture(name);
        ASSERT_EQ(b.error, "");
        for (int x : {0, b.width - 1})
            for (int y : {0, b.height - 1}) EXPECT_LE(b.Lum(x, y), 0.02f) << x << "," << y;
    }
}

TEST(AssetPictures, ButtonsHaveABrightLookAndANeutralGreyTwin)
{
    for (int slot : {TEX_NEWGAME, TEX_GAMEOVER, TEX_HISCORE, TEX_SOUND, TEX_SOUND_OFF, TEX_MUSIC, TEX_MUSIC_OFF}) {
        SCOPED_TRACE(kTextureFiles[slot]);
        const Bmp& bright = Picture(kTextureFiles[slot]);
        const Bmp& grey = Picture(kTextureFiles[slot + 1]);  // the grey twin in the next slot
        ASSERT_EQ(bright.error, "");
        ASSERT_EQ(grey.error, "");
        float maxTintGrey = 0, maxTintBright = 0;
        double lumBright = 0, lumGrey = 0;
        for (size_t i = 0; i < grey.rgb.size(); i += 3) {
            maxTintGrey = std::max(maxTintGrey, std::fabs(grey.rgb[i] - grey.rgb[i + 2]));
            maxTintBright = std::max(maxTintBright, bright.rgb[i] - bright.rgb[i + 2]);
            lumBright += bright.rgb[i] + bright.rgb[i + 1] + bright.rgb[i + 2];
            lumGrey += grey.rgb[i] + grey.rgb[i + 1] + grey.rgb[i + 2];
        }
        EXPECT_LT(maxTintGrey, 0.06f);
        EXPECT_GT(maxTintBright, 0.4f);
        EXPECT_GT(lumBright, 1.3 * lumGrey);
    }
}

TEST(AssetPictures, ScreenBitmapsAreStoredMirroredSoThePointerTipShowsTopLeft)
{
    // The overlay shows the left column of a picture at the right edge of its square, so the
    // pointer's tip, which must appear at the top-left (its hot spot), lies top-right in the file.
    const Bmp& b = Picture(kTextureFiles[TEX_MOUSE]);
    ASSERT_EQ(b.error, "");
    EXPECT_GT(b.Lum(b.width - 5, 6), 0.5f);
    EXPECT_LT(b.Lum(3, 3), 0.05f);
    EXPECT_LT(b.Lum(b.width - 4, b.height - 3), 0.05f);
}
