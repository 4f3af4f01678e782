// install_support.cpp -- temporary installs and processes for the installation tests.
#include "e2e/install_support.h"

#include "support/Processes.h"
#include "support/SettingsFile.h"

#include "support/XServer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace install {

// mkdtemp overwrites the six X characters in place, so tmpl must be a writable string of its own,
// and path takes the finished name only afterwards. A failure aborts the whole test program
// instead of leaving an empty path behind.
TempDir::TempDir()
{
    std::string tmpl = (fs::temp_directory_path() / "quill-install-XXXXXX").string();
    if (mkdtemp(tmpl.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    path = tmpl;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Folders the tests made read-only must become writable again to be removed.
    for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::end(it); it.increment(ec)) {
        // is_directory follows links, so links are ruled out first. Otherwise the permission
        // change would reach through a link, such as the Tex link of MakeGameFolder, to a folder
        // outside this tree. The change happens before the iterator steps into the folder.
        if (!it->is_symlink(ec) && it->is_directory(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path, ec);
}

const Layout& InstallLayout()
{
    // The values are matched to the fields by position, so their order must follow the declaration
    // of Layout.
    static const Layout layout{QUILL_INSTALL_BINDIR,   QUILL_INSTALL_PROGRAMDIR, QUILL_INSTALL_DATADIR,
                               QUILL_INSTALL_SHAREDIR, QUILL_INSTALL_MANDIR,     QUILL_INSTALL_DOCDIR};
    return layout;
}

bool LayoutIsRelative()
{
    const Layout& l = InstallLayout();
    // An empty entry counts as not relative, and testing for it first keeps the look at the first
    // character valid.
    for (const std::string* d : {&l.bindir, &l.programdir, &l.datadir, &l.sharedir, &l.mandir, &l.docdir})
        if (d->empty() || (*d)[0] == '/') return false;
    return true;
}

bool LayoutIsDefault()
{
    const Layout& l = InstallLayout();
    return l.bindir == "bin" && l.programdir == "libexec/quillmoor" && l.datadir == "share/quillmoor" &&
           l.sharedir == "share" && l.mandir == "share/man" && l.docdir == "share/doc/quillmoor";
}

std::vector<std::string> InstallComponents()
{
    std::vector<std::string> names;
    std::istringstream words(QUILL_INSTALL_COMPONENTS);
    for (std::string name; words >> name;) names.push_back(name);
    return names;
}

int InstallInto(const std::string& prefix, std::string* log, const std::string& destdir, const std::string& component)
{
    Env env;
    // An inherited DESTDIR would redirect the install away from prefix, so it is removed unless
    // the caller asks for one.
    if (destdir.empty())
        env.unset.push_back("DESTDIR");
    else
        env.set.push_back("DESTDIR=" + destdir);
    std::vector<std::string> argv = {QUILL_CMAKE_COMMAND, "--install", QUILL_BINARY_DIR, "--prefix", prefix};
    if (!component.empty()) argv.insert(argv.end(), {"--component", component});
    return RunProgram(argv, env, log, 120);
}

pid_t Spawn(const std::vector<std::string>& argv, const Env& env, const std::string& cwd, const std::string& outPath)
{
    // The pointers refer into argv's own strings, which must stay alive until the exec. execvp
    // needs the closing null pointer.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid != 0) return pid;

    // The child: only async-signal-safe work would be strictly correct after fork in a
    // threaded process; the test programs have one thread.
    for (const std::string& name : env.unset) unsetenv(name.c_str());
    // Setting comes after unsetting, so a name in both lists ends up set. Each entry is split at
    // its first '=' only: "ASAN_OPTIONS=detect_leaks=0" sets ASAN_OPTIONS to "detect_leaks=0".
    for (const std::string& entry : env.set) {
        size_t eq = entry.find('=');
        setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
    }
    // The folder changes before the output file is opened, so a relative outPath is taken from
    // cwd. _exit leaves without running the parent's static destructors, which would delete
    // temporary folders still in use.
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    if (!outPath.empty()) {
        // The descriptor itself closes at the exec, while its copies on 1 and 2 do not inherit
        // that flag and stay open.
        int fd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) _exit(126);
        dup2(fd, 1);
        dup2(fd, 2);
    }
    // A child that reads standard input gets end of file at once instead of waiting on the
    // terminal.
    int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    execvp(args[0], args.data());
    // As in a shell, 127 means the program could not be started; 126 above means its folder or
    // output file could not be set up.
    _exit(127);
}

bool WaitChild(pid_t pid, double seconds, int* code)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        // Polling without blocking is what allows a time limit. The child is checked before the
        // clock, so even a limit of 0 seconds reaps one that has already ended. A child killed by
        // SIGTERM (15) gives 143.
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            if (code) *code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return true;
        }
        // Typically the pid is not a direct child or was already reaped, so waiting longer is
        // useless. code keeps its old value whenever the result is false.
        if (r < 0 && errno != EINTR) return false;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void EndChild(pid_t pid, double seconds)
{
    // Zero and negative pids address process groups or every process in kill, so "nothing was
    // started" must stop here.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    if (WaitChild(pid, seconds, nullptr)) return;
    kill(pid, SIGKILL);
    WaitChild(pid, 10, nullptr);
}

int RunProgram(const std::vector<std::string>& argv, const Env& env, std::string* output, double seconds,
               const std::string& cwd)
{
    // Output goes through a file, not a pipe, so a talkative program cannot block on a full
    // buffer. The folder vanishes on return, hence the read before it.
    TempDir out;
    std::string outPath = out.path + "/output";
    pid_t pid = Spawn(argv, env, cwd, outPath);
    int code = -1;
    if (!WaitChild(pid, seconds, &code)) {
        EndChild(pid, 5);
        code = -1;
    }
    if (output) *output = ReadFile(outPath);
    return code;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string LinkTarget(const std::string& path)
{
    std::error_code ec;
    fs::path target = fs::read_symlink(path, ec);
    return ec ? std::string() : target.string();
}

bool IsLink(const std::string& path)
{
    std::error_code ec;
    return fs::is_symlink(fs::symlink_status(path, ec));
}

bool IsRegularFile(const std::string& path)
{
    std::error_code ec;
    return fs::is_regular_file(fs::symlink_status(path, ec));
}

bool IsDirectory(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(fs::symlink_status(path, ec));
}

bool Exists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

std::string RealPath(const std::string& path)
{
    std::error_code ec;
    fs::path p = fs::canonical(path, ec);
    return ec ? std::string() : p.string();
}

std::vector<std::string> FilesUnder(const std::string& root)
{
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it); it.increment(ec)) {
        // A link to a folder is listed as an entry itself, and the iterator does not descend into
        // it.
        if (it->is_symlink(ec) || !it->is_directory(ec))
            found.push_back(fs::relative(it->path(), root, ec).string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

pid_t StartPrivateX()
{
    // Static, so the folder with the server's log lasts until the test program exits, beyond this
    // call.
    static TempDir dir;
    std::string display;
    pid_t pid = xtest::StartXServer({"Xvfb", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"}, &display,
                                    dir.path + "/xvfb.log");
    if (pid) setenv("DISPLAY", display.c_str(), 1);
    return pid;
}

void BecomeSubreaper() { prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0); }

std::vector<pid_t> ChildrenRunning(const std::string& exe)
{
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (!proc) return found;
    const pid_t self = getpid();
    while (dirent* e = readdir(proc)) {
        char* end = nullptr;
        long pid = std::strtol(e->d_name, &end, 10);
        // Only wholly numeric names are processes: "1234" passes, while "self" converts to 0 and
        // is skipped.
        if (pid <= 0 || *end != '\0') continue;
        std::string base = std::string("/proc/") + e->d_name;
        // The kernel's link holds the resolved path, so exe must come from RealPath or match it
        // exactly. A process that has ended but is not yet reaped has no readable link and is left
        // out.
        if (LinkTarget(base + "/exe") != exe) continue;
        // Ours if one of its ancestors is this process.
        pid_t p = static_cast<pid_t>(pid);
        // Climbs parent by parent, so grandchildren count too. It stops at process 1, and the
        // limit of 64 steps keeps the climb finite while processes come and go.
        for (int depth = 0; depth < 64 && p > 1; ++depth) {
            p = proctree::ParentOf(p);
            if (p == self) {
                found.push_back(static_cast<pid_t>(pid));
                break;
            }
        }
    }
    closedir(proc);
    return found;
}

std::string MakeGameFolder(const std::string& dir, int width, int height, std::string* why)
{
    const std::string game = std::string(QUILL_GAME_DIR) + "/Quillmoor";
    if (access(game.c_str(), X_OK) != 0) {
        *why = "Quillmoor is not built into " QUILL_GAME_DIR;
        return "";
    }
    if (!IsDirectory(std::string(QUILL_GAME_DIR) + "/Tex")) {
        *why = "the game's data is not generated into " QUILL_GAME_DIR;
        return "";
    }
    // dir must exist and hold neither name yet, since this overload throws on failure.
    for (const char* entry : {"Tex", "snd"})
        fs::create_directory_symlink(std::string(QUILL_GAME_DIR) + "/" + entry, dir + "/" + entry);
    const std::vector<unsigned char> record = SettingsRecord(width, height, 0, 1, 32);
    WriteFile(dir + "/video.qm", std::string(record.begin(), record.end()));
    return game;
}

}  // namespace install
