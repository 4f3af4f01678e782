// game_turns.cpp -- whole turns of the real game: clicks through the input handler and the
// picking, frames of the frame function with a fixed time step, on real Mesa.
#include "gl/game_support.h"

#include "effects/Explosion.h"
#include "audio/3DSound.h"

#include <AL/al.h>
#include <GL/gl.h>
#include "effects/Overlay.h"
#include "render/Picking.h"
#include "rules/Score.h"
#include "play/Turn.h"
#include "core/Globals.h"
#include "play/Scene.h"

#include <cmath>
#include <set>

namespace {
// Nine rows of dots for a rows[9] initialiser. Tests that start from it put their balls into
// game.board themselves, after SetBoard has set the state.
#define ROWS_EMPTY                                                                                                     \
    ".........", ".........", ".........", ".........", ".........", ".........", ".........", ".........", "........."
}  // namespace

TEST_F(GameTest, TheGameFadesInAndWaits)
{
    EXPECT_EQ(Balls(), 5);
    EXPECT_EQ(game.launches, 1);
    ASSERT_TRUE(RunUntil(GS_WAIT, 100));
    // The fade-in carries the overlay's alpha past zero, so it ends below 0 and not exactly on it.
    EXPECT_LT(sbMaster.rgba[3], 0.0f);
}

// A field's id is row * 9 + col, 0 to 80, and a ball's is 100 more than that of its field: the
// ball on (4, 4) is 100 + 40, the field (2, 6) is 24. Since 0 is the real field (0, 0), only a
// negative id means that nothing was hit.
TEST_F(GameTest, PickingFindsBallsFieldsAndNothing)
{
    const char* rows[9] = {".........", ".........", ".........", ".........", "....3....",
                           ".........", ".........", ".........", "........."};
    SetBoard(rows);
    int x, y;
    // Height 0.5 is the centre of a ball lying on the table; the fields below are aimed at just
    // above their surface.
    FieldPixel(4, 4, 0.5f, &x, &y);
    EXPECT_EQ(RetrieveObjectID(x, y, RenderScene), 100 + 40);
    FieldPixel(2, 6, 0.01f, &x, &y);
    EXPECT_EQ(RetrieveObjectID(x, y, RenderScene), 2 * 9 + 6);
    FieldPixel(0, 0, 0.01f, &x, &y);
    EXPECT_EQ(RetrieveObjectID(x, y, RenderScene), 0);
    EXPECT_EQ(RetrieveObjectID(2, 2, RenderScene), -1) << "the top-left corner shows no object";
}

TEST_F(GameTest, SelectBounceAndReselect)
{
    const char* rows[9] = {".........", ".........", "..1......", ".........", "....3....",
                           ".........", ".........", ".........", "........."};
    SetBoard(rows);
    ClickBallOn(4, 4);
    ASSERT_EQ(t.state, GS_SELECTED);
    EXPECT_EQ(t.selected, 40);
    float top = 0;
    // The ball's height must stay between 0.5, where it touches the table, and 2 in every frame,
    // not just at the turning points.
    for (int i = 0; i < 200; i++) {
        Frames(1);
        top = std::max(top, t.ballZ);
        ASSERT_GE(t.ballZ, 0.5f);
        ASSERT_LE(t.ballZ, 2.0f);
    }
    // An exact comparison of floats is right here only because the bounce stops at 2 itself
    // instead of overshooting it.
    EXPECT_EQ(top, 2.0f) << "the ball bounces up to 2";

    Frames(3);
    const float z = t.ballZ;
    ClickBallOn(4, 4);
    EXPECT_EQ(t.state, GS_SELECTED);
    // The tolerance leaves room for movement during the click: its picking pass runs RenderScene,
    // which can advance the game.
    EXPECT_NEAR(t.ballZ, z, 0.5f) << "clicking the selected ball keeps its bounce going";
    ClickBallOn(2, 2);
    EXPECT_EQ(t.selected, 2 * 9 + 2);
    EXPECT_LE(t.ballZ, 0.6f) << "another ball starts its bounce at the table";
}

