// shell_options.cpp -- the player's options file: what reads as the symbol mode on, what means
// off (missing, malformed, oversized, not a regular file), the line of the first start's hint,
// and the atomic write that keeps the options it does not change.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "render/Draw.h"
#include "shell/Options.h"

namespace {

class OptionsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string t = std::string(::testing::TempDir()) + "quill_options_XXXXXX";
        ASSERT_NE(mkdtemp(&t[0]), nullptr);
        dir = t;
        path = dir + "/" + OPTIONS_FILE;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    void Write(const std::string& text, const std::string& at = "")
    {
        std::ofstream out(at.empty() ? path : at, std::ios::binary);
        out << text;
    }
    std::string Read(const std::string& at = "")
    {
        std::ifstream in(at.empty() ? path : at, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::set<std::string> Entries()
    {
        std::set<std::string> names;
        if (DIR* d = opendir(dir.c_str())) {
            while (dirent* e = readdir(d))
                if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
            closedir(d);
        }
        return names;
    }

    std::string dir, path;
};

TEST_F(OptionsFile, WhatTheFileSays)
{
    struct {
        std::string text;
        bool on;
    } cases[] = {
        {"symbols on\n", true},
        {"symbols on", true},                        // no line end
        {"  symbols \t on \r\n", true},              // spaces, tabs, a DOS line end
        {"# mine\nsymbols on\nsound loud\n", true},  // other lines are someone else's
        {"symbols off\n", false},
        {"symbols on\nsymbols off\n", false},  // the last line counts
        {"symbols off\nsymbols on\n", true},
        {"", false},
        {"symbols\n", false},
        {"symbols on please\n", false},
        {"symbols ON\n", false},
        {"symbolson\n", false},
        {std::string("symbols on\0\xff\xfe", 13), false},  // bytes that are no word of the file's
        {"\xff\xfe\x01garbage", false},
    };
    for (const auto& c : cases) {
        Write(c.text);
        EXPECT_EQ(ReadSymbolMode(path.c_str()), c.on) << '"' << c.text << '"';
    }
}

TEST_F(OptionsFile, AnythingButASmallRegularFileMeansOff)
{
    EXPECT_FALSE(ReadSymbolMode(path.c_str())) << "missing";
    // Larger than any options file of the game's: refused whole, even with the line in it.
    Write("symbols on\n" + std::string(5000, '#'));
    EXPECT_FALSE(ReadSymbolMode(path.c_str())) << "oversized";
    Write("symbols on\n" + std::string(4096 - 11, '#'));
    EXPECT_TRUE(ReadSymbolMode(path.c_str())) << "exactly 4 KiB";
    std::remove(path.c_str());
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    EXPECT_FALSE(ReadSymbolMode(path.c_str())) << "a folder";
    rmdir(path.c_str());
    // A pipe with no writer would block an ordinary open for ever.
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
    EXPECT_FALSE(ReadSymbolMode(path.c_str())) << "a pipe";
    std::remove(path.c_str());
    // A link to a regular file is that file.
    const std::string real = dir + "/elsewhere";
    Write("symbols on\n", real);
    ASSERT_EQ(symlink(real.c_str(), path.c_str()), 0);
    EXPECT_TRUE(ReadSymbolMode(path.c_str())) << "a link";
}

TEST_F(OptionsFile, WritingReplacesTheFileWholeAndLeavesNothingElse)
{
    ASSERT_TRUE(WriteSymbolMode(path.c_str(), true));
    EXPECT_EQ(Read(), "symbols on\n");
    EXPECT_TRUE(ReadSymbolMode(path.c_str()));
    Write("symbols on\n" + std::string(300, '#'));  // a longer old file is not left in part
    ASSERT_TRUE(WriteSymbolMode(path.c_str(), false));
    EXPECT_EQ(Read(), "symbols off\n");
    EXPECT_FALSE(ReadSymbolMode(path.c_str()));
    EXPECT_EQ(Entries(), std::set<std::string>{OPTIONS_FILE}) << "no temporary file is left";
}

TEST_F(OptionsFile, WritingReplacesALinkInsteadOfFollowingIt)
{
    const std::string target = dir + "/target";
    Write("not the game's\n", target);
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    ASSERT_TRUE(WriteSymbolMode(path.c_str(), true));
    EXPECT_EQ(Read(target), "not the game's\n");
    struct stat st;
    ASSERT_EQ(lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(Read(), "symbols on\n");
}

TEST_F(OptionsFile, AFailedWriteReportsItAndLeavesNoTemporaryFile)
{
    // A folder in the file's place cannot be renamed over.
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    EXPECT_FALSE(WriteSymbolMode(path.c_str(), true));
    EXPECT_EQ(Entries(), std::set<std::string>{OPTIONS_FILE});
    // A folder that does not exist.
    EXPECT_FALSE(WriteSymbolMode((dir + "/missing/" + OPTIONS_FILE).c_str(), true));
    EXPECT_EQ(Entries(), std::set<std::string>{OPTIONS_FILE});
}

TEST_F(OptionsFile, TheHintsLineIsReadAndEachOptionWrittenKeepsTheOther)
{
    struct {
        std::string text;
        bool symbols, hint;
    } cases[] = {
        {"symbols on\n", true, false},  // a file of the first form: the hint not shown yet
        {"symbols off\nhelp-hint shown\n", false, true},
        {"help-hint shown\nsymbols on\n", true, true},
        {"help-hint  shown \r\n", false, true},
        {"help-hint shown\nhelp-hint no\n", false, false},  // the last line counts
        {"help-hint\n", false, false},
        {"help-hint shown twice\n", false, false},
        {"help-hint Shown\n", false, false},
    };
    for (const auto& c : cases) {
        Write(c.text);
        const PlayerOptions o = ReadOptions(path.c_str());
        EXPECT_EQ(o.symbols, c.symbols) << '"' << c.text << '"';
        EXPECT_EQ(o.helpHintShown, c.hint) << '"' << c.text << '"';
    }
    // One option changed, the other kept as the file holds it.
    Write("symbols on\n");
    ASSERT_TRUE(WriteHelpHintShown(path.c_str()));
    EXPECT_EQ(Read(), "symbols on\nhelp-hint shown\n");
    ASSERT_TRUE(WriteSymbolMode(path.c_str(), false));
    EXPECT_EQ(Read(), "symbols off\nhelp-hint shown\n");
    ASSERT_TRUE(WriteOptions(path.c_str(), PlayerOptions{true, false}));
    EXPECT_EQ(Read(), "symbols on\n") << "the first form while the hint was not shown";
    std::remove(path.c_str());
    ASSERT_TRUE(WriteHelpHintShown(path.c_str()));
    EXPECT_EQ(Read(), "symbols off\nhelp-hint shown\n") << "no file: every other option at its first value";
    EXPECT_EQ(Entries(), std::set<std::string>{OPTIONS_FILE});
    // A folder in its place: nothing written, nothing left.
    std::remove(path.c_str());
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    EXPECT_FALSE(WriteHelpHintShown(path.c_str()));
    EXPECT_EQ(Entries(), std::set<std::string>{OPTIONS_FILE});
}

TEST_F(OptionsFile, TheKeysToggleWritesTheGameFoldersFile)
{
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    symbolMode = false;
    ToggleSymbolMode();
    EXPECT_TRUE(symbolMode);
    EXPECT_EQ(Read(), "symbols on\n");
    ToggleSymbolMode();
    EXPECT_FALSE(symbolMode);
    EXPECT_EQ(Read(), "symbols off\n");
    // A file that cannot be written: the mode switches all the same.
    std::remove(path.c_str());
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    ToggleSymbolMode();
    EXPECT_TRUE(symbolMode);
    symbolMode = false;
    ASSERT_EQ(chdir(here), 0);
}

}  // namespace
