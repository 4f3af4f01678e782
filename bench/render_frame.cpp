// render_frame.cpp -- times one full frame of a busy situation (a full board, seven explosions,
// a fireball trail, the overlay) at 1024 x 768 on Mesa, with and without bump mapping.
// Prints figures; never fails. Run: bench_render_frame [frames] [x11|offscreen]
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "effects/Explosion.h"
#include "gl/render_support.h"
#include "rules/Turn.h"
#include "core/Globals.h"

static const int kW = 1024, kH = 768;

static void StartWave()
{
    static const COLORS colours[7] = {ORANGE, GREEN, BLUE, YELLOW, PEACH, PURPLE, JOKER};
    for (int k = 0; k < 7; k++) {
        const COLORS c = colours[k];
        const float rgba[4] = {lcolor[c - 1][0] / 255.0f, lcolor[c - 1][1] / 255.0f, lcolor[c - 1][2] / 255.0f, 1};
        fire[k].Init(EM_EXPLODE, 1 + k, 4, avLight[k], rgba, c);
    }
}

static void Measure(bool bump, int frames, const char* driver)
{
    TestGLContext gl(kW, kH, driver);
    if (!gl.ok() || !SetupScene(kW, kH, bump, TextureSet::GameFolder)) {
        std::printf("%-22s no context: %s\n", bump ? "bump mapping on" : "bump mapping off", gl.error().c_str());
        return;
    }
    std::printf("%-22s renderer %s\n", bump ? "bump mapping on" : "bump mapping off",
                (const char*)glGetString(GL_RENDERER));
    ResetSituation();
    static const COLORS cycle[8] = {ORANGE, GREEN, BLUE, YELLOW, PEACH, PURPLE, WHITE, JOKER};
    for (int n = 0; n < 81; n++) t.board[n / 9][n % 9] = cycle[n % 8];
    t.state = GS_EXPLODING;
    StartWave();

    // The trail of a launch across the board, drawn in a slot of its own.
    Explosion trail{};
    r.startX = 0.5f; r.startY = 0.5f; r.endX = 8.5f; r.endY = 8.5f;
    r.distance = std::sqrt(128.0f);
    r.dirX = r.dirY = std::sqrt(0.5f);
    v0[0] = v0[1] = std::sqrt(0.5f);
    const float purple[4] = {1, 0.08f, 1, 1};
    trail.Init(EM_TRAIL, 0, 0, GL_LIGHT1 + 7, purple, PURPLE);
    float angle = 0.5f;

    std::vector<double> ms;
    for (int i = 0; i < frames + 10; i++) {
        auto t0 = std::chrono::steady_clock::now();
        DrawSceneFrame(false);
        glPushMatrix();
        trail.Trail(delta, testEye, angle, false);
        glPopMatrix();
        DrawOverlayLayer();
        gl.swap();
        glFinish();
        auto t1 = std::chrono::steady_clock::now();
        if (i >= 10) ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        angle += 0.05f;
        if (angle > 2.5f) angle = 0.5f;
        bool anyDone = false;
        for (int k = 0; k < 7; k++) anyDone = anyDone || fire[k].particles[1].dist >= 0.8f;
        if (anyDone) StartWave();
    }
    TearDownScene();
    std::sort(ms.begin(), ms.end());
    double sum = 0;
    for (double v : ms) sum += v;
    const double mean = sum / ms.size();
    std::printf("%-22s %d frames: mean %.2f ms, median %.2f ms, 90th %.2f ms, %.1f fps\n",
                bump ? "bump mapping on" : "bump mapping off", (int)ms.size(), mean, ms[ms.size() / 2],
                ms[ms.size() * 9 / 10], 1000.0 / mean);
}

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const char* driver = argc > 2 ? argv[2] : "offscreen";
    std::printf("one frame at %dx%d on %s: 81 balls, 7 explosions, a trail, the overlay\n", kW, kH, driver);
    Measure(false, frames, driver);
    Measure(true, frames, driver);
    return 0;
}