TEST_F(GameTest, AMoveWithoutALineBringsThreeGrowingBalls)
{
    const char* rows[9] = {".........", ".........", ".........", ".........", "....3....",
                           ".........", ".........", ".........", "........."};
    SetBoard(rows);
    // The next three colours are normally chosen by the game; setting them makes the arrivals
    // predictable. None of the arrangements can make five of a kind with one moved ball.
    game.incoming[0] = GREEN;
    game.incoming[1] = GREEN;
    game.incoming[2] = BLUE;
    ClickBallOn(4, 4);
    Frames(5);
    ClickField(4, 3);  // in front of the bouncing ball, as the camera sees it
    ASSERT_EQ(t.state, GS_MOVING);
    // The path counts both ends, so a step to the neighbouring field has length 2.
    ASSERT_EQ(t.pathLen, 2);
    ASSERT_TRUE(RunUntil(GS_ARRIVING, 100));
    EXPECT_EQ(game.board[4][3], BLUE);
    EXPECT_TRUE(game.board[4][4] == EMPTY || !NotCreatingOn(4, 4))
        << "the field the ball left is free, unless a new ball arrives on it";
    // New balls stand on the board from the start of GS_ARRIVING, while they still grow: the moved
    // ball and three arrivals make 4.
    EXPECT_EQ(Balls(), 4);
    std::multiset<int> colours;
    for (int i = 0; i < t.newCount; i++) colours.insert((&game.board[0][0])[t.newCells[i]]);
    // Which arrival takes which field is left open, so only the colours are compared; a multiset
    // keeps the two greens apart from one.
    EXPECT_EQ(colours, (std::multiset<int>{GREEN, GREEN, BLUE}));
    int frames = 0;
    while (t.state == GS_ARRIVING && frames < 100) {
        Frames(1);
        frames++;
    }
    EXPECT_NEAR(frames, 25, 1) << "0.02 per unit of time: 25 units to radius 0.5";
    EXPECT_EQ(t.state, GS_WAIT);
}

TEST_F(GameTest, AMoveAlongAPathChangesFieldsStepByStep)
{
    // The wall in column 2 reaches down to row 3, so the ball has to pass through row 4: 4 steps
    // down, 3 across and 4 up are 11 steps, or 12 fields with the start.
    const char* rows[9] = {"1.2......", "..2......", "..2......", "..2......", ".........",
                           ".........", ".........", ".........", "........."};
    SetBoard(rows);
    ClickBallOn(0, 0);
    ClickField(0, 3);
    ASSERT_EQ(t.state, GS_MOVING);
    ASSERT_EQ(t.pathLen, 12);
    std::vector<int> visited = {0};
    int frames = 0;
    while (t.state == GS_MOVING && frames++ < 500) {
        // Half steps of time keep the ball from crossing more than one field between two looks at
        // the board.
        Frames(1, 0.5f);
        int at = -1;
        // The moving ball is the only orange one until the move ends. The state is checked again
        // because the frame just run may have ended it, and an arriving ball may be orange too.
        for (int i = 0; i < 81; i++)
            if ((&game.board[0][0])[i] == ORANGE && t.state == GS_MOVING) at = i;
        if (at >= 0 && visited.back() != at) visited.push_back(at);
    }
    visited.push_back(3);  // the last step ends the move in the same frame
    // Several routes are equally short, so the fields seen are compared with the path the game
    // chose and not with a fixed list.
    EXPECT_EQ(visited, std::vector<int>(t.path, t.path + 12));
    EXPECT_EQ(game.board[0][3], ORANGE);
}

TEST_F(GameTest, AnOccupiedOrUnreachableFieldKeepsTheBallBouncing)
{
    // The balls on (0, 1) and (1, 0) shut the corner in, as a ball does not roll diagonally. Field
    // (5, 5) is free but cannot be reached from (0, 0).
    const char* rows[9] = {"12.......", "3........", ".........", ".........", ".........",
                           ".........", ".........", ".........", "........."};
    SetBoard(rows);
    ClickBallOn(0, 0);
    ClickField(5, 5);
    EXPECT_EQ(t.state, GS_SELECTED);
    // This aims at the field's surface, but the ball standing there is what the picking finds.
    ClickField(0, 1);
    EXPECT_EQ(t.state, GS_SELECTED) << "the click selects the other ball instead";
    EXPECT_EQ(t.selected, 1);
}

