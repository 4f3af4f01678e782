// game_support.h -- the real game on real Mesa: the program's own start-up in its folder,
// frames stepped with a fixed time step, and clicks through the input handler.
#pragma once
#include "gl/game_start.h"
#include "rules/Table.h"

#include <gtest/gtest.h>

struct PlatformWindow;

class GameTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs n frames of the frame function with a fixed time step (delta and matrixDelta).
    void Frames(int n, float step = 1.0f);
    // Runs frames until the state is `state`, at most maxFrames; false if it never came.
    bool RunUntil(int state, int maxFrames = 2000, float step = 1.0f);
    // Lays out the board from nine rows ('.' empty, '1'-'7' colours, 'J' joker) and waits.
    void SetBoard(const char* const rows[9]);
    int Balls() const;

    // Window pixel of the centre of field (row, col) at table height z, at the current view.
    void FieldPixel(int row, int col, float z, int* x, int* y) const;
    // A left click through the input handler, at a window pixel.
    void ClickAt(int x, int y);
    void ClickField(int row, int col)
    {
        int x, y;
        FieldPixel(row, col, 0.02f, &x, &y);
        ClickAt(x, y);
    }
    void ClickBallOn(int row, int col)
    {
        int x, y;
        FieldPixel(row, col, 0.5f, &x, &y);
        ClickAt(x, y);
    }
    void ClickButton(const class ScreenBitmap& b);

    PlatformWindow* window = nullptr;  // a test that ends the game itself clears it
    int width = 640, height = 480;
    const char* videoDriver = "offscreen";  // "x11" for tests that use the virtual display's input
};
