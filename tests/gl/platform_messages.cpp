// platform_messages.cpp -- the message queue: SDL events pushed into the real queue come out in
// the window procedure's form; posted messages and the quit code; the clocks; the gamma ramp.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "gl/GLContext.h"
#include "render/Texture.h"

namespace {

// Needs a current GL context: the id is that of the window the context draws to, so events built
// here are addressed to the fixture's window.
Uint32 GameWindowId() { return SDL_GetWindowID(SDL_GL_GetCurrentWindow()); }

// Takes the event by value, so stamping it leaves the caller's copy alone and a test can push the
// same event again. Failures here are non-fatal: when no message comes, the caller gets a zeroed
// one and its own checks fail too.
PlatformMessage PushAndPeek(SDL_Event e)
{
    e.common.timestamp = SDL_GetTicks();
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on error.
    EXPECT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    // SDL stops a poll at the marker of its last pump; the pushed event comes on a later one.
    PlatformMessage m{};
    bool got = false;
    for (int i = 0; i < 3 && !got; i++) got = PlatformPeekMessage(&m);
    EXPECT_TRUE(got);
    return m;
}

// The same three tries for events that are already queued, but without a failure of its own, so a
// test can also use it to expect that nothing comes.
bool PeekSoon(PlatformMessage* m)
{
    for (int i = 0; i < 3; i++)
        if (PlatformPeekMessage(m)) return true;
    return false;
}

// The keycode (what the layout types) and the scancode (where the key sits) are given separately
// so that a case can make them disagree. The zeroed event leaves repeat at 0, a first press.
SDL_Event Key(SDL_Keycode sym, SDL_Scancode sc, Uint16 mod = 0)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = GameWindowId();
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = sc;
    e.key.keysym.mod = mod;
    return e;
}

// SDL gives a and b their meaning by kind: width and height for a size change, x and y for a move.
SDL_Event WindowEvent(Uint8 kind, int a = 0, int b = 0)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = GameWindowId();
    e.window.event = kind;
    e.window.data1 = a;
    e.window.data2 = b;
    return e;
}

}  // namespace

class PlatformMessages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(gl.ok()) << gl.error();
        // Opening the window can queue events of its own; left there, the first peek would return
        // one of them instead of the event the test pushed.
        PlatformFlushMessages();
    }
    TestGLContext gl{64, 64, "offscreen"};
};

TEST_F(PlatformMessages, KeysTranslateToGameKeyCodes)
{
    // The rows pin which of the two codes decides. A letter follows the keycode: z typed on the Y
    // key is PK_Z. Keypad 8 is PK_UP whichever keycode comes with it. Letter codes run on from
    // PK_A, so h is PK_A + 7.
    struct {
        SDL_Keycode sym;
        SDL_Scancode sc;
        unsigned key;
        Uint16 mod = 0;
    } cases[] = {
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, PK_ESCAPE},
        {SDLK_EQUALS, SDL_SCANCODE_EQUALS, PK_PLUS},
        {SDLK_PLUS, SDL_SCANCODE_RIGHTBRACKET, PK_PLUS},  // a layout with its own plus key
        {SDLK_MINUS, SDL_SCANCODE_MINUS, PK_MINUS},
        {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, PK_KEYPAD_PLUS},
        {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, PK_KEYPAD_MINUS},
        {SDLK_a, SDL_SCANCODE_A, PK_A},
        {SDLK_z, SDL_SCANCODE_Y, PK_Z},  // a layout that types z on the key where others type y
        {SDLK_h, SDL_SCANCODE_H, PK_A + ('h' - 'a')},
        {SDLK_UP, SDL_SCANCODE_UP, PK_UP},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, PK_DOWN},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, PK_LEFT},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, PK_RIGHT},
        {SDLK_KP_8, SDL_SCANCODE_KP_8, PK_UP},
        {SDLK_UP, SDL_SCANCODE_KP_8, PK_UP},  // the keypad's 8 without Num Lock
        {SDLK_KP_2, SDL_SCANCODE_KP_2, PK_DOWN},
        {SDLK_KP_4, SDL_SCANCODE_KP_4, PK_LEFT},
        {SDLK_KP_6, SDL_SCANCODE_KP_6, PK_RIGHT},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, PK_SPACE},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, PK_RETURN},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, PK_RETURN},
        {SDLK_1, SDL_SCANCODE_1, PK_OTHER},
        {SDLK_TAB, SDL_SCANCODE_TAB, PK_OTHER},
        {SDLK_F1, SDL_SCANCODE_F1, PK_F1},
        {SDLK_SLASH, SDL_SCANCODE_SLASH, PK_QUESTION, KMOD_LSHIFT},  // '?' is Shift and '/' on most layouts
        {SDLK_SLASH, SDL_SCANCODE_SLASH, PK_QUESTION, KMOD_RSHIFT},
        {SDLK_SLASH, SDL_SCANCODE_SLASH, PK_OTHER},
        {SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, PK_OTHER, KMOD_LSHIFT},
        {SDLK_QUESTION, SDL_SCANCODE_M, PK_QUESTION, KMOD_LSHIFT},  // a layout that names the key '?'
    };
    for (auto c : cases) {
        PlatformMessage m = PushAndPeek(Key(c.sym, c.sc, c.mod));
        EXPECT_EQ(m.kind, (unsigned)PM_KEYDOWN);
        EXPECT_EQ(m.wParam, (uintptr_t)c.key) << SDL_GetKeyName(c.sym);
        EXPECT_EQ(m.window, gl.window());
    }
}

