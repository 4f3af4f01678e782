// render_parts.cpp -- frames drawn in part on the real game in a real X window: while nothing moves
// but the preview balls, only their rectangle is drawn and presented, and both the back buffer
// and what the window shows are the whole frame, pixel for pixel, after whatever came before
// the rest; a turn of the preview drawn before in the same rest is shown from its kept picture,
// and the window shows the whole frame all the same; anything else is drawn whole.
#include "gl/game_support.h"
#include "gl/render_support.h"

#include "core/Globals.h"
#include "effects/Overlay.h"
#include "platform/Platform.h"
#include "render/FramePart.h"
#include "play/Scene.h"
#include "play/GameOver.h"
#include "play/Help.h"
#include "play/Turn.h"
#include "shell/WinProc.h"

#include <GL/gl.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/XServer.h"  // after GoogleTest: Xlib's macros would clash with it

#include <X11/Xutil.h>

namespace {

#define ROWS_EMPTY                                                                                                     \
    ".........", ".........", ".........", ".........", ".........", ".........", ".........", ".........", "........."

// The game on an X server of the test's own, so that nothing covers its window.
class FrameParts : public GameTest {
protected:
    pid_t server = 0;
    std::string display;
    Display* x = nullptr;

    void SetUp() override
    {
        server = xtest::StartXServer({"Xvfb", "-screen", "0", "800x600x24", "-nolisten", "tcp", "-noreset"}, &display);
        ASSERT_NE(server, 0) << "no private X server";
        setenv("DISPLAY", display.c_str(), 1);
        x = XOpenDisplay(display.c_str());
        ASSERT_NE(x, nullptr);
        videoDriver = "x11";
        width = 400, height = 300;
        GameTest::SetUp();
        PlatformSetPacingForTests(false);
        framePartsAllowed = true;
        keptPicturesAllowed = true;
    }
    void TearDown() override
    {
        keptPicturesAllowed = true;
        PlatformSetPacingForTests(true);
        GameTest::TearDown();
        if (x) XCloseDisplay(x);
        if (server > 0) xtest::EndProcess(server);
    }

    // The game's top-level window on the test's server.
    Window GameWindow()
    {
        Window root, parent, *children = nullptr, found = 0;
        unsigned n = 0;
        if (!XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &n)) return 0;
        for (unsigned i = 0; i < n && !found; i++) {
            char* name = nullptr;
            if (XFetchName(x, children[i], &name) && name && std::strcmp(name, "Quillmoor") == 0) found = children[i];
            if (name) XFree(name);
        }
        if (children) XFree(children);
        return found;
    }

    // What the window shows, as the X server holds it.
    Frame Shown()
    {
        Frame shown;
        const Window w = GameWindow();
        if (!w) return shown;
        XImage* image = XGetImage(x, w, 0, 0, width, height, AllPlanes, ZPixmap);
        if (!image) return shown;
        shown.width = width, shown.height = height;
        shown.rgb.resize(3 * width * height);
        for (int yy = 0; yy < height; yy++)
            for (int xx = 0; xx < width; xx++) {
                const unsigned long p = XGetPixel(image, xx, yy);
                uint8_t* o = &shown.rgb[3 * (yy * width + xx)];
                o[0] = (p >> 16) & 0xFF, o[1] = (p >> 8) & 0xFF, o[2] = p & 0xFF;
            }
        XDestroyImage(image);
        return shown;
    }

    // What the window system sent, through the input handler as the main loop hands it on.
    void Pump()
    {
        PlatformMessage m;
        while (PlatformPeekMessage(&m))
            if (m.kind != PM_QUIT) WinProc(m.window, m.kind, m.wParam, m.lParam);
    }

    // Frames until the frame counter `counter` has gone up by `more`; false if it never did.
    bool FramesUntil(const long long& counter, int more, int maxFrames)
    {
        const long long until = counter + more;
        for (int i = 0; i < maxFrames && counter < until; i++) {
            Pump();
            Frames(1, 0.5f);
        }
        return counter >= until;
    }
    // Frames until `parts` more have been drawn in part; false if they never came.
    bool FramesUntilParts(int parts, int maxFrames = 3000) { return FramesUntil(framesDrawnInPart, parts, maxFrames); }
    // Frames until `kept` more have been shown from kept pictures; false if they never came.
    bool FramesUntilKept(int kept, int maxFrames = 3000) { return FramesUntil(framesShownKept, kept, maxFrames); }