namespace {
// One burst: the board, the move that completes the lines, and what should come of it. The moved
// ball goes first and the others follow by their distance from it, counted in fields along the
// line.
struct WaveCase {
    const char* name;
    const char* rows[9];
    int fromRow, fromCol, toRow, toCol;
    // Balls removed by each wave in turn. In the cross below, the moved ball goes alone, then
    // three at distance 1, three at distance 2, and the long arm's last two one by one: 1, 3, 3,
    // 1, 1.
    std::vector<int> waveSizes;
    // Score for the whole burst: five balls give 10. The cross has two lines of five sharing one
    // ball, so nine balls, and gives 42.
    int points;
};
}  // namespace

TEST_F(GameTest, LinesBurstWaveByWaveNearestFirst)
{
    const WaveCase cases[] = {
        {"moved ball in the middle",
         {".........", ".........", ".........", "..1......", "11.11....", ".........", ".........", ".........",
          "........."},
         3,
         2,
         4,
         2,
         {1, 2, 2},
         10},
        {"moved ball at the end",
         {".........", ".........", ".........", ".........", "1111.....", ".........", "....1....", ".........",
          "........."},
         6,
         4,
         4,
         4,
         {1, 1, 1, 1, 1},
         10},
        {"a row and a column through the moved ball",
         {".........", ".........", "....2....", "....2....", "2222....2", "....2....", "....2....", ".........",
          "........."},
         4,
         8,
         4,
         4,
         {1, 3, 3, 1, 1},
         42},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetBoard(c.rows);
        // All cases run in one game, so the score of the case before must go.
        game.score = 0;
        ClickBallOn(c.fromRow, c.fromCol);
        ClickField(c.toRow, c.toCol);
        ASSERT_EQ(t.state, GS_MOVING);
        // The move's last step finds the lines and starts the first wave in the same frame.
        std::vector<int> waves;
        int lastBalls = Balls(), frames = 0;
        while ((t.state == GS_MOVING || t.state == GS_EXPLODING) && frames++ < 2000) {
            Frames(1);
            // A wave takes its balls off the board at once, so each drop in the count is one wave
            // and the size of the drop is the wave's size.
            if (Balls() != lastBalls) {
                waves.push_back(lastBalls - Balls());
                lastBalls = Balls();
            }
        }
        EXPECT_EQ(t.state, GS_WAIT) << "no new balls after a line";
        EXPECT_EQ(waves, c.waveSizes);
        EXPECT_EQ(game.score, c.points);
        EXPECT_EQ(Balls(), 0);
    }
}

TEST_F(GameTest, ArrivingBallsThatCloseALineScore)
{
    const char* rows[9] = {".........", ".........", ".........", ".........", ".........",
                           ".........", ".........", ".........", "........."};
    // The board itself is overwritten below; this call is needed for the waiting state, the
    // cleared effects and the open overlay.
    SetBoard(rows);
    // Every free field but one is taken by a pattern without lines; the one arriving ball
    // closes a row of five.
    for (int row = 0; row < 9; row++)
        for (int col = 0; col < 9; col++) game.board[row][col] = (COLORS)(1 + (col + 3 * row) % 7);
    // Four of these whites stay; the fifth is taken out again on the next line to leave the gap
    // that the arrival closes.
    for (int col = 0; col < 5; col++) game.board[8][col] = WHITE;
    game.board[8][4] = EMPTY;  // the arriving ball's field
    game.board[8][6] = EMPTY;  // the moving ball's target
    game.board[8][5] = ORANGE;
    game.board[8][7] = ORANGE;
    // Two fields are free once the ball has moved, and both arrivals are white, so the row closes
    // whichever of them lands on (8, 4). The third colour finds no field.
    game.incoming[0] = game.incoming[1] = WHITE;
    game.score = 0;
    ClickBallOn(8, 7);
    ClickField(8, 6);
    ASSERT_EQ(t.state, GS_MOVING);
    ASSERT_TRUE(RunUntil(GS_ARRIVING, 100));
    ASSERT_EQ(t.newCount, 2) << "the arriving balls take (8, 4) and the field the ball left";
    EXPECT_EQ(game.board[8][4], WHITE);
    ASSERT_TRUE(RunUntil(GS_EXPLODING, 100));
    // The points are there as soon as the burst begins, before its waves have run out.
    EXPECT_EQ(game.score, 10);
    ASSERT_TRUE(RunUntil(GS_WAIT, 2000));
    for (int col = 0; col < 5; col++) EXPECT_EQ(game.board[8][col], EMPTY);
}

