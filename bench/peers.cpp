// peers.cpp -- the real game beside the three peers (Five or More, KLines, GtkBalls) on the same
// virtual X servers and cores, every figure taken the same way for each program: exec to window
// mapped; exec to the first picture with content, read back from the X server (the window grabbed
// whenever the server reports it drawn, and every 20 ms besides, until more than 1 % of its pixels
// are off the picture's clear colour); for the game also its first presented frame (its first
// buffer swap, seen by the preloaded swap probe) and the steps of its start; resident memory and
// PSS after start; CPU of ten seconds with nobody playing (visible, fully covered, minimised), of
// the program alone and with the X server's; threads; the longest frame gap; the music thread's
// CPU while no song sounds and the longest frame gap with a dense tune. Rounds interleave the
// programs, each round starting one program further on; each figure is printed as the median and
// as the median of the ratios per round, with the ratios of every round. It prints figures and
// never fails. bench/beside-peers runs it (and says how).
//
//   bench_peers GAME_DIR PROBE_LIBRARY SCRATCH SHOTS PLAIN_DISPLAY PLAIN_XPID WM_DISPLAY WM_XPID ROUNDS SECONDS
#include "process_files.h"
#include "swap_probe.h"

#include "audio/MidiPlayer.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>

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
#include <poll.h>
#include <string>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>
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
    if (pid <= 0) return -1;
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
    pid_t pid = -1;  // the X server's process, whose CPU the figures include
    int damageEvent = 0, damageError = 0;
    bool damage = false, shm = false;
};

int xErrors = 0;
int CountXError(Display*, XErrorEvent*)
{
    xErrors++;
    return 0;
}

