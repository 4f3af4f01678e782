// render_overlay.cpp -- bitmap text and screen bitmaps on real Mesa; the overlay in the player's
// language.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "effects/Overlay.h"
#include "render/OverlayLayout.h"
#include "play/Scene.h"
#include "rules/Game.h"
#include "rules/Score.h"
#include "audio/3DSound.h"
#include "audio/Music.h"
#include "gl/render_support.h"
#include "core/Globals.h"
#include "core/GlyphSheet.h"
#include "support/Catalogues.h"

namespace {

// The tests draw single texts and screen bitmaps, then the frame's whole overlay, into a small
// scene, and read the pixels and the GL state back. The fixtures swap the game's pictures for flat
// colours, so one pixel tells which glyph cell, which half of a picture or which button was drawn.
// Nearly all expected values rest on a black background, where the text blend squares the colour.
// The later tests set a game global such as the score, a sound switch or the hover label, and let
// DrawOverlay turn it into pixels.
const int kW = 640, kH = 480;

// The test's font: the square of every cell one flat colour of its own, so that each glyph
// shows which cell it read. Red tells the column, green the row, blue the quadrant of the
// square: top-left 250, top-right 150, bottom 60. Around the squares black, as in the game's.
uint8_t CellRed(int cell) { return (uint8_t)(255 - 8 * (cell % kGlyphColumns)); }
uint8_t CellGreen(int cell) { return (uint8_t)(255 - 10 * (cell / kGlyphColumns)); }

class Overlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SetupScene(kW, kH, false));
        std::vector<uint8_t> font((size_t)kGlyphSheetWidth * kGlyphSheetHeight * 3, 0);
        for (int cell = 0; cell < kGlyphColumns * kGlyphRows; cell++)
            for (int y = 0; y < kGlyphSquareSide; y++)
                for (int x = 0; x < kGlyphSquareSide; x++) {
                    const int row = kGlyphSheetHeight - 1 - (GlyphSquareTop(cell) + y);  // GL rows: bottom first
                    uint8_t* t = &font[3 * ((size_t)row * kGlyphSheetWidth + GlyphSquareLeft(cell) + x)];
                    t[0] = CellRed(cell);
                    t[1] = CellGreen(cell);
                    t[2] = y >= 21 ? 60 : x < 21 ? 250 : 150;
                }
        glDeleteTextures(1, &g_Texture[4]);
        g_Texture[4] = MakeTexture(kGlyphSheetWidth, kGlyphSheetHeight, font);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // A button picture: red left half, green right half.
        std::vector<uint8_t> button;
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 16; x++)
                button.insert(button.end(), {(uint8_t)(x < 8 ? 255 : 0), (uint8_t)(x < 8 ? 0 : 255), 0});
        glDeleteTextures(1, &g_Texture[13]);
        g_Texture[13] = MakeTexture(16, 16, button);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
    }
    void TearDown() override { TearDownScene(); }
};

// Over black, the text blend (source colour, one minus source colour) leaves c x c.
int Squared(int c) { return c * c / 255; }

// The glyph of character ch drawn with its top-left corner at (x, y), size s, in colour c: its
// cell's colour as the text blend leaves it over black, read in the square's top-left quadrant.
void ExpectGlyph(const Frame& f, int x, int y, int s, char32_t ch, const float* c)
{
    const int cell = GlyphCell(ch);
    const uint8_t* p = f.at(x + s / 4, y + s / 4);
    EXPECT_NEAR(p[0], Squared((int)(CellRed(cell) * c[0] + 0.5f)), 2) << "glyph U+" << std::hex << ch << " at " << x;
    EXPECT_NEAR(p[1], Squared((int)(CellGreen(cell) * c[1] + 0.5f)), 2) << "glyph U+" << std::hex << ch << " at " << x;
    EXPECT_NEAR(p[2], Squared((int)(250 * c[2] + 0.5f)), 2) << "glyph U+" << std::hex << ch << " at " << x;
}