TEST_F(PlatformMessages, AHeldKeysRepeatsAreMarked)
{
    SDL_Event e = Key(SDLK_c, SDL_SCANCODE_C);
    PlatformMessage first = PushAndPeek(e);
    EXPECT_EQ(first.kind, (unsigned)PM_KEYDOWN);
    EXPECT_EQ(first.lParam & PLATFORM_KEY_REPEAT, 0) << "the first press is no repeat";
    // Only the repeat field changes between the two pushes, so a difference in lParam's flag can
    // come from nothing else.
    e.key.repeat = 1;
    PlatformMessage again = PushAndPeek(e);
    EXPECT_EQ(again.wParam, first.wParam);
    EXPECT_NE(again.lParam & PLATFORM_KEY_REPEAT, 0);
}

TEST_F(PlatformMessages, MousePositionsPackedAsSigned16BitHalves)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = GameWindowId();
    // In 16 bits -5 is 0xFFFB. Read back unsigned it would be 65531, and packed without masking
    // its sign bits would run into the upper half and spoil the 300.
    e.motion.x = -5;
    e.motion.y = 300;
    PlatformMessage m = PushAndPeek(e);
    EXPECT_EQ(m.kind, (unsigned)PM_MOUSEMOVE);
    EXPECT_EQ(PlatformLowSigned(m.lParam), -5);
    EXPECT_EQ(PlatformHighSigned(m.lParam), 300);

    // The middle button has no message kind of its own and comes out as PM_OTHER, yet its position
    // must still be packed like the others'.
    struct {
        Uint32 type;
        Uint8 button;
        unsigned kind;
    } buttons[] = {
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, PM_LBUTTONDOWN},  {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, PM_LBUTTONUP},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, PM_RBUTTONDOWN}, {SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, PM_RBUTTONUP},
        {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, PM_OTHER},
    };
    for (auto b : buttons) {
        SDL_Event be{};
        be.type = b.type;
        be.button.windowID = GameWindowId();
        be.button.button = b.button;
        be.button.x = 1023;
        be.button.y = 767;
        m = PushAndPeek(be);
        EXPECT_EQ(m.kind, b.kind);
        EXPECT_EQ(PlatformLowSigned(m.lParam), 1023);
        EXPECT_EQ(PlatformHighSigned(m.lParam), 767);
        EXPECT_EQ(PlatformLowUnsigned(m.lParam), 1023u);
    }
}

TEST_F(PlatformMessages, WindowEventsSizePaintClose)
{
    PlatformMessage m = PushAndPeek(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 800, 0));
    EXPECT_EQ(m.kind, (unsigned)PM_SIZE);
    EXPECT_EQ(PlatformLowUnsigned(m.lParam), 800u);
    EXPECT_EQ(PlatformHighUnsigned(m.lParam), 0u);
    // 40000 is above 32767, the largest signed 16-bit value; read as signed it would be 40000 -
    // 65536 = -25536.
    m = PushAndPeek(WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 40000, 1));
    EXPECT_EQ(PlatformLowUnsigned(m.lParam), 40000u) << "sizes are unsigned";
    EXPECT_EQ(PushAndPeek(WindowEvent(SDL_WINDOWEVENT_EXPOSED)).kind, (unsigned)PM_PAINT);
    EXPECT_EQ(PushAndPeek(WindowEvent(SDL_WINDOWEVENT_CLOSE)).kind, (unsigned)PM_CLOSE);
    // SDL_QUIT carries no window id, so the window expected in the message has to be filled in by
    // the translation.
    SDL_Event q{};
    q.type = SDL_QUIT;
    m = PushAndPeek(q);
    EXPECT_EQ(m.kind, (unsigned)PM_CLOSE) << "a quit request from the session closes the window";
    EXPECT_EQ(m.window, gl.window());
    // Events the game has no use for are not handed out.
    SDL_Event moved = WindowEvent(SDL_WINDOWEVENT_MOVED, 3, 4);
    // Pushed directly because PushAndPeek would report a failure when no message comes.
    ASSERT_EQ(SDL_PushEvent(&moved), 1);
    EXPECT_FALSE(PeekSoon(&m));
}

