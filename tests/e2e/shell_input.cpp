// shell_input.cpp -- the input handler fed by the real platform queue: keys and mouse
// sent by xdotool to the game window on the virtual display.
#include "gl/game_support.h"

#include "audio/3DSound.h"
#include "core/Files.h"
#include "effects/Overlay.h"
#include "platform/Platform.h"
#include "render/Texture.h"
#include "play/Turn.h"
#include "core/Globals.h"
#include "render/Draw.h"
#include "shell/Options.h"
#include "shell/WinProc.h"
#include "support/XServer.h"

#include <AL/al.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// What a window manager sends when the player closes a window.
void SendCloseRequest(unsigned long window)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    xtest::SendCloseRequest(display, window);
    XCloseDisplay(display);
}

class InputTest : public GameTest {
protected:
    void SetUp() override
    {
        ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs the virtual X server (scripts/with-xvfb.sh)";
        videoDriver = "x11";
        GameTest::SetUp();
        if (HasFatalFailure()) return;
        Pump(300);
        FILE* p = popen("xdotool search --name '^Quillmoor$' | tail -n 1", "r");
        ASSERT_NE(p, nullptr);
        char id[64] = {0};
        if (!fgets(id, sizeof id, p)) id[0] = 0;
        pclose(p);
        xid = std::string(id);
        while (!xid.empty() && (xid.back() == '\n' || xid.back() == ' ')) xid.pop_back();
        ASSERT_FALSE(xid.empty()) << "the game window is not on the display";
        Xdo("windowfocus " + xid);
        Pump(100);
    }

    void Xdo(const std::string& args)
    {
        std::string cmd = "xdotool " + args + " >/dev/null 2>&1";
        ASSERT_EQ(system(cmd.c_str()), 0) << cmd;
    }

    // Hands every message the platform has to the input handler, for about ms milliseconds,
    // drawing frames in between as the main loop does.
    void Pump(int ms)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        do {
            PlatformMessage m;
            while (PlatformPeekMessage(&m)) {
                if (m.kind == PM_QUIT) {
                    quitCode = (int)m.wParam;
                    continue;
                }
                WinProc(m.window, m.kind, m.wParam, m.lParam);
            }
            Frames(1, 0.0f);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } while (std::chrono::steady_clock::now() < end);
    }

    std::string xid;
    int quitCode = -1;
};

}  // namespace

TEST_F(InputTest, GammaKeysStepAndClamp)
{
    struct {
        const char* key;
        int presses;
        float expected;
    } steps[] = {
        {"plus", 1, 0.9f}, {"KP_Add", 1, 0.8f}, {"plus", 6, 0.6f}, {"minus", 2, 0.8f}, {"KP_Subtract", 10, 1.4f},
    };
    for (const auto& s : steps) {
        for (int i = 0; i < s.presses; i++) Xdo(std::string("key --window ") + xid + " " + s.key);
        Pump(200);
        EXPECT_NEAR(displayGamma, s.expected, 1e-4f) << s.key;
    }
}