TEST_F(Overlay, TextA1DrawsTheCellsOfAAndOne)
{
    const float white4[4] = {1, 1, 1, 1};
    EXPECT_EQ(DrawTextA("A1", 40, 50, 32, white4), 2);
    Frame f = ReadFrame(kW, kH);
    ExpectGlyph(f, 40, 50, 32, 'A', white4);
    ExpectGlyph(f, 40 + 32, 50, 32, '1', white4);
    // Not mirrored, not upside down: the square's top-left quadrant at the glyph's top-left.
    EXPECT_NEAR(f.at(40 + 24, 50 + 8)[2], Squared(150), 2);
    EXPECT_NEAR(f.at(40 + 8, 50 + 24)[2], Squared(60), 2);
    EXPECT_EQ(f.at(40 + 64 + 4, 50 + 16)[2], 0) << "two glyphs, no more";
    EXPECT_EQ(f.at(40 + 16, 50 + 33)[2], 0) << "glyphs are size pixels high";
    EXPECT_EQ(f.at(40 + 16, 50 - 1)[2], 0) << "and cut from their squares alone";
    EXPECT_GT(f.at(40, 50)[2], 200) << "top-left corner at (x, y)";
    EXPECT_EQ(f.at(39, 51)[2], 0);
    EXPECT_EQ(f.at(41, 49)[2], 0);
    // State after the call.
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_SRC_COLOR);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_COLOR);
}

// UTF-8 texts: each character draws its own cell, one glyph size after the one before; what
// the font lacks, and each byte of a malformed sequence, draws the placeholder's cell.
struct Drawn {
    const char* name;
    const char* text;
    std::vector<char32_t> glyphs;  // the character each glyph shows; kBadByte: the placeholder
};

TEST_F(Overlay, EachCharacterDrawsItsCellAndEachBadByteThePlaceholder)
{
    const char32_t P = kBadByte;
    const Drawn cases[] = {
        {"small letters and signs", "az~!{", {'a', 'z', '~', '!', '{'}},
        {"Latin-1", "\xC3\xA9\xC3\x9F\xC3\xBF\xC2\xBF\xC3\x80", {0xE9, 0xDF, 0xFF, 0xBF, 0xC0}},
        {"Latin Extended-A", "\xC5\x81\xC5\x91\xC5\xBF\xC4\x80", {0x141, 0x151, 0x17F, 0x100}},
        {"characters the font lacks", "\xE2\x82\xAC\xF0\x9F\x98\x80\x7F\xC2\x85", {P, P, P, P}},
        {"a sequence cut short by the end", "A\xC3", {'A', P}},
        {"a longer one cut short by the end", "Z\xE2\x82", {'Z', P, P}},
        {"overlong forms", "\xC0\xAF\xE0\x80\xAF", {P, P, P, P, P}},
        {"lone continuation bytes",
         "\x80"
         "B\xBF",
         {P, 'B', P}},
        {"a surrogate and a code point beyond U+10FFFF", "\xED\xA0\x80\xF4\x90\x80\x80", {P, P, P, P, P, P, P}},
    };
    const float white4[4] = {1, 1, 1, 1};
    const int s = 20, x = 10;
    int y = 10;
    for (const Drawn& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DrawTextA(c.text, x, y, s, white4), (int)c.glyphs.size());
        const Frame f = ReadFrame(kW, kH);
        for (size_t k = 0; k < c.glyphs.size(); k++) ExpectGlyph(f, x + (int)k * s, y, s, c.glyphs[k], white4);
        EXPECT_EQ(f.lum(x + (int)c.glyphs.size() * s + s / 4, y + s / 4), 0) << "nothing after the last glyph";
        y += 2 * s;
    }
}

// A space is a glyph's width left empty; an empty text draws nothing and leaves the state as
// every text does.
TEST_F(Overlay, SpacesAreEmptyGlyphsAndAnEmptyTextDrawsNothing)
{
    const float white4[4] = {1, 1, 1, 1};
    EXPECT_EQ(DrawTextA("NEW GAME", 10, 10, 20, white4), 8);
    Frame f = ReadFrame(kW, kH);
    ExpectGlyph(f, 10 + 2 * 20, 10, 20, 'W', white4);
    for (int x = 10 + 3 * 20; x < 10 + 4 * 20; x++)
        for (int y = 10; y < 30; y++) ASSERT_EQ(f.lum(x, y), 0) << "the space at " << x << "," << y;
    ExpectGlyph(f, 10 + 4 * 20, 10, 20, 'G', white4);
    ExpectGlyph(f, 10 + 7 * 20, 10, 20, 'E', white4);

    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    EXPECT_EQ(DrawTextA("", 10, 10, 20, white4), 0);
    EXPECT_EQ(DrawTextA("\xC2\xA0", 10, 40, 20, white4), 1) << "a no-break space";
    f = ReadFrame(kW, kH);
    for (int y = 0; y < 80; y++)
        for (int x = 0; x < 100; x++) ASSERT_EQ(f.lum(x, y), 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
}

// With the game's own font.
class OverlayFont : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SetupScene(kW, kH, false, TextureSet::GameFolder));
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
    }
    void TearDown() override { TearDownScene(); }
};

