// render_frame.cpp -- times the game's own frame in a busy situation (a full board, seven
// explosions, the overlay) at 1024 x 768 on Mesa, with and without bump mapping.
// Prints figures; never fails. Run: bench_render_frame [frames] [x11|offscreen]
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "effects/Explosion.h"
#include "gl/game_start.h"
#include "gl/render_support.h"
#include "play/Scene.h"
#include "play/Turn.h"
#include "core/Globals.h"

// Both runs go through Measure, which starts its own game, fills the global board and turn state,
// and ends the game again. Each pass of its loop sets the animation step, times one drawn frame
// and relaunches the explosions if they have flown out. The collected times are then sorted for
// the printed figures.
static const int kW = 1024, kH = 768;

static void StartWave()
{
    static const COLORS colours[7] = {ORANGE, GREEN, BLUE, YELLOW, PEACH, PURPLE, JOKER};
    for (int k = 0; k < 7; k++) {
        // Rows of lcolor are counted from 0 but colours from 1, hence c - 1; dividing by 255
        // scales the components for the float array.
        const COLORS c = colours[k];
        const float rgba[4] = {lcolor[c - 1][0] / 255.0f, lcolor[c - 1][1] / 255.0f, lcolor[c - 1][2] / 255.0f, 1};
        fire[k].Init(EM_EXPLODE, 1 + k, 4, avLight[k], rgba, c);
    }
}

static void Measure(bool bump, int frames, const char* driver)
{
    const char* name = bump ? "bump mapping on" : "bump mapping off";
    if (!StartGame(kW, kH, bump, driver) || (bump && !hasDot3)) {
        std::printf("%-22s no window or no bump mapping on the %s driver\n", name, driver);
        EndGame();
        return;
    }
    std::printf("%-22s renderer %s\n", name, (const char*)glGetString(GL_RENDERER));
    ResetSituation();
    static const COLORS cycle[8] = {ORANGE, GREEN, BLUE, YELLOW, PEACH, PURPLE, WHITE, JOKER};
    // Cell n = 40 is row 4, column 4, and takes cycle[0], ORANGE.
    for (int n = 0; n < 81; n++) game.board[n / 9][n % 9] = cycle[n % 8];
    // The first wave of seven bursting balls, running; a new one starts when it has flown out.
    t.state = GS_EXPLODING;
    t.wave = 0;
    t.explosionCount = 7;
    StartWave();

    std::vector<double> ms;
    // The first ten frames are drawn but not recorded, so start-up work doesn't skew the figures.
    for (int i = 0; i < frames + 10; i++) {
        t.waveDone = false;
        // A fixed step keeps the animation independent of how long frames take.
        delta = matrixDelta = 1.0f;
        auto t0 = std::chrono::steady_clock::now();
        RenderScene();
        // Waits until GL has completed the drawing; otherwise the time could cover only issuing
        // the commands.
        glFinish();
        auto t1 = std::chrono::steady_clock::now();
        if (i >= 10) ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        bool anyDone = false;
        for (int k = 0; k < 7; k++) anyDone = anyDone || fire[k].particles[1].dist >= 0.8f;
        // One ball reaching 0.8 restarts all seven, outside the timed span.
        if (anyDone) StartWave();
    }
    EndGame();
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    const double mean = sum / ms.size();
    // With 100 sorted times, the median is element 50 and the 90th percentile element 90.
    std::printf("%-22s %d frames: mean %.2f ms, median %.2f ms, 90th %.2f ms, %.1f fps\n", name, (int)ms.size(), mean,
                ms[ms.size() / 2], ms[ms.size() * 9 / 10], 1000.0 / mean);
}

int main(int argc, char** argv)
{
    // Text that atoi reads as 0 becomes 1 frame, so Measure never divides by an empty list's size.
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const char* driver = argc > 2 ? argv[2] : "offscreen";
    std::printf("one frame at %dx%d on %s: 81 balls, 7 explosions, the overlay\n", kW, kH, driver);
    Measure(false, frames, driver);
    Measure(true, frames, driver);
    return 0;
}
