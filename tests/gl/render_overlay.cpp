// render_overlay.cpp -- bitmap text and screen bitmaps on real Mesa.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "effects/Overlay.h"
#include "render/OverlayLayout.h"
#include "play/Scene.h"
#include "rules/Score.h"
#include "audio/3DSound.h"
#include "audio/Music.h"
#include "gl/render_support.h"
#include "core/Globals.h"

namespace {

const int kW = 640, kH = 480;

class Overlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SetupScene(kW, kH, false));
        // Font: every cell one flat colour of its own, so each glyph shows which cell it read.
        std::vector<uint8_t> font;
        for (int y = 0; y < 256; y++)
            for (int x = 0; x < 256; x++) {
                int top = 255 - y, col = x / 42, row = top / 42;
                uint8_t r = 0, g = 0, b = 0;
                // Blue tells the quadrant of the cell: top-left 250, top-right 150, bottom 60.
                if (col < 6 && row < 6) {
                    r = (uint8_t)(40 + 40 * col);
                    g = (uint8_t)(40 + 40 * row);
                    b = top % 42 >= 21 ? 60 : x % 42 < 21 ? 250 : 150;
                }
                font.insert(font.end(), {r, g, b});
            }
        glDeleteTextures(1, &g_Texture[4]);
        g_Texture[4] = MakeTexture(256, 256, font);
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

TEST_F(Overlay, TextA1DrawsGlyphZeroThenGlyph27)
{
    const float white4[4] = {1, 1, 1, 1};
    EXPECT_EQ(DrawTextA("A1", 40, 50, 32, white4), 1);
    Frame f = ReadFrame(kW, kH);
    const uint8_t* a = f.at(40 + 8, 50 + 8);
    const uint8_t* one = f.at(40 + 32 + 8, 50 + 8);
    EXPECT_NEAR(a[0], Squared(40), 2);             // column 0
    EXPECT_NEAR(a[1], Squared(40), 2);             // row 0
    EXPECT_NEAR(one[0], Squared(40 + 40 * 3), 2);  // glyph 27: column 3
    EXPECT_NEAR(one[1], Squared(40 + 40 * 4), 2);  // row 4
    // Not mirrored, not upside down: the cell's top-left quadrant at the glyph's top-left.
    EXPECT_NEAR(f.at(40 + 8, 50 + 8)[2], Squared(250), 2);
    EXPECT_NEAR(f.at(40 + 24, 50 + 8)[2], Squared(150), 2);
    EXPECT_NEAR(f.at(40 + 8, 50 + 24)[2], Squared(60), 2);
    EXPECT_EQ(f.at(40 + 64 + 4, 50 + 16)[2], 0) << "two glyphs, no more";
    EXPECT_EQ(f.at(40 + 16, 50 + 34)[2], 0) << "glyphs are size pixels high";
    EXPECT_GT(f.at(41, 51)[2], 200) << "top-left corner at (x, y)";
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

// A text is drawn in one batch; with the game's own font its picture is that of its glyphs drawn
// one draw each (a strip per glyph, the way the overlay drew them before), within one colour
// level, at sizes and positions the overlay uses.
class OverlayFont : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SetupScene(kW, kH, false, TextureSet::GameFolder));
        glClearColor(0, 0, 0, 1);
        glLoadIdentity();
    }
    void TearDown() override { TearDownScene(); }
};