// A text is drawn in one batch; its picture is that of its glyphs drawn one draw each (a strip
// per glyph, the way the overlay drew them before), within one colour level, at sizes and
// positions the overlay uses.
TEST_F(OverlayFont, ATextDrawsAsItsGlyphsOneByOne)
{
    const float grey[4] = {0.7f, 0.75f, 0.8f, 1};
    struct {
        const char* text;
        int x, y, size;
    } cases[] = {{"INCOMING", 3, 5, 13},
                 {"SCORE0123456789", 0, 200, 32},
                 {"Z", 600, 470, 9},
                 {"LAUNCH", 101, 77, 20},
                 {"Z\xC3\xBCrich \xC5\x81\xC3\xB3"
                  "d\xC5\xBA",
                  40, 300, 24}};
    for (const auto& c : cases) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ASSERT_EQ(DrawTextA(c.text, c.x, c.y, c.size, grey), GlyphCount(c.text));
        Frame batch = ReadFrame(kW, kH);

        // The same glyphs one strip each, in the same state.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glColor4fv(grey);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        glOrtho(0, gs.width, gs.height, 0, 0, 10);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glBindTexture(GL_TEXTURE_2D, g_Texture[4]);
        glTranslatef((float)c.x, (float)c.y, 0);
        const float z = (float)c.size, w = (float)kGlyphSheetWidth, h = (float)kGlyphSheetHeight;
        for (const char* p = c.text; *p;) {
            const int g = GlyphCell(NextCharacter(p));
            const float u0 = GlyphSquareLeft(g) / w, u1 = (GlyphSquareLeft(g) + kGlyphSquareSide) / w;
            const float v0 = 1 - GlyphSquareTop(g) / h, v1 = 1 - (GlyphSquareTop(g) + kGlyphSquareSide) / h;
            glBegin(GL_TRIANGLE_STRIP);
            glTexCoord2f(u1, v0), glVertex2f(z, 0);
            glTexCoord2f(u0, v0), glVertex2f(0, 0);
            glTexCoord2f(u1, v1), glVertex2f(z, z);
            glTexCoord2f(u0, v1), glVertex2f(0, z);
            glEnd();
            glTranslatef(z, 0, 0);
        }
        glPopMatrix();
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
        Frame single = ReadFrame(kW, kH);

        int worst = 0, lit = 0;
        for (size_t i = 0; i < batch.rgb.size(); i++) {
            worst = std::max(worst, std::abs(batch.rgb[i] - single.rgb[i]));
            lit += batch.rgb[i] != 0;
        }
        EXPECT_LE(worst, 1) << c.text;
        EXPECT_GT(lit, 0) << c.text;
    }
}

// The rows of a drawn glyph that hold ink (first and last), at one texel a pixel.
std::pair<int, int> InkRows(const Frame& f, int x, int y, int s)
{
    int first = -1, last = -1;
    for (int r = y - 2; r < y + s + 2; r++)
        for (int c = x; c < x + s; c++)
            if (f.lum(c, r) > 3 * 60) {
                if (first < 0) first = r;
                last = r;
            }
    return {first, last};
}

