// game_undo.cpp -- taking a move back in the real game, and the word a move that cannot be made
// gets: clicks and keys through the input handler, frames of the frame function, on real Mesa.
#include "gl/game_support.h"

#include "PngWriter.h"

#include "audio/3DSound.h"
#include "core/Files.h"
#include "core/Globals.h"
#include "effects/Explosion.h"
#include "effects/Overlay.h"
#include "platform/Platform.h"
#include "play/Turn.h"
#include "rules/Undo.h"
#include "shell/WinProc.h"

#include <AL/al.h>
#include <GL/gl.h>

#include <algorithm>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

class UndoTest : public GameTest {
protected:
    void Key(unsigned key, intptr_t flags = 0) { WinProc(window, PM_KEYDOWN, key, flags); }
    static unsigned Letter(char c) { return PK_A + (unsigned)(c - 'a'); }
    // Plays until the turn waits for the player again, the table still.
    void ToRest()
    {
        for (int i = 0; i < 4000 && (t.state != GS_WAIT || matrixMode); i++) Frames(1, 0.5f);
        ASSERT_EQ(t.state, GS_WAIT);
    }
};

// The three ways to take a move back.
enum Way { KEY_U, CTRL_Z, BUTTON };

}  // namespace

TEST_F(UndoTest, EveryKindOfMoveIsTakenBackToTheGameBeforeIt)
{
    struct Case {
        const char* what;
        const char* rows[9];
        int fromRow, fromCol, toRow, toCol;
        bool launch;
        Way way;
        int burst;  // balls a line took off the board, 0 without one
    } cases[] = {
        {"a plain move",
         {".........", ".........", ".........", ".........", "....3....", ".........", ".........", ".........",
          "........."},
         4, 4, 1, 1, false, KEY_U, 0},
        {"a move that bursts a line",
         {".........", ".........", ".........", "..1......", "11.11....", ".........", ".........", ".........",
          "........."},
         3, 2, 4, 2, false, CTRL_Z, 5},
        {"a launch",
         {".........", ".........", ".........", ".........", "....3....", ".........", ".........", ".........",
          "........."},
         4, 4, 0, 8, true, BUTTON, 0},
        {"a launch onto a line",
         {".........", ".........", ".........", ".........", "....3....", ".........", ".........", ".........",
          "3333....."},
         4, 4, 8, 4, true, KEY_U, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetBoard(c.rows);
        game.score = 40;
        game.turns = 3;
        game.launches = 1;
        if (c.launch) ClickButton(sbLaunch);
        ClickBallOn(c.fromRow, c.fromCol);
        ASSERT_EQ(t.state, c.launch ? GS_AIMING : GS_SELECTED);
        const Game before = game;
        ClickField(c.toRow, c.toCol);
        ASSERT_EQ(t.state, c.launch ? GS_LAUNCHING : GS_MOVING);
        ASSERT_NO_FATAL_FAILURE(ToRest());
        ASSERT_FALSE(game == before) << "the move changed the game";
        EXPECT_EQ(game.turns, 4);
        if (c.burst) {
            EXPECT_EQ(game.score, 50);
        }
        if (c.launch) {
            EXPECT_EQ(game.launches, 0);
        }

        if (c.way == KEY_U) Key(Letter('u'));
        if (c.way == CTRL_Z) Key(Letter('z'), PLATFORM_KEY_CTRL);
        if (c.way == BUTTON) ClickButton(sbUndo);
        EXPECT_TRUE(game == before) << "board, preview, points, turns and launches as before the move";
        EXPECT_EQ(t.state, GS_WAIT);
        Frames(3);
        EXPECT_TRUE(game == before) << "and the frames after leave it so";
        if (c.launch) {
            EXPECT_EQ(game.launches, 1) << "a launch taken back is a launch to use again";
            EXPECT_FALSE(game.rrr) << "armed, as before the launch";
            EXPECT_NE(sbLaunch.fadeCount, 0) << "and its button blinks";
        }

        // One step: a second undo does nothing until the next move.
        Key(Letter('u'));
        EXPECT_TRUE(game == before);
        if (!game.rrr) ClickButton(sbLaunch);  // disarmed for the next case
    }
}

TEST_F(UndoTest, AnArrivalThatFillsALineIsTakenBackWithTheMove)
{
    // A full board but for three fields, in a pattern of four colours without a line; row 8
    // holds four purple balls and its fifth field is free. The move from (0, 0) to (0, 1) leaves
    // three free fields, which the three purple arrivals take: one closes the purple row.
    char text[9][10];
    for (int r = 0; r < 9; r++) {
        for (int c = 0; c < 9; c++) text[r][c] = (char)('1' + (r + 2 * c) % 4);
        text[r][9] = 0;
    }
    for (int c = 0; c < 4; c++) text[8][c] = '6';
    text[8][4] = text[0][1] = text[4][4] = '.';
    const char* rows[9];
    for (int r = 0; r < 9; r++) rows[r] = text[r];
    SetBoard(rows);
    game.incoming[0] = game.incoming[1] = game.incoming[2] = PURPLE;
    const Game before = game;
    ClickBallOn(0, 0);
    ClickField(0, 1);
    ASSERT_EQ(t.state, GS_MOVING);
    ASSERT_NO_FATAL_FAILURE(ToRest());
    ASSERT_EQ(game.score, before.score + 10) << "an arrival closed the purple row";
    EXPECT_EQ(game.board[8][0], EMPTY);
    Key(Letter('u'));
    EXPECT_TRUE(game == before) << "the arrivals leave, the burst row comes back";
}

TEST_F(UndoTest, OnlyAWaitingTurnTakesAMoveBack)
{
    const char* rows[9] = {".........", ".........", ".........", ".........", "....3....",
                           ".........", ".........", ".........", "........."};
    SetBoard(rows);
    Key(Letter('u'));
    EXPECT_EQ(Balls(), 1) << "nothing to take back in a game without a move";
    ClickBallOn(4, 4);
    ClickField(4, 0);
    ASSERT_EQ(t.state, GS_MOVING);
    Key(Letter('u'));
    EXPECT_EQ(t.state, GS_MOVING) << "a rolling ball is not stopped";
    ASSERT_NO_FATAL_FAILURE(ToRest());
    // A selected ball is let go with the move taken back.
    ClickBallOn(4, 0);
    ASSERT_EQ(t.state, GS_SELECTED);
    Key(Letter('u'));
    EXPECT_EQ(t.state, GS_WAIT);
    EXPECT_EQ(game.board[4][4], BLUE);
}

TEST_F(UndoTest, AFieldTheBallCannotReachFlashesRedAndKnocks)
{
    // Ball (0, 0) is walled in by (0, 1) and (1, 0); (0, 2) is free but out of its reach.
    const char* rows[9] = {"13.......", "2........", ".........", ".........", ".........",
                           ".........", ".........", ".........", "........."};
    SetBoard(rows);
    auto red = [&](int row, int col) {
        int x, y;
        FieldPixel(row, col, 0.02f, &x, &y);
        unsigned char p[3];
        glReadPixels(x, height - 1 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p);
        return (int)p[0] - (int)(p[1] + p[2]) / 2;
    };
    Frames(1);
    const int bare = red(0, 2);

    ClickBallOn(0, 0);
    ASSERT_EQ(t.state, GS_SELECTED);
    ClickField(0, 2);
    EXPECT_EQ(t.state, GS_SELECTED) << "the ball stays selected";
    EXPECT_EQ(t.selected, 0);
    EXPECT_EQ(refusedField, 2);
    EXPECT_FALSE(TurnAtRest()) << "the flash moves: frames are drawn whole";
    if (sound && sound->sources[3].id) {
        ALint state = 0, buffer = 0;
        alGetSourcei(sound->sources[3].id, AL_SOURCE_STATE, &state);
        alGetSourcei(sound->sources[3].id, AL_BUFFER, &buffer);
        EXPECT_EQ(state, AL_PLAYING) << "the knock sounds";
        EXPECT_EQ((ALuint)buffer, sound->buffers[SND_REFUSED]);
    }
    Frames(1);
    {
        std::vector<uint8_t> rgb((size_t)width * height * 3), flipped(rgb.size());
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        for (int y = 0; y < height; y++)
            std::copy_n(&rgb[(size_t)(height - 1 - y) * width * 3], (size_t)width * 3, &flipped[(size_t)y * width * 3]);
        const std::string shots = std::string(QUILL_BINARY_DIR) + "/shots";
        mkdir(shots.c_str(), 0755);
        gen::WritePng8(shots + "/refused_move.png", width, height, 3, flipped.data());
    }
    EXPECT_GT(red(0, 2), bare + 40) << "the field flashes red";
    EXPECT_NEAR(red(1, 2), red(1, 3), 12) << "its neighbour does not";
    // The flash is gone after half a second of frames; the ball still bounces.
    Frames(20);
    EXPECT_EQ(refusedField, -1);
    EXPECT_NEAR(red(0, 2), bare, 12);
    EXPECT_EQ(t.state, GS_SELECTED);

    // The keyboard's Enter on that field is refused the same way.
    cursorShown = true;
    cursorField = 2;
    Key(PK_RETURN);
    EXPECT_EQ(refusedField, 2);
    EXPECT_EQ(t.state, GS_SELECTED);
}
