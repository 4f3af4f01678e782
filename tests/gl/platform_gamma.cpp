// platform_gamma.cpp -- the brightness on a private X server: with RandR gamma (Xvfb has it) the
// ramp reaches the output, read back on a connection of the test's own, and the output's own
// ramp comes back exactly, with "desktop.qm" written before the first change and removed after;
// without RandR the display takes no ramp and nothing is written.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "gl/GLContext.h"
#include "platform/DesktopState.h"
#include "render/Texture.h"
#include "support/XServer.h"

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The ramps of the first active CRTC, red, green, blue; empty without RandR.
std::vector<uint16_t> OutputRamp(const std::string& display)
{
    std::vector<uint16_t> ramp;
    Display* d = XOpenDisplay(display.c_str());
    if (!d) return ramp;
    int opcode, event, error;
    if (XQueryExtension(d, "RANDR", &opcode, &event, &error)) {
        XRRScreenResources* res = XRRGetScreenResourcesCurrent(d, DefaultRootWindow(d));
        for (int i = 0; res && i < res->ncrtc && ramp.empty(); i++) {
            XRRCrtcInfo* c = XRRGetCrtcInfo(d, res, res->crtcs[i]);
            if (c && c->mode != None)
                if (XRRCrtcGamma* g = XRRGetCrtcGamma(d, res->crtcs[i])) {
                    ramp.assign(g->red, g->red + g->size);
                    ramp.insert(ramp.end(), g->green, g->green + g->size);
                    ramp.insert(ramp.end(), g->blue, g->blue + g->size);
                    XRRFreeGamma(g);
                }
            if (c) XRRFreeCrtcInfo(c);
        }
        if (res) XRRFreeScreenResources(res);
    }
    XCloseDisplay(d);
    return ramp;
}

// The desktop's own ramp: three curves no setting of the game makes.
std::vector<uint16_t> DesktopRamp()
{
    std::vector<uint16_t> ramp(768);
    for (int k = 0; k < 256; k++) {
        ramp[k] = (uint16_t)(65535 * std::pow(k / 255.0, 0.8));
        ramp[256 + k] = (uint16_t)(k * 230);
        ramp[512 + k] = (uint16_t)(900 + k * 250);
    }
    return ramp;
}

void SetOutputRamp(const std::string& display, const std::vector<uint16_t>& ramp)
{
    Display* d = XOpenDisplay(display.c_str());
    ASSERT_NE(d, nullptr);
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(d, DefaultRootWindow(d));
    ASSERT_NE(res, nullptr);
    for (int i = 0; i < res->ncrtc; i++) {
        if (XRRGetCrtcGammaSize(d, res->crtcs[i]) != 256) continue;
        XRRCrtcGamma* g = XRRAllocGamma(256);
        std::copy(ramp.begin(), ramp.begin() + 256, g->red);
        std::copy(ramp.begin() + 256, ramp.begin() + 512, g->green);
        std::copy(ramp.begin() + 512, ramp.end(), g->blue);
        XRRSetCrtcGamma(d, res->crtcs[i], g);
        XRRFreeGamma(g);
    }
    XRRFreeScreenResources(res);
    XSync(d, False);
    XCloseDisplay(d);
}

// The working directory, where the state file goes, in a scratch folder for the test.
struct InScratchFolder {
    std::string path, saved;
    InScratchFolder()
    {
        char tmpl[] = "/tmp/quill_gamma_XXXXXX";
        path = mkdtemp(tmpl);
        saved = fs::current_path().string();
        fs::current_path(path);
    }
    ~InScratchFolder()
    {
        fs::current_path(saved);
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    bool StateFile() const { return fs::exists(path + "/" DESKTOP_STATE_FILE); }
};

}  // namespace

TEST(PlatformGamma, TheOutputsTakeTheRampAndGetTheirOwnBackExactly)
{
    xtest::ScopedXvfb x;
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    InScratchFolder folder;
    const std::vector<uint16_t> desktop = DesktopRamp();
    SetOutputRamp(x.name, desktop);
    ASSERT_EQ(OutputRamp(x.name), desktop);
    {
        TestGLContext gl(64, 64, "x11");
        ASSERT_TRUE(gl.ok()) << gl.error();
        ASSERT_TRUE(SaveGammaRamp());
        EXPECT_EQ(std::vector<uint16_t>(oldGamma, oldGamma + 768), desktop) << "the display's ramp, not SDL's";
        EXPECT_FALSE(folder.StateFile()) << "nothing changed yet";

        ASSERT_TRUE(SetGamma(1.4f));
        EXPECT_EQ(frameGamma, 1.0f) << "the display does the work; the frame stays as drawn";
        uint16_t want[768], now[768];
        BuildGammaRamp(1.4f, want);
        EXPECT_EQ(OutputRamp(x.name), std::vector<uint16_t>(want, want + 768)) << "the output's own ramp";
        ASSERT_TRUE(PlatformGetGammaRamp(now));
        EXPECT_TRUE(std::equal(now, now + 768, want));

        // Written before the change: what the output showed, and that its gamma is changed.
        ASSERT_TRUE(folder.StateFile());
        std::ifstream in(folder.path + "/" DESKTOP_STATE_FILE, std::ios::binary);
        std::vector<unsigned char> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        DesktopState kept;
        ASSERT_TRUE(DesktopDecode(image.data(), image.size(), &kept));
        EXPECT_EQ(kept.what, (uint32_t)DESKTOP_GAMMA) << "a window changes no mode";
        ASSERT_FALSE(kept.crtcs.empty());
        EXPECT_EQ(kept.crtcs[0].gamma, desktop);

        EXPECT_TRUE(RestoreGammaRamp());
        EXPECT_EQ(OutputRamp(x.name), desktop) << "exactly the desktop's ramp";

        // The end of the platform puts it back too, whatever was set last, and the file goes.
        ASSERT_TRUE(SetGamma(0.6f));
        EXPECT_NE(OutputRamp(x.name), desktop);
    }
    EXPECT_EQ(OutputRamp(x.name), desktop);
    EXPECT_FALSE(folder.StateFile());
}

TEST(PlatformGamma, WithoutRandRTheDisplayTakesNoRampAndNothingIsWritten)
{
    xtest::ScopedXvfb x({"-extension", "RANDR"});
    ASSERT_TRUE(x.ok()) << "Xvfb did not start";
    InScratchFolder folder;
    TestGLContext gl(64, 64, "x11");
    ASSERT_TRUE(gl.ok()) << gl.error();
    uint16_t ramp[768];
    EXPECT_FALSE(PlatformGetGammaRamp(ramp));
    EXPECT_FALSE(SetGamma(0.6f));
    EXPECT_FLOAT_EQ(frameGamma, 0.6f) << "the frame itself takes the ramp";
    EXPECT_FALSE(folder.StateFile());
    EXPECT_FALSE(RestoreGammaRamp()) << "nothing of the display was changed";
    EXPECT_EQ(frameGamma, 1.0f);
}