// What a player reads: small letters drawn as small letters on the capitals' baseline, accents
// above them, and the placeholder a hollow box where the font lacks a character. Kept as a
// picture of every kind of text at the overlay's sizes.
TEST_F(OverlayFont, SmallLettersAccentsAndThePlaceholderAsAPlayerSeesThem)
{
    const float white4[4] = {1, 1, 1, 1};
    const int s = kGlyphSquareSide, x = 20, y = 20;  // one texel a pixel
    EXPECT_EQ(DrawTextA("Hxp\xC3\x89\xE2\x82\xAC", x, y, s, white4), 5);
    const Frame f = ReadFrame(kW, kH);
    const auto H = InkRows(f, x, y, s), small = InkRows(f, x + s, y, s), p = InkRows(f, x + 2 * s, y, s);
    const auto E = InkRows(f, x + 3 * s, y, s), box = InkRows(f, x + 4 * s, y, s);
    EXPECT_GT(small.first, H.first + 4) << "x is lower case";
    EXPECT_EQ(small.second, H.second) << "on the capitals' baseline";
    EXPECT_GT(p.second, H.second + 3) << "p descends below it";
    EXPECT_LT(E.first, H.first - 3) << "the accent rises above the capitals";
    EXPECT_EQ(box, H) << "the box is as high as the capitals";
    const int boxX = x + 4 * s + s / 2, boxY = (box.first + box.second) / 2;
    EXPECT_EQ(f.lum(boxX, boxY), 0) << "hollow";
    EXPECT_GT(f.lum(boxX, box.first + 1), 3 * 200) << "its top edge";
    EXPECT_GT(f.lum(boxX, box.second - 1), 3 * 200) << "its bottom edge";

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const char* lines[] = {
        "SCORE 0123456789 INCOMING LAUNCH",
        "The quick brown fox jumps over the lazy dog. ([{<@#$%&*+=>}])",
        "Gr\xC3\xB6\xC3\x9F"
        "e \xC3\x84rger \xC3\x9C"
        "bel \xC3\x87"
        "a \xC3\xA9t\xC3\xA9 \xC2\xA1"
        "Se\xC3\xB1or! "
        "\xC2\xBF"
        "A\xC3\xB1o? \xC3\x85ngstr\xC3\xB6m \xC3\x98re \xC2\xA9\xC2\xBD",
        "Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87 g\xC4\x99\xC5\x9Bl\xC4\x85 ja\xC5\xBA\xC5\x84 Dvo\xC5\x99\xC3\xA1k "
        "\xC5\x92uvre \xC4\xB2 \xC5\x8A \xC5\xBF \xC4\x9E\xC4\xB0\xC5\x9E",
        "lacks: \xE2\x82\xAC \xF0\x9F\x98\x80  bad: \xC0\xAF \x80 \xE2\x82",
    };
    int top = 4;
    for (int size : {10, 16, 24}) {
        for (const char* line : lines) {
            DrawTextA(line, 4, top, size, kOverlayGrey);
            top += size + size / 3;
        }
        top += size / 2;
    }
    EXPECT_TRUE(WritePng(ReadFrame(kW, kH), ShotPath("overlay_font_specimen")));
}