    // One more frame as the game draws it (in part), then the same frame again, whole: what moves
    // is put back as it was before the first.
    void PartAndWhole(Frame* back, Frame* shown, Frame* whole)
    {
        const float turn = nextRot;
        const ScreenBitmap launch = sbLaunch;
        const long long parts = framesDrawnInPart;
        Frames(1, 0.5f);
        EXPECT_EQ(framesDrawnInPart, parts + 1) << "the frame was drawn in part";
        *back = ReadFrame(width, height);
        *shown = Shown();
        nextRot = turn;
        sbLaunch = launch;
        DrawNextFrameWhole();
        Frames(1, 0.5f);
        *whole = ReadFrame(width, height);
    }
};

int PixelsApart(const Frame& a, const Frame& b)
{
    if (a.width != b.width || a.height != b.height) return -1;
    int n = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3) n += std::memcmp(&a.rgb[i], &b.rgb[i], 3) != 0;
    return n;
}

// However the game came to rest, the frames drawn in part add up to the whole frame, in the
// back buffer and in the window: nothing of what moved before is left outside the rectangle of
// what moves at rest (the preview balls, a blinking button).
TEST_F(FrameParts, AtRestThePartFramesShowTheWholeFrame)
{
    keptPicturesAllowed = false;  // every part frame drawn (the kept pictures have a test of their own)
    struct Case {
        const char* name;
        std::function<void()> start;
    } cases[] = {
        {"the new game fades in", [] {}},
        {"a line bursts",
         [this] {
             const char* rows[9] = {".........", ".........", ".........", "..1......", "11.11....",
                                    ".........", ".........", ".........", "........."};
             SetBoard(rows);
             ClickBallOn(3, 2);
             ClickField(4, 2);
         }},
        {"new balls arrive",
         [this] {
             const char* rows[9] = {".........", ".........", "..1......", ".........", "....3....",
                                    ".........", ".........", ".........", "........."};
             SetBoard(rows);
             ClickBallOn(4, 4);
             ClickField(6, 6);
         }},
        {"the armed launch stops blinking",
         [this] {
             ClickButton(sbLaunch);
             Frames(40, 0.5f);
             ClickButton(sbLaunch);
         }},
        {"another window covered a part of it",
         [this] {
             ASSERT_TRUE(FramesUntilParts(5));
             // Another program's window, so the game hears of nothing but what it shows.
             int gx = 0, gy = 0;
             Window child;
             XTranslateCoordinates(x, GameWindow(), DefaultRootWindow(x), 0, 0, &gx, &gy, &child);
             const Window cover = XCreateSimpleWindow(x, DefaultRootWindow(x), gx + 20, gy + 20, 300, 200, 0,
                                                      WhitePixel(x, 0), WhitePixel(x, 0));
             XMapRaised(x, cover);
             XSync(x, False);
             for (int i = 0; i < 20; i++) {
                 Pump();
                 Frames(1, 0.5f);
             }
             XDestroyWindow(x, cover);
             XSync(x, False);
             // The window system tells of the uncovered part in its own time.
             for (int i = 0; i < 20; i++) {
                 Pump();
                 std::this_thread::sleep_for(std::chrono::milliseconds(5));
             }
         }},
        {"the high-score table closes",
         [this] {
             OpenHiScores();
             Frames(5, 0.5f);
             WinProc(window, PM_KEYDOWN, PK_SPACE, 0);
         }},
        {"the help page closes",
         [this] {
             WinProc(window, PM_KEYDOWN, PK_F1, 0);
             Frames(5, 0.5f);
             WinProc(window, PM_KEYDOWN, PK_SPACE, 0);
         }},
        {"the first start's hint fades out", [] { helpHintTime = kHelpHintFading; }},  // its last second
        {"the armed launch blinks", [this] { ClickButton(sbLaunch); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.start();
        ASSERT_TRUE(FramesUntilParts(20)) << "the waiting board is drawn in part";
        ASSERT_EQ(t.state, GS_WAIT);
        Frame back, shown, whole;
        PartAndWhole(&back, &shown, &whole);
        EXPECT_EQ(PixelsApart(back, whole), 0) << "the back buffer holds the whole frame";
        EXPECT_EQ(PixelsApart(shown, whole), 0) << "the window shows the whole frame";
        if (HasFailure()) {
            WritePng(back, ShotPath(std::string("parts_back_") + c.name));
            WritePng(shown, ShotPath(std::string("parts_shown_") + c.name));
            WritePng(whole, ShotPath(std::string("parts_whole_") + c.name));
        }
    }
}

// The pixels outside the rectangle (x, y from the lower left, width, height) that differ.
int PixelsApartOutside(const Frame& a, const Frame& b, const GLint* rect)
{
    if (a.width != b.width || a.height != b.height) return -1;
    int n = 0;
    for (int y = 0; y < a.height; y++)
        for (int x = 0; x < a.width; x++) {
            const int up = a.height - 1 - y;  // the frames' rows run from the top
            if (x >= rect[0] && x < rect[0] + rect[2] && up >= rect[1] && up < rect[1] + rect[3]) continue;
            n += std::memcmp(a.at(x, y), b.at(x, y), 3) != 0;
        }
    return n;
}

// Once a rest has drawn a turn of the preview, the turn is shown from its kept picture: the
// window shows the whole frame of that turn, and the back buffer keeps the last frame drawn,
// the whole frame outside the rectangle. What comes in (here the preview's colours, changed as
// a move changes them, and a message) is never shown from pictures kept before it; the
// once-a-second whole frame keeps them; a blinking button is never shown from them.
TEST_F(FrameParts, AtRestTheKeptPicturesShowTheWholeFrame)
{
    auto keptAndWhole = [this](const char* name) {
        SCOPED_TRACE(name);
        const float turn = nextRot;
        const long long kept = framesShownKept;
        Frames(1, 0.5f);
        ASSERT_EQ(framesShownKept, kept + 1) << "the frame was shown from its kept picture";
        GLint rect[4];
        glGetIntegerv(GL_SCISSOR_BOX, rect);
        const Frame back = ReadFrame(width, height), shown = Shown();
        nextRot = turn;
        DrawNextFrameWholeAsCheck();
        Frames(1, 0.5f);
        const Frame whole = ReadFrame(width, height);
        EXPECT_EQ(PixelsApart(shown, whole), 0) << "the window shows the whole frame";
        EXPECT_EQ(PixelsApartOutside(back, whole, rect), 0) << "the back buffer holds it outside the rectangle";
        EXPECT_LT(rect[2] * rect[3], width * height / 8) << "the rectangle is the preview's";
        if (HasFailure()) {
            WritePng(shown, ShotPath(std::string("kept_shown_") + name));
            WritePng(whole, ShotPath(std::string("kept_whole_") + name));
        }
    };
    ASSERT_TRUE(FramesUntilKept(1)) << "the waiting board shows its turns kept";
    ASSERT_EQ(t.state, GS_WAIT);
    for (int i = 0; i < 3; i++) keptAndWhole("a turn of the first rest");

    // The once-a-second check draws whole and keeps the pictures.
    DrawNextFrameWholeAsCheck();
    Frames(1, 0.5f);
    ASSERT_TRUE(FramesUntilKept(1, 2));

    // Other colours in the preview, and a message: the pictures are forgotten, and the new
    // colours' turns are drawn, then kept in their turn.
    for (COLORS& c : game.incoming) c = (COLORS)(c % 7 + 1);
    WinProc(window, PM_MOUSEMOVE, 0, PlatformPackParam(1, 1));
    const long long kept = framesShownKept;
    Frames(30, 0.5f);
    EXPECT_EQ(framesShownKept, kept) << "no turn of the new rest was drawn yet";
    ASSERT_TRUE(FramesUntilKept(1));
    keptAndWhole("the preview's new colours");

    // A blinking button is no turn of the preview.
    ClickButton(sbLaunch);
    ASSERT_FALSE(game.rrr) << "a launch is armed";
    const long long blinking = framesShownKept;
    Frames(120, 0.5f);
    EXPECT_EQ(framesShownKept, blinking) << "nothing shown from pictures while the button blinks";
    ClickButton(sbLaunch);
}

// The pixels inside the rectangle (x, y from the lower left, width, height) that differ.
int PixelsApartInside(const Frame& a, const Frame& b, const GLint* rect)
{
    return PixelsApart(a, b) - PixelsApartOutside(a, b, rect);
}

// At rest the preview is drawn as anywhere else at the nearest of its turns, swung as far as one
// refresh's time step (a frame's own step within an eighth of it): it rocks as it always did,
// in steps too fine to see.
TEST_F(FrameParts, AtRestThePreviewRocksAsElsewhereAtItsNearestTurn)
{
    ASSERT_TRUE(FramesUntilParts(1));
    GLint rect[4];
    glGetIntegerv(GL_SCISSOR_BOX, rect);
    const float refresh = (float)(32 * PlatformRefreshInterval(window)), turnStep = kTwoPi / kRestTurns;
    std::vector<Frame> rests;
    for (float turns : {5.0f, 5.4f, 17.6f, 30.45f}) {
        SCOPED_TRACE(turns);
        // At rest, a step of 0.5 (the refresh's 0.53 here).
        nextRot = turns * turnStep - 0.3f * 0.5f;
        DrawNextFrameWhole();
        Frames(1, 0.5f);
        ASSERT_TRUE(TurnAtRest());
        rests.push_back(ReadFrame(width, height));
        // Not at rest (the first start's hint shows below the board), at the nearest turn and
        // one refresh's step.
        StartHelpHint();
        nextRot = std::round(turns) * turnStep - 0.3f * refresh;
        Frames(1, refresh);
        ASSERT_FALSE(TurnAtRest());
        EXPECT_EQ(PixelsApartInside(rests.back(), ReadFrame(width, height), rect), 0);
        helpHintTime = 0;
    }
    EXPECT_EQ(PixelsApartInside(rests[0], rests[1], rect), 0) << "the same turn";
    EXPECT_GT(PixelsApartInside(rests[1], rests[2], rect), 100) << "it rocks";
    EXPECT_GT(PixelsApartInside(rests[2], rests[3], rect), 100) << "it rocks";
}

// Whatever moves besides the preview, or whatever comes in, gets whole frames.
TEST_F(FrameParts, AnythingElseIsDrawnWhole)
{
    ASSERT_TRUE(FramesUntilParts(5));
    const char* rows[9] = {".........", ".........", ".........", ".........", "....3....",
                           ".........", ".........", ".........", "........."};
    struct Case {
        const char* name;
        std::function<void()> start;  // after the board is laid out and waits
        std::function<void()> each;   // before every frame
        std::function<void()> end;
    } cases[] = {
        {"a selected ball bounces", [this] { ClickBallOn(4, 4); }, [] {}, [this] { ClickBallOn(4, 4); }},
        {"the pointer moves", [] {}, [this] { WinProc(window, PM_MOUSEMOVE, 0, PlatformPackParam(10, 10)); }, [] {}},
        {"the high-score table is shown", [] { OpenHiScores(); }, [] {}, [] { CloseHiScores(); }},
        {"the help page is shown", [] { OpenHelp(); }, [] {}, [] { CloseHelp(); }},
        {"the first start's hint shows", [] { StartHelpHint(); }, [] {}, [] { helpHintTime = 0; }},
        {"the table turns", [] { rotating = true; }, [] {}, [] { rotating = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetBoard(rows);
        Frames(3, 0.5f);
        c.start();
        const long long parts = framesDrawnInPart;
        for (int i = 0; i < 30; i++) {
            c.each();
            Frames(1, 0.5f);
        }
        EXPECT_EQ(framesDrawnInPart, parts);
        c.end();
    }
    // A renderer that may not draw in part draws every frame whole.
    framePartsAllowed = false;
    const long long parts = framesDrawnInPart;
    Frames(30, 0.5f);
    EXPECT_EQ(framesDrawnInPart, parts);
}

}  // namespace

namespace {

bool AllBlack(const Frame& f)
{
    for (uint8_t v : f.rgb)
        if (v) return false;
    return true;
}

// Under the fade-in's opaque square the frame is the black clear, and the game goes on beneath
// it: the fade lowers its alpha, the preview turns. Where the square leaves a part of the window
// free, the scene is drawn.
TEST_F(FrameParts, UnderTheOpaqueFadeTheFrameIsBlackAndTheFadeGoesOn)
{
    ASSERT_EQ(t.state, GS_FADE_IN);
    ASSERT_GE(sbMaster.rgba[3], 1.0f);
    const float alpha = sbMaster.rgba[3], turn = nextRot;
    Frames(1, 0.5f);
    EXPECT_TRUE(AllBlack(ReadFrame(width, height)));
    EXPECT_TRUE(AllBlack(Shown())) << "the window shows it";
    EXPECT_FLOAT_EQ(sbMaster.rgba[3], alpha - 0.03f * 0.5f);
    EXPECT_FLOAT_EQ(nextRot, turn + 0.3f * 0.5f);

    // Below the square's full opacity the scene shows through, faintly.
    Frames(1, 0.5f);
    EXPECT_FALSE(AllBlack(ReadFrame(width, height)));

    // A square that does not reach the window's bottom hides nothing there.
    t.Init();
    sbMaster.rgba[3] = 1;
    sbMaster.side = height / 2;
    Frames(1, 0.5f);
    const Frame frame = ReadFrame(width, height);
    Frame under;  // the square's own pixels
    under.width = under.height = sbMaster.side;
    for (int y = 0; y < sbMaster.side; y++)
        under.rgb.insert(under.rgb.end(), frame.at(0, y), frame.at(0, y) + 3 * sbMaster.side);
    EXPECT_TRUE(AllBlack(under)) << "under the square";
    EXPECT_FALSE(AllBlack(frame)) << "the scene beside the square";
    sbMaster.side = width;
}

}  // namespace
