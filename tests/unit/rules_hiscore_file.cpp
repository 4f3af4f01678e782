// rules_hiscore_file.cpp -- the high-score file on a real file system: bad files read as an empty
// table and are kept aside, a write that fails (a full disk, a read-only folder, a writer killed
// at any moment) leaves the old table and says why, games that end at once in two processes both
// stay, and the games of a run that could not be written wait with that reason; the player's name.
#include "rules/HiScoreFile.h"

#include "rules/Game.h"
#include "rules/GameEnd.h"
#include "rules/PlayerName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Put(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), (std::streamsize)bytes.size());
}

std::string Text(const HiScoreTable& table)
{
    char text[kHiScoreTextMax];
    return std::string(text, HiScoreFormat(table, text, sizeof text));
}

HiScoreTable TableOf(const std::vector<HiScoreEntry>& entries)
{
    HiScoreTable table = {};
    for (const HiScoreEntry& e : entries) HiScoreInsert(table, e);
    return table;
}

int Lines(const std::string& s) { return (int)std::count(s.begin(), s.end(), '\n'); }

class HiScoreFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "quill-hiscore-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        path = dir + "/hiscore.txt";
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }

    bool Add(const HiScoreEntry& e, HiScoreTable* merged = nullptr, int* rank = nullptr)
    {
        HiScoreTable table;
        int r = -1;
        const bool ok = HiScoreAddToFile(path.c_str(), &e, 1, table, r);
        if (merged) *merged = table;
        if (rank) *rank = r;
        return ok;
    }

    HiScoreFileState Read(HiScoreTable& table) { return HiScoreReadFile(path.c_str(), table); }

    // Runs body in a child process with its standard error in a file; its exit code (128 +
    // the signal when killed) and what it said.
    int InChild(const std::function<int()>& body, std::string* said = nullptr)
    {
        // A pipe, not a file: a child whose file size is limited could not write to a file.
        int err[2];
        if (pipe(err) != 0) return -1;
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            close(err[0]);
            dup2(err[1], 2);
            _exit(body());
        }
        close(err[1]);
        std::string text;
        char buf[512];
        for (ssize_t n; (n = read(err[0], buf, sizeof buf)) != 0;)
            if (n > 0)
                text.append(buf, (size_t)n);
            else if (errno != EINTR)
                break;
        close(err[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (said) *said = text;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Names in the folder besides the table, its lock and what a test leaves itself.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir, path;
};

const HiScoreTable kTen = TableOf({{9000, 20261201, 41},
                                   {8000, 20261202, 40},
                                   {7000, 20261203, 39},
                                   {6000, 20261204, 38},
                                   {5000, 20261205, 37},
                                   {4000, 20261206, 36},
                                   {3000, 20261207, 35},
                                   {2000, 20261208, 34},
                                   {1000, 20261209, 33},
                                   {500, 20261210, 32}});

}  // namespace

TEST_F(HiScoreFile, NoFileIsAnEmptyTableAndTheFirstGameWritesOne)
{
    HiScoreTable table = {3, {}};
    EXPECT_EQ(Read(table), HSF_MISSING);
    EXPECT_EQ(table.count, 0);
    int rank = -1;
    ASSERT_TRUE(Add({2450, 20261218, 37}, &table, &rank));
    EXPECT_EQ(rank, 1);
    EXPECT_EQ(Slurp(path), "quillmoor hiscore 2\n2450 20261218 37\nend\n");
    ASSERT_TRUE(Add({1200, 20261218, 20}, &table, &rank));
    EXPECT_EQ(rank, 2);
    EXPECT_EQ(Read(table), HSF_TABLE);
    EXPECT_EQ(Text(table), "quillmoor hiscore 2\n2450 20261218 37\n1200 20261218 20\nend\n");
    // Nothing is left beside the table but its lock.
    EXPECT_EQ(Names(), (std::vector<std::string>{"hiscore.txt", "hiscore.txt.lock"}));
    // An empty file is an empty table: nothing in it to keep.
    Put(path, "");
    EXPECT_EQ(Read(table), HSF_MISSING);
}