namespace {

// A table full but for (0, 0), (0, 1) and (1, 0), in a pattern where no two neighbours match:
// neither the move of (1, 1) to (1, 0) nor three new orange balls can make five in a row, so
// the arrivals fill the table. No launch is left.
void AllButThreeFields()
{
    // Neighbours differ by 1 along a row, 3 along a column, and 4 or 2 along the diagonals, modulo
    // 7, so none are equal. For example (1, 1) gets 1 + 4 = 5, (1, 2) gets 6 and (2, 1) gets 1 + 7
    // % 7 = 1.
    for (int row = 0; row < 9; row++)
        for (int col = 0; col < 9; col++) game.board[row][col] = (COLORS)(1 + (col + 3 * row) % 7);
    game.board[0][0] = EMPTY;
    game.board[0][1] = EMPTY;
    game.board[1][0] = EMPTY;
    game.launches = 0;
    // With 78 balls on the table, the move changes no count and these three bring it to 81.
    game.incoming[0] = game.incoming[1] = game.incoming[2] = ORANGE;
}

}  // namespace

TEST_F(GameTest, TheLastFreeFieldEndsTheGameAndANewOneBegins)
{
    const char* rows[9] = {ROWS_EMPTY};
    SetBoard(rows);
    AllButThreeFields();
    // Any score other than 0 will do; it shows below that the new game resets it.
    game.score = 77;
    ClickBallOn(1, 1);
    ClickField(1, 0);
    ASSERT_EQ(t.state, GS_MOVING);
    ASSERT_TRUE(RunUntil(GS_ARRIVING, 100));
    ASSERT_TRUE(RunUntil(GS_WAIT, 100));
    EXPECT_EQ(Balls(), 81);
    // The landing frame itself ends in GS_WAIT with 81 balls; the full table is noticed in the
    // frame after it.
    Frames(1);
    // The full board first stays for the game-over pause, then fades out as before.
    EXPECT_EQ(t.state, GS_GAME_OVER);
    ASSERT_TRUE(RunUntil(GS_FADE_OUT, 200));
    ASSERT_TRUE(RunUntil(GS_FADE_IN, 100));
    EXPECT_EQ(Balls(), 5);
    EXPECT_EQ(game.launches, 1);
    EXPECT_EQ(game.score, 0);
}

TEST_F(GameTest, MenuButtonsByState)
{
    const char* rows[9] = {".........", ".........", ".........", ".........", "....3....",
                           ".........", ".........", ".........", "........."};
    SetBoard(rows);
    ClickBallOn(4, 4);
    ClickField(4, 6);
    ASSERT_EQ(t.state, GS_MOVING);
    ClickButton(sbGameOver);
    EXPECT_EQ(t.state, GS_MOVING) << "CLOSE does nothing while a ball rolls";
    EXPECT_FALSE(quitGame);
    // Unlike CLOSE, NEWGAME is taken while a ball rolls, and the move is dropped.
    ClickButton(sbNewGame);
    EXPECT_EQ(t.state, GS_FADE_OUT);
    EXPECT_EQ(sbMaster.rgba[3], 0.0f);
    const bool soundWasOn = playSound;
    ClickButton(sbSound);
    EXPECT_EQ(playSound, soundWasOn) << "clicks during the fade-out are ignored";
    ASSERT_TRUE(RunUntil(GS_FADE_IN, 100));
    ASSERT_TRUE(RunUntil(GS_WAIT, 100));

    ClickButton(sbSound);
    EXPECT_FALSE(playSound);
    // The switch has one button for each state: once the sound is off, the click has to go to
    // sbSoundOff to turn it on again.
    ClickButton(sbSoundOff);
    EXPECT_TRUE(playSound);

    // With the game waiting, CLOSE starts the same fade-out as NEWGAME; quitGame is what tells the
    // two apart.
    ClickButton(sbGameOver);
    EXPECT_EQ(t.state, GS_FADE_OUT);
    EXPECT_TRUE(quitGame);
}

