// game_keys.cpp -- playing from the keyboard on the real game: the field cursor along the view,
// Space and Enter against the mouse's clicks, keys in the states that take no click, the
// buttons' letters, and the cursor's highlight left out of the picking.
#include "gl/game_support.h"

#include "audio/3DSound.h"
#include "audio/Music.h"
#include "effects/Explosion.h"
#include "effects/Overlay.h"
#include "platform/Platform.h"
#include "render/Picking.h"
#include "play/Scene.h"
#include "render/View.h"
#include "render/Texture.h"
#include "play/GameOver.h"
#include "play/Turn.h"
#include "core/Globals.h"
#include "shell/WinProc.h"

#include <GL/glu.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr unsigned Letter(char c) { return PK_A + (unsigned)(c - 'a'); }

// What a click or a key may change, compared as a whole.
struct Snapshot {
    int state, selected, curRow, curCol, toRow, toCol, pathLen, launches;
    bool armed, burning, sound, music;
    COLORS board[81];
    int path[81];
    float endX, endY;

    static Snapshot Take()
    {
        Snapshot s;
        std::memset(&s, 0, sizeof s);
        s.state = t.state;
        s.selected = t.selected;
        s.curRow = t.curRow;
        s.curCol = t.curCol;
        s.toRow = t.toRow;
        s.toCol = t.toCol;
        s.pathLen = t.pathLen;
        s.launches = game.launches;
        s.armed = !game.rrr;
        s.burning = fire[0].active;
        s.sound = playSound;
        s.music = playMusic;
        std::memcpy(s.board, &game.board[0][0], sizeof s.board);
        for (int i = 0; i < t.pathLen && i < 81; i++) s.path[i] = t.path[i];
        s.endX = r.endX;
        s.endY = r.endY;
        return s;
    }
    bool operator==(const Snapshot& o) const { return std::memcmp(this, &o, sizeof *this) == 0; }
};

std::ostream& operator<<(std::ostream& out, const Snapshot& s)
{
    out << "state " << s.state << ", selected " << s.selected << ", to " << s.toRow << "," << s.toCol << ", path "
        << s.pathLen << ", armed " << s.armed << ", burning " << s.burning << ", sound " << s.sound << ", music "
        << s.music << ", launch end " << s.endX << "," << s.endY << ", board";
    for (int i = 0; i < 81; i++) out << (i % 9 ? "" : " ") << s.board[i];
    return out;
}

}  // namespace

class KeysTest : public GameTest {
protected:
    void Key(unsigned key) { WinProc(window, PM_KEYDOWN, key, 0); }
    void Press(unsigned key, int times)
    {
        for (int i = 0; i < times; i++) Key(key);
    }
    void MouseTo(int x, int y) { WinProc(window, PM_MOUSEMOVE, 0, PlatformPackParam(x, y)); }

    // Turns the table as the player does: the right button held while the mouse moves dx pixels.
    void TurnTable(int dx)
    {
        WinProc(window, PM_RBUTTONDOWN, 0, PlatformPackParam(300, 200));
        MouseTo(300, 200);
        MouseTo(300 + dx, 200);
        WinProc(window, PM_RBUTTONUP, 0, PlatformPackParam(300 + dx, 200));
        Frames(1);  // the frame turns the table to the new view
    }

    // Window pixel of the table point (x, y, z), in the start view or, turned, as this frame
    // turned the table.
    void ScreenOf(double x, double y, double z, bool turned, double* sx, double* sy) const
    {
        double model[16], proj[16];
        for (int i = 0; i < 4; i++)
            for (int j = 0; j < 4; j++) {
                double sum = 0;
                for (int k = 0; k < 4; k++)
                    sum += gameStartMatrix[k * 4 + j] * (turned ? tableRotationMatrix[i * 4 + k] : (i == k));
                model[i * 4 + j] = sum;
            }
        glMatrixMode(GL_PROJECTION);
        glGetDoublev(GL_PROJECTION_MATRIX, proj);
        glMatrixMode(GL_MODELVIEW);
        GLint viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        double depth;
        gluProject(x, y, z, model, proj, viewport, sx, sy, &depth);
        *sy = viewport[3] - *sy;
    }

