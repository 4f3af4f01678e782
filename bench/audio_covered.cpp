// audio_covered.cpp -- where the CPU of the real game goes while nobody can see it: the game in a
// window on a private Xvfb, an override-redirect window over the whole screen, then the CPU of
// each of its threads over a window of seconds, with the tune playing and with no tune. Rounds
// interleave the two; each figure is the median (and range) over the rounds, in seconds per ten
// seconds. It prints figures and never fails.
//
//   bench_audio_covered [rounds, default 5] [seconds, default 10] [GAME_DIR...]
//
// With game folders (each a build's "quillmoor" folder: the game and its data) the rounds
// interleave those builds, for a comparison on the same machine at the same time; by default the
// game of this build.
// Run it pinned (taskset -c ...): the game and its X server inherit the cores. The game plays on
// OpenAL Soft's null output, as on a machine without a sound card. OpenAL Soft 1.19 leaves its
// threads unnamed (a thread takes the name of the one that starts it); they are told apart by what
// they wait in: a mixer sleeps (nanosleep) between its updates, a context's event thread waits on
// a semaphore. A paused device ends its mixer and a resumed one starts a new one. The music's
// device is opened after the effects' one and just before the music thread starts, so its first
// mixer is the last sleeper started before "quill-music"; one the music thread started (resuming
// its device) bears its name; any other sleeper is the effects' mixer.
#include "process_files.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using bench::CopyFolder;
using bench::Now;
using bench::ReadText;
using bench::Sleep;
using bench::WriteBytes;


// A game folder of its own: the game's data and a "video.qm" for 640 x 480 in a window.
std::string GameFolder(const std::string& gameDir, const std::string& scratch, const std::string& name, bool tune)
{
    const std::string dir = scratch + "/" + name;
    mkdir(dir.c_str(), 0755);
    CopyFolder(gameDir + "/Tex", dir + "/Tex");
    CopyFolder(gameDir + "/snd", dir + "/snd");
    WriteBytes(dir + "/quillmoor.bmp", ReadText(gameDir + "/quillmoor.bmp"));
    if (!tune) unlink((dir + "/snd/No 1.mid").c_str());
    std::string qm(16, '\0');
    auto le32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; i++) qm[at + i] = (char)(v >> (8 * i));
    };
    le32(0, 640), le32(4, 480), le32(12, 32);
    qm[8] = 0;  // in a window
    qm[9] = 1;  // bump mapping
    WriteBytes(dir + "/video.qm", qm);
    // A player who has started the game before: no first start's hint over what is measured.
    WriteBytes(dir + "/options.qm", std::string("symbols off\nhelp-hint shown\n"));
    return dir;
}

// A private Xvfb that picks its own display number; its pid, *display set to ":N".
pid_t StartXvfb(std::string* display)
{
    int fds[2];
    if (pipe(fds) != 0) return 0;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 1), dup2(null, 2);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
               (char*)nullptr);
        _exit(127);
    }
    close(fds[1]);
    std::string number;
    for (double until = Now() + 10; Now() < until;) {
        pollfd p = {fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return 0;
    }
    *display = ":" + number;
    return pid;
}

void End(pid_t pid)
{
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (double until = Now() + 5; Now() < until; Sleep(0.02))
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Waits for the first top-level window to be mapped, up to `limit` seconds.
bool WaitForMap(Display* dpy, double limit)
{
    for (double until = Now() + limit; Now() < until; Sleep(0.001)) {
        while (XPending(dpy)) {
            XEvent e;
            XNextEvent(dpy, &e);
            if (e.type == MapNotify && !e.xmap.override_redirect) return true;
        }
    }
    return false;
}

// An override-redirect window over the whole screen: every other window is fully covered.
Window Cover(Display* dpy)
{
    XSetWindowAttributes a;
    a.override_redirect = True;
    a.background_pixel = BlackPixel(dpy, DefaultScreen(dpy));
    Window w = XCreateWindow(dpy, DefaultRootWindow(dpy), 0, 0, DisplayWidth(dpy, DefaultScreen(dpy)),
                             DisplayHeight(dpy, DefaultScreen(dpy)), 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(dpy, w);
    XSync(dpy, False);
    return w;
}

pid_t Launch(const std::string& exe, const std::string& dir, const std::string& display)
{
    pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0), dup2(null, 1), dup2(null, 2);
        if (chdir(dir.c_str()) != 0) _exit(127);
        execl(exe.c_str(), exe.c_str(), (char*)nullptr);
        _exit(127);
    }
    return pid;
}