TEST_F(PlatformMessages, PostedMessagesThenEventsThenQuitWithItsCode)
{
    // Posted in the reverse of the order expected below: the quit goes in first and must come out
    // last, after the minimize request and the SDL event.
    PlatformPostQuit(0);
    PlatformPostQuit(1);  // the later code counts
    PlatformPostMinimize(gl.window());
    SDL_Event e = WindowEvent(SDL_WINDOWEVENT_EXPOSED);
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    PlatformMessage m{};
    // One peek without retries: a posted message must not depend on SDL's polling, unlike the
    // paint event after it.
    ASSERT_TRUE(PlatformPeekMessage(&m));
    EXPECT_EQ(m.kind, (unsigned)PM_SYSCOMMAND);
    EXPECT_EQ(m.wParam, (uintptr_t)PSC_MINIMIZE);
    EXPECT_EQ(m.window, gl.window());
    EXPECT_EQ(PlatformDefaultMessage(&m), 0);
    ASSERT_TRUE(PeekSoon(&m));
    EXPECT_EQ(m.kind, (unsigned)PM_PAINT);
    ASSERT_TRUE(PeekSoon(&m));
    EXPECT_EQ(m.kind, (unsigned)PM_QUIT);
    EXPECT_EQ(m.wParam, 1u);
    EXPECT_EQ(m.window, nullptr);
    EXPECT_FALSE(PeekSoon(&m)) << "the quit message is handed out once";
}

TEST(PlatformClock, TestStepMakesEveryFrameExactlyTheStep)
{
    uint64_t freq = 0;
    ASSERT_TRUE(PlatformCounterFrequency(&freq));
    ASSERT_GT(freq, 0u);
    // From here on each reading of a clock is expected to lie one step after the reading before
    // it, however little real time passes.
    PlatformSetClockStepForTests(1.0 / 32);
    uint64_t a = PlatformCounter(), b = PlatformCounter();
    EXPECT_NEAR((double)(b - a) / (double)freq, 1.0 / 32, 1e-6);
    uint32_t t0 = PlatformMilliseconds(), t1 = PlatformMilliseconds();
    // 1/32 s is 31.25 ms, but the clock counts whole milliseconds, so the difference may be 31 or
    // 32.
    EXPECT_NEAR((double)(t1 - t0), 31.25, 1.0);
    // The step outlives this test unless it is cleared; a step of 0 brings back the real clock.
    PlatformSetClockStepForTests(0);
    uint64_t r0 = PlatformCounter();
    uint64_t r1 = PlatformCounter();
    // Two readings may fall in the same tick, so equal values pass.
    EXPECT_GE(r1, r0) << "the real counter runs forward";
}

// The virtual X server keeps a gamma ramp per screen: what is set reads back.
TEST(PlatformGamma, X11RampSetReadBackAndRestore)
{
    if (!getenv("DISPLAY")) GTEST_SKIP() << "needs the virtual X server (scripts/with-xvfb.sh)";
    TestGLContext gl(64, 64, "x11");
    ASSERT_TRUE(gl.ok()) << gl.error();
    // Has to come before SetGamma: the saved ramp is what RestoreGammaRamp puts back and what
    // oldGamma is compared with below.
    ASSERT_TRUE(SaveGammaRamp());
    bool set = SetGamma(1.4f);
    if (!set) GTEST_SKIP() << "this display refuses gamma ramps: " << SDL_GetError();
    uint16_t now[768] = {}, want[768];
    BuildGammaRamp(1.4f, want);
    ASSERT_TRUE(PlatformGetGammaRamp(now));
    // Steps of 37 sample 21 of the 768 entries, seven in each run of 256. The tolerance of 256 is
    // one 8-bit level on the 16-bit scale, for displays that keep fewer bits.
    for (int k = 0; k < 768; k += 37) EXPECT_NEAR(now[k], want[k], 256) << k;
    // A straight ramp would hold about 128 * 256 = 32768 here, so this shows that 1.4 darkens the
    // middle tones.
    EXPECT_LT(now[128], 128 * 256);
    EXPECT_TRUE(RestoreGammaRamp());
    ASSERT_TRUE(PlatformGetGammaRamp(now));
    for (int k = 0; k < 768; k += 37) EXPECT_NEAR(now[k], oldGamma[k], 256) << k;
    SetGamma(1.0f);
}