bool OpenServer(Server& s, const std::string& name, pid_t pid)
{
    s.name = name;
    s.pid = pid;
    s.dpy = XOpenDisplay(name.c_str());
    if (!s.dpy) return false;
    XSelectInput(s.dpy, DefaultRootWindow(s.dpy), SubstructureNotifyMask);
    s.damage = XDamageQueryExtension(s.dpy, &s.damageEvent, &s.damageError);
    s.shm = XShmQueryExtension(s.dpy);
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

// ---- the first picture with content ---------------------------------------------------------

// A pixel is off the clear colour when one of its channels differs from it by at least the
// threshold; a picture has content when more than 1 % of its pixels are. The clear colour is the
// picture's most common colour: a window cleared to any one colour has no content, whatever the
// colour. Two thresholds: any difference at all (1 level of 255), and an eighth of the range (32
// levels), which tells a picture the player sees from one all but black.
const int kContentLevels[2] = {1, 32};
const double kContentShare = 0.01;

struct Grabber {
    Server* server = nullptr;
    XShmSegmentInfo segment{};
    XImage* image = nullptr;
    int width = 0, height = 0;
    size_t capacity = 0;
    bool attached = false;
};

void ReleaseGrabber(Grabber& g)
{
    if (g.image) {
        g.image->data = nullptr;
        XDestroyImage(g.image);
        g.image = nullptr;
    }
    if (g.attached) {
        XShmDetach(g.server->dpy, &g.segment);
        XSync(g.server->dpy, False);
        shmdt(g.segment.shmaddr);
        g.attached = false;
    }
}

// The window's picture as the server holds it now, into g.image (32 bits a pixel); false when it
// could not be read (the window is gone or unmapped, or its format is not 32 bits a pixel).
bool Grab(Grabber& g, Window w)
{
    Display* dpy = g.server->dpy;
    XWindowAttributes a;
    int before = xErrors;
    if (!XGetWindowAttributes(dpy, w, &a) || xErrors != before || a.map_state != IsViewable) return false;
    if (!g.server->shm) return false;
    if (!g.image || g.width != a.width || g.height != a.height) {
        if (g.image) {
            g.image->data = nullptr;
            XDestroyImage(g.image);
            g.image = nullptr;
        }
        const size_t need = (size_t)a.width * a.height * 4;
        if (need > g.capacity) {
            ReleaseGrabber(g);
            g.segment.shmid = shmget(IPC_PRIVATE, need, IPC_CREAT | 0600);
            if (g.segment.shmid < 0) return false;
            g.segment.shmaddr = (char*)shmat(g.segment.shmid, nullptr, 0);
            shmctl(g.segment.shmid, IPC_RMID, nullptr);  // gone once both sides detach
            g.segment.readOnly = False;
            if (!XShmAttach(dpy, &g.segment)) return false;
            XSync(dpy, False);
            g.attached = true;
            g.capacity = need;
        }
        g.image = XShmCreateImage(dpy, a.visual, a.depth, ZPixmap, nullptr, &g.segment, a.width, a.height);
        if (!g.image) return false;
        g.image->data = g.segment.shmaddr;
        g.width = a.width, g.height = a.height;
    }
    if (g.image->bits_per_pixel != 32) return false;
    before = xErrors;
    return XShmGetImage(dpy, w, g.image, 0, 0, AllPlanes) && xErrors == before;
}

// The share of the picture's pixels off its most common colour, for each threshold.
void Content(const Grabber& g, double share[2])
{
    share[0] = share[1] = 0;
    const uint32_t* px = (const uint32_t*)g.image->data;
    const size_t n = (size_t)g.width * g.height;
    if (n == 0) return;
    // The most common colour among a sample of 4096 pixels spread over the picture.
    std::vector<uint32_t> sample;
    const size_t step = std::max<size_t>(1, n / 4096);
    for (size_t i = 0; i < n; i += step) sample.push_back(px[i] & 0xFFFFFF);
    std::sort(sample.begin(), sample.end());
    uint32_t clear = sample[0];
    size_t best = 0;
    for (size_t i = 0; i < sample.size();) {
        size_t j = i;
        while (j < sample.size() && sample[j] == sample[i]) j++;
        if (j - i > best) best = j - i, clear = sample[i];
        i = j;
    }
    size_t off[2] = {0, 0};
    for (size_t i = 0; i < n; i++) {
        const uint32_t p = px[i];
        int d = 0;
        for (int c = 0; c < 24; c += 8) d = std::max(d, std::abs((int)((p >> c) & 255) - (int)((clear >> c) & 255)));
        off[0] += d >= kContentLevels[0];
        off[1] += d >= kContentLevels[1];
    }
    share[0] = (double)off[0] / n;
    share[1] = (double)off[1] / n;
}

// The picture as a PPM file, to look at what was measured.
void SavePicture(const Grabber& g, const std::string& file)
{
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return;
    std::fprintf(f, "P6\n%d %d\n255\n", g.width, g.height);
    const uint32_t* px = (const uint32_t*)g.image->data;
    std::vector<unsigned char> row((size_t)g.width * 3);
    for (int y = 0; y < g.height; y++) {
        for (int x = 0; x < g.width; x++) {
            uint32_t p = px[(size_t)y * g.width + x];
            row[3 * x] = (p >> 16) & 255, row[3 * x + 1] = (p >> 8) & 255, row[3 * x + 2] = p & 255;
        }
        std::fwrite(row.data(), 1, row.size(), f);
    }
    std::fclose(f);
}

struct FirstContent {
    double at[2] = {-1, -1};  // when the grab that showed content was asked for, per threshold
    int grabs = 0;            // grabs taken
    int byDamage = 0;         // of them, after the server reported the window drawn
    double grabMs = 0;        // the longest grab, ms
};

// Grabs the window whenever the server reports it drawn (XDamage) and at least every 20 ms, up to
// `limit` seconds, until it shows content at both thresholds. The time of content is the moment
// the grab was asked for: the picture was there by then or a grab's round trip later.
FirstContent WaitForContent(Server& s, Window w, double limit, const std::string& shot)
{
    FirstContent fc;
    Grabber g;
    g.server = &s;
    Damage damage = 0;
    int before = xErrors;
    if (s.damage) damage = XDamageCreate(s.dpy, w, XDamageReportNonEmpty);
    XSync(s.dpy, False);
    if (xErrors != before) damage = 0;
    bool damaged = true;  // what was drawn before the damage existed is grabbed at once
    double lastGrab = 0;
    const double until = Now() + limit;
    while (Now() < until && (fc.at[0] < 0 || fc.at[1] < 0)) {
        while (XPending(s.dpy)) {
            XEvent e;
            XNextEvent(s.dpy, &e);
            if (damage && e.type == s.damageEvent + XDamageNotify) damaged = true;
        }
        const double now = Now();
        if (damaged || now - lastGrab >= 0.02) {
            if (damage && damaged) XDamageSubtract(s.dpy, damage, None, None);
            const bool afterDamage = damaged;
            damaged = false;
            lastGrab = now;
            if (Grab(g, w)) {
                const double took = Now() - now;
                fc.grabs++;
                fc.byDamage += afterDamage;
                fc.grabMs = std::max(fc.grabMs, took * 1000);
                double share[2];
                Content(g, share);
                for (int k = 0; k < 2; k++)
                    if (fc.at[k] < 0 && share[k] > kContentShare) {
                        fc.at[k] = now;
                        if (!shot.empty()) SavePicture(g, shot + (k == 0 ? "-content.ppm" : "-content32.ppm"));
                    }
            }
            continue;
        }
        pollfd p{ConnectionNumber(s.dpy), POLLIN, 0};
        poll(&p, 1, 2);
    }
    if (damage) XDamageDestroy(s.dpy, damage);
    ReleaseGrabber(g);
    XSync(s.dpy, False);
    DrainEvents(s);
    return fc;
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
    std::string shot;  // file name stem of the pictures kept from the first round
};

struct Running {
    pid_t pid = -1, bus = -1;
    double start = 0;
    SwapProbe* probe = nullptr;
    std::string probeFile;
};

std::string scratch, probeLibrary, shots;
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
    double cpu = -1;      // CPU seconds of the program in the window
    double server = -1;   // CPU seconds of the X server in the window
    double frames = -1;   // swaps in the window (the game only)
    double longest = -1;  // longest frame gap, ms (the game only)
    double music = -1;    // CPU seconds of the music thread
};