// ---- the threads ----------------------------------------------------------------------------

struct Thread {
    int tid;
    std::string comm;
    bool sleeper = false;  // waits in nanosleep: an OpenAL Soft mixer
    double cpu = 0;        // seconds, from schedstat
    long long switches = 0;
};

std::string Trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s;
}

// Where a thread waits: read a few times, since a thread caught running shows no wait.
bool Sleeper(const std::string& task)
{
    for (int i = 0; i < 50; i++) {
        std::string w = ReadText(task + "/wchan");
        if (w.find("nanosleep") != std::string::npos) return true;
        if (!w.empty() && w != "0") return false;
        Sleep(0.001);
    }
    return false;
}

std::map<int, Thread> ReadThreads(pid_t pid)
{
    std::map<int, Thread> threads;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d) return threads;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        const std::string task = dir + "/" + e->d_name;
        Thread t;
        t.tid = std::atoi(e->d_name);
        t.comm = Trimmed(ReadText(task + "/comm"));
        t.sleeper = Sleeper(task);
        double run = 0, wait = 0;
        long long slices = 0;
        if (std::sscanf(ReadText(task + "/schedstat").c_str(), "%lf %lf %lld", &run, &wait, &slices) == 3) {
            t.cpu = run * 1e-9;
            t.switches = slices;
        }
        threads[t.tid] = t;
    }
    closedir(d);
    return threads;
}

