// game_help.cpp -- the help page in the real game on real Mesa: F1 and '?' open it over a paused
// game, any key or click closes it and does nothing else; the first start's hint, shown once in
// a game folder and kept in the player's options file.
#include "gl/game_support.h"

#include "audio/3DSound.h"
#include "core/Globals.h"
#include "effects/Explosion.h"
#include "effects/Overlay.h"
#include "platform/Platform.h"
#include "play/GameOver.h"
#include "play/Help.h"
#include "play/Scene.h"
#include "play/Turn.h"
#include "render/Draw.h"
#include "render/Texture.h"
#include "shell/MainLoop.h"
#include "shell/Options.h"
#include "shell/WinProc.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class Help : public GameTest {
public:
    // For the situations of the tests, set up by plain functions.
    using GameTest::ClickBallOn;
    using GameTest::ClickField;
    using GameTest::Frames;
    using GameTest::RunUntil;

protected:
    void Key(unsigned key) { WinProc(window, PM_KEYDOWN, key, 0); }

    // A new game that waits with one ball in the middle.
    void FreshGame()
    {
        t.Init();
        game.rrr = true;
        const char* rows[9] = {".........", ".........", ".........", ".........", "....3....",
                               ".........", ".........", ".........", "........."};
        SetBoard(rows);
    }

    // The frames of the main loop: a frame, then its time becomes the next time step.
    static void LoopFrames(int n)
    {
        for (int i = 0; i < n; i++) {
            RenderScene();
            ComputeTimeStep(1.0 / 32);
        }
    }
};

}  // namespace

TEST_F(Help, F1AndTheQuestionMarkOpenThePageAndAnyKeyOrClickClosesIt)
{
    FreshGame();
    int bx, by;
    FieldPixel(4, 4, 0.5f, &bx, &by);
    struct Case {
        const char* name;
        bool rightButton;
        int x, y;
        unsigned key;  // 0: a click
    };
    const Case closers[] = {
        {"a left click on a ball", false, bx, by, 0},
        {"a left click on NEWGAME", false, sbNewGame.x + 4, sbNewGame.y + 4, 0},
        {"a left click on the launch button", false, sbLaunch.x + 4, sbLaunch.y + 4, 0},
        {"a right click", true, bx, by, 0},
        {"Escape", false, 0, 0, PK_ESCAPE},
        {"F1 again", false, 0, 0, PK_F1},
        {"the question mark", false, 0, 0, PK_QUESTION},
        {"a key of no meaning", false, 0, 0, PK_OTHER},
        {"an arrow", false, 0, 0, PK_LEFT},
        {"Space", false, 0, 0, PK_SPACE},
        {"the letter N of NEWGAME", false, 0, 0, PK_A + 13},
        {"the letter S of SOUND", false, 0, 0, PK_A + 18},
        {"the letter H of the table", false, 0, 0, PK_A + 7},
        {"the plus key", false, 0, 0, PK_PLUS},
    };
    for (const Case& c : closers) {
        SCOPED_TRACE(c.name);
        for (unsigned opener : {(unsigned)PK_F1, (unsigned)PK_QUESTION}) {
            Key(opener);
            ASSERT_TRUE(helpShown);
            ASSERT_TRUE(GamePaused());
            EXPECT_EQ(delta, 0.0f);
            const bool sound = playSound, cursor = cursorShown;
            const int field = cursorField;
            const float gamma = displayGamma;
            if (c.key)
                Key(c.key);
            else if (c.rightButton)
                WinProc(window, PM_RBUTTONDOWN, 0, PlatformPackParam(c.x, c.y));
            else
                ClickAt(c.x, c.y);
            EXPECT_FALSE(helpShown);
            EXPECT_FALSE(GamePaused());
            // The click or key that closes the page does nothing else.
            EXPECT_EQ(t.state, GS_WAIT);
            EXPECT_FALSE(rotating);
            EXPECT_FALSE(hiScoresShown);
            EXPECT_TRUE(game.rrr);
            EXPECT_EQ(playSound, sound);
            EXPECT_EQ(cursorShown, cursor);
            EXPECT_EQ(cursorField, field);
            EXPECT_EQ(displayGamma, gamma);
        }
    }
    // Over the high-score table the page takes its place.
    Key(PK_A + 7);
    ASSERT_TRUE(hiScoresShown);
    Key(PK_F1);
    EXPECT_FALSE(hiScoresShown);
    EXPECT_TRUE(helpShown);
    Key(PK_SPACE);
    // Not during the fade-out, whose keys count for nothing.
    ClickButton(sbNewGame);
    ASSERT_EQ(t.state, GS_FADE_OUT);
    Key(PK_F1);
    Key(PK_QUESTION);
    EXPECT_FALSE(helpShown);
}

