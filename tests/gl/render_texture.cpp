// render_texture.cpp -- textures made from BMP files on real Mesa: colours in BGR order, the
// right way up, every mipmap level texel for texel GLU's, and the slot left alone when the file
// cannot be read.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
#include <unistd.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gl/GLContext.h"
#include "render/Bitmap.h"
#include "render/Texture.h"
#include "support/BmpFile.h"
#include "support/OutsideFiles.h"

using namespace bmptest;

namespace {

// The process id keeps test processes running side by side from sharing a file, and the tag
// separates the files of one process.
std::string TempPath(const char* tag)
{
    return std::string(::testing::TempDir()) + "quill_tex_" + std::to_string(getpid()) + "_" + tag + ".bmp";
}

// A 2 x 2 picture, bottom row first in the file: bottom red, green; top blue, white (4th byte
// 0x80 in 32-bit files).
std::vector<uint8_t> Quad(int bits)
{
    std::vector<uint8_t> b = Make(2, 2, bits);
    int bpp = bits / 8;
    // BMP lines are padded to a multiple of 4 bytes: two 24-bit pixels take 6 bytes and fill 8,
    // two 32-bit pixels fill 8 exactly.
    size_t line = (size_t)((2 * bpp + 3) / 4 * 4);
    const uint8_t rgb[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int i = 0; i < 4; i++) {
        // Pixels start after 54 bytes of headers. For i = 3 at 24 bits the offset is 54 + 8 + 3 =
        // 65.
        uint8_t* p = &b[54 + line * (i / 2) + (i % 2) * bpp];
        p[0] = rgb[i][2];  // blue first
        p[1] = rgb[i][1];
        p[2] = rgb[i][0];
        // A value between 0 and 0xFF shows that alpha came from the file and not from a default.
        if (bpp == 4) p[3] = 0x80;
    }
    return b;
}

}  // namespace

class TextureUpload : public ::testing::TestWithParam<int> {};

TEST_P(TextureUpload, ReadsBackInRgbOrderBottomRowFirst)
{
    TestGLContext gl(16, 16, "offscreen");
    ASSERT_TRUE(gl.ok()) << gl.error();
    int bits = GetParam();
    std::string path = TempPath(bits == 24 ? "q24" : "q32");
    ASSERT_TRUE(Write(path, Quad(bits)));
    unsigned int tex[4] = {0, 0, 0, 0};
    CreateTexture(tex, path.c_str(), 2);
    // Removed before the assertion below, which would leave the test early and the file behind.
    std::remove(path.c_str());
    ASSERT_NE(tex[2], 0u);
    // The OR is zero only if all three neighbouring slots are untouched.
    EXPECT_EQ(tex[0] | tex[1] | tex[3], 0u);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    // The new texture has to stay bound, because the queries below ask about whichever texture is
    // bound.
    EXPECT_EQ((unsigned)bound, tex[2]);
    GLint minFilter = 0, w = 0, h = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_NEAREST);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    GLint levels1 = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levels1);
    // Level 1 of a 2 x 2 picture is one texel wide; a level that was never made would report 0.
    EXPECT_EQ(levels1, 1) << "mipmap chain built";

    unsigned char px[4][4] = {};
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    const unsigned char want[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(px[i][0], want[i][0]) << "texel " << i;
        EXPECT_EQ(px[i][1], want[i][1]) << "texel " << i;
        EXPECT_EQ(px[i][2], want[i][2]) << "texel " << i;
        // GL reads a missing alpha channel back as full, so 24-bit files give 0xFF.
        EXPECT_EQ(px[i][3], bits == 32 ? 0x80 : 0xFF) << "texel " << i;
    }
    GLint internal = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &internal);
    EXPECT_EQ(internal > 0, bits == 32);
}
INSTANTIATE_TEST_SUITE_P(Bmp, TextureUpload, ::testing::Values(24, 32));