TEST_F(GameTest, TheLaunchButtonArmsAndDisarms)
{
    const char* rows[9] = {".........", ".........", ".........", ".........", "....3....",
                           ".........", ".........", ".........", "........."};
    SetBoard(rows);
    ClickButton(sbLaunch);
    // game.rrr is false while a launch is armed and true otherwise.
    EXPECT_FALSE(game.rrr);
    EXPECT_NE(sbLaunch.fadeCount, 0) << "the armed button blinks";
    ClickBallOn(4, 4);
    EXPECT_EQ(t.state, GS_AIMING);
    EXPECT_TRUE(fire[0].active);
    // A second click takes back both the arming and the aim already begun, with its fire effect.
    ClickButton(sbLaunch);
    EXPECT_TRUE(game.rrr);
    EXPECT_EQ(t.state, GS_WAIT);
    EXPECT_FALSE(fire[0].active);
    // The blinking may stop at any alpha, so disarming has to make the button fully opaque again.
    EXPECT_EQ(sbLaunch.rgba[3], 1.0f);

    game.launches = 0;
    ClickButton(sbLaunch);
    EXPECT_TRUE(game.rrr) << "no launch left: the button does nothing";
}

TEST_F(GameTest, AnArmedLaunchSurvivesANewGame)
{
    const char* rows[9] = {ROWS_EMPTY};
    SetBoard(rows);
    ClickButton(sbLaunch);
    ASSERT_FALSE(game.rrr);
    ClickButton(sbNewGame);
    ASSERT_EQ(t.state, GS_FADE_OUT);
    ASSERT_TRUE(RunUntil(GS_FADE_IN, 100));
    ASSERT_TRUE(RunUntil(GS_WAIT, 100));
    EXPECT_FALSE(game.rrr);
    EXPECT_NE(sbLaunch.fadeCount, 0) << "the button still blinks";
    int ball = -1;
    for (int i = 0; i < 81 && ball < 0; i++)
        if ((&game.board[0][0])[i] != EMPTY) ball = i;
    ASSERT_GE(ball, 0);
    game.launches = 1;
    t.Init();  // a known board: clear and place one ball where the camera sees it
    // SetBoard leaves game.rrr alone, so the launch armed in the old game is still armed here.
    SetBoard(rows);
    game.board[4][4] = GREEN;
    ClickBallOn(4, 4);
    EXPECT_EQ(t.state, GS_AIMING) << "the next ball clicked is aimed";
}

TEST_F(GameTest, AMoveEndingInALineHandsItsSoundToTheFirstBurst)
{
    const char* rows[9] = {".........", ".........", ".........", "..1......", "11.11....",
                           ".........", ".........", ".........", "........."};
    SetBoard(rows);
    ASSERT_NE(sound, nullptr);
    ClickBallOn(3, 2);
    ClickField(4, 2);
    ASSERT_EQ(t.state, GS_MOVING);
    for (int i = 0; i < 100 && t.state == GS_MOVING; i++) Frames(1);
    ASSERT_EQ(t.state, GS_EXPLODING);
    // Without an OpenAL source the id is 0 and there is nothing to ask.
    if (sound->sources[0].id) {
        // Source 0 now sounds the first burst; the step sound was stopped, not played again.
        ALint buffer = 0;
        alGetSourcei(sound->sources[0].id, AL_BUFFER, &buffer);
        EXPECT_EQ((ALuint)buffer, sound->buffers[1]);
    }
}