// CPU seconds of the whole process, ended threads included (/proc/PID/stat, clock ticks).
double ProcessCpu(pid_t pid)
{
    std::string s = ReadText("/proc/" + std::to_string(pid) + "/stat");
    size_t close = s.rfind(')');
    if (close == std::string::npos) return -1;
    unsigned long utime = 0, stime = 0;
    if (std::sscanf(s.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
        return -1;
    return (double)(utime + stime) / (double)sysconf(_SC_CLK_TCK);
}

// The label of each thread of the game (see the head of this file).
std::map<int, std::string> Labels(pid_t pid, const std::map<int, Thread>& threads)
{
    std::map<int, std::string> labels;
    int music = 0;  // the music thread: the first of its name
    for (const auto& t : threads)
        if (t.second.comm == "quill-music" && !music) music = t.first;
    int musicMixer = 0;
    for (const auto& t : threads)
        if (t.second.sleeper && t.first < music) musicMixer = t.first;
    int other = 0;
    for (const auto& t : threads) {
        const Thread& th = t.second;
        std::string& l = labels[t.first];
        if (t.first == pid)
            l = "main";
        else if (t.first == music)
            l = "quill-music (feeding, FluidSynth)";
        else if (t.first == musicMixer || (th.sleeper && th.comm == "quill-music"))
            l = "OpenAL mixer, music";
        else if (th.sleeper)
            l = "OpenAL mixer, effects";
        else if (th.comm.compare(0, 8, "llvmpipe") == 0)
            l = "Mesa " + th.comm;
        else
            l = "other " + std::to_string(++other) + " (" + th.comm + ")";
    }
    return labels;
}

std::map<std::string, std::map<std::string, std::vector<double>>> figures;  // case -> label -> per round

double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void MeasureCovered(const std::string& name, const std::string& exe, const std::string& dir, Display* dpy,
                    const std::string& display, double seconds)
{
    XSync(dpy, True);
    const pid_t game = Launch(exe, dir, display);
    if (!WaitForMap(dpy, 30)) {
        std::printf("  %s: the game's window never showed\n", name.c_str());
        End(game);
        return;
    }
    Sleep(3);
    Window cover = Cover(dpy);
    Sleep(1);
    const std::map<int, Thread> before = ReadThreads(game);
    const double c0 = ProcessCpu(game), w0 = Now();
    Sleep(seconds);
    const std::map<int, Thread> after = ReadThreads(game);
    const double c1 = ProcessCpu(game), wall = Now() - w0;
    XDestroyWindow(dpy, cover);
    XSync(dpy, False);
    End(game);

    const double scale = 10.0 / wall;
    const std::map<int, std::string> labels = Labels(game, after);
    std::map<std::string, double> cpu, switches;
    double sum = 0;
    for (const auto& t : after) {
        auto b = before.find(t.first);
        const double used = t.second.cpu - (b == before.end() ? 0 : b->second.cpu);
        const long long sw = t.second.switches - (b == before.end() ? 0 : b->second.switches);
        const std::string& l = labels.at(t.first);
        cpu[l] += used * scale;
        switches[l] += sw * scale;
        sum += used * scale;
    }
    std::printf("  %-10s process %.3f s", name.c_str(), (c1 - c0) * scale);
    for (const auto& c : cpu) {
        figures[name][c.first].push_back(c.second);
        figures[name][c.first + ": wake-ups"].push_back(switches[c.first]);
    }
    figures[name]["threads alive, summed"].push_back(sum);
    figures[name]["process (/proc/PID/stat)"].push_back((c1 - c0) * scale);
    std::printf(", threads %.3f s\n", sum);
}

}  // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const double seconds = argc > 2 ? std::max(1.0, std::atof(argv[2])) : 10;
    char tmpl[] = "/tmp/quill-covered-XXXXXX";
    if (!mkdtemp(tmpl)) return 0;
    const std::string scratch = tmpl;
    struct Case {
        std::string name, exe, dir;
    };
    std::vector<std::string> games;
    for (int i = 3; i < argc; i++) games.push_back(argv[i]);
    if (games.empty()) games.push_back(QUILL_GAME_DIR);
    std::vector<Case> cases;
    for (size_t g = 0; g < games.size(); g++) {
        const std::string tag = games.size() > 1 ? " [" + games[g] + "]" : "";
        const std::string n = std::to_string(g);
        cases.push_back({"tune" + tag, games[g] + "/Quillmoor", GameFolder(games[g], scratch, "tune" + n, true)});
        cases.push_back(
            {"no tune" + tag, games[g] + "/Quillmoor", GameFolder(games[g], scratch, "no-tune" + n, false)});
    }

    std::string display;
    const pid_t server = StartXvfb(&display);
    Display* dpy = server ? XOpenDisplay(display.c_str()) : nullptr;
    if (!dpy) {
        std::printf("bench_audio_covered: no private X server\n");
        End(server);
        return 0;
    }
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    std::printf("bench_audio_covered: %d rounds of %.0f s covered, display %s, load %s\n", rounds, seconds,
                display.c_str(), Trimmed(ReadText("/proc/loadavg")).c_str());
    for (int round = 1; round <= rounds; round++) {
        std::printf("round %d\n", round);
        for (const Case& c : cases) MeasureCovered(c.name, c.exe, c.dir, dpy, display, seconds);
    }
    XCloseDisplay(dpy);
    End(server);
    std::system(("rm -rf '" + scratch + "'").c_str());

    std::printf("\nCPU seconds per 10 s while covered (wake-ups per 10 s), medians over %d rounds (min-max)\n", rounds);
    for (auto& c : figures) {
        std::printf("%s\n", c.first.c_str());
        for (auto& l : c.second) {
            if (l.first.find(": wake-ups") != std::string::npos) continue;
            const std::vector<double>& v = l.second;
            const auto mm = std::minmax_element(v.begin(), v.end());
            const auto& sw = c.second[l.first + ": wake-ups"];
            std::printf("  %-36s %.4f (%.4f-%.4f)", l.first.c_str(), Median(v), *mm.first, *mm.second);
            if (!sw.empty()) std::printf("  %6.0f wake-ups", Median(sw));
            std::printf("\n");
        }
    }
    return 0;
}