TEST_F(HiScoreFile, AGameThatDoesNotEnterLeavesTheTableAsItWas)
{
    Put(path, Text(kTen));
    HiScoreTable table;
    int rank = -1;
    ASSERT_TRUE(Add({500, 20261218, 3}, &table, &rank));
    EXPECT_EQ(rank, 0) << "a tie with the tenth game stays out";
    EXPECT_EQ(Slurp(path), Text(kTen));
    ASSERT_TRUE(Add({0, 20261218, 3}, &table, &rank)) << "a game without points writes nothing new";
    EXPECT_EQ(rank, 0);
    EXPECT_EQ(Slurp(path), Text(kTen));
}

TEST_F(HiScoreFile, AFileCutAtAnyByteReadsEmptyAndIsKeptAside)
{
    const std::string whole = Text(kTen);
    for (size_t cut = 0; cut < whole.size(); cut++) {
        SCOPED_TRACE(testing::Message() << "cut at " << cut);
        const std::string part = whole.substr(0, cut);
        Put(path, part);
        HiScoreTable table = {4, {}};
        ASSERT_EQ(Read(table), cut == 0 ? HSF_MISSING : HSF_FOREIGN);
        ASSERT_EQ(table.count, 0);

        testing::internal::CaptureStderr();
        int rank = -1;
        ASSERT_TRUE(Add({77, 20261218, 5}, &table, &rank));
        const std::string said = testing::internal::GetCapturedStderr();
        ASSERT_EQ(rank, 1);
        ASSERT_EQ(Slurp(path), "quillmoor hiscore 2\n77 20261218 5\nend\n");
        if (cut == 0) {
            ASSERT_EQ(said, "");
            continue;
        }
        // The cut file is not thrown away: it is kept as it was, and one line says where.
        ASSERT_EQ(Slurp(path + ".bad"), part);
        ASSERT_EQ(Lines(said), 1) << said;
        ASSERT_NE(said.find("kept as " + path + ".bad"), std::string::npos) << said;
        fs::remove(path + ".bad");
    }
}

TEST_F(HiScoreFile, FilesOfRandomBytesReadEmptyAndEachIsKeptUnderANewName)
{
    std::mt19937 random(1718);
    std::vector<std::string> kept;
    for (int k = 0; k < 12; k++) {
        std::string noise(1 + random() % 3000, '\0');
        for (char& ch : noise) ch = (char)(random() % 256);
        Put(path, noise);
        HiScoreTable table = {4, {}};
        ASSERT_EQ(Read(table), HSF_FOREIGN);
        ASSERT_EQ(table.count, 0);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(Add({100 + k, 20261218, 5}));
        testing::internal::GetCapturedStderr();
        kept.push_back(noise);
    }
    // .bad, .bad2, ... .bad12: none overwritten by the next.
    for (size_t k = 0; k < kept.size(); k++)
        EXPECT_EQ(Slurp(path + ".bad" + (k ? std::to_string(k + 1) : "")), kept[k]) << k;
    HiScoreTable table;
    ASSERT_EQ(Read(table), HSF_TABLE);
    EXPECT_EQ(table.count, 1) << "every file before was noise: the table holds the last game only";
}

TEST_F(HiScoreFile, AHugeFileIsNotReadInAndIsKeptAsItWas)
{
    // A table that goes on far too long, and a file of a gigabyte (sparse: no disk needed).
    std::string longTable = Text(kTen);
    longTable.resize(longTable.size() - 4);  // without "end"
    while (longTable.size() < (1 << 20)) longTable += "100 20261218 1\n";
    longTable += "end\n";
    Put(path, longTable);
    HiScoreTable table;
    EXPECT_EQ(Read(table), HSF_FOREIGN);
    EXPECT_EQ(table.count, 0);

    Put(path, "quillmoor hiscore 1\n");
    ASSERT_EQ(truncate(path.c_str(), (off_t)1 << 30), 0);
    EXPECT_EQ(Read(table), HSF_FOREIGN);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Add({42, 20261218, 9}));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(fs::file_size(path + ".bad"), (uintmax_t)1 << 30);
    ASSERT_EQ(Read(table), HSF_TABLE);
    EXPECT_EQ(table.count, 1);
}

