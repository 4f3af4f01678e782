// platform_context.cpp -- the platform's window and GL context on real Mesa.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "gl/GLContext.h"
#include "support/XServer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

// Whether a thread of this process carries the name.
static bool ThreadNamed(const std::string& name)
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string comm;
        std::getline(std::ifstream(task.path() / "comm"), comm);
        if (comm == name) return true;
    }
    return false;
}

struct Pixel {
    unsigned char r, g, b, a;
};

// The current context's frame cleared to a colour, and its pixel at (x, y) read back.
static Pixel ClearAndRead(float r, float g, float b, int x, int y)
{
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    Pixel px = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &px);
    return px;
}

// The depth buffer has the bits asked for; only SDL's offscreen driver gives exactly that
// (the virtual X server's GLX always adds more).
class DepthBits : public ::testing::TestWithParam<int> {};

TEST_P(DepthBits, OffscreenContextHasRequestedDepth)
{
    TestGLContext gl(64, 48, "offscreen", GetParam() == 16 ? 16 : 32, GetParam());
    ASSERT_TRUE(gl.ok()) << gl.error();
    GLint bits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &bits);
    EXPECT_EQ(bits, GetParam());
    EXPECT_EQ(PlatformGetDepthBits(), GetParam());
}
INSTANTIATE_TEST_SUITE_P(Platform, DepthBits, ::testing::Values(16, 24));

TEST(PlatformContext, LegacyContextOffersTheGameExtensions)
{
    TestGLContext gl(32, 32, "offscreen");
    ASSERT_TRUE(gl.ok()) << gl.error();
    const char* ext = (const char*)glGetString(GL_EXTENSIONS);
    ASSERT_NE(ext, nullptr);
    EXPECT_NE(std::string(ext).find("GL_ARB_multitexture"), std::string::npos);
    EXPECT_NE(PlatformGetProcAddress("glActiveTextureARB"), nullptr);
    EXPECT_NE(PlatformGetProcAddress("glMultiTexCoord2fARB"), nullptr);
    // Fixed-function state is there: a compatibility context.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST(PlatformContext, ClearedFrameReadsBack)
{
    TestGLContext gl(40, 30, "offscreen");
    ASSERT_TRUE(gl.ok()) << gl.error();
    const Pixel px = ClearAndRead(1.0f, 0.0f, 0.0f, 39, 29);
    EXPECT_EQ(px.r, 255);
    EXPECT_EQ(px.g, 0);
    EXPECT_EQ(px.b, 0);
    gl.swap();
}

// In a window under X the client area is exactly the size asked for, its frame at (0, 0).
TEST(PlatformWindow, X11ClientSizeExactAtTopLeft)
{
    if (!getenv("DISPLAY")) GTEST_SKIP() << "needs the virtual X server (scripts/with-xvfb.sh)";
    TestGLContext gl(320, 200, "x11");
    ASSERT_TRUE(gl.ok()) << gl.error();
    int w = 0, h = 0, x = -1, y = -1;
    PlatformGetClientSize(gl.window(), &w, &h);
    PlatformGetWindowOrigin(gl.window(), &x, &y);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 200);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    GLint vp[4] = {};
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], 320);
    EXPECT_EQ(vp[3], 200);
}

// Under X the GL driver loads on a thread of its own while the video subsystem starts; the thread
// waits until the window's context holds the driver, then ends, and the context draws on with
// the driver it loaded.
TEST(PlatformWindow, X11DriverWarmUpEndsOnceTheContextHoldsTheDriver)
{
    if (!getenv("DISPLAY")) GTEST_SKIP() << "needs the virtual X server (scripts/with-xvfb.sh)";
    PlatformShutdown();
    setenv("SDL_VIDEODRIVER", "x11", 1);
    PlatformWindow* window = PlatformCreateWindow("QuillTest", "QuillTest", 64, 48, false, 32, 24);
    ASSERT_NE(window, nullptr);
    if (!ThreadNamed("quill-glwarmup")) {
        PlatformShutdown();
        GTEST_SKIP() << "the warm-up ran for an earlier window of this process";
    }
    PlatformGLContext* context = PlatformCreateContext(window);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(PlatformMakeCurrent(window, context));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ThreadNamed("quill-glwarmup") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_FALSE(ThreadNamed("quill-glwarmup"));

    glViewport(0, 0, 64, 48);
    const Pixel px = ClearAndRead(0.0f, 1.0f, 0.0f, 10, 10);
    EXPECT_EQ(px.r, 0);
    EXPECT_EQ(px.g, 255);
    EXPECT_EQ(px.b, 0);
    PlatformSwapBuffers(window);
    PlatformDeleteContext(context);
    PlatformDestroyWindow(window);
    PlatformShutdown();
}

// On an X desktop that scales its programs (Xft.dpi 192: twice the pixels of 96), a window has
// its size in the desktop's units: 320 x 200 of them are 640 x 400 device pixels, which the
// client size, the drawable and every later position then count in. Xft.dpi 144 (1.5) rounds
// down to 1; without the resource a unit is a pixel.
TEST(PlatformWindow, X11WindowSizeIsInTheDesktopsUnits)
{
    xtest::ScopedXvfb server({}, "1280x1024x24");
    ASSERT_TRUE(server.ok());
    struct Case {
        const char* resources;  // the root window's RESOURCE_MANAGER, null for none
        int scale;
    };
    const Case cases[] = {{"Xft.dpi:\t192\n", 2},
                          {"Xft.antialias:\t1\nXft.dpi:\t288\n", 3},
                          {"Xft.dpi:\t144\n", 1},
                          {"Xft.dpi:\tlarge\n", 1},
                          {nullptr, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resources ? c.resources : "no resources");
        Display* d = XOpenDisplay(server.name.c_str());
        ASSERT_NE(d, nullptr);
        const Atom resources = XInternAtom(d, "RESOURCE_MANAGER", False);
        if (c.resources)
            XChangeProperty(d, DefaultRootWindow(d), resources, XA_STRING, 8, PropModeReplace,
                            (const unsigned char*)c.resources, (int)std::strlen(c.resources));
        else
            XDeleteProperty(d, DefaultRootWindow(d), resources);
        XSync(d, False);
        XCloseDisplay(d);

        TestGLContext gl(320, 200, "x11");
        ASSERT_TRUE(gl.ok()) << gl.error();
        EXPECT_EQ(PlatformDesktopScale(), c.scale);
        int w = 0, h = 0, dw = 0, dh = 0;
        PlatformGetClientSize(gl.window(), &w, &h);
        PlatformGetDrawableSize(gl.window(), &dw, &dh);
        EXPECT_EQ(w, 320 * c.scale);
        EXPECT_EQ(h, 200 * c.scale);
        EXPECT_EQ(dw, w);
        EXPECT_EQ(dh, h);
    }
}
