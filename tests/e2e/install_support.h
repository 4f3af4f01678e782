// install_support.h -- temporary installs and processes for the installation tests.
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>

namespace install {

// A fresh folder under the system's temporary folder, removed with all it holds.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

// The folders `cmake --install` uses, relative to the prefix, as this build configured them.
struct Layout {
    std::string bindir, programdir, datadir, sharedir, mandir, docdir;
};
const Layout& InstallLayout();
// Whether every folder of the layout lies under the prefix (a temporary prefix can then hold it).
bool LayoutIsRelative();

// Runs `cmake --install` of this build into prefix (with DESTDIR when destdir is not empty), of
// one component when component is not empty. Returns the exit code; the output goes to log.
int InstallInto(const std::string& prefix, std::string* log, const std::string& destdir = "",
                const std::string& component = "");
// The install components of this build, by name.
std::vector<std::string> InstallComponents();
// Whether every folder of the layout is the default one (bin, libexec/quillmoor, share, ...).
bool LayoutIsDefault();

// A child's environment: this process's own with the given NAME=value entries set and the
// given names removed.
struct Env {
    std::vector<std::string> set;
    std::vector<std::string> unset;
};

// Starts argv[0] (looked up on the PATH of env when it has no slash) in cwd (empty: ours),
// with standard output and error into the file outPath (empty: inherited). Returns the pid.
pid_t Spawn(const std::vector<std::string>& argv, const Env& env, const std::string& cwd = "",
            const std::string& outPath = "");
// Waits up to seconds for a child to end; true with its exit code (128 + signal when killed).
bool WaitChild(pid_t pid, double seconds, int* code);
// Ends a child: SIGTERM, then SIGKILL after a grace of seconds. Reaps it.
void EndChild(pid_t pid, double seconds = 10);
// Runs a program to its end (at most seconds); returns its exit code, -1 on a time-out.
int RunProgram(const std::vector<std::string>& argv, const Env& env, std::string* output = nullptr, double seconds = 60,
               const std::string& cwd = "");

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// The target of a symbolic link, or "" when path is not one.
std::string LinkTarget(const std::string& path);
bool IsLink(const std::string& path);
bool IsRegularFile(const std::string& path);  // without following a link
bool IsDirectory(const std::string& path);    // without following a link
bool Exists(const std::string& path);         // without following a link
std::string RealPath(const std::string& path);
// Every entry below root that is not a folder (files and links), as paths relative to root, sorted.
std::vector<std::string> FilesUnder(const std::string& root);

// Starts a virtual X server of this test's own (Xvfb picks a free display) and points
// DISPLAY of this process, and so of every program it starts, at it. Returns its pid, 0 when
// it did not come up.
pid_t StartPrivateX();

// Makes dir a player's game folder for the game this build made: links to its generated Tex/
// and snd/ and a "video.qm" of width x height (in a window, bump mapping, 32-bit colour). The
// game's path, or "" with the reason in *why when the game or its data is not built.
std::string MakeGameFolder(const std::string& dir, int width, int height, std::string* why);

// Makes this process adopt the orphans of its children (the game outlives the dialog that
// starts it), so that the tests can end and reap them.
void BecomeSubreaper();
// Process ids of our children whose program file is exe (a real path).
std::vector<pid_t> ChildrenRunning(const std::string& exe);

}  // namespace install
