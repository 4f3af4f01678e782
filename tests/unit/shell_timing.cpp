// shell_timing.cpp -- the frame's time step and its slow-down while the table turns.
#include "audio/3DSound.h"
#include "play/Turn.h"
#include "core/Globals.h"
#include "shell/MainLoop.h"

#include <gtest/gtest.h>

TEST(TimeStep, SlowDownByWhatTheTableDoes)
{
    Sound silent = {};
    sound = &silent;
    struct {
        bool rotating, spinning;
        float spin;
        float delta;
        bool fading;
    } cases[] = {
        {false, false, 0, 1.0f, false},        {true, false, 0, 0.0f, false},   {false, true, 1.0f, 0.0f, false},
        {false, true, 4.712389f, 0.0f, false}, {false, true, 4.8f, 0.6f, true}, {true, true, 5.0f, 0.0f, false},
    };
    for (const auto& c : cases) {
        rotating = c.rotating;
        matrixMode = c.spinning;
        matrixCount = c.spin;
        silent.sources[0].fading = silent.sources[1].fading = false;
        ComputeTimeStep(1.0 / 32);
        EXPECT_FLOAT_EQ(matrixDelta, 1.0f) << "the frame itself is always measured";
        EXPECT_FLOAT_EQ(delta, c.delta) << c.rotating << c.spinning << c.spin;
        EXPECT_EQ(silent.sources[0].fading, c.fading);
        EXPECT_EQ(silent.sources[1].fading, c.fading);
    }
    sound = nullptr;
    rotating = matrixMode = false;
    matrixCount = 0;
}

TEST(TimeStep, LongFramesStayPositive)
{
    // A frame of several seconds (a stalled display, a suspended machine) is still a
    // forward step, never a negative one.
    ComputeTimeStep(3.0);
    EXPECT_FLOAT_EQ(matrixDelta, 96.0f);
    EXPECT_DOUBLE_EQ(frameTime, 3.0);
}
