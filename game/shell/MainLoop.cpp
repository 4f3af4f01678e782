// MainLoop.cpp -- the message pump, the frame timing, the once-a-second music check, shutdown.
#include "shell/MainLoop.h"

#include "audio/3DSound.h"
#include "audio/Music.h"
#include "audio/Rest.h"
#include "core/Globals.h"
#include "platform/Platform.h"
#include "play/GameOver.h"
#include "play/Resume.h"
#include "play/Scene.h"
#include "play/Turn.h"
#include "render/Draw.h"
#include "render/FramePart.h"
#include "render/Texture.h"
#include "rules/GameEnd.h"
#include "shell/WinProc.h"
#include "shell/Window.h"

#include <GL/glu.h>

#include <cstdlib>
#include <malloc.h>

uint64_t lpPerformanceCount0 = 0, lpPerformanceCount1 = 0, lpPerformanceFreq = 0;
uint32_t oldTime = 0, currentTime = 0;
double frameTime = 0;
double totalTime = 0;
int currentFrameCount = 0, oldFrameCount = 0;

// Whether the heap was given back at all (the set-up's end does so), and since the first frame
// that drew the scene.
static bool heapTrimmed = false, compileTrimmed = false;

namespace {

void Shutdown()
{
    gluDeleteQuadric(pObj);
    pObj = nullptr;
    if (sound) {
        sound->KillData();
        delete sound;
        sound = nullptr;
    }
    RestoreGammaRamp();
    PlatformShowPointer(true);
    DeInit();
}

// The once-a-second chance for the music to start again (a song that ended).
void RestartMusic()
{
    if (isMusicEnabled && playMusic && Qmidi_Dmusic_Status_MIDI(midi_song1) == 3) Qmidi_Dmusic_Play(midi_song1);
}

void CountFrameAndRestartMusic()
{
    totalTime += frameTime;
    if (totalTime < 1.0) {
        currentFrameCount++;
        return;
    }
    oldFrameCount = currentFrameCount;
    totalTime = frameTime;
    DrawNextFrameWholeAsCheck();  // at least one whole frame a second, whatever a part frame may miss
    RestartMusic();
    SavePendingGames(false);  // games another game's lock kept out, tried once a second
    currentFrameCount = 1;
}

// While nobody can see the window the loop draws nothing: the game's time stands still (the
// frame clock measures only frames), and the loop waits for the next message, waking once a
// second by the millisecond clock for the music.
bool resting = false;     // the last pass found the window hidden
uint32_t lastMusicCheck;  // millisecond clock of the last music check while resting

bool RestUntilMessage(PlatformMessage* message)
{
    const uint32_t now = PlatformMilliseconds();
    if (!resting) {
        resting = true;
        lastMusicCheck = now;
        RestAudio();  // the effects' device pauses; the music sounds on, made further ahead
    }
    uint32_t since = now - lastMusicCheck;
    if (since >= 1000) {
        RestartMusic();
        lastMusicCheck = now;
        since = 0;
    }
    return PlatformWaitMessage(message, (int)(1000 - since));
}

// One frame: the random seed, the frame function, and its measured time as the next time step.
void TimedFrame()
{
    if (hasHiresTimer) {
        lpPerformanceCount0 = PlatformCounter();
        srand((unsigned)(lpPerformanceCount0 & 0xFFFFFFFFu));
    } else {
        oldTime = PlatformMilliseconds();
        srand(oldTime);
    }

    RenderScene();  // ends in the swap, which waits for the display's refresh: part of the frame

    double seconds;
    if (hasHiresTimer) {
        lpPerformanceCount1 = PlatformCounter();
        // The counter ticks at up to 1 GHz here; the whole 64-bit difference keeps frames
        // longer than 2^31 ticks (about two seconds) right.
        seconds = (double)(lpPerformanceCount1 - lpPerformanceCount0) / (double)lpPerformanceFreq;
    } else {
        currentTime = PlatformMilliseconds();
        seconds = (uint32_t)(currentTime - oldTime) / 1000.0;
    }
    ComputeTimeStep(seconds);
    CountFrameAndRestartMusic();

    // The first frame that drew the scene made the renderer compile its shaders, whose working
    // memory is free again now: give it back to the system. The set-up's end, which comes after
    // that frame when the game starts, does so itself; a set-up ended before it leaves it here.
    if (heapTrimmed && !compileTrimmed && SceneDrawn()) TrimHeap();
}

}  // namespace

void TrimHeap()
{
    heapTrimmed = true;
    compileTrimmed = compileTrimmed || SceneDrawn();
    malloc_trim(0);
}

void ComputeTimeStep(double seconds)
{
    float slowDown = 1.0f;
    if (rotating) {
        slowDown = 0;
    } else if (matrixMode) {
        if (matrixCount <= 4.712389f) {
            slowDown = 0;
        } else {
            slowDown = 0.6f;
            if (sound) {
                sound->sources[0].fading = true;
                sound->sources[1].fading = true;
            }
        }
    }
    frameTime = seconds;
    // A paused game keeps its time: nothing of it moves, and nothing jumps when it goes on.
    matrixDelta = GamePaused() ? 0 : (float)(seconds * 32);
    delta = slowDown * matrixDelta;
}

bool MainLoopPass(int* exitCode)
{
    PlatformMessage message;
    bool got = PlatformPeekMessage(&message);
    if (!got && !PlatformWindowVisible(g_hWnd)) {
        if (!RestUntilMessage(&message)) return false;  // woken for the music, or by a visibility change
        got = true;
    }
    if (got) {
        if (message.kind == PM_QUIT) {
            KeepRunningGameAtExit();
            SavePendingGames(true);  // no game of the run is lost to a lock held a moment
            Shutdown();
            if (exitCode) *exitCode = (int)message.wParam;
            return true;
        }
        WinProc(message.window, message.kind, message.wParam, message.lParam);
        return false;
    }
    if (resting) {
        DrawNextFrameWhole();  // the window was out of sight: its picture may be gone
        WakeAudio();
    }
    resting = false;
    TimedFrame();
    return false;
}

int MainLoop()
{
    int exitCode = 0;
    while (!MainLoopPass(&exitCode)) {
    }
    return exitCode;
}
