// shell_startup.cpp -- the shell's start-up functions on real Mesa: the window and context
// that CreateMyWindow and InitializeOpenGL make from the settings, the projection, DeInit.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "shell/Window.h"
#include "shell/Settings.h"

namespace {

// Opens the game window and its context the way WinMain and Init do, for the given settings.
struct StartUp {
    StartUp(const char* driver, DisplaySettings settings)
    {
        PlatformShutdown();
        PlatformFlushMessages();
        setenv("SDL_VIDEODRIVER", driver, 1);
        gs = settings;
        g_bFullScreen = gs.fullScreen != 0;
        g_hWnd = CreateMyWindow("Quillmoor", gs.width, gs.height, 0, g_bFullScreen, PlatformCurrentInstance());
        if (!g_hWnd) return;
        int w = 0, h = 0;
        PlatformGetClientSize(g_hWnd, &w, &h);
        g_rRect = {0, 0, w, h};
        InitializeOpenGL(w, h);
    }
    ~StartUp()
    {
        DeInit();
        PlatformFlushMessages();
        gs = DisplaySettings{};
        g_bFullScreen = true;
    }
};

DisplaySettings Settings(int w, int h, int full, int bits)
{
    DisplaySettings s{};
    s.width = w;
    s.height = h;
    s.fullScreen = (uint8_t)full;
    s.colorBits = bits;
    return s;
}

bool QuitPosted(int* code)
{
    PlatformMessage m{};
    for (int i = 0; i < 50; i++) {
        if (!PlatformPeekMessage(&m)) continue;
        if (m.kind == PM_QUIT) {
            *code = (int)m.wParam;
            return true;
        }
    }
    return false;
}

}  // namespace

struct DepthCase {
    int colorBits, depthBits;
};
class StartUpDepth : public ::testing::TestWithParam<DepthCase> {};

// colorBits 16 gives a 16-bit depth buffer, everything else 24; SDL's offscreen driver gives
// exactly the bits asked for.
TEST_P(StartUpDepth, DepthBufferFollowsColorBits)
{
    StartUp s("offscreen", Settings(96, 64, 0, GetParam().colorBits));
    ASSERT_NE(g_hWnd, nullptr);
    ASSERT_NE(g_hRC, nullptr);
    EXPECT_EQ(g_hDC, g_hWnd);
    GLint depth = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    EXPECT_EQ(depth, GetParam().depthBits) << "colorBits " << GetParam().colorBits;
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    int code = -1;
    EXPECT_FALSE(QuitPosted(&code)) << "a working start-up posts no quit";
}
INSTANTIATE_TEST_SUITE_P(Shell, StartUpDepth,
                         ::testing::Values(DepthCase{16, 16}, DepthCase{32, 24}, DepthCase{24, 24}, DepthCase{15, 24},
                                           DepthCase{0, 24}, DepthCase{7, 24}));

TEST(StartUp, ProjectionIsPerspective45AndModelviewIsCurrent)
{
    StartUp s("offscreen", Settings(200, 100, 0, 32));
    ASSERT_NE(g_hRC, nullptr);
    GLint vp[4] = {};
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], 200);
    EXPECT_EQ(vp[3], 100);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    float p[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    float f = 1.0f / std::tan(22.5f * kPi / 180.0f);
    EXPECT_NEAR(p[5], f, 1e-4);
    EXPECT_NEAR(p[0], f / 2.0f, 1e-4) << "aspect 200 / 100";
    EXPECT_NEAR(p[10], -(150.0f + 0.5f) / (150.0f - 0.5f), 1e-4);
    EXPECT_NEAR(p[14], -2.0f * 150.0f * 0.5f / (150.0f - 0.5f), 1e-4);
}

TEST(StartUp, SizeWithHeightZeroUsesOne)
{
    StartUp s("offscreen", Settings(64, 64, 0, 32));
    ASSERT_NE(g_hRC, nullptr);
    SizeOpenGLScreen(300, 0);
    GLint vp[4] = {};
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], 300);
    EXPECT_EQ(vp[3], 1);
    float p[16];
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    EXPECT_NEAR(p[5] / p[0], 300.0f, 0.01f) << "aspect width / 1";
}

TEST(StartUp, DeInitReleasesEverything)
{
    {
        StartUp s("offscreen", Settings(64, 48, 0, 32));
        ASSERT_NE(g_hRC, nullptr);
    }
    EXPECT_EQ(g_hRC, nullptr);
    EXPECT_EQ(g_hDC, nullptr);
    EXPECT_EQ(g_hWnd, nullptr);
    EXPECT_EQ(PlatformGetDepthBits(), 0);
}

// Sizes no window can have: no window, as when the window system refuses it.
TEST(StartUp, ImpossibleSizesGiveNoWindow)
{
    for (auto size : {std::pair<int, int>{0, 480}, {640, 0}, {-640, 480}, {640, -1}, {INT32_MIN, INT32_MIN}}) {
        PlatformShutdown();
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        gs = Settings(size.first, size.second, 0, 32);
        g_bFullScreen = false;
        EXPECT_EQ(CreateMyWindow("Quillmoor", gs.width, gs.height, 0, false, PlatformCurrentInstance()), nullptr)
            << size.first << " x " << size.second;
        DeInit();
    }
    gs = DisplaySettings{};
    g_bFullScreen = true;
}