    // Brings the cursor to (row, col) with the arrows, at the start view (right is the next row,
    // up the next column), and acts there with Space or Enter.
    void CursorTo(int row, int col)
    {
        if (!cursorShown) Key(PK_UP);
        const int dr = row - cursorField / 9, dc = col - cursorField % 9;
        Press(dr > 0 ? PK_RIGHT : PK_LEFT, std::abs(dr));
        Press(dc > 0 ? PK_UP : PK_DOWN, std::abs(dc));
        ASSERT_EQ(cursorField, row * 9 + col);
    }
    void ActAt(int row, int col, unsigned key = PK_SPACE)
    {
        CursorTo(row, col);
        Key(key);
    }
};

TEST_F(KeysTest, TheCursorShowsAtTheCentreAndHidesWhenTheMouseMoves)
{
    const char* rows[9] = {".........", ".........", ".........", ".........", "....3....",
                           ".........", ".........", ".........", "........."};
    SetBoard(rows);
    MouseTo(100, 100);
    EXPECT_FALSE(cursorShown);
    Key(PK_RIGHT);
    EXPECT_TRUE(cursorShown) << "the first arrow shows the cursor";
    EXPECT_EQ(cursorField, 40) << "at the centre field, not moved yet";
    Key(PK_RIGHT);
    EXPECT_EQ(cursorField, 49);
    MouseTo(100, 100);
    EXPECT_TRUE(cursorShown) << "a message without movement leaves it";
    MouseTo(101, 100);
    EXPECT_FALSE(cursorShown) << "the mouse moved";
    Key(PK_SPACE);
    EXPECT_TRUE(cursorShown);
    EXPECT_EQ(cursorField, 49) << "it comes back where it was";
    EXPECT_EQ(t.state, GS_WAIT) << "Space on a hidden cursor only shows it";
    Key(PK_LEFT);
    Key(PK_RETURN);
    EXPECT_EQ(t.state, GS_SELECTED);
    EXPECT_EQ(t.selected, 40);
}

