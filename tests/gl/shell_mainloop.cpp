// shell_mainloop.cpp -- the main loop on the real game: paced frames whose time step includes
// the wait for the display's refresh (the platform's virtual clock makes it exact), and no
// drawing while nobody can see the window (covered on a private X server, minimised under a
// window manager), the game's time standing still, the effects' device paused, the music check
// going on.
#include "audio/MidiPlayer.h"
#include "audio/MidiPlayerDetail.h"
#include "audio/Music.h"
#include "audio/SoundDevice.h"
#include "core/Globals.h"
#include "gl/game_start.h"
#include "platform/Platform.h"
#include "rules/Table.h"
#include "play/Turn.h"
#include "shell/MainLoop.h"
#include "effects/Overlay.h"
#include "shell/WinProc.h"

#include <gtest/gtest.h>

#include "support/XServer.h"  // after GoogleTest: Xlib's macros would clash with it

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

const double kStep = 0.0001;  // seconds per read of the virtual clock

// A quiet board waiting for the player: the preview balls keep turning, nothing else moves.
void WaitingBoard()
{
    t.Init();
    t.state = GS_WAIT;
    sbMaster.rgba[3] = 0;
}

double VirtualNow() { return (double)PlatformCounter() / (double)lpPerformanceFreq; }

TEST(MainLoop, PacedFramesIncludeTheWaitInTheirTimeStep)
{
    ASSERT_NE(StartGame(320, 240, false, "offscreen"), nullptr);
    WaitingBoard();
    const double interval = PlatformRefreshInterval(g_hWnd);
    ASSERT_GT(interval, 0.001);
    ASSERT_LT(interval, 0.1);

    struct Case {
        bool paced;
        double low, high;  // bounds of every frame's measured time after the first
    } cases[] = {{true, interval - 10 * kStep, interval + 20 * kStep}, {false, 0, 20 * kStep}};
    for (const Case& c : cases) {
        PlatformSetPacingForTests(c.paced);
        PlatformSetClockStepForTests(kStep);
        int code = 0;
        ASSERT_FALSE(MainLoopPass(&code));  // the first frame: nothing presented before it
        const double start = VirtualNow();
        double gameTime = 0;
        const int frames = 30;
        for (int i = 0; i < frames; i++) {
            ASSERT_FALSE(MainLoopPass(&code));
            EXPECT_GE(frameTime, c.low) << "frame " << i << (c.paced ? " paced" : " unpaced");
            EXPECT_LE(frameTime, c.high) << "frame " << i << (c.paced ? " paced" : " unpaced");
            EXPECT_FLOAT_EQ(matrixDelta, (float)(frameTime * 32)) << "the time step is the measured time";
            gameTime += matrixDelta / 32.0;
        }
        const double wall = VirtualNow() - start;
        // Between two frames the loop reads the clock a few times of its own; nothing else passes.
        EXPECT_NEAR(gameTime, wall, frames * 10 * kStep) << "the game's time keeps the clock's pace";
        if (c.paced) {
            EXPECT_NEAR(wall, frames * interval, frames * 10 * kStep) << "one frame per refresh";
        }
    }
    PlatformSetClockStepForTests(0);
    PlatformSetPacingForTests(false);
    EXPECT_EQ(EndGame(), 0);
}

// The game on an X server of the test's own, so that no other test's window covers it.
class HiddenWindow : public ::testing::Test {
protected:
    pid_t server = 0, wm = 0;
    std::string display;