// A picture whose sides are not powers of two is scaled by the GLU call; drawing it over the
// whole viewport shows the bottom row of the file at the bottom of the frame.
TEST(Texture, OddSizeScaledAndDrawnUpright)
{
    TestGLContext gl(32, 32, "offscreen");
    ASSERT_TRUE(gl.ok()) << gl.error();
    std::vector<uint8_t> b = Make(3, 3, 24);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 3; x++) {
            // Three 24-bit pixels take 9 bytes, padded to 12 per line.
            uint8_t* p = &b[54 + 12 * y + 3 * x];
            p[0] = 0;
            p[1] = y == 0 ? 0 : 255;  // bottom row red, the rest yellow
            p[2] = 255;
        }
    std::string path = TempPath("odd");
    ASSERT_TRUE(Write(path, b));
    unsigned int tex[1] = {0};
    CreateTexture(tex, path.c_str(), 0);
    std::remove(path.c_str());
    ASSERT_NE(tex[0], 0u);
    GLint w = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    // GLU may round a side of 3 down or up, so both neighbouring powers of two are accepted.
    EXPECT_TRUE(w == 2 || w == 4) << w;
    glEnable(GL_TEXTURE_2D);
    // Nearest filtering reads single texels of level 0, so the drawing adds no blending of its own
    // between red and yellow.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glClear(GL_COLOR_BUFFER_BIT);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    // No matrix is set here, so corners at -1 and 1 span the whole viewport.
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    unsigned char bottom[4] = {}, top[4] = {};
    // Rows 1 and 30 of 32 lie just inside the edges. Scaling can mix neighbouring rows, so green
    // is compared with 128 and not with exact values.
    glReadPixels(16, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, bottom);
    glReadPixels(16, 30, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, top);
    EXPECT_EQ(bottom[0], 255);
    EXPECT_LT(bottom[1], 128) << "bottom of the frame is the file's first row (red)";
    EXPECT_EQ(top[0], 255);
    EXPECT_GT(top[1], 128) << "top is yellow";
}

namespace {

// Every level of the texture bound, as GL holds it: the sizes and the texels read back as BGRA.
struct Levels {
    std::vector<int> widths, heights, internal;
    std::vector<std::vector<unsigned char>> texels;
};
Levels ReadLevels()
{
    Levels l;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int level = 0; level < 20; level++) {
        GLint w = 0, h = 0, f = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_INTERNAL_FORMAT, &f);
        if (w == 0 || h == 0) break;
        l.widths.push_back(w), l.heights.push_back(h), l.internal.push_back(f);
        l.texels.emplace_back((size_t)w * h * 4);
        glGetTexImage(GL_TEXTURE_2D, level, GL_BGRA_EXT, GL_UNSIGNED_BYTE, l.texels.back().data());
    }
    return l;
}

// A picture of noise: every byte of every pixel drawn at random, so that each rounding shows.
void Noise(MY_BITMAP& b, int w, int h, int bpp, unsigned seed)
{
    ASSERT_TRUE(b.SetSize(w, h, bpp));
    std::mt19937 rng(seed);
    for (int y = 0; y < h; y++)
        for (int i = 0; i < w * bpp; i++) b.GetLinePtr(y)[i] = (unsigned char)(rng() & 0xFF);
}

struct MipCase {
    int w, h, bpp;
};

}  // namespace

