// game_end.cpp -- the end of a game in the real game on real Mesa: the three ways a game ends
// and enters the high-score table, the game-over pause of a full board, the table shown over a
// paused game, and the input that opens and closes it.
#include "gl/game_support.h"

#include "audio/3DSound.h"
#include "effects/Explosion.h"
#include "effects/Overlay.h"
#include "platform/Platform.h"
#include "play/Scene.h"
#include "play/GameOver.h"
#include "rules/HiScoreFile.h"
#include "rules/PlayerName.h"
#include "rules/SavedGame.h"
#include "rules/Score.h"
#include "play/Turn.h"
#include "core/Globals.h"
#include "shell/MainLoop.h"
#include "shell/WinProc.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

const unsigned kKeyH = PK_A + 7;

class GameEnd : public GameTest {
public:
    // For the situations of the tests, set up by plain functions.
    using GameTest::ClickBallOn;
    using GameTest::ClickButton;
    using GameTest::ClickField;
    using GameTest::Frames;
    using GameTest::RunUntil;

protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // One scratch table per test process (game_start): start each test from none.
        std::remove(hiScorePath);
    }

    HiScoreTable Stored()
    {
        HiScoreTable table;
        HiScoreReadFile(hiScorePath, table);
        return table;
    }
    std::vector<int> StoredPoints()
    {
        HiScoreTable table = Stored();
        std::vector<int> p;
        for (int i = 0; i < table.count; i++) p.push_back(table.entries[i].points);
        return p;
    }

    void Key(unsigned key) { WinProc(window, PM_KEYDOWN, key, 0); }

public:
    // The ball of FreshGame's board on its way to (row, col): a few frames into `state`.
    void MoveCentreBall(int row, int col, int state)
    {
        ClickBallOn(4, 4);
        ClickField(row, col);
        RunUntil(state, 200);
        Frames(3);
    }

    // A board without a line and without a free field, waiting.
    void FillBoard()
    {
        const char* rows[9] = {".........", ".........", ".........", ".........", ".........",
                               ".........", ".........", ".........", "........."};
        SetBoard(rows);
        for (int row = 0; row < 9; row++)
            for (int col = 0; col < 9; col++) game.board[row][col] = (COLORS)(1 + (col + 3 * row) % 7);
    }
    // That board as a game's last arrivals leave it: the game is over, its pause begun.
    void FullBoard()
    {
        FillBoard();
        StartWaiting();
    }

protected:
    // A new game that waits, with points and turns of its own.
    void FreshGame(int points, int turnsPlayed)
    {
        t.Init();
        quitGame = false;
        game.rrr = true;
        const char* rows[9] = {".........", ".........", ".........", ".........", "....3....",
                               ".........", ".........", ".........", "........."};
        SetBoard(rows);
        game.score = points;
        game.turns = turnsPlayed;
    }
};

}  // namespace

TEST_F(GameEnd, AFullBoardEntersTheGameAndHoldsGameOverBeforeTheFade)
{
    FreshGame(77, 0);
    // The last free field taken by the arrivals after a real move: one turn.
    FillBoard();
    game.board[0][0] = game.board[0][1] = game.board[1][0] = EMPTY;
    game.incoming[0] = game.incoming[1] = game.incoming[2] = ORANGE;
    game.launches = 0;
    ClickBallOn(1, 1);
    ClickField(1, 0);
    ASSERT_EQ(t.state, GS_MOVING);
    ASSERT_TRUE(RunUntil(GS_ARRIVING, 100));
    ASSERT_TRUE(RunUntil(GS_GAME_OVER, 100));
    EXPECT_EQ(gameEnd, GE_BOARD_FULL);
    EXPECT_EQ(gameOverRank, 1);
    HiScoreTable table = Stored();
    ASSERT_EQ(table.count, 1);
    EXPECT_EQ(table.entries[0].points, 77);
    EXPECT_EQ(table.entries[0].date, Today());
    EXPECT_EQ(table.entries[0].turns, 1);

    // The pause lasts its four seconds of game time, the points stay, then the fade follows.
    int frames = 1;
    while (t.state == GS_GAME_OVER && frames < 1000) {
        Frames(1);
        frames++;
        ASSERT_EQ(game.score, 77);
    }
    EXPECT_EQ(frames, (int)kGameOverPause);
    EXPECT_EQ(t.state, GS_FADE_OUT);
    ASSERT_TRUE(RunUntil(GS_FADE_IN, 100));
    EXPECT_EQ(Balls(), 5);
    EXPECT_EQ(game.score, 0);
    EXPECT_EQ(game.turns, 0);
    EXPECT_EQ(gameEnd, GE_RUNNING);
    EXPECT_EQ(StoredPoints(), std::vector<int>{77}) << "the game entered once";
}