TEST_F(HiScoreFile, APipeOrAFolderInItsPlaceIsNeitherReadNorReplaced)
{
    for (bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "a pipe" : "a folder");
        if (pipe)
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        else
            ASSERT_TRUE(fs::create_directory(path));
        HiScoreTable table = {2, {}};
        // A pipe nobody writes to would block a plain open; this returns at once.
        EXPECT_EQ(Read(table), HSF_OTHER);
        EXPECT_EQ(table.count, 0);
        testing::internal::CaptureStderr();
        int rank = -1;
        EXPECT_FALSE(Add({42, 20261218, 9}, &table, &rank));
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(Lines(said), 1) << said;
        EXPECT_NE(said.find("could not be saved"), std::string::npos) << said;
        EXPECT_EQ(rank, 1) << "the game still knows where it would stand";
        EXPECT_EQ(table.count, 1);
        EXPECT_EQ(pipe ? fs::is_fifo(path) : fs::is_directory(path), true);
        fs::remove(path);
    }
}

TEST_F(HiScoreFile, AReadOnlyFolderKeepsTheOldTableAndSaysSoInOneLine)
{
    Put(path, Text(kTen));
    fs::remove(path + ".lock");
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    std::string said;
    const int code = InChild(
        [&] {
            // Root writes into any folder; the player's game does not run as root.
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 10;
            HiScoreTable table;
            int rank = -1;
            const HiScoreEntry game = {8500, 20261218, 30};
            if (HiScoreAddToFile(path.c_str(), &game, 1, table, rank)) return 11;
            if (rank != 2 || table.count != 10 || table.entries[1].points != 8500) return 12;
            return 0;
        },
        &said);
    EXPECT_EQ(code, 0) << said;
    EXPECT_EQ(Lines(said), 1) << said;
    EXPECT_NE(said.find("could not be saved in " + path), std::string::npos) << said;
    EXPECT_EQ(Slurp(path), Text(kTen));
    EXPECT_EQ(Names(), (std::vector<std::string>{"hiscore.txt"}));
}

TEST_F(HiScoreFile, ADiskThatFillsAtAnyByteLeavesTheOldTable)
{
    Put(path, Text(kTen));
    const HiScoreEntry game = {8500, 20261218, 30};
    HiScoreTable expected = kTen;
    HiScoreInsert(expected, game);
    const std::string next = Text(expected);
    // The file-size limit stands in for the full disk: every write past it fails.
    for (size_t room = 0; room <= next.size(); room++) {
        SCOPED_TRACE(testing::Message() << room << " bytes of room");
        std::string said;
        const int code = InChild(
            [&] {
                signal(SIGXFSZ, SIG_IGN);
                const rlimit limit = {room, room};
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
                HiScoreTable table;
                int rank = -1;
                return HiScoreAddToFile(path.c_str(), &game, 1, table, rank) ? 0 : 1;
            },
            &said);
        if (room < next.size()) {
            ASSERT_EQ(code, 1);
            ASSERT_EQ(Lines(said), 1) << said;
            ASSERT_EQ(Slurp(path), Text(kTen));
            ASSERT_FALSE(fs::exists(path + ".tmp")) << "a failed write leaves no half table behind";
        } else {
            ASSERT_EQ(code, 0) << said;
            ASSERT_EQ(Slurp(path), next);
        }
    }
}

