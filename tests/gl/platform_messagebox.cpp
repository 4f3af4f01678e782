// platform_messagebox.cpp -- the message box on a private X server: the caller's own process
// draws it (no child process that could inherit a lock another thread holds), with the title
// and the text, and each answer a player can give ends the wait while anything else leaves it up.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Platform.h"
#include "support/Processes.h"
#include "support/XServer.h"

namespace {

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// The top-level window named exactly name (the window tree of a server without a window
// manager is one level deep), or 0.
Window FindTopLevel(Display* d, const char* name)
{
    Window root, parent, *kids = nullptr, found = 0;
    unsigned n = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n)) return 0;
    for (unsigned i = 0; i < n && !found; i++) {
        char* title = nullptr;
        if (XFetchName(d, kids[i], &title) && title) {
            if (std::strcmp(title, name) == 0) found = kids[i];
            XFree(title);
        }
    }
    if (kids) XFree(kids);
    return found;
}

bool Viewable(Display* d, Window w)
{
    XWindowAttributes a;
    return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

// Button 1 pressed at one point of the window and released at another.
void SendClick(Display* d, Window w, int pressX, int pressY, int releaseX, int releaseY)
{
    for (int type : {ButtonPress, ButtonRelease}) {
        XEvent e{};
        e.xbutton.type = type;
        e.xbutton.display = d;
        e.xbutton.window = w;
        e.xbutton.root = DefaultRootWindow(d);
        e.xbutton.same_screen = True;
        e.xbutton.button = Button1;
        e.xbutton.x = type == ButtonPress ? pressX : releaseX;
        e.xbutton.y = type == ButtonPress ? pressY : releaseY;
        if (type == ButtonRelease) e.xbutton.state = Button1Mask;
        XSendEvent(d, w, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &e);
    }
    XFlush(d);
}

struct Size {
    int width, height;
};

Size SizeOf(Display* d, Window w)
{
    XWindowAttributes a{};
    XGetWindowAttributes(d, w, &a);
    return {a.width, a.height};
}

// The centre of the OK button: across the middle, just above the box's bottom margin.
int ButtonX(Size s) { return s.width / 2; }
int ButtonY(Size s) { return s.height - 24; }

// Whether the box's picture holds text: pixels much darker than its face.
bool HoldsText(Display* d, Window w)
{
    Size s = SizeOf(d, w);
    XImage* image = XGetImage(d, w, 0, 0, (unsigned)s.width, (unsigned)s.height, AllPlanes, ZPixmap);
    if (!image) return false;
    int dark = 0;
    for (int y = 0; y < s.height; y++)
        for (int x = 0; x < s.width; x++) {
            unsigned long p = XGetPixel(image, x, y);
            if (((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60) dark++;
        }
    XDestroyImage(image);
    return dark > 50;
}

// A PlatformMessageBox call on a thread of its own. A box that never ends is left behind (its
// test fails) rather than holding the test program up.
class BoxCall {
public:
    explicit BoxCall(const char* text) : ended(std::make_shared<std::atomic<bool>>(false))
    {
        auto flag = ended;
        std::string copy = text;
        thread = std::thread([flag, copy] {
            PlatformMessageBox(copy.c_str(), "Error");
            *flag = true;
        });
    }
    ~BoxCall()
    {
        if (*ended)
            thread.join();
        else
            thread.detach();
    }
    BoxCall(const BoxCall&) = delete;
    BoxCall& operator=(const BoxCall&) = delete;
    bool Ended() const { return *ended; }
    // Waits up to ten seconds for the call's return.
    bool WaitEnded() const
    {
        for (int i = 0; i < 200 && !*ended; i++) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return *ended;
    }

private:
    std::shared_ptr<std::atomic<bool>> ended;
    std::thread thread;
};

// The box once it is on the screen (up to ten seconds), or 0.
Window WaitForBox(Display* d)
{
    for (int i = 0; i < 200; i++) {
        Window box = FindTopLevel(d, "Error");
        if (box && Viewable(d, box)) return box;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

}  // namespace

TEST(MessageBox, ShownByTheCallerItselfAndEachAnswerEndsTheWait)
{
    xtest::ScopedXvfb server;
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    Display* d = XOpenDisplay(server.name.c_str());
    ASSERT_NE(d, nullptr);
    XSetErrorHandler(IgnoreXError);  // the box's window goes while the test looks at it

    struct {
        const char* name;
        std::function<void(Window, Size)> answer;
    } answers[] = {
        {"Return", [&](Window w, Size) { xtest::SendKey(d, w, XK_Return); }},
        {"the keypad's Enter", [&](Window w, Size) { xtest::SendKey(d, w, XK_KP_Enter); }},
        {"Space", [&](Window w, Size) { xtest::SendKey(d, w, XK_space); }},
        {"Escape", [&](Window w, Size) { xtest::SendKey(d, w, XK_Escape); }},
        {"a click on OK", [&](Window w, Size s) { SendClick(d, w, ButtonX(s), ButtonY(s), ButtonX(s), ButtonY(s)); }},
        {"the window manager's close", [&](Window w, Size) { xtest::SendCloseRequest(d, w); }},
    };
    for (auto& a : answers) {
        SCOPED_TRACE(a.name);
        BoxCall call("Display Mode Not Compatible");
        Window box = WaitForBox(d);
        ASSERT_NE(box, 0u) << "no box came up";
        EXPECT_EQ(proctree::ChildrenOf(getpid()), std::vector<pid_t>{server.pid})
            << "the box is drawn by a child process";
        Size s = SizeOf(d, box);
        EXPECT_TRUE(HoldsText(d, box));

        // Not answers: another key, a click beside the button, a press on OK released off it
        // and one beside it released on it.
        xtest::SendKey(d, box, XK_a);
        SendClick(d, box, 4, 4, 4, 4);
        SendClick(d, box, ButtonX(s), ButtonY(s), 4, 4);
        SendClick(d, box, 4, 4, ButtonX(s), ButtonY(s));
        XSync(d, False);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(call.Ended()) << "the box ended without an answer";
        EXPECT_TRUE(Viewable(d, box));

        a.answer(box, s);
        ASSERT_TRUE(call.WaitEnded()) << "the answer did not end the wait";
        XSync(d, False);
        EXPECT_EQ(FindTopLevel(d, "Error"), 0u) << "the box stayed on the screen";
    }
    XCloseDisplay(d);
}

// Several lines are shown one under the other; the box is as wide as the widest.
TEST(MessageBox, ALongerTextMakesAWiderBoxAndLinesMakeItTaller)
{
    xtest::ScopedXvfb server;
    ASSERT_TRUE(server.ok()) << "Xvfb did not start";
    Display* d = XOpenDisplay(server.name.c_str());
    ASSERT_NE(d, nullptr);
    XSetErrorHandler(IgnoreXError);
    auto Measure = [&](const char* text) {
        BoxCall call(text);
        Window box = WaitForBox(d);
        Size s = box ? SizeOf(d, box) : Size{0, 0};
        if (box) xtest::SendKey(d, box, XK_Return);
        EXPECT_TRUE(call.WaitEnded()) << text;
        return s;
    };
    Size shortText = Measure("No hardware support");
    Size longText = Measure("No hardware support, and a good deal more to say about it");
    Size twoLines = Measure("No hardware support\nNo hardware support");
    ASSERT_GT(shortText.width, 0);
    EXPECT_GT(longText.width, shortText.width);
    EXPECT_EQ(longText.height, shortText.height);
    EXPECT_EQ(twoLines.width, shortText.width);
    EXPECT_GT(twoLines.height, shortText.height);
    XCloseDisplay(d);
}