TEST_F(KeysTest, ArrowsFollowTheViewAndStopAtTheEdges)
{
    // dx: how far the mouse turns the table (0.01 radian a pixel, to the right lowers the
    // angle); up and right: the step of those arrows along the table, (row, col).
    struct {
        const char* view;
        int dx;
        int up[2], right[2];
    } cases[] = {
        {"the start view", 0, {0, 1}, {1, 0}},
        {"a little turned", -52, {0, 1}, {1, 0}},
        {"a quarter turn to the left", -157, {-1, 0}, {0, 1}},
        {"a quarter turn to the right", 157, {1, 0}, {0, -1}},
        {"half a turn", 314, {0, -1}, {-1, 0}},
        {"turned a third of a quarter short of half", 262, {0, -1}, {-1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.view);
        count = kStartViewAngle;
        xPos = -1;
        TurnTable(c.dx);
        ASSERT_NEAR(count, kStartViewAngle - c.dx * 0.01f, 1e-4f);
        struct {
            unsigned key;
            int dRow, dCol;
            double screenX, screenY;  // the direction it must go on the screen
        } arrows[] = {
            {PK_UP, c.up[0], c.up[1], 0, -1},
            {PK_DOWN, -c.up[0], -c.up[1], 0, 1},
            {PK_RIGHT, c.right[0], c.right[1], 1, 0},
            {PK_LEFT, -c.right[0], -c.right[1], -1, 0},
        };
        for (const auto& a : arrows) {
            SCOPED_TRACE(a.key);
            cursorField = 40;
            cursorShown = false;  // as the mouse that turned the table left it
            Key(a.key);           // the first press only shows it
            ASSERT_TRUE(cursorShown);
            ASSERT_EQ(cursorField, 40);
            Key(a.key);
            EXPECT_EQ(cursorField / 9 - 4, a.dRow);
            EXPECT_EQ(cursorField % 9 - 4, a.dCol);
            // On the screen the step goes the arrow's way more than across it.
            double x0, y0, x1, y1;
            ScreenOf(4.5, 4.5, 0, true, &x0, &y0);
            ScreenOf(cursorField / 9 + 0.5, cursorField % 9 + 0.5, 0, true, &x1, &y1);
            const double along = (x1 - x0) * a.screenX + (y1 - y0) * a.screenY;
            const double across = (x1 - x0) * a.screenY - (y1 - y0) * a.screenX;
            EXPECT_GT(along, std::fabs(across));
            // Held on, it runs to the edge and stays there.
            Press(a.key, 10);
            const int row = cursorField / 9, col = cursorField % 9;
            if (a.dRow) {
                EXPECT_EQ(row, a.dRow > 0 ? 8 : 0);
            } else {
                EXPECT_EQ(col, a.dCol > 0 ? 8 : 0);
            }
            EXPECT_EQ(a.dRow ? col : row, 4) << "along one axis only";
        }
    }
}

TEST_F(KeysTest, TheCornersHoldTheCursor)
{
    cursorShown = true;
    struct {
        unsigned key;
        int presses, field;
    } steps[] = {
        {PK_LEFT, 9, 4}, {PK_DOWN, 9, 0},   {PK_LEFT, 1, 0}, {PK_DOWN, 1, 0},  {PK_RIGHT, 12, 72},
        {PK_UP, 12, 80}, {PK_RIGHT, 1, 80}, {PK_UP, 1, 80},  {PK_LEFT, 12, 8},
    };
    for (const auto& s : steps) {
        Press(s.key, s.presses);
        EXPECT_EQ(cursorField, s.field) << s.key << " x " << s.presses;
    }
}

TEST_F(KeysTest, SpaceAndEnterDoWhatTheMouseDoes)
{
    enum Kind {
        BALL,
        FIELD,
        LAUNCH_BUTTON
    };
    struct Step {
        Kind kind;
        int row, col;
    };
    struct {
        const char* play;
        std::vector<Step> steps;
        bool runToRest;
    } cases[] = {
        {"select and move", {{BALL, 4, 4}, {FIELD, 4, 1}}, true},
        {"select, another ball, the same again, an unreachable field, a ball for a field",
         {{BALL, 4, 4}, {BALL, 0, 0}, {BALL, 0, 0}, {FIELD, 0, 2}, {FIELD, 1, 0}},
         false},
        {"an empty field while nothing is selected", {{FIELD, 6, 6}}, false},
        {"aim, aim elsewhere, launch", {{LAUNCH_BUTTON, 0, 0}, {BALL, 4, 4}, {BALL, 0, 1}, {FIELD, 8, 8}}, true},
        {"arm with a ball selected, then disarm", {{BALL, 4, 4}, {LAUNCH_BUTTON, 0, 0}, {LAUNCH_BUTTON, 0, 0}}, false},
    };
    // Ball (0, 0) is walled in by (0, 1) and (1, 0); (0, 2) is free but out of its reach.
    const char* rows[9] = {"13.......", "2........", ".........", ".........", "....3....",
                           ".........", ".........", ".........", "........."};
    // Both plays start from the very same game, down to what earlier plays left behind.
    SetBoard(rows);
    const Table turn = t;
    const Game played = game;
    const Flight flight = r;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.play);
        std::vector<Snapshot> byMouse, byKeys;
        for (int device = 0; device < 2; device++) {
            t = turn;
            game = played;
            r = flight;
            game.rrr = true;
            game.launches = 1;
            sbLaunch.Fade(0, 0, 0);
            game.incoming[0] = game.incoming[1] = game.incoming[2] = GREEN;
            cursorShown = false;
            cursorField = 40;
            count = kStartViewAngle;  // the other play's launch may have left the table spinning
            matrixMode = false;
            matrixCount = 0;
            std::vector<Snapshot>& seen = device == 0 ? byMouse : byKeys;
            for (size_t i = 0; i < c.steps.size(); i++) {
                const Step& s = c.steps[i];
                if (device == 0) {
                    if (s.kind == BALL) ClickBallOn(s.row, s.col);
                    if (s.kind == FIELD) ClickField(s.row, s.col);
                    if (s.kind == LAUNCH_BUTTON) ClickButton(sbLaunch);
                } else if (s.kind == LAUNCH_BUTTON) {
                    Key(Letter('l'));
                } else {
                    ActAt(s.row, s.col, i % 2 ? PK_RETURN : PK_SPACE);
                }
                seen.push_back(Snapshot::Take());
            }
            if (c.runToRest) {
                // The same random numbers for the new balls of both plays.
                srand(7);
                for (int i = 0; i < 3000 && (t.state != GS_WAIT || matrixMode); i++) Frames(1, 0.5f);
                EXPECT_EQ(t.state, GS_WAIT);
                seen.push_back(Snapshot::Take());
            }
        }
        ASSERT_EQ(byMouse.size(), byKeys.size());
        for (size_t i = 0; i < byMouse.size(); i++) EXPECT_EQ(byKeys[i], byMouse[i]) << "after step " << i;
    }
}

