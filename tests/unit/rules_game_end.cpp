// rules_game_end.cpp -- a game's entry into the high-score table on a real file system: a file
// another game keeps locked is tried once and never waited for, the game kept in memory and
// written with the next write or a later try, once; a failure a try cannot mend is said once.
#include "rules/GameEnd.h"

#include "rules/Game.h"
#include "rules/HiScoreFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class GameEndFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "quill-gameend-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        path = dir + "/hiscore.txt";
        hiScorePath = path.c_str();
        // Nothing of an earlier test kept in memory: a good write takes it along.
        ASSERT_TRUE(SavePendingGames(true));
    }
    void TearDown() override
    {
        Release();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // What another game does while it writes: it holds the table's lock.
    void Hold()
    {
        holder = open((path + ".lock").c_str(), O_RDWR | O_CREAT, 0644);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(flock(holder, LOCK_EX), 0);
    }
    void Release()
    {
        if (holder >= 0) close(holder);
        holder = -1;
    }

    // A game of these points ends as a full table's.
    int End(int points)
    {
        gameEnd = GE_RUNNING;
        game.score = points;
        game.turns = 7;
        return RecordRunningGame(GE_BOARD_FULL);
    }

    std::vector<int> Stored() const
    {
        HiScoreTable table;
        HiScoreReadFile(hiScorePath, table);
        std::vector<int> points;
        for (int i = 0; i < table.count; i++) points.push_back(table.entries[i].points);
        return points;
    }

    std::string dir, path;
    int holder = -1;
};

int Lines(const std::string& s) { return (int)std::count(s.begin(), s.end(), '\n'); }

}  // namespace

// The game that ends while another game holds the lock enters the table at once in memory (its
// rank, the table shown), without a word and without a wait: the lock stays held for the whole
// of it. The next good write takes it along, and the one after enters it no more.
TEST_F(GameEndFile, AGameKeptFromALockedFileIsWrittenWithTheNextWriteAndOnlyOnce)
{
    Hold();
    testing::internal::CaptureStderr();
    EXPECT_EQ(End(100), 1) << "first in the table";
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a held lock is tried again, not reported";
    EXPECT_EQ(Stored(), std::vector<int>{}) << "nothing written under another game's lock";
    HiScoreTable shown;
    int newest = -1;
    ReadShownTable(shown, newest);
    ASSERT_EQ(shown.count, 1) << "the table shown has the game";
    EXPECT_EQ(shown.entries[0].points, 100);
    EXPECT_EQ(newest, 0);
    Release();

    EXPECT_EQ(End(200), 1);
    EXPECT_EQ(Stored(), (std::vector<int>{200, 100})) << "the kept game goes with the next write";
    EXPECT_EQ(End(300), 1);
    EXPECT_EQ(Stored(), (std::vector<int>{300, 200, 100})) << "each game once";
}

// Kept games wait for a later try: one try while the lock is still held changes nothing, the
// first try after it is free writes them, and then nothing is left to write.
TEST_F(GameEndFile, AKeptGameIsWrittenByALaterTryOnceTheLockIsFree)
{
    Hold();
    EXPECT_EQ(End(150), 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SavePendingGames(false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    Release();
    EXPECT_TRUE(SavePendingGames(false));
    EXPECT_EQ(Stored(), std::vector<int>{150});
    EXPECT_TRUE(SavePendingGames(false));
    EXPECT_EQ(Stored(), std::vector<int>{150}) << "written once";
}

// A table that cannot be written for another reason (its folder is gone) is said once; the
// frames' tries do not say it again, the program's end tries once more and says so.
TEST_F(GameEndFile, AFailureATryCannotMendIsSaidOnceAndAgainAtTheEnd)
{
    const std::string gone = dir + "/gone/hiscore.txt";
    hiScorePath = gone.c_str();
    testing::internal::CaptureStderr();
    EXPECT_EQ(End(90), 1);
    const std::string first = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Lines(first), 1) << first;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 5; i++) EXPECT_FALSE(SavePendingGames(false));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(SavePendingGames(true));
    EXPECT_EQ(Lines(testing::internal::GetCapturedStderr()), 1);
    hiScorePath = path.c_str();
    EXPECT_TRUE(SavePendingGames(true));
    EXPECT_EQ(Stored(), std::vector<int>{90}) << "kept until it could be written";
}