// The texture from a chain built ahead (on another thread, as the start-up does), from none, and
// from a chain of another picture holds the same levels, texel for texel, as GLU's own
// gluBuild2DMipmaps makes of the same picture: squares, long and tall shapes down to a row or a
// column, 1 x 1, both pixel sizes, and sides GLU scales (left to it).
TEST(Texture, MipmapLevelsTexelForTexelGlus)
{
    TestGLContext gl(16, 16, "offscreen");
    ASSERT_TRUE(gl.ok()) << gl.error();
    const MipCase cases[] = {{1, 1, 3},   {2, 2, 3},    {4, 4, 4},    {8, 2, 3},     {2, 8, 4}, {16, 1, 3}, {1, 16, 4},
                             {64, 64, 3}, {256, 32, 3}, {32, 256, 4}, {128, 128, 4}, {3, 3, 3}, {6, 10, 4}, {1, 5, 3}};
    unsigned seed = 1;
    for (const MipCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h) + " x " + std::to_string(c.bpp));
        MY_BITMAP picture;
        Noise(picture, c.w, c.h, c.bpp, seed++);
        const bool powersOfTwo = (c.w & (c.w - 1)) == 0 && (c.h & (c.h - 1)) == 0;

        // GLU's own, as the game made every texture before.
        GLuint glu = 0;
        glGenTextures(1, &glu);
        glBindTexture(GL_TEXTURE_2D, glu);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        ASSERT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, c.bpp, c.w, c.h, c.bpp == 3 ? GL_BGR_EXT : GL_BGRA_EXT,
                                    GL_UNSIGNED_BYTE, picture.GetLinePtr(0)),
                  0);
        const Levels want = ReadLevels();
        ASSERT_FALSE(want.widths.empty());

        MipmapChain ahead, other;
        bool built = false;
        std::thread([&] { built = ahead.Build(picture); }).join();
        EXPECT_EQ(built, powersOfTwo);
        MY_BITMAP another;
        Noise(another, c.w * 2, c.h * 2, c.bpp, 999);
        other.Build(another);
        const MipmapChain* chains[] = {&ahead, nullptr, &other};
        for (const MipmapChain* chain : chains) {
            SCOPED_TRACE(chain == &ahead ? "chain built ahead" : chain ? "another picture's chain" : "no chain");
            unsigned int tex[3] = {0, 0, 0};
            CreateTextureFrom(tex, picture, 1, chain);
            ASSERT_NE(tex[1], 0u);
            const Levels got = ReadLevels();
            EXPECT_EQ(got.widths, want.widths);
            EXPECT_EQ(got.heights, want.heights);
            EXPECT_EQ(got.internal, want.internal);
            for (size_t level = 0; level < want.texels.size() && level < got.texels.size(); level++) {
                const std::vector<unsigned char>& a = want.texels[level];
                const std::vector<unsigned char>& b = got.texels[level];
                size_t differ = 0, first = a.size();
                for (size_t i = 0; i < a.size() && i < b.size(); i++)
                    if (a[i] != b[i]) differ++, first = std::min(first, i);
                EXPECT_EQ(differ, 0u) << "level " << level << ": first at byte " << first << ", GLU's "
                                      << (first < a.size() ? (int)a[first] : -1) << " against "
                                      << (first < b.size() ? (int)b[first] : -1);
            }
            glDeleteTextures(1, &tex[1]);
        }
        glDeleteTextures(1, &glu);
    }
}

TEST(Texture, UnreadableFileLeavesSlotAndMakesNoTexture)
{
    TestGLContext gl(16, 16, "offscreen");
    ASSERT_TRUE(gl.ok()) << gl.error();
    // Slot 1 starts with a made-up name to show that a failed load keeps an existing value; the
    // others show that zero stays zero.
    unsigned int tex[4] = {0, 77, 0, 0};
    std::string path = TempPath("bad"), fifo = TempPath("fifo");
    // The file can be opened, but its 8-bit pixels are a format the loader is expected to refuse.
    ASSERT_TRUE(Write(path, Make(4, 4, 8)));
    ASSERT_TRUE(outside::Make(fifo, outside::FIFO, {}, 0));  // nobody writes it: never waited for
    CreateTexture(tex, path.c_str(), 1);
    CreateTexture(tex, "/nonexistent/Tex/none.bmp", 0);
    CreateTexture(tex, nullptr, 2);
    CreateTexture(tex, fifo.c_str(), 3);
    std::remove(path.c_str());
    std::remove(fifo.c_str());
    EXPECT_EQ(tex[0], 0u);
    EXPECT_EQ(tex[1], 77u);
    EXPECT_EQ(tex[2], 0u);
    EXPECT_EQ(tex[3], 0u);
    unsigned int next = 0;
    glGenTextures(1, &next);
    // Relies on a fresh context handing out names from 1: a texture generated by one of the failed
    // calls and kept would push this to 2 or higher.
    EXPECT_EQ(next, 1u) << "no texture name was used up";
}

TEST(Texture, CheckExtensionOnTheContext)
{
    TestGLContext gl(16, 16, "offscreen");
    ASSERT_TRUE(gl.ok()) << gl.error();
    EXPECT_TRUE(CheckExtension("GL_ARB_multitexture"));
    EXPECT_TRUE(CheckExtension("GL_EXT_bgra"));
    EXPECT_TRUE(CheckExtension("GL_ARB_texture_env_dot3"));
    // This is only the beginning of GL_ARB_multitexture, so a plain substring search would wrongly
    // find it.
    EXPECT_FALSE(CheckExtension("GL_ARB_multi"));
}