TEST_F(GameTest, ALaunchFliesSpinsTheTableAndLands)
{
    const char* rows[9] = {".........", ".........", ".........", ".........", "....3....",
                           ".........", ".........", ".........", "........."};
    SetBoard(rows);
    // This spends the one launch a new game starts with.
    ClickButton(sbLaunch);
    ClickBallOn(4, 4);
    ClickField(0, 8);
    ASSERT_EQ(t.state, GS_LAUNCHING);
    bool spun = false;
    int frames = 0;
    while (t.state == GS_LAUNCHING && frames++ < 3000) {
        Frames(1, 0.5f);
        // The spin is noted in each frame because it covers only part of the time and need not
        // match the flight.
        spun = spun || matrixMode;
    }
    EXPECT_TRUE(spun) << "the table spins during the flight";
    // A landing that makes no line brings new balls, just as a move does.
    EXPECT_EQ(t.state, GS_ARRIVING);
    EXPECT_EQ(game.board[0][8], BLUE);
    EXPECT_TRUE(game.board[4][4] == EMPTY || !NotCreatingOn(4, 4))
        << "the launch field is free, unless a new ball arrives on it";
    EXPECT_EQ(game.launches, 0);
    EXPECT_TRUE(game.rrr);
    // The spin can outlast the flight, so it is run to its end before the view is checked.
    for (int i = 0; i < 1000 && matrixMode; i++) Frames(1, 0.5f);
    EXPECT_FALSE(matrixMode);
    // One full turn: the view is back where it was.
    EXPECT_NEAR(std::cos(count), 0.0f, 1e-4f);
    // Cosine 0 and sine -1 mean a quarter turn backwards, whatever number of whole turns count has
    // gathered.
    EXPECT_NEAR(std::sin(count), -1.0f, 1e-4f);
}

TEST_F(GameTest, ALaunchOntoALineExplodes)
{
    const char* rows[9] = {".........", ".........", ".........", ".........", "....3....",
                           ".........", ".........", ".........", "3333....."};
    SetBoard(rows);
    ClickButton(sbLaunch);
    ClickBallOn(4, 4);
    ClickField(8, 4);
    ASSERT_EQ(t.state, GS_LAUNCHING);
    // The landing ball is the fifth in the row, so the burst follows without any arrivals, and the
    // table ends empty.
    ASSERT_TRUE(RunUntil(GS_EXPLODING, 3000, 0.5f));
    ASSERT_TRUE(RunUntil(GS_WAIT, 3000));
    EXPECT_EQ(Balls(), 0);
    EXPECT_EQ(game.score, 10);
}

