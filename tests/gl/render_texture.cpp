// render_texture.cpp -- textures made from BMP files on real Mesa: colours in BGR order, the
// right way up, and the slot left alone when the file cannot be read.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "gl/GLContext.h"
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
