// render_gamma.cpp -- the gamma ramp's arithmetic and clamping, and the extension check.
#include <gtest/gtest.h>

#include <cmath>

#include "render/Texture.h"

TEST(GammaRamp, IdentityAtOne)
{
    // Three runs of 256 entries, one behind the other, all holding the same curve. The top entry
    // is 256 * 255 = 65280.
    uint16_t ramp[768];
    BuildGammaRamp(1.0f, ramp);
    for (int k = 0; k < 256; k++) {
        EXPECT_EQ(ramp[k], 256 * k);
        EXPECT_EQ(ramp[256 + k], 256 * k);
        EXPECT_EQ(ramp[512 + k], 256 * k);
    }
}

TEST(GammaRamp, FormulaTruncatesAndStaysInRange)
{
    for (float g : {0.6f, 0.9f, 1.4f}) {
        uint16_t ramp[768];
        BuildGammaRamp(g, ramp);
        EXPECT_EQ(ramp[0], 0);
        for (int k = 1; k < 256; k++) {
            // The divisor is 256, not 255, so even k = 255 stays below 65536 and fits 16 bits. The
            // float exponent is widened as it is, since 0.6f and 0.6 differ and truncation could
            // expose that.
            double exact = std::pow(k / 256.0, (double)g) * 65536.0;
            EXPECT_EQ(ramp[k], (uint16_t)(int)exact) << g << " " << k;
            EXPECT_GT(ramp[k], ramp[k - 1]);
        }
        // A smaller exponent brightens the mid-tones, a larger one darkens them.
        if (g < 1.0f) {
            // Half intensity is 32768 in an identity ramp; an exponent of 0.6 lifts it to about
            // 43200, and 1.4 lowers it to about 24800.
            EXPECT_GT(ramp[128], 128 * 256);
        }
        if (g > 1.0f) {
            EXPECT_LT(ramp[128], 128 * 256);
        }
    }
}

// Clamping without a display: the ramp cannot be set (no window) but the value is stored.
TEST(GammaRamp, SetGammaClampsAndStores)
{
    struct {
        float in, stored;
    } cases[] = {{2.0f, 1.4f}, {1.4f, 1.4f}, {0.1f, 0.6f}, {0.6f, 0.6f}, {1.0f, 1.0f}, {0.7f, 0.7f}, {-3.0f, 0.6f}};
    for (auto c : cases) {
        // A false result speaks only of the display; the clamped value is stored all the same.
        EXPECT_FALSE(SetGamma(c.in)) << "no window: the display cannot take a ramp";
        EXPECT_FLOAT_EQ(displayGamma, c.stored) << c.in;
    }
    // Four presses of plus from 1.0 reach 0.6 and stay there.
    displayGamma = 1.0f;
    // Four steps go 0.9, 0.8, 0.7, 0.6; the other two ask for about 0.5 and are clamped.
    for (int i = 0; i < 6; i++) SetGamma(displayGamma - 0.1f);
    EXPECT_FLOAT_EQ(displayGamma, 0.6f);
    // displayGamma is a global shared with other tests, so it goes back to 1.0.
    SetGamma(1.0f);
}

TEST(GammaRamp, NothingRestoredWhenNothingWasRead)
{
    // The save fails first, so the restore has no ramp to put back and must report that.
    EXPECT_FALSE(SaveGammaRamp());
    EXPECT_FALSE(RestoreGammaRamp());
}

TEST(CheckExtension, WholeNamesOnly)
{
    const char* ext = "GL_EXT_bgra GL_ARB_multitexture";
    EXPECT_TRUE(CheckExtensionIn(ext, "GL_ARB_multitexture"));
    EXPECT_TRUE(CheckExtensionIn(ext, "GL_EXT_bgra"));
    // A plain substring search would find this and the next two: a name's beginning twice, then a
    // name's end.
    EXPECT_FALSE(CheckExtensionIn(ext, "GL_ARB_multi"));
    EXPECT_FALSE(CheckExtensionIn(ext, "GL_EXT_bgr"));
    EXPECT_FALSE(CheckExtensionIn(ext, "multitexture"));
    EXPECT_FALSE(CheckExtensionIn(ext, "GL_ARB_multitexture GL"));
    EXPECT_TRUE(CheckExtensionIn("GL_ARB_texture_env_dot3 ", "GL_ARB_texture_env_dot3"));
    // An empty name occurs in any string for a substring search, so it needs a refusal of its own.
    EXPECT_FALSE(CheckExtensionIn(ext, ""));
    EXPECT_FALSE(CheckExtensionIn("", "GL_EXT_bgra"));
    EXPECT_FALSE(CheckExtensionIn(nullptr, "GL_EXT_bgra"));
    EXPECT_FALSE(CheckExtension("GL_EXT_bgra")) << "no current context: no extensions";
}
