// render_gamma.cpp -- what the frame's own brightness costs where the display takes no gamma ramp:
// the game's frame at rest at 1024 x 768 on Mesa, drawn as it is and looked up in the ramp of the
// plus key's end (0.6). Prints figures; never fails. Run: bench_render_gamma [frames] [x11|offscreen]
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/Globals.h"
#include "gl/game_start.h"
#include "gl/render_support.h"
#include "play/Scene.h"
#include "render/Texture.h"

static const int kW = 1024, kH = 768;

// The median milliseconds of a frame (drawn and finished) at the frame's exponent.
static double Median(int frames, float exponent)
{
    std::vector<double> ms;
    for (int i = 0; i < frames + 10; i++) {
        frameGamma = exponent;
        delta = matrixDelta = 0;
        auto t0 = std::chrono::steady_clock::now();
        RenderScene();
        glFinish();
        auto t1 = std::chrono::steady_clock::now();
        if (i >= 10) ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

int main(int argc, char** argv)
{
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    const char* driver = argc > 2 ? argv[2] : "offscreen";
    if (!StartGame(kW, kH, false, driver)) {
        std::printf("no window on the %s driver\n", driver);
        return 0;
    }
    ResetSituation();
    std::printf("the frame at rest at %dx%d on %s (%s)\n", kW, kH, driver, (const char*)glGetString(GL_RENDERER));
    const double plain = Median(frames, 1.0f), lookedUp = Median(frames, 0.6f);
    std::printf("as drawn:              median %.2f ms\n", plain);
    std::printf("looked up in the ramp: median %.2f ms (%+.2f ms a frame)\n", lookedUp, lookedUp - plain);
    frameGamma = 1.0f;
    EndGame();
    return 0;
}
