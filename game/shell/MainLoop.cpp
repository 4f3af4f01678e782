// MainLoop.cpp -- the message pump, the frame timing, the once-a-second music check, shutdown.
#include "shell/MainLoop.h"

#include "audio/3DSound.h"
#include "audio/Music.h"
#include "core/Globals.h"
#include "platform/Platform.h"
#include "render/Scene.h"
#include "render/Texture.h"
#include "rules/GameOver.h"
#include "rules/Turn.h"
#include "shell/WinProc.h"
#include "shell/Window.h"

#include <GL/glu.h>

#include <cstdlib>

uint64_t lpPerformanceCount0 = 0, lpPerformanceCount1 = 0, lpPerformanceFreq = 0;
uint32_t oldTime = 0, currentTime = 0;
double frameTime = 0;
double totalTime = 0;
int currentFrameCount = 0, oldFrameCount = 0;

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

void CountFrameAndRestartMusic()
{
    totalTime += frameTime;
    if (totalTime < 1.0) {
        currentFrameCount++;
        return;
    }
    oldFrameCount = currentFrameCount;
    totalTime = frameTime;
    if (isMusicEnabled && playMusic && Qmidi_Dmusic_Status_MIDI(midi_song1) == 3) Qmidi_Dmusic_Play(midi_song1);
    currentFrameCount = 1;
}

}  // namespace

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

int MainLoop()
{
    for (;;) {
        PlatformMessage message;
        while (PlatformPeekMessage(&message)) {
            if (message.kind == PM_QUIT) {
                RecordRunningGame(GE_CLOSED);
                Shutdown();
                return (int)message.wParam;
            }
            WinProc(message.window, message.kind, message.wParam, message.lParam);
        }

        if (hasHiresTimer) {
            lpPerformanceCount0 = PlatformCounter();
            srand((unsigned)(lpPerformanceCount0 & 0xFFFFFFFFu));
        } else {
            oldTime = PlatformMilliseconds();
            srand(oldTime);
        }

        RenderScene();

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
    }
}
