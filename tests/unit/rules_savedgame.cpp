// rules_savedgame.cpp -- the kept game's text both ways, its file taken up once and kept only
// where no other game is kept, bad files kept aside; and the one step back of undo.
#include "rules/SavedGame.h"
#include "rules/Table.h"
#include "rules/Undo.h"
#include "support/Boards.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A game that uses every colour and the joker and gives its numbers different values, so that a
// mixed-up field is noticed. It must also be one the parser accepts: armed needs a launch, which
// is why launches is 1.
Game SomeGame()
{
    Game g = {};
    const char* rows[9] = {"1.......J", ".2.......", "..3......", "...4.....", "....5....",
                           ".....6...", "......7..", ".........", "8.......1"};
    SetBoard(g.board, rows);
    const COLORS next[5] = {ORANGE, JOKER, WHITE, GREEN, BLUE};
    for (int i = 0; i < 5; i++) g.incoming[i] = next[i];
    g.score = 1234;
    g.turns = 56;
    g.launches = 1;
    g.rrr = false;  // armed
    return g;
}

// Builds the string from the returned length, so it holds exactly the bytes the formatter
// reported. A length of 0 gives an empty string.
std::string Text(const Game& g, float view)
{
    char text[kSavedGameTextMax];
    const size_t n = FormatSavedGame(g, view, text, sizeof text);
    return std::string(text, n);
}

// Gives each test a folder of its own, so no kept game or .bad file from another test can be found
// there.
class SavedGameFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "quill-kept-XXXXXX").string();
        // mkdtemp replaces the X's in the string it is given, so pattern holds the real folder
        // name only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        path = dir + "/savedgame.txt";
    }
    void TearDown() override
    {
        std::error_code ec;
        // One test takes the write permission away, and without it the folder's contents could not
        // be deleted. The error_code forms keep a failed cleanup from throwing.
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the next call reads it. Binary mode keeps the line ends as given.
    void Write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string Read(const std::string& p)
    {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    }
    std::string dir, path;
};

}  // namespace

TEST(SavedGame, TheTextReadsBackAsTheSameGameAndAngle)
{
    const Game g = SomeGame();
    for (float view : {-1.5707963f, 0.0f, -0.0f, 1e-30f, 123.456f, -98765.4f}) {
        const std::string text = Text(g, view);
        ASSERT_FALSE(text.empty());
        Game back = {};
        float angle = 7;
        ASSERT_TRUE(ParseSavedGame(text.data(), text.size(), back, angle)) << text;
        EXPECT_TRUE(back == g);
        // Compared as bytes because -0.0f == 0.0f holds, and a lost sign would pass an ordinary
        // comparison.
        EXPECT_EQ(std::memcmp(&angle, &view, sizeof view), 0) << "the angle to the bit: " << view;
    }
    // Reading back alone would still pass if writer and reader changed together, but files kept
    // earlier would then be refused; the literal text guards against that. The board is 81 digits
    // row by row with 0 for empty and 8 for the joker, armed is 1 when rrr is false, and view is
    // the float's bits in hex.
    EXPECT_EQ(Text(g, -1.5707963f),
              "quillmoor game 1\n"
              "board 100000008020000000003000000000400000000050000000006000000000700000000000800000001\n"
              "next 18723\npoints 1234\nturns 56\nlaunches 1\narmed 1\nview bfc90fda\nend\n");
}

TEST(SavedGame, AnythingButAKeptGameIsRefusedAndChangesNothing)
{
    const std::string good = Text(SomeGame(), 0.5f);
    // Replaces only the first match, so the case with another line end alters just the first line.
    // The check on the position catches a pattern that no longer occurs in the good text.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string t = good;
        const size_t at = t.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return t.replace(at, from.size(), to);
    };
    // Nearly every case is the good text with one fault, so each rule of the parser is tested by
    // itself. The view 0.5 reads 3f000000 there. The last case holds a zero byte in the middle,
    // which belongs to the size passed on, so the parser has to go by length and not stop at it.
    const std::string cases[] = {
        "",
        good.substr(0, good.size() - 1),             // cut before the last line end
        good.substr(0, good.size() / 2),             // cut in the middle
        with("quillmoor game 1", "quillmoor game 2"),  // another version
        with("board 1", "board 9"),                  // no such colour
        with("board 1", "board 11"),                 // 82 fields
        with("board 1", "board "),                   // 80 fields
        with("next 18723", "next 08723"),            // an empty ball to come
        with("next 18723", "next 1872"),             // four to come
        with("points 1234", "points -1234"),         // a sign
        with("points 1234", "points 1234567890"),    // too many
        with("turns 56", "turns 5x"),                // a letter
        with("launches 1", "launches 2"),            // more than a game has
        with("launches 1\narmed 1", "launches 0\narmed 1"),  // armed without a launch
        with("armed 1", "armed 2"),
        with("view 3f000000", "view 7f800000"),      // infinity
        with("view 3f000000", "view 7fc00000"),      // not a number
        with("view 3f000000", "view 3F000000"),      // capitals
        with("view 3f000000", "view 3f00000"),       // seven digits
        with("turns 56\n", ""),                      // a line missing
        with("turns 56\nlaunches", "launches 1\nturns 56\nlaunches"),  // out of order
        with("end\n", "end\nend\n"),                 // something after the end
        with("points 1234", "points  1234"),         // two spaces
        with("\n", "\r\n"),                          // another line end
        std::string("quillmoor game 1\nboard ") + std::string(81, '0') + '\0' + "\nend\n",
    };
    for (const std::string& text : cases) {
        // Both outputs start with known values that must survive. The parser may therefore hand
        // over its results only after the whole text has been accepted, not line by line.
        Game g = SomeGame();
        float view = 3;
        EXPECT_FALSE(ParseSavedGame(text.data(), text.size(), g, view)) << text;
        EXPECT_TRUE(g == SomeGame());
        EXPECT_EQ(view, 3);
    }
}