// A window larger than the display is cut to the display's size; the game reads its client
// size and lays itself out on that.
TEST(StartUp, OversizedWindowCutToTheDisplay)
{
    PlatformShutdown();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    PlatformDisplayMode desk{};
    ASSERT_TRUE(PlatformGetCurrentDisplayMode(&desk));
    PlatformShutdown();
    StartUp s("offscreen", Settings(100000, 1 << 30, 0, 32));
    ASSERT_NE(g_hWnd, nullptr);
    EXPECT_EQ(g_rRect.right, desk.width);
    EXPECT_EQ(g_rRect.bottom, desk.height);
    GLint vp[4] = {};
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], desk.width);
    EXPECT_EQ(vp[3], desk.height);
}

// In a window under X: the client area is exactly the settings' size, the frame's corner at
// the screen's corner, and a decorated window.
TEST(StartUp, X11WindowClientSizeExact)
{
    if (!getenv("DISPLAY")) GTEST_SKIP() << "needs the virtual X server (scripts/with-xvfb.sh)";
    StartUp s("x11", Settings(640, 480, 0, 32));
    ASSERT_NE(g_hWnd, nullptr);
    int w = 0, h = 0, x = -1, y = -1;
    PlatformGetClientSize(g_hWnd, &w, &h);
    PlatformGetWindowOrigin(g_hWnd, &x, &y);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(PlatformDisplayModeChanged());
}

// Full screen in a mode the display has: the window covers it and the mode is back at exit.
// A size the display has no mode for is refused (the message), and the game then covers the
// desktop in its own mode; the settings file says so from then on, keeping the bump mapping.
// The desktop's own resolution changes no mode at all. Run without an X display so that the
// message goes to standard error instead of a box that would wait for a press, in a folder of
// its own, where the settings file is written.
class NoDisplay {
public:
    NoDisplay()
    {
        const char* d = getenv("DISPLAY");
        if (d) saved_ = d, had_ = true;
        unsetenv("DISPLAY");
    }
    ~NoDisplay()
    {
        if (had_) setenv("DISPLAY", saved_.c_str(), 1);
    }

private:
    std::string saved_;
    bool had_ = false;
};

class InFolder {
public:
    InFolder()
    {
        char name[] = "/tmp/quill_startup_XXXXXX";
        dir_ = mkdtemp(name) ? name : "";
        old_ = getcwd(nullptr, 0);
        if (!dir_.empty() && chdir(dir_.c_str()) != 0) dir_.clear();
    }
    ~InFolder()
    {
        if (old_ && chdir(old_) != 0) std::abort();
        std::free(old_);
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }
    bool ok() const { return !dir_.empty(); }
    // The settings file the game left, "" without one.
    std::string Settings() const
    {
        std::ifstream in(dir_ + "/video.qm", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::string dir_;
    char* old_ = nullptr;
};

TEST(StartUp, FullScreenInTheDisplaysModeTheDesktopsOwnAndARefusedMode)
{
    NoDisplay noBoxes;
    InFolder folder;
    ASSERT_TRUE(folder.ok());
    PlatformDisplayMode desk{};
    PlatformShutdown();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_TRUE(PlatformGetCurrentDisplayMode(&desk));
    PlatformShutdown();
    auto covers = [&](const char* what) {
        int w = 0, h = 0;
        PlatformGetClientSize(g_hWnd, &w, &h);
        EXPECT_EQ(w, desk.width) << what;
        EXPECT_EQ(h, desk.height) << what;
        EXPECT_EQ(g_rRect.right, desk.width) << what;
        int code = -1;
        EXPECT_FALSE(QuitPosted(&code)) << what << ": the game goes on";
    };
    {
        StartUp s("offscreen", Settings(desk.width, desk.height, 2, 32));
        ASSERT_NE(g_hWnd, nullptr);
        EXPECT_TRUE(PlatformDisplayModeChanged());
        covers("the display's mode");
    }
    EXPECT_FALSE(PlatformDisplayModeChanged()) << "DeInit put the mode back";
    {
        ::testing::internal::CaptureStderr();
        StartUp s("offscreen", Settings(0, 0, 1, 32));
        const std::string err = ::testing::internal::GetCapturedStderr();
        ASSERT_NE(g_hWnd, nullptr);
        EXPECT_FALSE(PlatformDisplayModeChanged()) << "no mode change";
        covers("the desktop's own");
        EXPECT_EQ(err, "");
        EXPECT_EQ(folder.Settings(), "") << "nothing written";
    }
    struct Refused {
        const char* name;
        DisplaySettings settings;
    };
    DisplaySettings bumped = Settings(desk.width + 1, 333, 1, 32);
    bumped.bumpMapping = 7;
    const Refused refused[] = {
        {"no such size", bumped},
        {"no such depth", Settings(desk.width, desk.height, 1, 7)},
        {"16 bits, no such size", Settings(desk.width, desk.height + 333, 1, 16)},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.name);
        ::testing::internal::CaptureStderr();
        {
            StartUp s("offscreen", r.settings);
            ASSERT_NE(g_hWnd, nullptr) << "the pop-up window is still made";
            EXPECT_FALSE(PlatformDisplayModeChanged());
            covers("after the refusal");
            EXPECT_TRUE(DesktopFullScreen(gs));
        }
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("Error: Display Mode Not Compatible"), std::string::npos) << err;
        const std::string bump(1, r.settings.bumpMapping ? '\1' : '\0');
        EXPECT_EQ(folder.Settings(), std::string("\0\0\0\0\0\0\0\0\1", 9) + bump + std::string("\0\0\x20\0\0\0", 6))
            << "the next start plays at the desktop's own resolution at once";
    }
}
