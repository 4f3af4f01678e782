// peers.cpp -- the real game beside the three peers (Five or More, KLines, GtkBalls) on the same
// virtual X servers and cores: exec to window mapped, exec to first frame (the game's first
// buffer swap, seen by the preloaded swap probe), resident memory and PSS after start, CPU of ten
// seconds with nobody playing (visible, fully covered, minimised), threads, the longest frame gap,
// the music thread's CPU while no song sounds and the longest frame gap with a dense tune. Rounds
// interleave the programs; each figure is printed as the median and as the median of the ratios
// per round. It prints figures and never fails. bench/beside-peers runs it (and says how).
//
//   bench_peers GAME_DIR PROBE_LIBRARY SCRATCH PLAIN_DISPLAY WM_DISPLAY ROUNDS SECONDS
#include "process_files.h"
#include "swap_probe.h"

#include "audio/MidiPlayer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/mman.h>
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


// ---- the processes --------------------------------------------------------------------------

// CPU seconds of the whole process (every thread, living or ended) from /proc/PID/stat.
double ProcessCpu(pid_t pid)
{
    std::string s = ReadText("/proc/" + std::to_string(pid) + "/stat");
    size_t close = s.rfind(')');
    if (close == std::string::npos) return -1;
    // Fields after the name: state is field 3; utime 14, stime 15.
    std::vector<std::string> f;
    size_t pos = close + 2;
    while (pos < s.size()) {
        size_t sp = s.find(' ', pos);
        if (sp == std::string::npos) sp = s.size();
        f.push_back(s.substr(pos, sp - pos));
        pos = sp + 1;
    }
    if (f.size() < 13) return -1;
    return (std::atof(f[11].c_str()) + std::atof(f[12].c_str())) / (double)sysconf(_SC_CLK_TCK);
}

// CPU seconds of the threads whose name is `name` (the first thread left out), from schedstat.
double ThreadsCpu(pid_t pid, const char* name, int* found)
{
    *found = 0;
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR* d = opendir(dir.c_str());
    if (!d) return 0;
    double sum = 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.' || std::atoi(e->d_name) == pid) continue;
        std::string comm = ReadText(dir + "/" + e->d_name + "/comm");
        while (!comm.empty() && comm.back() == '\n') comm.pop_back();
        if (comm != name) continue;
        (*found)++;
        sum += std::atof(ReadText(dir + "/" + e->d_name + "/schedstat").c_str()) * 1e-9;
    }
    closedir(d);
    return sum;
}

int Threads(pid_t pid)
{
    std::string s = ReadText("/proc/" + std::to_string(pid) + "/status");
    size_t at = s.find("Threads:");
    return at == std::string::npos ? -1 : std::atoi(s.c_str() + at + 8);
}

struct Memory {
    double rss = -1, pss = -1;                                               // MB
    double driver = 0, libs = 0, binary = 0, heap = 0, anon = 0, other = 0;  // PSS MB by kind
};