const char* musicThread = "quill-music";

Window10 Measure(Running& r, Server& s, double seconds)
{
    Window10 w;
    int found = 0;
    double m0 = ThreadsCpu(r.pid, musicThread, &found);
    double c0 = ProcessCpu(r.pid), x0 = ProcessCpu(s.pid);
    unsigned long long s0 = 0;
    if (r.probe) {
        __atomic_add_fetch(&r.probe->resetRequest, 1, __ATOMIC_RELEASE);
        s0 = __atomic_load_n(&r.probe->swaps, __ATOMIC_ACQUIRE);
    }
    Sleep(seconds);
    double c1 = ProcessCpu(r.pid), x1 = ProcessCpu(s.pid);
    int found1 = 0;
    double m1 = ThreadsCpu(r.pid, musicThread, &found1);
    if (c0 >= 0 && c1 >= 0) w.cpu = c1 - c0;
    if (x0 >= 0 && x1 >= 0) w.server = x1 - x0;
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
    Window10 covered = Measure(r, s, seconds);
    XDestroyWindow(s.dpy, cover);
    XSync(s.dpy, False);
    return covered;
}

// ---- the figures ----------------------------------------------------------------------------

std::vector<std::string> order;                                             // figures as first noted
std::map<std::string, std::map<std::string, std::vector<double>>> figures;  // figure -> program -> per round
std::map<std::string, std::string> units;                                   // figure -> unit of a ratio against 0
std::map<std::string, bool> noRatio;  // figures that tell how a figure was taken, not how a program does

