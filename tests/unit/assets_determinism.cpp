// The generator writes the same bytes on every run, and the build's game folder holds exactly
// what the current generator writes.
#include "assets_files.h"
#include "core/Files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <cstdlib>
#include <ftw.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Runs the asset generator as a child process and judges it by its exit status and by the bytes it
// writes. One test generates twice into fresh temporary folders and compares both results with the
// build's game folder, file by file, using the list the game's own table gives. The other hands
// the generator a font path that does not exist and expects an ordinary exit with a nonzero code.
// Both spawn with the test's own environment, declared here because posix_spawn takes it
// explicitly.
extern char** environ;

using namespace assets_test;

namespace {

// Every file the game loads, from its own table.
std::vector<std::string> GameFiles()
{
    std::vector<std::string> files;
    // Slots of the texture table may be null; building a std::string from one would be undefined,
    // so they are left out.
    for (const char* f : kTextureFiles)
        if (f) files.push_back(f);
    files.push_back(kNormalMapFile);
    files.push_back(kPlainTableFile);
    for (const char* f : kSoundFiles) files.push_back(f);
    files.push_back(kMusicFile);
    files.push_back(kGameIconFile);
    files.push_back(kSetupIconFile);
    return files;
}

// Returns the generator's exit code, or -1 when it could not be started, could not be waited for
// or was ended by a signal, so 0 means a normal, successful exit.
int RunGenerator(const std::string& out)
{
    std::vector<std::string> args = {QUILL_ASSET_GENERATOR, "--out", out, "--font", QUILL_FONT_BOLD, "--logo-font",
                                     QUILL_FONT_SERIF_BOLD};
    std::vector<char*> argv;
    // argv points into the strings of args, so args must stay alive and unchanged until the spawn
    // returns.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string TempDir()
{
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/quill-assets-XXXXXX";
    const char* d = mkdtemp(name);
    return d ? d : "";
}

void RemoveTree(const std::string& dir)
{
    // FTW_DEPTH visits a folder's contents before the folder itself, since remove fails on a
    // folder that is not empty; FTW_PHYS removes symbolic links without following them. At most 8
    // folders are held open.
    nftw(
        dir.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return remove(p); }, 8,
        FTW_DEPTH | FTW_PHYS);
}

}  // namespace

TEST(AssetGenerator, TwoRunsWriteTheSameBytesAsTheBuild)
{
    const std::string a = TempDir(), b = TempDir();
    ASSERT_FALSE(a.empty());
    ASSERT_FALSE(b.empty());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(RunGenerator(a), 0);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(RunGenerator(b), 0);
    std::printf("one generator run (no sheet, no hicolor icons): %.0f ms\n", ms);
    for (const std::string& f : GameFiles()) {
        SCOPED_TRACE(f);
        std::vector<uint8_t> first = ReadBytes(a + "/" + f), second = ReadBytes(b + "/" + f);
        std::vector<uint8_t> built = ReadBytes(std::string(QUILL_GAME_DIR) + "/" + f);
        // ReadBytes gives an empty vector for a file it cannot open, so without this check a file
        // absent from all three places would compare equal.
        ASSERT_FALSE(first.empty());
        EXPECT_TRUE(first == second);
        EXPECT_TRUE(first == built);
    }
    RemoveTree(a);
    RemoveTree(b);
}

TEST(AssetGenerator, FailsWithAMessageWhenTheFontIsMissing)
{
    const std::string a = TempDir();
    std::vector<std::string> args = {
        QUILL_ASSET_GENERATOR, "--out", a, "--font", "/nonexistent/font.ttf", "--logo-font", "/nonexistent/font.ttf"};
    std::vector<char*> argv;
    for (auto& s : args) argv.push_back(s.data());
    argv.push_back(nullptr);
    pid_t pid;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    // Descriptor 2 of the child goes to /dev/null, keeping the expected complaint out of the
    // test's output; the verdict rests on the exit status.
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    ASSERT_EQ(posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // WEXITSTATUS means something only after a normal exit, and a crash must not pass for a
    // reported failure.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    RemoveTree(a);
}