TEST_F(Overlay, ScreenBitmapIsMirroredAndPlaced)
{
    ScreenBitmap b{};
    b.Set(100, 60, 40, white, 13, 1.0f, 0.4f);
    // Display draws with the blend function the caller has set. Here the picture is added to black
    // and so keeps its own colours.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    b.Display();
    Frame f = ReadFrame(kW, kH);
    const uint8_t* left = f.at(100 + 5, 60 + 20);
    const uint8_t* right = f.at(100 + 35, 60 + 20);
    EXPECT_GT(left[1], 200) << "the image's right half shows on the left";
    EXPECT_LT(left[0], 30);
    EXPECT_GT(right[0], 200);
    EXPECT_EQ(f.lum(99, 80), 0);
    EXPECT_EQ(f.lum(141, 80), 0);
    EXPECT_EQ(f.lum(120, 59), 0);
    EXPECT_EQ(f.lum(120, 101), 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
}

TEST_F(Overlay, MasterSquareDarkensTheScreenByItsAlpha)
{
    glClearColor(0.8f, 0.8f, 0.8f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const float black[4] = {0, 0, 0, 1};
    ScreenBitmap m{};
    m.Set(0, 0, kW, black, -1, 1.0f, 0.4f);
    // With this blend the black square adds nothing and leaves one minus alpha of the screen: 0.8
    // x 255 = 204, and half of that is 102.
    m.rgba[3] = 0.5f;
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    m.Display();
    Frame f = ReadFrame(kW, kH);
    EXPECT_NEAR(f.at(10, 10)[0], 102, 2);
    EXPECT_NEAR(f.at(kW - 1, kH - 1)[0], 102, 2) << "as wide as the screen, and square, so it covers it";
}

TEST_F(Overlay, BlinkOfOneTurnFallsBelowTheMinimumThenRests)
{
    ScreenBitmap b{};
    b.Set(0, 0, 8, white, 12, 1.0f, 0.4f);
    // The arguments are the number of turns, the step per Display and the direction. Alpha moves
    // when the bitmap is displayed, so the blink runs by frames drawn.
    b.Fade(1, 0.25f, -1);
    EXPECT_EQ(b.rgba[3], 1.0f) << "Fade does not touch the alpha";
    b.Display();
    EXPECT_FLOAT_EQ(b.rgba[3], 0.75f);
    b.Display();
    EXPECT_FLOAT_EQ(b.rgba[3], 0.5f);
    b.Display();  // 0.25: below 0.4, the one turn is used up
    EXPECT_FLOAT_EQ(b.rgba[3], 1.0f);
    EXPECT_EQ(b.fadeCount, 0);
    EXPECT_EQ(b.fadeDir, 1);
    b.Display();
    EXPECT_FLOAT_EQ(b.rgba[3], 1.0f) << "the blink is over";
}

TEST_F(Overlay, LongBlinkSwingsBetweenItsLimitsUnclamped)
{
    ScreenBitmap b{};
    b.Set(0, 0, 8, white, 12, 1.0f, 0.4f);
    // With turns left, passing the lower limit reverses the direction and keeps the value: 0.75,
    // 0.5, 0.25, then 0.5 again. The jump back to the upper limit comes only when the last turn is
    // used up, as in the short blink above.
    b.Fade(12000, 0.25f, -1);
    float seen[6];
    for (float& a : seen) {
        b.Display();
        a = b.rgba[3];
    }
    EXPECT_FLOAT_EQ(seen[2], 0.25f) << "the value past the limit is drawn";
    EXPECT_FLOAT_EQ(seen[3], 0.5f);
    // Six calls cost a single turn, the one at the lower limit.
    EXPECT_EQ(b.fadeCount, 11999);
    b.Fade(0, 0, 0);
    b.Display();
    EXPECT_FLOAT_EQ(b.rgba[3], seen[5]) << "stopped where it stood";
}

// ---- the frame's own overlay ----------------------------------------------------------

// The overlay the frame lays over the scene, over a black frame.
Frame OverlayOnly()
{
    // The black comes from the clear colour set in SetUp; a test that changes it must put it back
    // before calling this.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawOverlay();
    return ReadFrame(kW, kH);
}

class FrameOverlay : public Overlay {
protected:
    void SetUp() override
    {
        Overlay::SetUp();
        ResetSituation();
    }
};

TEST_F(FrameOverlay, ScoreShowsTheGamesPointsRightAligned)
{
    for (int points : {0, 7, 2450, 1234567}) {
        SCOPED_TRACE(points);
        game.score = points;
        const Frame f = OverlayOnly();
        const std::string digits = std::to_string(points);
        const int s = OverlayTextSize(kScoreDigits, kW, kH), y = OverlayTextY(kScoreDigits, kW, kH);
        const int x0 = ScoreTextX(kW, kH, s, (int)digits.size());
        for (size_t k = 0; k < digits.size(); k++) ExpectGlyph(f, x0 + (int)k * s, y, s, digits[k], kOverlayGrey);
        EXPECT_EQ(f.at(x0 - s / 2, y + s / 4)[2], 0) << "no glyph before the first digit";
        EXPECT_LE(x0 + (int)digits.size() * s, (int)(kW * 0.995f)) << "the digits end at 0.995 of the width";
    }
}

TEST_F(FrameOverlay, SoundAndMusicButtonsFollowTheSwitches)
{
    // Each picture the two pairs rest on in a flat colour of its own.
    struct Picture {
        const ScreenBitmap* button;
        uint8_t r, g, b;
    };
    // The order matters: the cases below name these entries by index, 0 and 1 for sound on and
    // off, 2 and 3 for music on and off.
    const Picture pictures[4] = {
        {&sbSound, 255, 0, 0}, {&sbSoundOff, 0, 255, 0}, {&sbMusic, 0, 0, 255}, {&sbMusicOff, 255, 255, 0}};
    for (const Picture& p : pictures) {
        std::vector<uint8_t> texels;
        for (int i = 0; i < 8 * 8; i++) texels.insert(texels.end(), {p.r, p.g, p.b});
        // The slot comes from the button itself, so the test follows whichever picture the button
        // uses at rest. The four slots must differ, or a later colour would replace an earlier
        // one.
        glDeleteTextures(1, &g_Texture[p.button->texture]);
        g_Texture[p.button->texture] = MakeTexture(8, 8, texels);
    }
    struct Case {
        bool sound, music;
        int soundShown, musicShown;
    };
    for (const Case& c :
         {Case{true, true, 0, 2}, Case{false, true, 1, 2}, Case{true, false, 0, 3}, Case{false, false, 1, 3}}) {
        SCOPED_TRACE(std::string("sound ") + (c.sound ? "on" : "off") + ", music " + (c.music ? "on" : "off"));
        playSound = c.sound;
        playMusic = c.music;
        const Frame f = OverlayOnly();
        for (int shown : {c.soundShown, c.musicShown}) {
            const Picture& p = pictures[shown];
            const uint8_t* px = f.at(p.button->x + p.button->side / 2, p.button->y + p.button->side / 2);
            EXPECT_NEAR(px[0], p.r, 2);
            EXPECT_NEAR(px[1], p.g, 2);
            EXPECT_NEAR(px[2], p.b, 2);
        }
    }
}

TEST_F(FrameOverlay, HoverLabelOfTheButtonUnderThePointer)
{
    for (int label = 0; label <= 5; label++) {
        SCOPED_TRACE(label);
        ppString = label;
        const Frame f = OverlayOnly();
        for (int k = 1; k <= 5; k++) {
            const OverlayText& l = kHoverLabels[k - 1];
            const int x = OverlayTextX(l, kW, kH), y = OverlayTextY(l, kW, kH), s = OverlayTextSize(l, kW, kH);
            // The labels overlap one another's places; only one is ever shown.
            if (k == label) {
                for (size_t i = 0; l.text[i]; i++) ExpectGlyph(f, x + (int)i * s, y, s, l.text[i], kOverlayHover);
            } else if (label == 0) {
                EXPECT_EQ(f.lum(x + s / 4, y + s / 4), 0) << l.text << " is not shown";
            }
        }
    }
}

// Under LANGUAGE=de the overlay draws its German words: every glyph of every label where the
// layout puts a label of its length, the umlaut from its own cell, none the placeholder; back in
// English, the English words where they always stood.
TEST_F(FrameOverlay, GermanLabelsStandWhereTheLayoutPutsThem)
{
    if (!xtest::CataloguesBuilt()) GTEST_SKIP() << "no catalogues built into " << QUILL_GAME_DIR;
    struct Label {
        const OverlayText* layout;
        const char *english, *german;
        const float* colour;
    };
    const Label labels[] = {{&kScoreLabel, "SCORE", "PUNKTE", kOverlayGrey},
                            {&kIncomingLabel, "INCOMING",
                             "N\xC3\x84"
                             "CHSTE",
                             kOverlayGrey},
                            {&kLaunchLabel, "LAUNCH", "WURF", kOverlayGrey},
                            {&kHoverLabels[1], "NEWGAME", "NEUES SPIEL", kOverlayHover}};
    ppString = 2;  // the pointer on the new game's button
    for (const char* language : {"de", ""}) {
        SCOPED_TRACE(*language ? language : "English");
        xtest::SpeakLanguage(language);
        const Frame f = OverlayOnly();
        xtest::SpeakLanguage("");
        for (const Label& l : labels) {
            const char* words = *language ? l.german : l.english;
            SCOPED_TRACE(words);
            const int glyphs = GlyphCount(words);
            const PlacedText p = l.layout == &kLaunchLabel ? PlaceLaunchLabel(glyphs, kW, kH, sbLaunch.x)
                                                           : PlaceLabel(*l.layout, glyphs, kW, kH);
            int i = 0;
            for (const char* c = words; *c; i++) {
                const char32_t ch = NextCharacter(c);
                EXPECT_NE(GlyphCell(ch), kPlaceholderCell);
                if (ch == ' ')
                    EXPECT_EQ(f.lum(p.x + i * p.size + p.size / 4, p.y + p.size / 4), 0) << "the space is empty";
                else
                    ExpectGlyph(f, p.x + i * p.size, p.y, p.size, ch, l.colour);
            }
            EXPECT_EQ(f.lum(p.x + glyphs * p.size + p.size / 4, p.y + p.size / 4), 0) << "a glyph after the words";
        }
    }
}

// The whole frame with the game's own pictures, in English and in German (kept as
// shots/language_en.png and language_de.png): the German words stand where the layout puts them,
// as they look drawn alone, and nothing else of the frame changes.
TEST(LanguageFrames, TheGermanFrameDiffersFromTheEnglishOnlyInItsWords)
{
    if (!xtest::CataloguesBuilt()) GTEST_SKIP() << "no catalogues built into " << QUILL_GAME_DIR;
    ASSERT_TRUE(SetupScene(kW, kH, false, TextureSet::GameFolder));
    ResetSituation();
    game.board[2][3] = ORANGE;
    game.board[6][1] = BLUE;
    delta = matrixDelta = 0;  // the preview's balls stay where they are
    const Frame english = DrawFrame(kW, kH);
    xtest::SpeakLanguage("de");
    const Frame german = DrawFrame(kW, kH);
    xtest::SpeakLanguage("");
    EXPECT_TRUE(WritePng(english, ShotPath("language_en")));
    EXPECT_TRUE(WritePng(german, ShotPath("language_de")));

    // Where each label stands in either language.
    struct Words {
        const OverlayText* layout;
        const char* german;
    };
    const Words words[] = {{&kScoreLabel, "PUNKTE"},
                           {&kIncomingLabel, "N\xC3\x84"
                                             "CHSTE"},
                           {&kLaunchLabel, "WURF"}};
    std::vector<LayoutRect> labels;
    for (const Words& w : words)
        for (const char* text : {w.layout->text, w.german}) {
            const int glyphs = GlyphCount(text);
            const PlacedText p = w.layout == &kLaunchLabel ? PlaceLaunchLabel(glyphs, kW, kH, sbLaunch.x)
                                                           : PlaceLabel(*w.layout, glyphs, kW, kH);
            labels.push_back({p.x, p.y, glyphs * p.size, p.size});
        }
    int changedOutside = 0;
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++) {
            bool inLabel = false;
            for (const LayoutRect& r : labels) inLabel |= x >= r.x && x < r.Right() && y >= r.y && y < r.Bottom();
            if (!inLabel && std::memcmp(english.at(x, y), german.at(x, y), 3) != 0) changedOutside++;
        }
    EXPECT_EQ(changedOutside, 0) << "pixels beyond the words differ";

    // Each German word as it looks drawn alone over black, where the frame draws it.
    for (size_t i = 0; i < 3; i++) {
        const LayoutRect& r = labels[2 * i + 1];
        SCOPED_TRACE(words[i].german);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        DrawTextA(words[i].german, r.x, r.y, r.h, kOverlayGrey);
        const Frame alone = ReadFrame(kW, kH);
        int lit = 0, far = 0;
        for (int y = r.y; y < r.Bottom(); y++)
            for (int x = r.x; x < r.Right(); x++) {
                lit += alone.lum(x, y) > 96;
                far += std::abs(alone.lum(x, y) - german.lum(x, y)) > 24;
            }
        EXPECT_GT(lit, r.w * r.h / 20) << "the word draws nothing";
        EXPECT_LE(far, r.w * r.h / 100) << "the frame's word is not the word drawn alone";
        int changed = 0;
        for (int y = r.y; y < r.Bottom(); y++)
            for (int x = r.x; x < r.Right(); x++) changed += std::memcmp(english.at(x, y), german.at(x, y), 3) != 0;
        EXPECT_GT(changed, r.w * r.h / 20) << "the English frame shows the same there";
    }
    TearDownScene();
}

}  // namespace