void Note(const std::string& figure, const std::string& program, double value, const char* unit = "")
{
    if (!figures.count(figure)) order.push_back(figure), units[figure] = unit, noRatio[figure] = !std::strcmp(unit, "-");
    // A figure a program could not give in a round keeps its place as NAN, so that the rounds of
    // two programs stay paired.
    figures[figure][program].push_back(value >= 0 && std::isfinite(value) ? value : NAN);
}

std::vector<double> Known(const std::vector<double>& v)
{
    std::vector<double> k;
    for (double x : v)
        if (std::isfinite(x)) k.push_back(x);
    return k;
}

double Median(std::vector<double> v)
{
    v = Known(v);
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string Range(const std::vector<double>& all)
{
    std::vector<double> v = Known(all);
    if (v.empty()) return "none";
    char buf[96];
    auto mm = std::minmax_element(v.begin(), v.end());
    std::snprintf(buf, sizeof buf, "%.3g (%.3g-%.3g)", Median(v), *mm.first, *mm.second);
    std::string s = buf;
    if (v.size() < all.size()) s += " [" + std::to_string(all.size() - v.size()) + " rounds without]";
    return s;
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

// The steps of the game's start the probe saw, as ms from exec; -1 for a step not reached.
void NoteStartSteps(const Program& p, const Running& r, double content, double content32)
{
    if (!r.probe) return;
    static const char* names[PROBE_STEPS] = {
        "program and libraries loaded",
        "SDL's video subsystem up",
        "window made (SDL_CreateWindow)",
        "GL context asked for",
        "GL context made",
        "first texture upload begun",
        "last texture upload before the first frame done",
        "first frame's drawing begun (first glClear)",
        "effects' sound device open",
        "music's soundfont loaded",
        "the tune's first note",
    };
    auto ms = [&](unsigned long long ns) { return ns ? (ns * 1e-9 - r.start) * 1000 : -1.0; };
    const std::string prefix = "start, step by step (ms from exec): ";
    for (int k = 0; k < PROBE_STEPS; k++) Note(prefix + names[k], p.label, ms(r.probe->stepNs[k]));
    for (int k = 0; k < 4; k++) {
        Note(prefix + "frame " + std::to_string(k + 1) + " drawn (its swap called)", p.label,
             ms(r.probe->swapCalledNs[k]));
        Note(prefix + "frame " + std::to_string(k + 1) + " presented (its swap returned)", p.label,
             ms(r.probe->swapReturnedNs[k]));
    }
    for (int k = 0; k < 4; k++) {
        Note(prefix + "shader modules compiled by frame " + std::to_string(k + 1) + "'s presentation", p.label,
             r.probe->swapReturnedNs[k] ? (double)r.probe->compilesBySwap[k] : -1);
        Note(prefix + "time in LLVM's compiling by frame " + std::to_string(k + 1) + "'s presentation, ms", p.label,
             r.probe->swapReturnedNs[k] ? r.probe->compileNsBySwap[k] * 1e-6 : -1);
    }
    Note(prefix + "shader modules compiled by the end of the visible and covered windows", p.label,
         (double)r.probe->compiles);
    Note(prefix + "first picture with content", p.label, content);
    Note(prefix + "first picture with content at 32 levels", p.label, content32);
    // The frame whose presentation the first picture with content came after.
    int shown = -1;
    for (int k = 0; k < PROBE_SWAPS && content > 0; k++)
        if (r.probe->swapReturnedNs[k] && ms(r.probe->swapCalledNs[k]) <= content) shown = k + 1;
    Note(prefix + "frames presented (swaps begun) by the first picture with content", p.label, shown);
    Note(prefix + "textures uploaded before the first frame", p.label, (double)r.probe->texturesBeforeSwap);
}

void PrintRatios(const std::vector<std::string>& games, const std::vector<std::string>& peers)
{
    std::printf("\nthe game against each peer: the median of the per-round ratios, then each round's ratio; where the\n"
                "peer's figure is 0 the game's figure is written against 0\n");
    for (const std::string& f : order) {
        auto& byProgram = figures[f];
        if (noRatio[f]) continue;
        bool any = false;
        for (const std::string& peer : peers) any = any || byProgram.count(peer);
        if (!any) continue;
        std::printf("%s\n", f.c_str());
        for (const std::string& g : games) {
            if (!byProgram.count(g)) continue;
            std::printf("  %s\n", g.c_str());
            for (const std::string& peer : peers) {
                auto pi = byProgram.find(peer);
                if (pi == byProgram.end()) continue;
                const std::vector<double>& a = byProgram[g];
                const std::vector<double>& b = pi->second;
                std::vector<double> ratios;
                std::string each;
                int zero = 0;
                for (size_t i = 0; i < a.size() && i < b.size(); i++) {
                    char buf[48];
                    if (!std::isfinite(a[i]) || !std::isfinite(b[i])) {
                        std::snprintf(buf, sizeof buf, " -");
                    } else if (b[i] > 0) {
                        ratios.push_back(a[i] / b[i]);
                        std::snprintf(buf, sizeof buf, " %.2f", a[i] / b[i]);
                    } else {
                        zero++;
                        std::snprintf(buf, sizeof buf, " %.3g:0", a[i]);
                    }
                    each += buf;
                }
                std::printf("    / %-14s", peer.c_str());
                if (ratios.empty()) {
                    // Against nothing, a ratio says nothing: the game's figure, against 0.
                    const double m = Median(a);
                    if (units[f] == std::string("cores"))
                        std::printf("%.3g s in 10 s (%.3g cores) against 0", m, m / 10);
                    else
                        std::printf("%.3g against 0", m);
                } else {
                    std::printf("%.2f", Median(ratios));
                    if (zero) std::printf(" (and %d rounds against 0)", zero);
                }
                std::printf("   rounds:%s\n", each.c_str());
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 11) {
        std::fprintf(stderr,
                     "usage: %s GAME_DIR PROBE_LIBRARY SCRATCH SHOTS PLAIN_DISPLAY PLAIN_XPID WM_DISPLAY WM_XPID ROUNDS "
                     "SECONDS [startup]\n",
                     argv[0]);
        return 0;
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    XSetErrorHandler(CountXError);
    std::string gameDir = argv[1];
    probeLibrary = argv[2];
    scratch = argv[3];
    shots = argv[4];
    Server plain, managed;
    if (!OpenServer(plain, argv[5], (pid_t)std::atoi(argv[6])) ||
        !OpenServer(managed, argv[7], (pid_t)std::atoi(argv[8]))) {
        std::printf("bench_peers: cannot open the X servers %s and %s\n", argv[5], argv[7]);
        return 0;
    }
    const int rounds = std::max(1, std::atoi(argv[9]));
    const double seconds = std::max(1.0, std::atof(argv[10]));
    // "startup": the start-up figures alone (mapped, first content, the game's first frame), the
    // rounds as in the whole run, so that many rounds of them take minutes, not hours.
    const bool startupOnly = argc > 11 && std::strcmp(argv[11], "startup") == 0;
    mkdir(scratch.c_str(), 0755);
    mkdir(shots.c_str(), 0755);

    const std::string exe = gameDir + "/Quillmoor";
    std::vector<Program> programs = {
        {"Quillmoor 640x480", exe, GameFolder(gameDir, "q640", 640, 480, nullptr, false), true, false, "quillmoor-640"},
        {"Quillmoor 1024x768", exe, GameFolder(gameDir, "q1024", 1024, 768, nullptr, false), true, false,
         "quillmoor-1024"},
        {"Quillmoor 1920x1080", exe, GameFolder(gameDir, "q1920", 1920, 1080, nullptr, false), true, false,
         "quillmoor-1920"},
        {"Five or More", "/usr/games/five-or-more", scratch, false, false, "five-or-more"},
        {"KLines", "/usr/games/klines", scratch, false, true, "klines"},
        {"GtkBalls", "/usr/games/gtkballs", scratch, false, false, "gtkballs"},
    };
    std::vector<std::string> games, peers;
    for (const Program& p : programs) (p.game ? games : peers).push_back(p.label);
    std::vector<unsigned char> dense = DenseTune();
    Program denseGame{"Quillmoor 640x480, dense tune", exe, GameFolder(gameDir, "qdense", 640, 480, &dense, false),
                      true, false, ""};
    Program silentGame{"Quillmoor 640x480, no tune", exe, GameFolder(gameDir, "qsilent", 640, 480, nullptr, true), true,
                       false, ""};
    std::printf("bench_peers: %d rounds, %.0f s windows, displays %s (no window manager, %dx%d) and %s (openbox); "
                "damage %s, shared-memory grabs %s\n",
                rounds, seconds, argv[5], DisplayWidth(plain.dpy, 0), DisplayHeight(plain.dpy, 0), argv[7],
                plain.damage ? "yes" : "no", plain.shm ? "yes" : "no");

    const std::string content = "exec to the first picture with content (>1 % of the window's pixels off its clear "
                                "colour), ms";
    const std::string content32 = "exec to the first picture with content at 32 levels (>1 % of pixels off the "
                                  "clear colour by 32 of 255 levels or more), ms";
    for (int round = 1; round <= rounds; round++) {
        std::printf("round %d:", round);
        // Each round begins one program further on: none always starts on a machine just woken.
        std::vector<const Program*> run;
        for (size_t i = 0; i < programs.size(); i++) run.push_back(&programs[(i + round - 1) % programs.size()]);
        for (const Program* q : run) std::printf(" %s;", q->label.c_str());
        std::printf("\n");
        for (const Program* q : run) {
            const Program& p = *q;
            if (access(p.exe.c_str(), X_OK) != 0) continue;
            // Start-up, memory, idle and covered on the server without a window manager.
            Running r = Launch(p, plain);
            Window mappedWindow = 0;
            double mapped = WaitForMap(plain, 30, &mappedWindow);
            FirstContent fc;
            if (mapped > 0)
                fc = WaitForContent(plain, mappedWindow, 30, round == 1 && !p.shot.empty() ? shots + "/" + p.shot : "");
            double first = p.game ? FirstSwap(r, 30) : -1;
            const double start = r.start;
            auto sinceStart = [&](double t) { return t > 0 ? (t - start) * 1000 : -1; };
            // The start-up's own figures, of the whole run and of the start-up alone.
            auto noteStart = [&] {
                if (p.game) NoteStartSteps(p, r, sinceStart(fc.at[0]), sinceStart(fc.at[1]));
                Stop(r);
                DrainEvents(plain);
                Note("exec to window mapped, ms", p.label, sinceStart(mapped));
                Note(content, p.label, sinceStart(fc.at[0]));
                Note(content32, p.label, sinceStart(fc.at[1]));
                if (p.game)
                    Note("exec to the game's first presented frame (its first buffer swap: the black clear under the "
                         "fade-in), ms",
                         p.label, sinceStart(first));
            };
            if (startupOnly) {
                Sleep(1);  // the start's own steps are written by then
                noteStart();
                std::printf("  %-20s mapped %.0f ms, content %.0f ms (32 levels %.0f ms), first frame %.0f ms\n",
                            p.label.c_str(), sinceStart(mapped), sinceStart(fc.at[0]), sinceStart(fc.at[1]),
                            sinceStart(first));
                continue;
            }
            Sleep(3);
            Memory mem = ReadMemory(r.pid, p.exe);
            int threads = Threads(r.pid);
            Window10 idle = Measure(r, plain, seconds);
            Window10 covered = MeasureCovered(plain, r, seconds);
            noteStart();

            double scale = 10.0 / seconds;  // figures are per ten seconds
            Note("grabs of the window until content at both thresholds", p.label, fc.grabs, "-");
            Note("of them, grabs after the X server reported the window drawn", p.label, fc.byDamage, "-");
            Note("the longest grab, ms", p.label, fc.grabMs, "-");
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
            Note("CPU in 10 s of nobody playing, visible, the program and the X server, s", p.label,
                 (idle.cpu + idle.server) * scale, "cores");
            Note("CPU in 10 s of nobody playing, visible, the program alone, s", p.label, idle.cpu * scale, "cores");
            Note("CPU in 10 s, fully covered, the program and the X server, s", p.label,
                 (covered.cpu + covered.server) * scale, "cores");
            Note("CPU in 10 s, fully covered, the program alone, s", p.label, covered.cpu * scale, "cores");
            if (p.game) {
                Note("frames in 10 s of nobody playing", p.label, idle.frames * scale);
                Note("CPU per frame of nobody playing, the program and the X server, ms", p.label,
                     idle.frames > 0 ? (idle.cpu + idle.server) / idle.frames * 1000 : -1);
                Note("longest frame gap of nobody playing, ms", p.label, idle.longest);
                Note("frames in 10 s, fully covered", p.label, covered.frames * scale);
            }

            // Minimised, on the server with a window manager.
            r = Launch(p, managed);
            Window client = 0;
            for (double until = Now() + 30; !client && Now() < until; Sleep(0.05)) client = ClientOf(managed, r.pid);
            Sleep(3);
            Window10 minimised;
            if (client) {
                XIconifyWindow(managed.dpy, client, DefaultScreen(managed.dpy));
                XSync(managed.dpy, False);
                Sleep(1);
                minimised = Measure(r, managed, seconds);
            }
            Note("CPU in 10 s, minimised, the program and the X server, s", p.label,
                 client ? (minimised.cpu + minimised.server) * scale : -1, "cores");
            Note("CPU in 10 s, minimised, the program alone, s", p.label, client ? minimised.cpu * scale : -1, "cores");
            if (p.game) Note("frames in 10 s, minimised", p.label, client ? minimised.frames * scale : -1);
            Stop(r);
            DrainEvents(managed);
            std::printf("  %-20s mapped %.0f ms, content %.0f ms (32 levels %.0f ms), first frame %.0f ms, PSS %.1f MB, "
                        "idle %.3f s (+X %.3f), covered %.3f s (+X %.3f)\n",
                        p.label.c_str(), sinceStart(mapped), sinceStart(fc.at[0]), sinceStart(fc.at[1]),
                        sinceStart(first), mem.pss, idle.cpu * scale, idle.server * scale, covered.cpu * scale,
                        covered.server * scale);
        }
        if (startupOnly) continue;
        // The music: the longest frame gap with a dense tune, the music thread with no song.
        {
            Running r = LaunchShown(denseGame, plain, 1);
            Window10 m = Measure(r, plain, seconds);
            Stop(r);
            DrainEvents(plain);
            Note("longest frame gap with the dense tune, ms", "Quillmoor 640x480", m.longest);
            Note("frames in 10 s with the dense tune", "Quillmoor 640x480", m.frames * 10.0 / seconds);
        }
        {
            Running r = LaunchShown(silentGame, plain, 2);
            Window10 m = Measure(r, plain, seconds);
            Window10 covered = MeasureCovered(plain, r, seconds);
            Stop(r);
            DrainEvents(plain);
            Note("music thread CPU while no song sounds, % of a core", "Quillmoor 640x480",
                 m.music >= 0 ? m.music / seconds * 100 : -1);
            Note("CPU in 10 s, fully covered, no song sounding, the program alone, s", "Quillmoor 640x480",
                 covered.cpu * 10.0 / seconds, "cores");
        }
    }

    // The table: medians (with the range over rounds), then the game's figure as a ratio to each
    // peer's, the median of the ratios of each round.
    std::printf("\nmedians over %d rounds (min-max)\n", rounds);
    for (const std::string& f : order) {
        std::printf("%s\n", f.c_str());
        for (auto& p : figures[f]) std::printf("  %-20s %s\n", p.first.c_str(), Range(p.second).c_str());
    }
    PrintRatios(games, peers);
    return 0;
}