TEST_F(GameEnd, TheGameOverPauseEndsOnAClickOrAKey)
{
    int x, y;
    FieldPixel(4, 4, 0.5f, &x, &y);
    struct Case {
        const char* name;
        int clickX, clickY;  // or a key
        unsigned key;
        int state;  // afterwards
        bool quits;
    };
    const Case cases[] = {
        {"a click on the board", x, y, 0, GS_FADE_OUT, false},
        {"a click on NEWGAME", sbNewGame.x + 3, sbNewGame.y + 3, 0, GS_FADE_OUT, false},
        {"a click on SOUND", sbSound.x + 3, sbSound.y + 3, 0, GS_FADE_OUT, false},
        {"a click on CLOSE", sbGameOver.x + 3, sbGameOver.y + 3, 0, GS_FADE_OUT, true},
        {"Space", -1, -1, PK_SPACE, GS_FADE_OUT, false},
        {"Enter", -1, -1, PK_RETURN, GS_FADE_OUT, false},
        {"the letter N of NEWGAME", -1, -1, PK_A + 13, GS_FADE_OUT, false},
        {"the plus key", -1, -1, PK_PLUS, GS_GAME_OVER, false},
        {"the trophy opens the table instead", sbHiScore.x + 3, sbHiScore.y + 3, 0, GS_GAME_OVER, false},
    };
    int points = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FreshGame(points++, 4);
        FullBoard();
        Frames(1);
        ASSERT_EQ(t.state, GS_GAME_OVER);
        const float left = gameOverTime;
        if (c.clickX >= 0)
            ClickAt(c.clickX, c.clickY);
        else
            Key(c.key);
        EXPECT_EQ(t.state, c.state);
        EXPECT_EQ(quitGame, c.quits);
        if (t.state == GS_GAME_OVER) {
            EXPECT_EQ(gameOverTime, left);
        }
        CloseHiScores();
    }
    EXPECT_EQ(Stored().count, (int)(sizeof cases / sizeof cases[0])) << "each game entered once";
}

TEST_F(GameEnd, ANewGameEntersTheGameItEnds)
{
    FreshGame(120, 3);
    ClickButton(sbNewGame);
    ASSERT_EQ(t.state, GS_FADE_OUT);
    EXPECT_EQ(gameEnd, GE_NEW_GAME);
    HiScoreTable table = Stored();
    ASSERT_EQ(table.count, 1);
    EXPECT_EQ(table.entries[0].points, 120);
    EXPECT_EQ(table.entries[0].turns, 3);
    ClickButton(sbNewGame);  // ignored during the fade-out
    ASSERT_TRUE(RunUntil(GS_FADE_IN, 100));
    ClickButton(sbNewGame);  // the new game has no points: it does not enter
    ASSERT_TRUE(RunUntil(GS_FADE_IN, 100));
    EXPECT_EQ(StoredPoints(), std::vector<int>{120});
}