TEST_F(HiScoreFile, AWriterKilledAtAnyMomentLeavesTheOldTableOrTheNew)
{
    // A child enters game after game, each better than the last; it is killed at a random
    // moment. What the file holds then must be the table after some number of its games,
    // never a mix, never a broken file; the next writer carries on from it.
    std::mt19937 random(4242);
    HiScoreTable table;
    ASSERT_EQ(Read(table), HSF_MISSING);
    int next = 1;
    int advanced = 0;
    // How long one write takes here, to spread the kills over it.
    const auto t0 = std::chrono::steady_clock::now();
    for (int k = 0; k < 5; k++) ASSERT_TRUE(Add({next++, 20261218, 1}));
    const double perWrite = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 5;
    ASSERT_EQ(Read(table), HSF_TABLE);

    for (int round = 0; round < 150; round++) {
        const int first = next;
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            for (int p = first;; p++) {
                HiScoreTable merged;
                int rank;
                const HiScoreEntry game = {p, 20261218, 1};
                HiScoreAddToFile(path.c_str(), &game, 1, merged, rank);
            }
        }
        const double wait = std::uniform_real_distribution<double>(0, 4 * perWrite)(random);
        std::this_thread::sleep_for(std::chrono::duration<double>(wait));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);

        HiScoreTable now;
        ASSERT_EQ(Read(now), HSF_TABLE) << "round " << round;
        // Which of the child's tables is it? The table before it, with games first.. entered.
        HiScoreTable candidate = table;
        bool found = Text(candidate) == Text(now);
        int games = 0;
        while (!found && games < 100000) {
            HiScoreInsert(candidate, {first + games++, 20261218, 1});
            found = Text(candidate) == Text(now);
        }
        ASSERT_TRUE(found) << "round " << round << ": " << Text(now);
        advanced += games > 0;
        table = now;
        next = first + games;
    }
    EXPECT_GT(advanced, 10) << "some kills came after a write, not all before the first";
    // A killed writer may leave its temporary file; the next write goes on regardless.
    ASSERT_TRUE(Add({next + 1000, 20261218, 1}));
    ASSERT_EQ(Read(table), HSF_TABLE);
    EXPECT_EQ(table.entries[0].points, next + 1000);
}