TEST_F(OverlayFont, ATextDrawsAsItsGlyphsOneByOne)
{
    const float grey[4] = {0.7f, 0.75f, 0.8f, 1};
    struct {
        const char* text;
        int x, y, size;
    } cases[] = {{"INCOMING", 3, 5, 13}, {"SCORE0123456789", 0, 200, 32}, {"Z", 600, 470, 9}, {"LAUNCH", 101, 77, 20}};
    for (const auto& c : cases) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        ASSERT_EQ(DrawTextA(c.text, c.x, c.y, c.size, grey), 1);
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
        const float z = (float)c.size, cell = 0.1640625f;
        for (const char* p = c.text; *p; p++) {
            const int g = *p >= 'A' && *p <= 'Z' ? *p - 'A' : 26 + (*p - '0');
            const float u0 = g % 6 * cell, u1 = (g % 6 + 1) * cell, v0 = 1 - g / 6 * cell, v1 = 1 - (g / 6 + 1) * cell;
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

TEST_F(Overlay, TextWithASpaceDrawsNothingAndChangesNothing)
{
    const float white4[4] = {1, 1, 1, 1};
    glBlendFunc(GL_ONE, GL_SRC_COLOR);
    glDisable(GL_LIGHTING);
    EXPECT_EQ(DrawTextA("NEW GAME", 10, 10, 20, white4), 0);
    EXPECT_EQ(DrawTextA("Score", 10, 40, 20, white4), 0);
    Frame f = ReadFrame(kW, kH);
    for (int y = 0; y < 80; y++)
        for (int x = 0; x < 200; x++) ASSERT_EQ(f.lum(x, y), 0);
    GLint src = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    EXPECT_EQ(src, GL_ONE) << "the rendering state is left alone";
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(DrawTextA("NEWGAME", 10, 10, 20, white4), 1);
    EXPECT_GT(ReadFrame(kW, kH).lum(10 + 10, 10 + 10), 0) << "the next call draws normally";
}

TEST_F(Overlay, EmptyTextDrawsNothingAndRestoresTheState)
{
    const float white4[4] = {1, 1, 1, 1};
    glDisable(GL_DEPTH_TEST);
    EXPECT_EQ(DrawTextA("", 10, 10, 20, white4), 1);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
}

TEST_F(Overlay, ScreenBitmapIsMirroredAndPlaced)
{
    ScreenBitmap b{};
    b.Set(100, 60, 40, white, 13, 1.0f, 0.4f);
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
    b.Fade(12000, 0.25f, -1);
    float seen[6];
    for (float& a : seen) {
        b.Display();
        a = b.rgba[3];
    }
    EXPECT_FLOAT_EQ(seen[2], 0.25f) << "the value past the limit is drawn";
    EXPECT_FLOAT_EQ(seen[3], 0.5f);
    EXPECT_EQ(b.fadeCount, 11999);
    b.Fade(0, 0, 0);
    b.Display();
    EXPECT_FLOAT_EQ(b.rgba[3], seen[5]) << "stopped where it stood";
}

// ---- the frame's own overlay ----------------------------------------------------------

// The cell of a glyph in the font: A-Z, then the digits, six to a row.
struct Cell {
    int col, row;
};
Cell CellOf(char ch)
{
    const int g = ch >= 'A' && ch <= 'Z' ? ch - 'A' : 26 + (ch - '0');
    return {g % 6, g / 6};
}

// The glyph drawn with its top-left corner at (x, y), size s, in colour c: its cell's colour
// as the text blend leaves it over black, read in the cell's top-left quadrant.
void ExpectGlyph(const Frame& f, int x, int y, int s, char ch, const float* c)
{
    const Cell cell = CellOf(ch);
    const uint8_t* p = f.at(x + s / 4, y + s / 4);
    EXPECT_NEAR(p[0], Squared((int)((40 + 40 * cell.col) * c[0] + 0.5f)), 3) << "glyph " << ch << " at " << x;
    EXPECT_NEAR(p[1], Squared((int)((40 + 40 * cell.row) * c[1] + 0.5f)), 3) << "glyph " << ch << " at " << x;
    EXPECT_NEAR(p[2], Squared((int)(250 * c[2] + 0.5f)), 3) << "glyph " << ch << " at " << x;
}

// The overlay the frame lays over the scene, over a black frame.
Frame OverlayOnly()
{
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
    const Picture pictures[4] = {
        {&sbSound, 255, 0, 0}, {&sbSoundOff, 0, 255, 0}, {&sbMusic, 0, 0, 255}, {&sbMusicOff, 255, 255, 0}};
    for (const Picture& p : pictures) {
        std::vector<uint8_t> texels;
        for (int i = 0; i < 8 * 8; i++) texels.insert(texels.end(), {p.r, p.g, p.b});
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

}  // namespace