// Resident memory and PSS (smaps_rollup), and the PSS of each kind of mapping (smaps): the GL
// driver's libraries, other libraries, the program's file, the heap, anonymous memory (thread
// stacks, allocator arenas, the driver's buffers and code), and the rest.
Memory ReadMemory(pid_t pid, const std::string& exe)
{
    Memory m;
    std::string roll = ReadText("/proc/" + std::to_string(pid) + "/smaps_rollup");
    size_t at = roll.find("\nRss:");
    if (at != std::string::npos) m.rss = std::atof(roll.c_str() + at + 5) / 1024;
    at = roll.find("\nPss:");
    if (at != std::string::npos) m.pss = std::atof(roll.c_str() + at + 5) / 1024;
    std::string smaps = ReadText("/proc/" + std::to_string(pid) + "/smaps");
    double* kind = &m.other;
    size_t pos = 0;
    while (pos < smaps.size()) {
        size_t end = smaps.find('\n', pos);
        if (end == std::string::npos) end = smaps.size();
        std::string line = smaps.substr(pos, end - pos);
        pos = end + 1;
        if (line.compare(0, 4, "Pss:") == 0) {
            *kind += std::atof(line.c_str() + 4) / 1024;
            continue;
        }
        // A mapping's header: "start-end perms offset dev inode   name".
        size_t dash = line.find('-');
        if (dash == std::string::npos || dash == 0 || line.find(':') < dash) continue;
        if (!std::isxdigit((unsigned char)line[0])) continue;
        int fields = 0;
        size_t p = 0;
        while (fields < 5 && p < line.size()) {
            p = line.find(' ', p);
            if (p == std::string::npos) break;
            while (p < line.size() && line[p] == ' ') p++;
            fields++;
        }
        std::string name = p < line.size() ? line.substr(p) : "";
        if (name.empty())
            kind = &m.anon;
        else if (name == "[heap]")
            kind = &m.heap;
        else if (name == "[stack]")
            kind = &m.anon;
        else if (name == exe)
            kind = &m.binary;
        else if (name.find("libLLVM") != std::string::npos || name.find("_dri.so") != std::string::npos ||
                 name.find("libgallium") != std::string::npos || name.find("libGLX_mesa") != std::string::npos ||
                 name.find("libglapi") != std::string::npos || name.find("libEGL_mesa") != std::string::npos ||
                 name.find("libgbm") != std::string::npos || name.find("libdrm") != std::string::npos)
            kind = &m.driver;
        else if (name.find(".so") != std::string::npos)
            kind = &m.libs;
        else
            kind = &m.other;
    }
    return m;
}

// ---- the X server side -----------------------------------------------------------------------

struct Server {
    Display* dpy = nullptr;
    std::string name;
};

bool OpenServer(Server& s, const std::string& name)
{
    s.name = name;
    s.dpy = XOpenDisplay(name.c_str());
    if (!s.dpy) return false;
    XSelectInput(s.dpy, DefaultRootWindow(s.dpy), SubstructureNotifyMask);
    XSync(s.dpy, True);
    return true;
}

// Waits for the first MapNotify of a top-level window, up to `limit` seconds; its time or -1.
double WaitForMap(Server& s, double limit, Window* mapped)
{
    double until = Now() + limit;
    while (Now() < until) {
        while (XPending(s.dpy)) {
            XEvent e;
            XNextEvent(s.dpy, &e);
            if (e.type == MapNotify && e.xmap.event == DefaultRootWindow(s.dpy) && !e.xmap.override_redirect) {
                *mapped = e.xmap.window;
                return Now();
            }
        }
        Sleep(0.0005);
    }
    return -1;
}

void DrainEvents(Server& s)
{
    while (XPending(s.dpy)) {
        XEvent e;
        XNextEvent(s.dpy, &e);
    }
}