namespace {

bool SourcePlaying(int k)
{
    // No sound object or no source counts as silent, so a test that expects silence also passes
    // without audio.
    if (!sound || !sound->sources[k].id) return false;
    ALint state = 0;
    alGetSourcei(sound->sources[k].id, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

}  // namespace

// The one frame in which the last arrival has filled the table: a ball click's picking pass
// finds the table full and starts the fade-out, and the click must leave it so.
TEST_F(GameTest, ABallClickedAsTheTableFillsEndsTheGame)
{
    // Both passes share one game. The second starts during the new game's fade-in, which SetBoard
    // cuts short.
    for (const bool armed : {false, true}) {
        SCOPED_TRACE(armed ? "launch armed" : "move mode");
        // A move and three arrivals fill the table; the state is then GS_WAIT with 81 balls
        // for one frame.
        const char* rows[9] = {ROWS_EMPTY};
        SetBoard(rows);
        AllButThreeFields();
        ClickBallOn(1, 1);
        ClickField(1, 0);
        ASSERT_EQ(t.state, GS_MOVING);
        ASSERT_TRUE(RunUntil(GS_ARRIVING, 100));
        ASSERT_TRUE(RunUntil(GS_WAIT, 100));
        ASSERT_EQ(Balls(), 81);
        // Arming is set only now, since the move that fills the table needs the launch disarmed.
        game.rrr = !armed;
        const int selected = t.selected;
        // The landing's own sound (a quarter second) may still ring after the quick test frames;
        // what counts is that the click starts none.
        if (sound && sound->sources[0].id) sound->sources[0].Stop();
        ClickBallOn(4, 4);
        EXPECT_EQ(t.state, GS_GAME_OVER) << "the full table ends the game";
        EXPECT_EQ(t.selected, selected) << "the click selects nothing";
        EXPECT_FALSE(fire[0].active) << "and aims at nothing";
        EXPECT_FALSE(SourcePlaying(0));
        // The game-over pause runs out in the fade-out; clicks during the fade-out change nothing.
        ASSERT_TRUE(RunUntil(GS_FADE_OUT, 200));
        // A few frames take the alpha away from its starting value, so that a click restarting the
        // fade would show.
        Frames(3);
        const float alpha = sbMaster.rgba[3];
        ClickBallOn(2, 2);
        ClickField(0, 0);
        EXPECT_EQ(t.state, GS_FADE_OUT);
        EXPECT_EQ(t.selected, selected);
        EXPECT_EQ(sbMaster.rgba[3], alpha);
        ASSERT_TRUE(RunUntil(GS_FADE_IN, 100)) << "a new game follows";
        EXPECT_EQ(Balls(), 5);
        // SetBoard does not reset the arming, and the next pass begins with an ordinary move.
        game.rrr = true;
    }
}

// A new game, whatever the old one was doing, stops its crackle at once and leaves no light,
// effect or sound of it running.
TEST_F(GameTest, ANewGameLeavesNothingOfTheOldOneRunning)
{
    ASSERT_NE(sound, nullptr);
    // SourcePlaying is false without a source, so the checks for silence would prove nothing if
    // this failed.
    ASSERT_NE(sound->sources[0].id, 0u) << "OpenAL's null device gives the game its sources";
    struct Case {
        const char* name;
        int flightFrames;  // -1: aiming only; else frames of the launch (at a step of 0.5)
        bool untilSpin;    // go on until the table spins
    };
    const Case cases[] = {
        {"aiming", -1, false},
        {"fireball in flight", 6, false},
        {"table spinning", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* rows[9] = {ROWS_EMPTY};
        SetBoard(rows);
        game.board[4][4] = BLUE;
        // The case before may have used the launch, left it armed or turned the view; SetBoard
        // restores none of these.
        game.launches = 1;
        game.rrr = true;
        count = kStartViewAngle;
        ClickButton(sbLaunch);
        ClickBallOn(4, 4);
        ASSERT_EQ(t.state, GS_AIMING);
        Frames(3);
        ASSERT_TRUE(SourcePlaying(0)) << "the aimed ball crackles";
        if (c.flightFrames >= 0) {
            ClickField(0, 8);
            ASSERT_EQ(t.state, GS_LAUNCHING);
            Frames(c.flightFrames, 0.5f);
            // How long the flight lasts before the spin begins is not fixed here, so the frames
            // run until it starts, 500 at most.
            for (int i = 0; c.untilSpin && i < 500 && !matrixMode; i++) Frames(1, 0.5f);
            if (c.untilSpin) {
                ASSERT_TRUE(matrixMode);
                Frames(10, 0.5f);
                ASSERT_TRUE(matrixMode) << "still spinning when NEWGAME is clicked";
            }
            ASSERT_EQ(t.state, GS_LAUNCHING);
        }

        ClickButton(sbNewGame);
        ASSERT_EQ(t.state, GS_FADE_OUT);
        // No frame has been stepped since the click, so the click itself must have stopped the
        // sound.
        EXPECT_FALSE(SourcePlaying(0)) << "the crackle stops with the click";
        ASSERT_TRUE(RunUntil(GS_FADE_IN, 200));
        ASSERT_TRUE(RunUntil(GS_WAIT, 200));
        // Twenty frames more give anything left over from the old game time to show itself.
        Frames(20);
        for (int k = 0; k < 8; k++) {
            EXPECT_FALSE(SourcePlaying(k)) << "source " << k;
            EXPECT_FALSE(fire[k].active) << "effect " << k;
        }
        // The lights are read as the last frame left them; GL_LIGHT0 is not part of this check.
        for (int k = 1; k <= 7; k++) EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + k)) << "light " << k;
        EXPECT_FALSE(matrixMode) << "the old launch's spin is over";
        EXPECT_EQ(matrixCount, 0.0f);
        EXPECT_EQ(count, kStartViewAngle) << "the new game looks at the table from the start";
        EXPECT_EQ(game.launches, 1);
        // An armed launch outlives a new game, so it is disarmed by hand and the button's blinking
        // stopped before the next case.
        game.rrr = true;
        sbLaunch.Fade(0, 0, 0);
    }
}