TEST_F(HiScoreFile, GamesEndingAtOnceInSeveralProcessesAllStay)
{
    for (int round = 0; round < 10; round++) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        // Half the rounds start from a table of five games, so that all ten places fill.
        std::vector<HiScoreEntry> before;
        const int players = round % 2 ? 5 : 8;
        for (int k = 0; k < 10 - players && round % 2; k++) before.push_back({10000 + k, 20261201, 3});
        if (before.empty())
            fs::remove(path);
        else
            Put(path, Text(TableOf(before)));

        int go[2];
        ASSERT_EQ(pipe(go), 0);
        std::vector<pid_t> children;
        std::fflush(nullptr);
        for (int k = 0; k < players; k++) {
            const pid_t pid = fork();
            if (pid == 0) {
                close(go[1]);
                char ch;
                if (read(go[0], &ch, 1) != 0) _exit(10);  // all start when the pipe closes
                HiScoreTable merged;
                int rank;
                const HiScoreEntry game = {500 + k, 20261218, 10 + k};
                _exit(HiScoreAddToFile(path.c_str(), &game, 1, merged, rank) && rank > 0 ? 0 : 1);
            }
            children.push_back(pid);
        }
        close(go[0]);
        close(go[1]);
        for (pid_t pid : children) {
            int status = 0;
            waitpid(pid, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        HiScoreTable table;
        ASSERT_EQ(Read(table), HSF_TABLE);
        std::vector<HiScoreEntry> all = before;
        for (int k = 0; k < players; k++) all.push_back({500 + k, 20261218, 10 + k});
        EXPECT_EQ(Text(table), Text(TableOf(all)));
    }
}

TEST_F(HiScoreFile, ALockThatIsNeverFreedFailsTheWriteInsteadOfHangingTheGame)
{
    Put(path, Text(kTen));
    const int holder = open((path + ".lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Add({9500, 20261218, 3}));
    const std::string said = testing::internal::GetCapturedStderr();
    close(holder);
    EXPECT_EQ(Lines(said), 1) << said;
    EXPECT_NE(said.find("locked"), std::string::npos) << said;
    EXPECT_EQ(Slurp(path), Text(kTen));
    EXPECT_TRUE(Add({9500, 20261218, 3})) << "once it is free the write goes through";
}

TEST_F(HiScoreFile, AFailedWriteTellsTheCallerWhy)
{
    struct Case {
        const char* name;
        std::function<void(const std::string&)> place;  // what stands at the table's name
        std::string at;                                 // the table's path, relative to the folder
        int failure, error;
    };
    const Case cases[] = {
        {"a folder in its place", [](const std::string& p) { fs::create_directory(p); }, "hiscore.txt",
         HSW_NOT_A_FILE, 0},
        {"a folder that does not exist", [](const std::string&) {}, "missing/hiscore.txt", HSW_NO_LOCK, ENOENT},
        {"a table that can be written", [](const std::string&) {}, "hiscore.txt", HSW_NONE, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string at = dir + "/" + c.at;
        c.place(at);
        const HiScoreEntry game = {42, 20261218, 9};
        HiScoreTable table;
        int rank = -1;
        HiScoreWriteError why = {-1, -1};
        testing::internal::CaptureStderr();
        EXPECT_EQ(HiScoreAddToFile(at.c_str(), &game, 1, table, rank, &why), c.failure == HSW_NONE);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(why.failure, c.failure);
        EXPECT_EQ(why.error, c.error);
        // The words the caller shows are those standard error says.
        if (c.failure != HSW_NONE) {
            EXPECT_NE(said.find(HiScoreFailureText(c.failure)), std::string::npos) << said;
        }
        EXPECT_STREQ(HiScoreFailureText(HSW_NONE), "");
        fs::remove_all(at);
    }
}

TEST_F(HiScoreFile, TheGamesNotWrittenKeepTheReasonUntilAWriteTakesThemAlong)
{
    const char* before = hiScorePath;
    const std::string blocked = dir + "/blocked.txt";
    ASSERT_TRUE(fs::create_directory(blocked));
    auto end = [](int points) {
        gameEnd = GE_RUNNING;
        game.score = points;
        game.turns = 3;
        testing::internal::CaptureStderr();
        const int rank = RecordRunningGame(GE_NEW_GAME);
        testing::internal::GetCapturedStderr();
        return rank;
    };
    hiScorePath = blocked.c_str();
    EXPECT_EQ(UnsavedGamesReason().failure, HSW_NONE) << "nothing waits yet";
    EXPECT_EQ(end(0), 0);
    EXPECT_EQ(UnsavedGamesReason().failure, HSW_NONE) << "a game without points enters nothing";
    EXPECT_EQ(end(300), 1);
    EXPECT_EQ(UnsavedGamesReason().failure, HSW_NOT_A_FILE);
    EXPECT_EQ(UnsavedGamesReason().error, 0);
    // The game entered under the player's name, and waits with it.
    HiScoreTable shown;
    int newest = -1;
    ReadShownTable(shown, newest);
    ASSERT_EQ(shown.count, 1);
    EXPECT_STREQ(shown.entries[0].name, PlayerName());
    EXPECT_EQ(newest, 0);

    // The next write that works takes the waiting game along, and nothing is unsaved.
    hiScorePath = path.c_str();
    EXPECT_EQ(end(200), 2);
    EXPECT_EQ(UnsavedGamesReason().failure, HSW_NONE);
    HiScoreTable stored;
    ASSERT_EQ(Read(stored), HSF_TABLE);
    EXPECT_EQ(stored.count, 2);
    hiScorePath = before;
    gameEnd = GE_RUNNING;
    game.score = 0;
}

TEST(PlayerName, TheFullNameOfTheUserDatabaseElseTheLogin)
{
    struct Case {
        const char* gecos;
        const char* login;
        const char* name;
    };
    const Case cases[] = {
        {"Ada Lovelace,Room 12,555-0100,,", "ada", "Ada Lovelace"},  // the fields after the name go
        {"Jos\xC3\xA9 M\xC3\xBCller", "jose", "Jos\xC3\xA9 M\xC3\xBCller"},
        {"", "ada", "ada"},
        {",Room 12,,", "ada", "ada"},
        {" \t,", "ada", "ada"},  // nothing of a name once cleaned
        {nullptr, "ada", "ada"},
        {"Ada\x1B[2J Lovelace", "ada", "Ada[2J Lovelace"},
        {nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        char name[kHiScoreNameBytes];
        PlayerNameFrom(c.gecos, c.login, name);
        EXPECT_STREQ(name, c.name) << (c.gecos ? c.gecos : "(null)");
    }
    // The running user's, from the real database.
    const passwd* me = getpwuid(getuid());
    ASSERT_NE(me, nullptr);
    char expected[kHiScoreNameBytes];
    PlayerNameFrom(me->pw_gecos, me->pw_name, expected);
    EXPECT_STREQ(PlayerName(), expected);
    EXPECT_NE(PlayerName()[0], 0);
}