TEST_F(SavedGameFile, AKeptGameIsTakenUpOnceAndItsFileGoes)
{
    ASSERT_TRUE(KeepSavedGame(path.c_str(), SomeGame(), -2.5f));
    Game g = {};
    float view = 0;
    EXPECT_EQ(TakeSavedGame(path.c_str(), g, view), SG_TAKEN);
    EXPECT_TRUE(g == SomeGame());
    EXPECT_EQ(view, -2.5f);
    EXPECT_FALSE(fs::exists(path)) << "a second start does not go on with the same game";
    EXPECT_EQ(TakeSavedGame(path.c_str(), g, view), SG_NONE);
}

TEST_F(SavedGameFile, AGameIsNeverKeptOverAnotherOne)
{
    // Two copies in one folder: the second to end finds the first one's game and keeps none.
    Game first = SomeGame(), second = SomeGame();
    second.score = 99;
    ASSERT_TRUE(KeepSavedGame(path.c_str(), first, 0));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(KeepSavedGame(path.c_str(), second, 0));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("a game is kept there already"), std::string::npos);
    Game g;
    float view;
    // The game and the angle above are not initialised; they are filled only when a game is taken,
    // so the test must stop here on any other answer.
    ASSERT_EQ(TakeSavedGame(path.c_str(), g, view), SG_TAKEN);
    EXPECT_EQ(g.score, 1234);
}

TEST_F(SavedGameFile, AFileThatIsNoKeptGameIsKeptAsideAndNothingIsTakenUp)
{
    // The three stand for a foreign first line, a file far longer than a kept game's text, and a
    // good start that breaks off. Its first line takes 17 bytes and the word board with its space
    // 6, so a cut at 40 leaves 17 of the 81 fields.
    for (const std::string& junk : {std::string("quillmoor hiscore 1\nend\n"), std::string(4000, 'x'),
                                    Text(SomeGame(), 0).substr(0, 40)}) {
        Write(junk);
        Game g = SomeGame();
        float view = 1;
        testing::internal::CaptureStderr();
        EXPECT_EQ(TakeSavedGame(path.c_str(), g, view), SG_FOREIGN);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("is not a kept game of this game"), std::string::npos) << said;
        EXPECT_TRUE(g == SomeGame());
        EXPECT_FALSE(fs::exists(path));
        // The refused file is moved with its bytes unchanged, so its owner loses nothing. It is
        // removed afterwards to leave the name free for the next round.
        EXPECT_EQ(Read(dir + "/savedgame.txt.bad"), junk);
        fs::remove(dir + "/savedgame.txt.bad");
    }
}

TEST_F(SavedGameFile, AFolderThatCannotBeWrittenKeepsNoGameAndSaysWhy)
{
    if (geteuid() == 0) {
        // root writes anywhere: a folder in the file's place stands for the unwritable one.
        fs::create_directory(path);
    } else {
        // Without write permission no file can be created in the folder. TearDown gives the
        // permission back before it deletes.
        fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    }
    testing::internal::CaptureStderr();
    EXPECT_FALSE(KeepSavedGame(path.c_str(), SomeGame(), 0));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("the running game is not kept in"), std::string::npos) << said;
}

TEST(Undo, TakesTheLastMoveBackOnceAndANewGameForgetsIt)
{
    t.Init();
    ASSERT_FALSE(UndoAvailable()) << "a new game has nothing to take back";
    EXPECT_FALSE(TakeBack());
    const Game before = game;
    KeepForUndo();
    // Changes the field whatever the new game put there, so the board surely differs from the copy
    // and TakeBack has something to restore.
    game.board[0][0] = game.board[0][0] == EMPTY ? BLUE : EMPTY;
    game.score += 10;
    game.turns++;
    game.launches = 0;
    game.rrr = !game.rrr;
    ASSERT_TRUE(UndoAvailable());
    EXPECT_TRUE(TakeBack());
    EXPECT_TRUE(game == before);
    EXPECT_FALSE(UndoAvailable());
    // A refused TakeBack must leave the game alone, so it is compared with the state just before
    // the call.
    const Game after = game;
    EXPECT_FALSE(TakeBack()) << "one step only";
    EXPECT_TRUE(game == after);

    // A step is kept again first, since otherwise the check after Init would pass merely because
    // TakeBack had already used up the old one.
    KeepForUndo();
    t.Init();
    EXPECT_FALSE(UndoAvailable()) << "a new game forgets the old one's move";
}