TEST_F(InputTest, TheKeyCSwitchesTheSymbolModeAndKeepsItInTheGameFolder)
{
    // The game folder of this run: a scratch one, so that the build's own stays as it is.
    std::string folder = std::string(::testing::TempDir()) + "quill_keyc_XXXXXX";
    ASSERT_NE(mkdtemp(&folder[0]), nullptr);
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    auto file = [&] {
        std::ifstream in(folder + "/" + OPTIONS_FILE);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const bool before = symbolMode;
    Xdo("key --window " + xid + " c");
    Pump(200);
    EXPECT_EQ(symbolMode, !before);
    EXPECT_EQ(file(), before ? "symbols off\n" : "symbols on\n");
    EXPECT_EQ(ReadSymbolMode(OPTIONS_FILE), symbolMode) << "the next start reads what was chosen";
    Xdo("key --window " + xid + " c");
    Pump(200);
    EXPECT_EQ(symbolMode, before);
    EXPECT_EQ(file(), before ? "symbols on\n" : "symbols off\n");
    // Other letters leave the mode alone.
    Xdo("key --window " + xid + " x");
    Pump(100);
    EXPECT_EQ(symbolMode, before);
    std::remove((folder + "/" + OPTIONS_FILE).c_str());
    rmdir(folder.c_str());
    ASSERT_EQ(chdir(here), 0);
}

TEST_F(InputTest, EscapeSilencesTheEffectsAndMinimises)
{
    ASSERT_TRUE(playSound);
    Xdo("key --window " + xid + " Escape");
    Pump(300);
    EXPECT_FALSE(playSound);
    if (sound && sound->enabled) {
        ALfloat gain = -1;
        alGetListenerf(AL_GAIN, &gain);
        EXPECT_EQ(gain, 0.0f) << "the listener is silenced";
    }
}

TEST_F(InputTest, RightDragTurnsTheTableFromTheStartView)
{
    count = 1.0f;
    xPos = -1;
    Xdo("mousemove --window " + xid + " 300 200");
    Xdo("mousedown 3");
    Pump(100);
    ASSERT_TRUE(rotating);
    xPos = -1;  // as after start-up: no earlier position known
    Xdo("mousemove --window " + xid + " 310 200");
    Pump(100);
    EXPECT_NEAR(count, kStartViewAngle, 1e-4f) << "the first move only sets the start view";
    Xdo("mousemove --window " + xid + " 330 205");
    Pump(100);
    EXPECT_NEAR(count, kStartViewAngle - 0.2f, 1e-3f) << "0.01 radian per pixel, moving right lowers it";
    EXPECT_EQ(delta, 0.0f);

    // Released far outside the window: the release still arrives and the game goes on.
    Xdo("mousemove 1200 1000");
    Pump(50);
    Xdo("mouseup 3");
    Pump(200);
    EXPECT_FALSE(rotating);
}

TEST_F(InputTest, ClicksSelectAndAreIgnoredDuringTheFadeOut)
{
    const char* rows[9] = {".........", ".........", ".........", ".........", "....3....",
                           ".........", ".........", ".........", "........."};
    SetBoard(rows);
    int x, y;
    FieldPixel(4, 4, 0.5f, &x, &y);
    Xdo("mousemove --window " + xid + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    Pump(200);
    EXPECT_EQ(t.state, GS_SELECTED);
    EXPECT_EQ(t.selected, 40);

    t.state = GS_FADE_OUT;
    sbMaster.rgba[3] = 0;
    const int selected = t.selected;
    FieldPixel(4, 5, 0.02f, &x, &y);
    Xdo("mousemove --window " + xid + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    const int bx = sbSound.x + sbSound.side / 2, by = sbSound.y + sbSound.side / 2;
    Xdo("mousemove --window " + xid + " " + std::to_string(bx) + " " + std::to_string(by) + " click 1");
    Pump(200);
    EXPECT_EQ(t.state, GS_FADE_OUT);
    EXPECT_EQ(t.selected, selected);
    EXPECT_TRUE(playSound) << "the sound switch ignores clicks during the fade-out";
    EXPECT_EQ(sbSound.texture, 23) << "no hover picture during the fade-out";
}

// One move at a time, each straight from where the last ended: onto a button, from one button
// onto its neighbour either way, and off them all.
TEST_F(InputTest, HoverBrightensAButtonAndShowsItsLabel)
{
    // The first move also settles the pictures the buttons were set with (a pointer already at
    // that spot sends no move, which the steps after must not depend on).
    Xdo("mousemove --window " + xid + " 100 300");
    Pump(100);
    auto centre = [](const ScreenBitmap& b) {
        return std::to_string(b.x + b.side / 2) + " " + std::to_string(b.y + b.side / 2);
    };
    const struct {
        const char* what;
        std::string to;
        int label;
        int newGame, hiScore, sound, music;
    } steps[] = {
        {"onto New game", centre(sbNewGame), 2, TEX_NEWGAME, TEX_HISCORE_GRAY, TEX_SOUND_GRAY, TEX_MUSIC_GRAY},
        {"New game to the scores", centre(sbHiScore), 3, TEX_NEWGAME_GRAY, TEX_HISCORE, TEX_SOUND_GRAY, TEX_MUSIC_GRAY},
        {"the scores back to New game", centre(sbNewGame), 2, TEX_NEWGAME, TEX_HISCORE_GRAY, TEX_SOUND_GRAY,
         TEX_MUSIC_GRAY},
        {"onto the music", centre(sbMusic), 5, TEX_NEWGAME_GRAY, TEX_HISCORE_GRAY, TEX_SOUND_GRAY, TEX_MUSIC},
        {"the music to the sound", centre(sbSound), 4, TEX_NEWGAME_GRAY, TEX_HISCORE_GRAY, TEX_SOUND, TEX_MUSIC_GRAY},
        {"the sound back to the music", centre(sbMusic), 5, TEX_NEWGAME_GRAY, TEX_HISCORE_GRAY, TEX_SOUND_GRAY,
         TEX_MUSIC},
        {"off every button", "100 300", 0, TEX_NEWGAME_GRAY, TEX_HISCORE_GRAY, TEX_SOUND_GRAY, TEX_MUSIC_GRAY},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        Xdo("mousemove --window " + xid + " " + s.to);
        Pump(200);
        EXPECT_EQ(ppString, s.label);
        EXPECT_EQ(sbNewGame.texture, s.newGame);
        EXPECT_EQ(sbHiScore.texture, s.hiScore);
        EXPECT_EQ(sbSound.texture, s.sound);
        EXPECT_EQ(sbMusic.texture, s.music);
    }
}

TEST_F(InputTest, AHeldArrowRepeatsAtTheDesktopsRate)
{
    // Keys pressed through the X server's own keyboard (XTEST) go to the focused window, and
    // the server repeats a held key at the desktop's rate.
    Xdo("mousemove 1270 1010");  // the pointer off the window: the cursor is the keyboard's
    Pump(100);
    cursorShown = false;
    cursorField = 4 * 9 + 4;
    Xdo("keydown Right");
    // Bounded: the first press shows the cursor, the repeats carry it to the table's edge.
    for (int i = 0; i < 100 && cursorField != 8 * 9 + 4; i++) Pump(100);
    Xdo("keyup Right");
    Pump(200);
    EXPECT_TRUE(cursorShown);
    EXPECT_EQ(cursorField, 8 * 9 + 4) << "held, the arrow ran on to the edge";
}

TEST_F(InputTest, KeysReachTheGameOnlyWhileItHasTheFocus)
{
    Xdo("mousemove 1270 1010");
    Pump(100);
    cursorShown = false;
    cursorField = 4 * 9 + 4;
    // Another window of the desktop takes the focus.
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(display, nullptr);
    const Window other = XCreateSimpleWindow(display, DefaultRootWindow(display), 700, 600, 120, 80, 0, 0, 0xFFFFFF);
    XMapRaised(display, other);
    XSync(display, False);
    Xdo("windowfocus --sync " + std::to_string(other));
    Xdo("key Right Right space");
    Pump(300);
    EXPECT_FALSE(cursorShown) << "keys typed into another window";
    EXPECT_EQ(t.state, GS_FADE_IN);

    Xdo("windowfocus --sync " + xid);
    Xdo("key Right Right");
    Pump(300);
    EXPECT_TRUE(cursorShown);
    EXPECT_EQ(cursorField, 5 * 9 + 4);
    XDestroyWindow(display, other);
    XCloseDisplay(display);
}

TEST_F(InputTest, ClosingTheWindowQuitsWithZero)
{
    SendCloseRequest(std::stoul(xid));
    Pump(300);
    EXPECT_EQ(quitCode, 0);
}