TEST_F(Help, ThePausedGameStandsStillUnderThePageAndGoesOnWithoutAJump)
{
    struct Situation {
        const char* name;
        void (*setUp)(Help&);
    };
    const Situation situations[] = {
        {"a rolling ball",
         [](Help& g) {
             g.ClickBallOn(4, 4);
             g.ClickField(4, 0);
             g.RunUntil(GS_MOVING, 50);
             g.Frames(3);
         }},
        {"a line bursting",
         [](Help& g) {
             for (int col = 0; col < 4; col++) game.board[8][col] = BLUE;
             g.ClickBallOn(4, 4);
             g.ClickField(8, 4);
             g.RunUntil(GS_EXPLODING, 200);
             g.Frames(3);
         }},
        {"a waiting board, its preview turning", [](Help& g) { g.Frames(3); }},
    };
    auto snapshot = [] {
        std::vector<float> s = {t.ballX, t.ballY, t.ballZ, (float)t.step, (float)t.state, ballSize, nextRot,
                                sbMaster.rgba[3], count};
        for (int i = 0; i < 81; i++) s.push_back((float)(&game.board[0][0])[i]);
        for (const Explosion& e : fire) {
            s.push_back(e.active);
            s.push_back(e.glow);
        }
        return s;
    };
    for (const Situation& sit : situations) {
        SCOPED_TRACE(sit.name);
        FreshGame();
        sit.setUp(*this);
        LoopFrames(1);
        Key(PK_F1);
        ASSERT_TRUE(helpShown);
        EXPECT_FALSE(TurnAtRest()) << "every frame under the page is drawn whole";
        LoopFrames(2);
        const std::vector<float> before = snapshot();
        LoopFrames(60);
        EXPECT_EQ(snapshot(), before) << "something moved while the page was shown";
        EXPECT_EQ(matrixDelta, 0.0f);
        ClickAt(5, 5);
        ASSERT_FALSE(helpShown);
        LoopFrames(2);
        EXPECT_EQ(matrixDelta, 1.0f) << "one frame's time step, no more";
        EXPECT_NE(snapshot(), before) << "the game goes on";
    }
}

// A game folder of its own with the build's pictures and sounds, and the player's options file
// as a first start finds it (none) or as an earlier version of the game left it.
class FirstStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "quill-hint-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        fs::create_directory_symlink(fs::path(QUILL_GAME_DIR) / "Tex", dir / "Tex");
        fs::create_directory_symlink(fs::path(QUILL_GAME_DIR) / "snd", dir / "snd");
        startWithHelpHint = true;
    }
    void TearDown() override
    {
        startWithHelpHint = false;
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    // One start of the program in the folder and its end; whether the hint showed.
    bool StartShowsTheHint()
    {
        window = StartGameIn(dir.c_str(), 640, 480, false, "offscreen", true, true);
        if (!window) {
            ADD_FAILURE() << "no start";
            return false;
        }
        const bool shown = HelpHintShowing();
        EXPECT_EQ(EndGame(), 0);
        window = nullptr;
        return shown;
    }
    std::string Options()
    {
        std::ifstream in(dir / OPTIONS_FILE);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir;
    PlatformWindow* window = nullptr;
};

TEST_F(FirstStart, TheHintShowsOnceInAGameFolderAndTheOptionsKeepThat)
{
    EXPECT_TRUE(StartShowsTheHint()) << "the first start";
    EXPECT_EQ(Options(), "symbols off\nhelp-hint shown\n");
    EXPECT_FALSE(StartShowsTheHint()) << "the second";
    EXPECT_FALSE(StartShowsTheHint());
    // The symbol mode switched later keeps the fact.
    ASSERT_TRUE(WriteSymbolMode((dir / OPTIONS_FILE).c_str(), true));
    EXPECT_EQ(Options(), "symbols on\nhelp-hint shown\n");
    EXPECT_FALSE(StartShowsTheHint());
    EXPECT_TRUE(symbolMode);
    symbolMode = false;
}

TEST_F(FirstStart, AnOptionsFileOfTheFirstVersionKeepsItsSymbolsAndShowsTheHintOnce)
{
    std::ofstream(dir / OPTIONS_FILE) << "symbols on\n";
    EXPECT_TRUE(StartShowsTheHint());
    EXPECT_TRUE(symbolMode) << "the old file still reads";
    EXPECT_EQ(Options(), "symbols on\nhelp-hint shown\n");
    EXPECT_FALSE(StartShowsTheHint());
    symbolMode = false;
}

TEST_F(FirstStart, AFolderThatCannotKeepTheFactShowsTheHintAndSaysWhy)
{
    // A folder in the options file's place: it can be neither read nor replaced.
    fs::create_directory(dir / OPTIONS_FILE);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(StartShowsTheHint());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("help's hint"), std::string::npos) << said;
    EXPECT_TRUE(fs::is_directory(dir / OPTIONS_FILE));
}

TEST_F(FirstStart, TheHintRunsItsSecondsAfterTheFadeAndThePageEndsIt)
{
    window = StartGameIn(dir.c_str(), 640, 480, false, "offscreen", true, true);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(HelpHintShowing());
    ASSERT_EQ(t.state, GS_FADE_IN);
    // The fade from black takes nothing of its time.
    for (int i = 0; i < 2000 && t.state == GS_FADE_IN; i++) {
        delta = matrixDelta = 1;
        RenderScene();
    }
    EXPECT_EQ(helpHintTime, kHelpHintShown);
    // Then six seconds of frames.
    int frames = 0;
    while (HelpHintShowing() && frames < 1000) {
        delta = matrixDelta = 1;
        RenderScene();
        frames++;
    }
    EXPECT_EQ(frames, (int)kHelpHintShown);
    // Opened, the page ends it at once.
    StartHelpHint();
    WinProc(window, PM_KEYDOWN, PK_F1, 0);
    EXPECT_FALSE(HelpHintShowing());
    WinProc(window, PM_KEYDOWN, PK_F1, 0);
    EXPECT_EQ(EndGame(), 0);
    window = nullptr;
}