    void Start(bool windowManager)
    {
        server = xtest::StartXServer({"Xvfb", "-screen", "0", "800x600x24", "-nolisten", "tcp", "-noreset"}, &display);
        ASSERT_NE(server, 0) << "no private X server";
        setenv("DISPLAY", display.c_str(), 1);
        if (windowManager) {
            wm = fork();
            if (wm == 0) {
                execlp("openbox", "openbox", (char*)nullptr);
                _exit(127);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        ASSERT_NE(StartGame(320, 240, false, "x11"), nullptr);
        WaitingBoard();
    }
    void TearDown() override
    {
        PlatformSetClockStepForTests(0);
        if (g_hWnd) {
            EXPECT_EQ(EndGame(), 0);
        }
        if (wm > 0) xtest::EndProcess(wm);
        if (server > 0) xtest::EndProcess(server);
    }

    // Loop passes until the window's visibility is `wanted`, a bounded while (the X server tells
    // asynchronously); the passes may draw frames while the window still shows.
    bool PassUntilVisible(bool wanted)
    {
        int code = 0;
        for (int i = 0; i < 1000; i++) {
            if (PlatformWindowVisible(g_hWnd) == wanted) return true;
            EXPECT_FALSE(MainLoopPass(&code));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return PlatformWindowVisible(g_hWnd) == wanted;
    }

    // While the window cannot be seen: passes draw nothing, the game stands still, the music
    // check goes on once a second (the virtual clock makes each rest a whole second at most).
    void ExpectRestingPasses()
    {
        Qmidi_Dmusic_Stop(midi_song1);  // as a song that ended; the switch stays on
        ASSERT_EQ(Qmidi_Dmusic_Status_MIDI(midi_song1), isMusicEnabled ? 3 : 0);
        const float turn = nextRot;
        const int frames = currentFrameCount;
        const double total = totalTime;
        PlatformSetClockStepForTests(kStep);
        const double start = VirtualNow();
        int code = 0;
        for (int i = 0; i < 5; i++) EXPECT_FALSE(MainLoopPass(&code));
        EXPECT_GE(VirtualNow() - start, 2.0) << "the passes rested, each until the next music check";
        EXPECT_EQ(nextRot, turn) << "no frame: the preview did not turn";
        EXPECT_EQ(currentFrameCount, frames);
        EXPECT_EQ(totalTime, total) << "the frame clock stands still";
        if (isMusicEnabled) {
            EXPECT_EQ(Qmidi_Dmusic_Status_MIDI(midi_song1), 2) << "the music was started again";
        }
        EXPECT_EQ(SoundDevicePaused(), SoundIsOpen()) << "the effects' device mixes nothing while the game rests";
        EXPECT_EQ(QmidiResting(), isMusicEnabled) << "the music is made ahead";
        PlatformSetClockStepForTests(0);
    }
};

TEST_F(HiddenWindow, CoveredWindowRestsAndResumesWhereItWas)
{
    Start(false);
    ASSERT_TRUE(PassUntilVisible(true));
    // Another window over the whole game window: every pixel covered.
    PlatformWindow* cover = PlatformCreateWindow("cover", "cover", 400, 300, false, 24, 24);
    ASSERT_NE(cover, nullptr);
    ASSERT_TRUE(PassUntilVisible(false)) << "the window system never said the game window is covered";
    ExpectRestingPasses();

    PlatformDestroyWindow(cover);
    ASSERT_TRUE(PassUntilVisible(true));
    PlatformSetClockStepForTests(kStep);
    const float turn = nextRot;
    int code = 0;
    ASSERT_FALSE(MainLoopPass(&code));
    EXPECT_NE(nextRot, turn) << "frames again";
    EXPECT_LT(frameTime, 0.1) << "the first frame after the rest steps by its own time, not the rest's";
    EXPECT_FALSE(SoundDevicePaused()) << "the effects' device mixes again";
    EXPECT_FALSE(QmidiResting());
}

TEST_F(HiddenWindow, MinimisedWindowRests)
{
    Start(true);
    ASSERT_TRUE(PassUntilVisible(true));
    // Escape minimises the window (and mutes the effects, not the music).
    WinProc(g_hWnd, PM_KEYDOWN, PK_ESCAPE, 0);
    ASSERT_TRUE(PassUntilVisible(false)) << "the window manager never minimised the window";
    ExpectRestingPasses();
}

}  // namespace