TEST_F(KeysTest, KeysTakeNoActionWhileTheTurnIsBusyOrFading)
{
    const char* rows[9] = {"1........", ".........", ".........", ".........", "....3....",
                           ".........", ".........", ".........", "........."};
    SetBoard(rows);
    game.incoming[0] = game.incoming[1] = game.incoming[2] = GREEN;
    cursorShown = true;
    // Space and Enter on a ball and on a free field, the launch: none may count.
    auto tryEverything = [&](const char* when) {
        SCOPED_TRACE(when);
        const Snapshot before = Snapshot::Take();
        const int cursor = cursorField;
        for (int field : {0, 40, 12, 80}) {
            cursorField = field;
            Key(PK_SPACE);
            Key(PK_RETURN);
        }
        Key(Letter('l'));
        EXPECT_EQ(Snapshot::Take(), before);
        cursorField = cursor;
    };

    cursorField = 40;
    Key(PK_SPACE);
    cursorField = 4 * 9 + 1;
    Key(PK_SPACE);
    ASSERT_EQ(t.state, GS_MOVING);
    tryEverything("a ball moves");
    ASSERT_TRUE(RunUntil(GS_ARRIVING, 200));
    tryEverything("new balls arrive");
    ASSERT_TRUE(RunUntil(GS_WAIT, 200));

    Key(Letter('n'));
    ASSERT_EQ(t.state, GS_FADE_OUT);
    tryEverything("the screen fades out");
    // During the fade-out the letters of the buttons count no more than their clicks.
    const Snapshot fading = Snapshot::Take();
    for (char c : {'n', 's', 'm'}) Key(Letter(c));
    EXPECT_EQ(Snapshot::Take(), fading) << "N, S and M during the fade-out";
    EXPECT_EQ(sbMaster.rgba[3], 0.0f) << "the fade was not started again";

    ASSERT_TRUE(RunUntil(GS_FADE_IN, 200));
    tryEverything("the new game fades in");
}

TEST_F(KeysTest, KeysTakeNoActionDuringALaunch)
{
    const char* rows[9] = {".........", ".........", ".........", ".........", "....3....",
                           ".........", ".........", ".........", "2........"};
    SetBoard(rows);
    cursorShown = true;
    Key(Letter('l'));
    cursorField = 40;
    Key(PK_SPACE);
    ASSERT_EQ(t.state, GS_AIMING);
    cursorField = 8;
    Key(PK_RETURN);
    ASSERT_EQ(t.state, GS_LAUNCHING);
    Frames(5, 0.5f);
    const Snapshot before = Snapshot::Take();
    cursorField = 72;  // the other ball
    Key(PK_SPACE);
    cursorField = 80;
    Key(PK_SPACE);
    Key(Letter('l'));
    EXPECT_EQ(Snapshot::Take(), before);
}

TEST_F(KeysTest, LettersPressTheButtons)
{
    const char* rows[9] = {".........", ".........", ".........", ".........", "....3....",
                           ".........", ".........", ".........", "........."};
    SetBoard(rows);

    // L arms and disarms as the launch button does; without a launch left it does nothing.
    Key(Letter('l'));
    EXPECT_FALSE(game.rrr);
    EXPECT_NE(sbLaunch.fadeCount, 0) << "the armed button blinks";
    Key(Letter('l'));
    EXPECT_TRUE(game.rrr);
    EXPECT_EQ(sbLaunch.rgba[3], 1.0f);
    game.launches = 0;
    Key(Letter('l'));
    EXPECT_TRUE(game.rrr);
    game.launches = 1;

    // S and M switch the sound and the music both ways.
    ASSERT_TRUE(playSound);
    Key(Letter('s'));
    EXPECT_FALSE(playSound);
    Key(Letter('s'));
    EXPECT_TRUE(playSound);
    ASSERT_TRUE(playMusic);
    Key(Letter('m'));
    EXPECT_FALSE(playMusic);
    Key(Letter('m'));
    EXPECT_TRUE(playMusic);

    // Other letters do nothing.
    const Snapshot before = Snapshot::Take();
    for (char c : {'a', 'q', 'x', 'z'}) Key(Letter(c));
    Key(PK_OTHER);
    EXPECT_EQ(Snapshot::Take(), before);

    // N starts a new game as the button does, in any state but the fade-out.
    cursorShown = true;
    cursorField = 40;
    Key(PK_SPACE);
    cursorField = 43;
    Key(PK_SPACE);
    ASSERT_EQ(t.state, GS_MOVING);
    Key(Letter('n'));
    EXPECT_EQ(t.state, GS_FADE_OUT);
    EXPECT_EQ(sbMaster.rgba[3], 0.0f);
    EXPECT_FALSE(quitGame);
    ASSERT_TRUE(RunUntil(GS_FADE_IN, 200));
    EXPECT_EQ(Balls(), 5);
}