// The managed client window of pid, through the window manager's _NET_CLIENT_LIST.
Window ClientOf(Server& s, pid_t pid)
{
    Atom list = XInternAtom(s.dpy, "_NET_CLIENT_LIST", False), wmPid = XInternAtom(s.dpy, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char* data = nullptr;
    Window found = 0;
    if (XGetWindowProperty(s.dpy, DefaultRootWindow(s.dpy), list, 0, 1024, False, XA_WINDOW, &type, &format, &n, &after,
                           &data) == Success &&
        data) {
        Window* w = (Window*)data;
        for (unsigned long i = 0; i < n && !found; i++) {
            unsigned char* p = nullptr;
            unsigned long pn = 0;
            if (XGetWindowProperty(s.dpy, w[i], wmPid, 0, 1, False, XA_CARDINAL, &type, &format, &pn, &after, &p) ==
                    Success &&
                p) {
                if (pn == 1 && (pid_t) * (unsigned long*)p == pid) found = w[i];
                XFree(p);
            }
        }
        XFree(data);
    }
    return found;
}

// An override-redirect window over the whole screen: every other window is fully covered.
Window Cover(Server& s)
{
    XSetWindowAttributes a;
    a.override_redirect = True;
    a.background_pixel = BlackPixel(s.dpy, DefaultScreen(s.dpy));
    Window w = XCreateWindow(s.dpy, DefaultRootWindow(s.dpy), 0, 0, DisplayWidth(s.dpy, DefaultScreen(s.dpy)),
                             DisplayHeight(s.dpy, DefaultScreen(s.dpy)), 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(s.dpy, w);
    XSync(s.dpy, False);
    return w;
}

// ---- the programs ---------------------------------------------------------------------------

struct Program {
    std::string label;
    std::string exe;  // absolute path
    std::string dir;  // working directory
    bool game = false;
    bool dbus = false;
};

struct Running {
    pid_t pid = -1, bus = -1;
    double start = 0;
    SwapProbe* probe = nullptr;
    std::string probeFile;
};

std::string scratch, probeLibrary;
int launches = 0;

Running Launch(const Program& p, Server& s)
{
    Running r;
    std::string home = scratch + "/home-" + std::to_string(++launches);
    mkdir(home.c_str(), 0700);
    std::string runtime = home + "/run";
    mkdir(runtime.c_str(), 0700);
    if (p.game) {
        r.probeFile = home + "/probe";
        std::vector<unsigned char> zero(sizeof(SwapProbe), 0);
        WriteBytes(r.probeFile, zero);
        int fd = open(r.probeFile.c_str(), O_RDWR);
        void* m = mmap(nullptr, sizeof(SwapProbe), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        if (m != MAP_FAILED) r.probe = (SwapProbe*)m;
    }
    if (p.dbus) {
        std::string address = "unix:path=" + runtime + "/bus";
        r.bus = fork();
        if (r.bus == 0) {
            int null = open("/dev/null", O_RDWR);
            dup2(null, 1), dup2(null, 2);
            execlp("dbus-daemon", "dbus-daemon", "--session", ("--address=" + address).c_str(), "--nofork",
                   (char*)nullptr);
            _exit(127);
        }
        for (int i = 0; i < 200 && access((runtime + "/bus").c_str(), F_OK) != 0; i++) Sleep(0.01);
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
    }
    DrainEvents(s);
    r.start = Now();
    r.pid = fork();
    if (r.pid == 0) {
        setpgid(0, 0);
        setenv("DISPLAY", s.name.c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("LANG", "C.UTF-8", 1);
        if (!p.dbus) unsetenv("DBUS_SESSION_BUS_ADDRESS");
        if (p.game) {
            setenv("ALSOFT_DRIVERS", "null", 1);
            setenv("QUILL_SWAP_PROBE", r.probeFile.c_str(), 1);
            setenv("LD_PRELOAD", probeLibrary.c_str(), 1);
        }
        int null = open("/dev/null", O_RDWR);
        dup2(null, 0), dup2(null, 1), dup2(null, 2);
        if (chdir(p.dir.c_str()) != 0) _exit(127);
        execl(p.exe.c_str(), p.exe.c_str(), (char*)nullptr);
        _exit(127);
    }
    return r;
}

void Stop(Running& r)
{
    if (r.pid > 0) {
        kill(r.pid, SIGTERM);
        int status;
        double until = Now() + 5;
        while (waitpid(r.pid, &status, WNOHANG) == 0) {
            if (Now() > until) {
                kill(-r.pid, SIGKILL);
                kill(r.pid, SIGKILL);
                waitpid(r.pid, &status, 0);
                break;
            }
            Sleep(0.02);
        }
        kill(-r.pid, SIGKILL);  // anything it left behind in its group
    }
    if (r.bus > 0) {
        kill(r.bus, SIGTERM);
        waitpid(r.bus, nullptr, 0);
    }
    if (r.probe) munmap(r.probe, sizeof(SwapProbe));
    r = Running{};
}

double FirstSwap(Running& r, double limit)
{
    if (!r.probe) return -1;
    double until = Now() + limit;
    while (Now() < until) {
        unsigned long long ns = __atomic_load_n(&r.probe->firstSwapNs, __ATOMIC_ACQUIRE);
        if (ns) return ns * 1e-9;
        Sleep(0.0005);
    }
    return -1;
}

struct Window10 {
    double cpu = -1;      // CPU seconds in the window
    double frames = -1;   // swaps in the window (the game only)
    double longest = -1;  // longest frame gap, ms (the game only)
    double music = -1;    // CPU seconds of the music thread
};

const char* musicThread = "quill-music";

Window10 Measure(Running& r, double seconds)
{
    Window10 w;
    int found = 0;
    double m0 = ThreadsCpu(r.pid, musicThread, &found);
    double c0 = ProcessCpu(r.pid);
    unsigned long long s0 = 0;
    if (r.probe) {
        __atomic_add_fetch(&r.probe->resetRequest, 1, __ATOMIC_RELEASE);
        s0 = __atomic_load_n(&r.probe->swaps, __ATOMIC_ACQUIRE);
    }
    Sleep(seconds);
    double c1 = ProcessCpu(r.pid);
    int found1 = 0;
    double m1 = ThreadsCpu(r.pid, musicThread, &found1);
    if (c0 >= 0 && c1 >= 0) w.cpu = c1 - c0;
    if (found && found1) w.music = m1 - m0;
    if (r.probe) {
        w.frames = (double)(__atomic_load_n(&r.probe->swaps, __ATOMIC_ACQUIRE) - s0);
        w.longest = __atomic_load_n(&r.probe->longestGapNs, __ATOMIC_ACQUIRE) * 1e-6;
        // A loop that has not presented since counts up to the window's end.
        double sinceLast = Now() - __atomic_load_n(&r.probe->lastSwapNs, __ATOMIC_ACQUIRE) * 1e-9;
        w.longest = std::max(w.longest, std::min(sinceLast, seconds) * 1000);
    }
    return w;
}

// A game started and shown (its first frame presented), then left alone for `settle` seconds.
Running LaunchShown(const Program& p, Server& s, double settle)
{
    Running r = Launch(p, s);
    Window w;
    WaitForMap(s, 30, &w);
    FirstSwap(r, 30);
    Sleep(settle);
    return r;
}

// The program's CPU while an override-redirect window covers the whole screen.
Window10 MeasureCovered(Server& s, Running& r, double seconds)
{
    Window cover = Cover(s);
    Sleep(1);
    Window10 covered = Measure(r, seconds);
    XDestroyWindow(s.dpy, cover);
    XSync(s.dpy, False);
    return covered;
}

// ---- the figures ----------------------------------------------------------------------------

std::map<std::string, std::map<std::string, std::vector<double>>> figures;  // figure -> program -> per round

void Note(const std::string& figure, const std::string& program, double value)
{
    if (value >= 0 && std::isfinite(value)) figures[figure][program].push_back(value);
}

double Median(std::vector<double> v)
{
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string Range(const std::vector<double>& v)
{
    if (v.empty()) return "-";
    char buf[96];
    auto mm = std::minmax_element(v.begin(), v.end());
    std::snprintf(buf, sizeof buf, "%.3g (%.3g-%.3g)", Median(v), *mm.first, *mm.second);
    return buf;
}

// Program in a settings folder of its own: a copy of the game's data and its "video.qm".
std::string GameFolder(const std::string& gameDir, const std::string& name, int width, int height,
                       const std::vector<unsigned char>* tune, bool noTune)
{
    std::string dir = scratch + "/" + name;
    mkdir(dir.c_str(), 0755);
    CopyFolder(gameDir + "/Tex", dir + "/Tex");
    CopyFolder(gameDir + "/snd", dir + "/snd");
    WriteBytes(dir + "/quillmoor.bmp", ReadText(gameDir + "/quillmoor.bmp"));
    if (tune) WriteBytes(dir + "/snd/No 1.mid", *tune);
    if (noTune) unlink((dir + "/snd/No 1.mid").c_str());
    std::vector<unsigned char> qm(16, 0);
    auto le32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; i++) qm[at + i] = (unsigned char)(v >> (8 * i));
    };
    le32(0, width), le32(4, height), le32(12, 32);
    qm[8] = 0;  // in a window
    qm[9] = 1;  // bump mapping
    WriteBytes(dir + "/video.qm", qm);
    // A player who has started the game before: no first start's hint over what is measured.
    WriteBytes(dir + "/options.qm", std::string("symbols off\nhelp-hint shown\n"));
    return dir;
}

// A tune within the reader's limits that is as dense as they allow: as many note events at one
// tick as the largest tune file holds (notes struck and released again at once, three bytes
// each), then a quarter note of nothing.
std::vector<unsigned char> DenseTune()
{
    const uint32_t events = (uint32_t)((kMaxMidiFileBytes - 64) / 3);
    std::vector<unsigned char> track;
    track.reserve(events * 3 + 32);
    track.insert(track.end(), {0x00, 0x90, 0x3C, 0x40});
    for (uint32_t i = 1; i < events; i++) {
        unsigned char key = (unsigned char)(36 + i % 48);
        track.insert(track.end(), {0x00, key, (unsigned char)(i % 2 ? 0 : 0x40)});
    }
    track.insert(track.end(), {0x83, 0x60, 0x80, 0x3C, 0x00});  // 480 ticks later
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::vector<unsigned char> f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
    uint32_t n = (uint32_t)track.size();
    f.insert(f.end(), {(unsigned char)(n >> 24), (unsigned char)(n >> 16), (unsigned char)(n >> 8), (unsigned char)n});
    f.insert(f.end(), track.begin(), track.end());
    return f;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 8) {
        std::fprintf(stderr, "usage: %s GAME_DIR PROBE_LIBRARY SCRATCH PLAIN_DISPLAY WM_DISPLAY ROUNDS SECONDS\n",
                     argv[0]);
        return 0;
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string gameDir = argv[1];
    probeLibrary = argv[2];
    scratch = argv[3];
    Server plain, managed;
    if (!OpenServer(plain, argv[4]) || !OpenServer(managed, argv[5])) {
        std::printf("bench_peers: cannot open the X servers %s and %s\n", argv[4], argv[5]);
        return 0;
    }
    const int rounds = std::max(1, std::atoi(argv[6]));
    const double seconds = std::max(1.0, std::atof(argv[7]));
    mkdir(scratch.c_str(), 0755);

    const std::string exe = gameDir + "/Quillmoor";
    std::vector<Program> programs = {
        {"Quillmoor 640x480", exe, GameFolder(gameDir, "q640", 640, 480, nullptr, false), true, false},
        {"Quillmoor 1024x768", exe, GameFolder(gameDir, "q1024", 1024, 768, nullptr, false), true, false},
        {"Five or More", "/usr/games/five-or-more", scratch, false, false},
        {"KLines", "/usr/games/klines", scratch, false, true},
        {"GtkBalls", "/usr/games/gtkballs", scratch, false, false},
    };
    std::vector<unsigned char> dense = DenseTune();
    Program denseGame{"Quillmoor 640x480, dense tune", exe, GameFolder(gameDir, "qdense", 640, 480, &dense, false),
                      true, false};
    Program silentGame{"Quillmoor 640x480, no tune", exe, GameFolder(gameDir, "qsilent", 640, 480, nullptr, true), true,
                       false};
    std::printf("bench_peers: %d rounds, %.0f s windows, displays %s (no window manager) and %s (openbox)\n", rounds,
                seconds, argv[4], argv[5]);

    for (int round = 1; round <= rounds; round++) {
        std::printf("round %d\n", round);
        for (const Program& p : programs) {
            if (access(p.exe.c_str(), X_OK) != 0) continue;
            // Start-up, memory, idle and covered on the server without a window manager.
            Running r = Launch(p, plain);
            Window mappedWindow = 0;
            double mapped = WaitForMap(plain, 30, &mappedWindow);
            double first = p.game ? FirstSwap(r, 30) : mapped;
            Sleep(3);
            Memory mem = ReadMemory(r.pid, p.exe);
            int threads = Threads(r.pid);
            Window10 idle = Measure(r, seconds);
            Window10 covered = MeasureCovered(plain, r, seconds);
            const double start = r.start;
            Stop(r);
            DrainEvents(plain);
            mapped = mapped > 0 ? (mapped - start) * 1000 : -1;
            first = first > 0 ? (first - start) * 1000 : -1;

            double scale = 10.0 / seconds;  // figures are per ten seconds
            Note("exec to window mapped, ms", p.label, mapped);
            Note("exec to first frame shown, ms", p.label, first);
            Note("resident memory after start (RSS), MB", p.label, mem.rss);
            Note("PSS after start, MB", p.label, mem.pss);
            if (p.game) {
                Note("PSS: GL driver libraries, MB", p.label, mem.driver);
                Note("PSS: other libraries, MB", p.label, mem.libs);
                Note("PSS: the program's own (binary, heap, anonymous), MB", p.label, mem.binary + mem.heap + mem.anon);
                Note("PSS: heap, MB", p.label, mem.heap);
                Note("PSS: anonymous (stacks, arenas, driver buffers), MB", p.label, mem.anon);
            }
            Note("threads after start", p.label, threads);
            Note("CPU in 10 s of nobody playing, s", p.label, idle.cpu * scale);
            Note("CPU in 10 s, fully covered, s", p.label, covered.cpu * scale);
            if (p.game) {
                Note("frames in 10 s of nobody playing", p.label, idle.frames * scale);
                Note("CPU per frame of nobody playing, ms", p.label,
                     idle.frames > 0 ? idle.cpu / idle.frames * 1000 : -1);
                Note("longest frame gap of nobody playing, ms", p.label, idle.longest);
                Note("frames in 10 s, fully covered", p.label, covered.frames * scale);
            }

            // Minimised, on the server with a window manager.
            r = Launch(p, managed);
            Window client = 0;
            for (double until = Now() + 30; !client && Now() < until; Sleep(0.05)) client = ClientOf(managed, r.pid);
            Sleep(3);
            if (client) {
                XIconifyWindow(managed.dpy, client, DefaultScreen(managed.dpy));
                XSync(managed.dpy, False);
                Sleep(1);
                Window10 minimised = Measure(r, seconds);
                Note("CPU in 10 s, minimised, s", p.label, minimised.cpu * scale);
                if (p.game) Note("frames in 10 s, minimised", p.label, minimised.frames * scale);
            }
            Stop(r);
            DrainEvents(managed);
            std::printf("  %-20s mapped %.0f ms, first frame %.0f ms, PSS %.1f MB, idle %.3f s, covered %.3f s\n",
                        p.label.c_str(), mapped, first, mem.pss, idle.cpu * scale, covered.cpu * scale);
        }
        // The music: the longest frame gap with a dense tune, the music thread with no song.
        {
            Running r = LaunchShown(denseGame, plain, 1);
            Window10 m = Measure(r, seconds);
            Stop(r);
            DrainEvents(plain);
            Note("longest frame gap with the dense tune, ms", "Quillmoor 640x480", m.longest);
            Note("frames in 10 s with the dense tune", "Quillmoor 640x480", m.frames * 10.0 / seconds);
        }
        {
            Running r = LaunchShown(silentGame, plain, 2);
            Window10 m = Measure(r, seconds);
            Window10 covered = MeasureCovered(plain, r, seconds);
            Stop(r);
            DrainEvents(plain);
            Note("music thread CPU while no song sounds, % of a core", "Quillmoor 640x480",
                 m.music >= 0 ? m.music / seconds * 100 : -1);
            Note("CPU in 10 s, fully covered, no song sounding, s", "Quillmoor 640x480", covered.cpu * 10.0 / seconds);
        }
    }

    // The table: medians (with the range over rounds), then the game's figure as a ratio to each
    // peer's, the median of the ratios of each round.
    const char* peers[] = {"Five or More", "KLines", "GtkBalls"};
    const char* games[] = {"Quillmoor 640x480", "Quillmoor 1024x768"};
    std::printf("\nmedians over %d rounds (min-max)\n", rounds);
    for (auto& f : figures) {
        std::printf("%s\n", f.first.c_str());
        for (auto& p : f.second) std::printf("  %-20s %s\n", p.first.c_str(), Range(p.second).c_str());
    }
    std::printf("\nthe game as a ratio to each peer (median of the per-round ratios)\n");
    for (auto& f : figures) {
        bool any = false;
        for (const char* peer : peers) any = any || f.second.count(peer);
        if (!any) continue;
        std::printf("%s\n", f.first.c_str());
        for (const char* g : games) {
            if (!f.second.count(g)) continue;
            std::printf("  %-20s", g);
            for (const char* peer : peers) {
                auto pi = f.second.find(peer);
                if (pi == f.second.end()) continue;
                const std::vector<double>& a = f.second[g];
                const std::vector<double>& b = pi->second;
                std::vector<double> ratios;
                for (size_t i = 0; i < a.size() && i < b.size(); i++)
                    if (b[i] > 0) ratios.push_back(a[i] / b[i]);
                if (ratios.empty())
                    std::printf("  / %s: - (peer 0)", peer);
                else
                    std::printf("  / %s: %.2f", peer, Median(ratios));
            }
            std::printf("\n");
        }
    }
    return 0;
}
