// GLContext.h -- a real platform window with a current GL context for GL tests.
//
//   TEST(MyRoom, Draws) {
//       TestGLContext gl(256, 256, "offscreen");   // or "x11" under the virtual X server
//       ASSERT_TRUE(gl.ok()) << gl.error();
//       ... draw, glReadPixels ...
//   }
//
// The window is decorated, double-buffered RGBA, 8-8-8 colour and the given depth bits, with
// a legacy (compatibility) context current while the object lives. The destructor deletes the
// context, closes the window and shuts the platform down, so each test starts clean.
#pragma once
#include <cstdlib>
#include <string>

#include <GL/gl.h>

#include "platform/Platform.h"

class TestGLContext {
public:
    // videoDriver: SDL's driver ("offscreen": EGL without X; "x11": the virtual X server).
    TestGLContext(int width, int height, const char* videoDriver = "offscreen", int colorBits = 32, int depthBits = 24,
                  bool popup = false)
    {
        PlatformShutdown();
        setenv("SDL_VIDEODRIVER", videoDriver, 1);
        window_ = PlatformCreateWindow("QuillTest", "QuillTest", width, height, popup, colorBits, depthBits);
        if (!window_) {
            error_ = "no window on the ";
            error_ += videoDriver;
            error_ += " driver";
            return;
        }
        context_ = PlatformCreateContext(window_);
        if (!context_) {
            error_ = "no GL context";
            return;
        }
        if (!PlatformMakeCurrent(window_, context_)) {
            error_ = "context not current";
            return;
        }
        glViewport(0, 0, width, height);
    }
    ~TestGLContext()
    {
        PlatformDeleteContext(context_);
        PlatformDestroyWindow(window_);
        PlatformShutdown();
    }
    TestGLContext(const TestGLContext&) = delete;
    TestGLContext& operator=(const TestGLContext&) = delete;

    bool ok() const { return window_ && context_ && error_.empty(); }
    const std::string& error() const { return error_; }
    PlatformWindow* window() const { return window_; }
    PlatformGLContext* context() const { return context_; }
    void swap() const { PlatformSwapBuffers(window_); }

private:
    PlatformWindow* window_ = nullptr;
    PlatformGLContext* context_ = nullptr;
    std::string error_;
};