TEST_F(GameEnd, ClosingTheProgramKeepsTheRunningGameForTheNextStart)
{
    struct Case {
        const char* name;
        bool closeButton;    // the overlay's CLOSE and its fade, or the window's close request
        bool anotherKept;    // another copy of the game kept its game in the folder first
        int points;
        int exitCode;
        std::vector<int> stored;  // the table after the program ended
    };
    const Case cases[] = {
        {"the window closes", false, false, 300, 0, {}},
        {"the close button", true, false, 250, 1, {}},
        {"another game is kept already: this one enters the table", false, true, 200, 0, {200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(savedGamePath);
        std::remove(hiScorePath);
        if (!window) {
            window = StartGame(width, height, true, videoDriver);
            ASSERT_NE(window, nullptr);
        }
        FreshGame(c.points, 6);
        const Game played = game;
        Game other = played;
        other.score = 999;
        if (c.anotherKept) {
            ASSERT_TRUE(KeepSavedGame(savedGamePath, other, 0));
        }
        count = 0.75f;  // the table turned by the player
        if (c.closeButton) {
            ClickButton(sbGameOver);
            ASSERT_TRUE(quitGame);
            // The frame in which the square turns black posts the quit message.
            for (int i = 0; i < 200 && sbMaster.rgba[3] <= 1.0f; i++) Frames(1);
        } else {
            WinProc(window, PM_CLOSE, 0, 0);
        }
        // The main loop takes the quit message, as it does in the program.
        EXPECT_EQ(MainLoop(), c.exitCode);
        PlatformShutdown();
        window = nullptr;
        EXPECT_EQ(StoredPoints(), c.stored);

        // The next start goes on with the kept game: board, preview, points, turns, launches
        // and the view's angle.
        game = Game{};
        game.rrr = true;
        window = StartGame(width, height, true, videoDriver);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(game == (c.anotherKept ? other : played));
        EXPECT_EQ(count, c.anotherKept ? 0.0f : 0.75f);
        EXPECT_EQ(t.state, GS_FADE_IN);
        EXPECT_FALSE(std::ifstream(savedGamePath).good()) << "taken up: a second start begins anew";
        count = kStartViewAngle;
    }
}

TEST_F(GameEnd, AGameThatEndedIsNotKept)
{
    // A full board has entered the table; a new game asked for has entered it too.
    for (const bool newGame : {false, true}) {
        SCOPED_TRACE(newGame ? "a new game asked for" : "a full board");
        std::remove(savedGamePath);
        std::remove(hiScorePath);
        if (!window) {
            window = StartGame(width, height, true, videoDriver);
            ASSERT_NE(window, nullptr);
        }
        FreshGame(120, 4);
        if (newGame) {
            ClickButton(sbNewGame);
        } else {
            FullBoard();
            Frames(1);
            ASSERT_EQ(t.state, GS_GAME_OVER);
        }
        WinProc(window, PM_CLOSE, 0, 0);
        EXPECT_EQ(MainLoop(), 0);
        PlatformShutdown();
        window = nullptr;
        EXPECT_EQ(StoredPoints(), std::vector<int>{120}) << "entered once";
        EXPECT_FALSE(std::ifstream(savedGamePath).good());
    }
}

TEST_F(GameEnd, ThePausedGameStandsStillAndGoesOnWithoutAJump)
{
    // What moves in a game: the balls, the effects, the fades, the spin and the game-over pause.
    const size_t kSnapshotHead = 15;  // the values before the board
    auto snapshot = [] {
        std::vector<float> s = {
            t.ballX,      t.ballY, t.ballZ,         (float)t.step, (float)t.state, ballSize, nextRot, sbMaster.rgba[3],
            gameOverTime, r.angle, (float)r.landed, matrixCount,   count,          cat,      qat};
        for (int i = 0; i < 81; i++) s.push_back((float)(&game.board[0][0])[i]);
        for (const Explosion& e : fire) {
            s.push_back(e.glow);
            s.push_back(e.active);
            for (const Particle& p : e.particles) {
                s.push_back(p.dist);
                s.push_back(p.alpha);
            }
        }
        return s;
    };
    struct Situation {
        const char* name;
        void (*setUp)(GameEnd&);
    };
    const Situation situations[] = {
        {"a bouncing ball",
         [](GameEnd& g) {
             g.ClickBallOn(4, 4);
             g.Frames(5);
         }},
        {"a rolling ball", [](GameEnd& g) { g.MoveCentreBall(4, 0, GS_MOVING); }},
        {"growing balls", [](GameEnd& g) { g.MoveCentreBall(4, 3, GS_ARRIVING); }},
        {"a line bursting",
         [](GameEnd& g) {
             for (int col = 0; col < 4; col++) game.board[8][col] = BLUE;
             g.MoveCentreBall(8, 4, GS_EXPLODING);
         }},
        {"a launch spinning the table",
         [](GameEnd& g) {
             g.ClickButton(sbLaunch);
             g.ClickBallOn(4, 4);
             g.ClickField(0, 8);
             for (int i = 0; i < 2000 && !matrixMode; i++) g.Frames(1, 0.5f);
             g.Frames(2, 0.5f);
         }},
        {"a landed fireball whose light dies",
         [](GameEnd& g) {
             g.ClickButton(sbLaunch);
             g.ClickBallOn(4, 4);
             g.ClickField(0, 8);
             for (int i = 0; i < 3000 && !r.landed; i++) g.Frames(1, 0.5f);
             g.Frames(2, 0.5f);
         }},
        {"the fade-in",
         [](GameEnd& g) {
             t.Init();
             sbMaster.rgba[3] = 1.0f;
             g.Frames(3);
         }},
        {"the game-over pause",
         [](GameEnd& g) {
             g.FullBoard();
             g.Frames(3);
         }},
    };
    for (const Situation& s : situations) {
        SCOPED_TRACE(s.name);
        FreshGame(0, 0);
        s.setUp(*this);
        const int state = t.state;
        ASSERT_NE(state, GS_WAIT);
        // The frames of the main loop: a frame, then its time becomes the next time step.
        auto loopFrames = [](int n) {
            for (int i = 0; i < n; i++) {
                RenderScene();
                ComputeTimeStep(1.0 / 32);
            }
        };
        loopFrames(1);
        Key(kKeyH);
        ASSERT_TRUE(hiScoresShown);
        const std::vector<float> atOpen = snapshot();
        loopFrames(3);
        const std::vector<float> before = snapshot();
        // The first frames drawn under the table hold the game still already. (The sparks'
        // looks and the ends of their paths follow a frame or two late; they catch up there
        // and change no more.)
        for (size_t i = 0; i < kSnapshotHead + 81; i++)
            EXPECT_EQ(before[i], atOpen[i]) << "value " << i << " moved in the first paused frames";
        loopFrames(60);
        const std::vector<float> paused = snapshot();
        for (size_t i = 0; i < before.size(); i++)
            EXPECT_EQ(paused[i], before[i]) << "value " << i << " moved while the table was shown";
        EXPECT_EQ(t.state, state);

        Key(PK_SPACE);  // any key closes the table, and does nothing else
        ASSERT_FALSE(hiScoresShown);
        EXPECT_EQ(t.state, state);
        loopFrames(2);
        EXPECT_EQ(matrixDelta, 1.0f) << "one frame's time step, no more";
        EXPECT_NE(snapshot(), before) << "the game goes on";
        // Out of the spin, a table turned by hand and the launch's spin keep their own time.
        matrixMode = false;
        matrixCount = 0;
        count = kStartViewAngle;
    }
}

TEST_F(GameEnd, TheTableOpensFromTheTrophyOrHAndAnyClickOrKeyClosesIt)
{
    FreshGame(0, 0);
    struct Case {
        const char* name;
        bool rightButton;
        int x, y;
        unsigned key;  // 0: a click
    };
    int bx, by;
    FieldPixel(4, 4, 0.5f, &bx, &by);
    const Case closers[] = {
        {"a left click on a ball", false, bx, by, 0},
        {"a left click on NEWGAME", false, sbNewGame.x + 4, sbNewGame.y + 4, 0},
        {"a right click", true, bx, by, 0},
        {"Escape", false, 0, 0, PK_ESCAPE},
        {"H again", false, 0, 0, kKeyH},
        {"a key of no meaning", false, 0, 0, PK_OTHER},
        // The keys of play: none of them acts while the table is shown.
        {"an arrow", false, 0, 0, PK_LEFT},
        {"Space", false, 0, 0, PK_SPACE},
        {"Enter", false, 0, 0, PK_RETURN},
        {"the letter N of NEWGAME", false, 0, 0, PK_A + 13},
        {"the letter S of SOUND", false, 0, 0, PK_A + 18},
    };
    for (const Case& c : closers) {
        SCOPED_TRACE(c.name);
        for (bool byKey : {false, true}) {
            if (byKey)
                Key(kKeyH);
            else
                ClickButton(sbHiScore);
            ASSERT_TRUE(hiScoresShown);
            const bool sound = playSound;
            const bool cursor = cursorShown;
            const int field = cursorField;
            if (c.key)
                Key(c.key);
            else if (c.rightButton)
                WinProc(window, PM_RBUTTONDOWN, 0, PlatformPackParam(c.x, c.y));
            else
                ClickAt(c.x, c.y);
            EXPECT_FALSE(hiScoresShown);
            // The click or key that closes the table does nothing else.
            EXPECT_EQ(t.state, GS_WAIT);
            EXPECT_FALSE(rotating);
            EXPECT_EQ(playSound, sound);
            EXPECT_FALSE(quitGame);
            EXPECT_EQ(cursorShown, cursor);
            EXPECT_EQ(cursorField, field);
        }
    }
    // Not during the fade-out, whose clicks count for nothing.
    ClickButton(sbNewGame);
    ASSERT_EQ(t.state, GS_FADE_OUT);
    ClickButton(sbHiScore);
    Key(kKeyH);
    EXPECT_FALSE(hiScoresShown);
}

TEST_F(GameEnd, TheTableShowsOtherGamesAndMarksThisRunsNewest)
{
    // Another game of the same player left two entries, one of them the same as ours will be.
    HiScoreTable merged;
    int rank;
    const HiScoreEntry older[2] = {{500, 20250101, 9}, {100, Today(), 5}};
    ASSERT_TRUE(HiScoreAddToFile(hiScorePath, older, 2, merged, rank));
    FreshGame(100, 5);
    ClickButton(sbNewGame);
    ASSERT_TRUE(RunUntil(GS_FADE_IN, 100));
    ASSERT_TRUE(RunUntil(GS_WAIT, 100));
    // Meanwhile a game running beside this one ends with more.
    const HiScoreEntry beside = {800, Today(), 12};
    ASSERT_TRUE(HiScoreAddToFile(hiScorePath, &beside, 1, merged, rank));

    ClickButton(sbHiScore);
    ASSERT_TRUE(hiScoresShown);
    ASSERT_EQ(shownTable.count, 4);
    EXPECT_EQ(shownTable.entries[0].points, 800) << "read afresh when it opens";
    EXPECT_EQ(shownNewest, 3) << "ours is the later of the two equal games";
    CloseHiScores();

    // A table that cannot be written: the game says so and goes on; its game is shown and
    // written with the next one that can be.
    const char* path = hiScorePath;
    const std::string nowhere = std::string(path) + ".missing/" + "hiscore.txt";
    hiScorePath = nowhere.c_str();
    FreshGame(250, 7);
    testing::internal::CaptureStderr();
    ClickButton(sbNewGame);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("could not be saved"), std::string::npos) << said;
    ASSERT_TRUE(RunUntil(GS_FADE_IN, 100));
    hiScorePath = path;
    Key(kKeyH);
    ASSERT_EQ(shownTable.count, 5);
    EXPECT_EQ(shownTable.entries[2].points, 250);
    EXPECT_EQ(shownNewest, 2);
    EXPECT_EQ(StoredPoints(), (std::vector<int>{800, 500, 100, 100})) << "not written yet";
    Key(kKeyH);
    FreshGame(60, 2);
    ClickButton(sbNewGame);
    EXPECT_EQ(StoredPoints(), (std::vector<int>{800, 500, 250, 100, 100, 60}));
}

TEST_F(GameEnd, ATableThatCouldNotBeWrittenSaysWhyUntilItsGamesAreWritten)
{
    // A folder in the table's place: even root cannot write the table there.
    const char* path = hiScorePath;
    const std::string blocked = std::string(path) + ".blocked";
    ASSERT_TRUE(std::filesystem::create_directories(blocked + "/hiscore.txt"));
    const std::string at = blocked + "/hiscore.txt";
    hiScorePath = at.c_str();
    FreshGame(250, 7);
    testing::internal::CaptureStderr();
    ClickButton(sbNewGame);
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(RunUntil(GS_FADE_IN, 100));
    Key(kKeyH);
    ASSERT_TRUE(hiScoresShown);
    EXPECT_STREQ(shownNotice, "NOT SAVED: something that is no regular file has its name");
    ASSERT_EQ(shownTable.count, 1) << "the game is shown all the same";
    EXPECT_STREQ(shownTable.entries[0].name, PlayerName());
    Key(kKeyH);

    // Written with the next game that can be: the line goes.
    hiScorePath = path;
    FreshGame(60, 2);
    ClickButton(sbNewGame);
    ASSERT_TRUE(RunUntil(GS_FADE_IN, 100));
    Key(kKeyH);
    EXPECT_STREQ(shownNotice, "");
    EXPECT_EQ(StoredPoints(), (std::vector<int>{250, 60}));
    Key(kKeyH);
    std::filesystem::remove_all(blocked);
}