// A held key repeats: the cursor's arrows and the brightness keys act on every repeat, a held
// letter, Space or Enter acts once (a switch must not flicker at the desktop's repeat rate).
TEST_F(KeysTest, AHeldKeyActsOnceButArrowsAndBrightnessRepeat)
{
    const char* rows[9] = {".........", ".........", ".........", ".........", "....3....",
                           ".........", ".........", ".........", "........."};
    SetBoard(rows);
    auto hold = [&](unsigned key, int repeats) {
        Key(key);
        for (int i = 0; i < repeats; i++) WinProc(window, PM_KEYDOWN, key, PLATFORM_KEY_REPEAT);
    };

    hold(Letter('s'), 5);
    EXPECT_FALSE(playSound) << "one switch for the held S";
    hold(Letter('m'), 4);
    EXPECT_FALSE(playMusic) << "one switch for the held M";
    hold(Letter('h'), 6);
    EXPECT_TRUE(hiScoresShown) << "the held H opened the table and did not close it again";
    Key(PK_ESCAPE);
    EXPECT_FALSE(hiScoresShown);

    // Space on the centre ball selects it once: a repeat would select it again and again.
    hold(PK_UP, 0);  // shows the cursor on the centre field
    ASSERT_TRUE(cursorShown);
    ASSERT_EQ(cursorField, 40);
    hold(PK_SPACE, 3);
    EXPECT_EQ(t.state, GS_SELECTED);

    // The arrows move on with every repeat, as far as the edge.
    hold(PK_UP, 2);
    EXPECT_NE(cursorField, 40) << "three fields along, not one";
    const int moved = cursorField;
    Key(PK_DOWN);
    Key(PK_DOWN);
    Key(PK_DOWN);
    EXPECT_EQ(cursorField, 40) << "back where it started: the held arrow went three fields, from " << moved;

    const float gamma = displayGamma;
    hold(PK_MINUS, 2);
    EXPECT_NEAR(displayGamma, gamma + 0.3f, 1e-4f) << "the brightness key steps on every repeat";
}

TEST_F(KeysTest, ThePickingSeesThroughTheCursor)
{
    const char* rows[9] = {".........", ".........", ".........", ".........", "....3....",
                           ".........", ".........", ".........", "........."};
    SetBoard(rows);
    cursorShown = true;
    struct {
        int cursor;     // where the cursor is
        int row, col;   // the field looked at
        float x, y, z;  // the point of it, as fractions of the field and a height
        int id;         // what the picking must find there
    } cases[] = {
        {4 * 9 + 5, 4, 5, 0.5f, 0.5f, 0.01f, 4 * 9 + 5},   // the middle of the cursor field
        {4 * 9 + 5, 4, 5, 0.08f, 0.5f, 0.01f, 4 * 9 + 5},  // its frame
        {4 * 9 + 4, 4, 4, 0.5f, 0.5f, 0.5f, 100 + 40},     // the ball standing on it
        {4 * 9 + 5, 2, 6, 0.5f, 0.5f, 0.01f, 2 * 9 + 6},   // another field
        {0, 0, 0, 0.5f, 0.5f, 0.01f, 0},                   // drawn in the pass, it would carry the last field's name
    };
    for (const auto& c : cases) {
        cursorField = c.cursor;
        double x, y;
        ScreenOf(c.row + c.x, c.col + c.y, c.z, false, &x, &y);
        EXPECT_EQ(RetrieveObjectID((int)x, (int)y, RenderScene), c.id) << "cursor " << c.cursor;
    }
}
