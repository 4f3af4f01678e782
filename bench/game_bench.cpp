// game_bench.cpp -- figures of the real game on Mesa: start-up to the first presented frame,
// frame times of busy scenes at 1024 x 768, one picking pass, and the resident memory after
// a minute of play. It prints figures and never fails.
//
//   bench_game [startup|frames|busy|idle|pacing|pick|memory|memory-nopick|all] [seconds of play, default 60]
//
// idle measures the CPU of a frame of the waiting board of a new game, whole and piece by piece.
// pacing times a scripted move through the main loop with the swap paced and unpaced.
// busy compares the CPU of a busy frame (full board, explosion waves, the overlay) with the
// bare workload of the same geometry: the table lit once, the balls, the sparks as the busy
// frame left them, the preview and the overlay's pictures and glyphs, each drawn once.
//
// memory-nopick plays the same way with the clicks' set-ups called directly, without the
// picking pass, to tell the picking's share of the memory figure.
//
// Under an X display (scripts/with-xvfb.sh) the game's window is a real X window; without
// one SDL's offscreen driver is used. OpenAL runs on its null backend.
#include "effects/Explosion.h"
#include "effects/Overlay.h"
#include "core/Files.h"
#include "render/BumpProgram.h"
#include "render/Draw.h"
#include "render/FramePart.h"
#include "render/OverlayLayout.h"
#include "platform/Platform.h"
#include "render/Picking.h"
#include "play/Scene.h"
#include "render/View.h"
#include "rules/Algorithms.h"
#include "play/GameOver.h"
#include "play/Help.h"
#include "rules/SavedGame.h"
#include "rules/Table.h"
#include "play/Turn.h"
#include "core/Globals.h"
#include "core/GlyphSheet.h"
#include "shell/Window.h"
#include "shell/Settings.h"
#include "shell/MainLoop.h"
#include "shell/Init.h"
#include "shell/WinProc.h"
#include "render/Bump.h"
#include "render/GLExt.h"

#include <GL/glu.h>
#include <GL/glx.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

const char* Driver() { return std::getenv("DISPLAY") && *std::getenv("DISPLAY") ? "x11" : "offscreen"; }

void Environment()
{
    setenv("SDL_VIDEODRIVER", Driver(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    if (chdir(QUILL_GAME_DIR) != 0) {
        std::perror(QUILL_GAME_DIR);
        std::exit(0);
    }
    // The games played here are no player's: their table and kept game stay in the build folder.
    hiScorePath = QUILL_BINARY_DIR "/bench-hiscore.txt";
    savedGamePath = QUILL_BINARY_DIR "/bench-savedgame.txt";
    // Each run measures a new game: a game an earlier run's scene kept (a made-up table) is not
    // gone on with.
    unlink(savedGamePath);
    // Nor is it their first start: no hint over the frames measured, no note of one in the folder.
    helpHintAllowed = false;
}

// Resident and peak resident memory of this process, in KiB.
void Memory(long* rss, long* hwm)
{
    *rss = *hwm = -1;
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return;
    char line[256];
    while (std::fgets(line, sizeof line, f)) {
        if (!std::strncmp(line, "VmRSS:", 6)) *rss = std::atol(line + 6);
        if (!std::strncmp(line, "VmHWM:", 6)) *hwm = std::atol(line + 6);
    }
    std::fclose(f);
}

// The process's own memory by kind, KiB: the allocator's bytes in use (every arena, and the
// blocks it maps on its own), what its arenas hold free, the resident part of the main arena's
// segment ("[heap]"), and the resident anonymous mappings (the other arenas, thread stacks, the
// renderer's buffers and compiled code).
struct OwnMemory {
    long inUse = -1, arenaFree = -1, heapRss = -1, anonRss = -1;
};

OwnMemory ReadOwnMemory()
{
    OwnMemory m;
    struct mallinfo2 mi = mallinfo2();
    m.inUse = (long)((mi.uordblks + mi.hblkhd) / 1024);
    m.arenaFree = (long)(mi.fordblks / 1024);
    FILE* f = std::fopen("/proc/self/smaps", "r");
    if (!f) return m;
    m.heapRss = m.anonRss = 0;
    char line[512];
    long* kind = nullptr;
    while (std::fgets(line, sizeof line, f)) {
        unsigned long a, b;
        char perms[8];
        int name = 0;
        if (std::sscanf(line, "%lx-%lx %7s %*s %*s %*s %n", &a, &b, perms, &name) == 3 && name > 0) {
            const char* n = line + name;
            if (!std::strncmp(n, "[heap]", 6))
                kind = &m.heapRss;
            else if (*n == '\n' || *n == 0 || !std::strncmp(n, "[stack", 6) || !std::strncmp(n, "[anon", 5))
                kind = &m.anonRss;
            else
                kind = nullptr;
            continue;
        }
        if (kind && !std::strncmp(line, "Rss:", 4)) *kind += std::atol(line + 4);
    }
    std::fclose(f);
    return m;
}

// The renderer's shader compiling: Mesa's llvmpipe has LLVM optimise one module for every shader it
// compiles for a new state. This program's definition comes first in the lookup (it is exported:
// game.cmake) and hands the call on; the game itself is not built with it.
long shaderModules = 0;

}  // namespace

extern "C" void* LLVMRunPasses(void* module, const char* passes, void* machine, void* options)
{
    static void* (*real)(void*, const char*, void*, void*) =
        (void* (*)(void*, const char*, void*, void*))dlsym(RTLD_NEXT, "LLVMRunPasses");
    __atomic_add_fetch(&shaderModules, 1, __ATOMIC_RELAXED);
    return real ? real(module, passes, machine, options) : nullptr;
}

namespace {

void PrintMemory(const char* when)
{
    long rss, hwm;
    Memory(&rss, &hwm);
    OwnMemory m = ReadOwnMemory();
    std::printf("  %-22s heap in use %6.1f MB (free in its arenas %5.1f)  [heap] resident %6.1f MB  anonymous %6.1f MB"
                "  VmRSS %6.1f MB  shader modules compiled %ld\n",
                when, m.inUse / 1024.0, m.arenaFree / 1024.0, m.heapRss / 1024.0, m.anonRss / 1024.0, rss / 1024.0,
                __atomic_load_n(&shaderModules, __ATOMIC_RELAXED));
}

struct Stats {
    double median, p99, mean, max;
};
Stats Summary(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    Stats s{};
    if (v.empty()) return s;
    s.median = v[v.size() / 2];
    s.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    for (double x : v) s.mean += x;
    s.mean /= v.size();
    s.max = v.back();
    return s;
}

// The game's own start-up (what WinMain does) into a window of width x height, bump mapping
// on, 32 bits; false when it could not open.
PlatformWindow* window = nullptr;
bool Open(int width, int height)
{
    gs = DisplaySettings{width, height, 0, 1, {0, 0}, 32};
    g_bFullScreen = false;
    window = CreateMyWindow("Quillmoor", width, height, 0, false, PlatformCurrentInstance());
    if (!window) return false;
    if (!pObj) pObj = gluNewQuadric();
    Init(window);
    FinishStartUp();
    PlatformFlushMessages();
    PlatformSetPacingForTests(false);  // frames by count; Pacing() switches it on for itself
    return true;
}

void Close()
{
    PlatformPostQuit(0);
    MainLoop();
    PlatformShutdown();
    window = nullptr;
}

void Frame(float step)
{
    delta = matrixDelta = step;
    RenderScene();
}

// Colours 2-7 in a pattern with no five in a line.
COLORS Filler(int row, int col) { return (COLORS)(2 + (row + 2 * col) % 6); }

// Every field taken: colour 1 on row 4, column 4 and both diagonals through (4, 4), whose
// check makes waves of eight fields each (seven effects and their lights and sounds).
void ExplodingBoard()
{
    for (int row = 0; row < 9; row++)
        for (int col = 0; col < 9; col++) {
            bool star = row == 4 || col == 4 || row - col == 0 || row + col == 8;
            game.board[row][col] = star ? ORANGE : Filler(row, col);
        }
    for (auto& f : fire) f.active = false;
    sbMaster.rgba[3] = 0;
    t.state = GS_WAIT;
    t.linesFound = false;
    for (int i = 0; i < 81; i++) (&t.marks[0][0])[i] = -1;
    t.toRow = t.toCol = 4;
    CheckRestingBall(4, 4, true);
}

// Eighty balls and one free field: a board just before it fills.
void NearlyFullBoard(int freeRow, int freeCol)
{
    for (int row = 0; row < 9; row++)
        for (int col = 0; col < 9; col++) game.board[row][col] = Filler(row, col);
    game.board[freeRow][freeCol] = EMPTY;
    for (auto& f : fire) f.active = false;
    sbMaster.rgba[3] = 0;
    t.state = GS_WAIT;
}

void FieldPixel(int row, int col, float z, int* x, int* y)
{
    double model[16], proj[16];
    for (int i = 0; i < 16; i++) model[i] = gameStartMatrix[i];
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    double wx, wy, wz;
    gluProject(row + 0.5, col + 0.5, z, model, proj, viewport, &wx, &wy, &wz);
    *x = (int)wx;
    *y = viewport[3] - (int)wy;
}

void Click(int x, int y) { WinProc(window, PM_LBUTTONDOWN, 0, PlatformPackParam(x, y)); }

// ---- the figures -------------------------------------------------------------------

// From the program's entry to the first presented frame, in a fresh process each time (the
// first frame compiles Mesa's shaders; a second start in the same process would not), in
// WinMain's order: the display found, the sound, the music and the pictures begun, the window,
// Init, the first frame (the black clear under the fade-in's opaque square), the second: the
// first that draws the scene (under the all but opaque square), with the renderer's compiling,
// and only then the rest of the set-up that only later frames need. The process is forked, not
// run anew: the program's own loading is not in the figures.
void StartUp(int width, int height)
{
    const int runs = 5;
    std::vector<double> total, win, init, first, rest, second, drawn;
    for (int i = 0; i < runs; i++) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            Environment();
            auto t0 = Clock::now();
            bool ok = false;
            double r[7] = {0, 0, 0, 0, 0, 0, 0};
            gs = DisplaySettings{width, height, 0, 1, {0, 0}, 32};
            // WinMain first makes sure there is a display: the video subsystem comes up here.
            PlatformDisplayMode shown;
            if (!PlatformDisplayNamed() || !PlatformGetCurrentDisplayMode(&shown)) _exit(1);
            StartAheadOfTheWindow();
            window = CreateMyWindow("Quillmoor", width, height, 0, false, PlatformCurrentInstance());
            auto t1 = Clock::now();
            if (window) {
                Init(window);
                auto t2 = Clock::now();
                RenderScene();  // the frame ends in the swap: the first presented frame
                glFinish();
                auto t3 = Clock::now();
                delta = matrixDelta = (float)(Seconds(t2, t3) * 32);  // the time step the loop would give it
                RenderScene();
                glFinish();
                auto t4 = Clock::now();
                FinishStartUp();
                auto t5 = Clock::now();
                r[0] = Seconds(t0, t3), r[1] = Seconds(t0, t1), r[2] = Seconds(t1, t2), r[3] = Seconds(t2, t3);
                r[4] = Seconds(t4, t5), r[5] = Seconds(t3, t4), r[6] = Seconds(t0, t4);
                ok = true;
            }
            if (ok && write(fds[1], r, sizeof r) != (ssize_t)sizeof r) ok = false;
            _exit(ok ? 0 : 1);
        }
        close(fds[1]);
        double r[7];
        bool got = read(fds[0], r, sizeof r) == (ssize_t)sizeof r;
        close(fds[0]);
        int status;
        waitpid(pid, &status, 0);
        if (!got) {
            std::printf("startup: run %d could not open the game window\n", i);
            continue;
        }
        total.push_back(r[0] * 1000), win.push_back(r[1] * 1000), init.push_back(r[2] * 1000),
            first.push_back(r[3] * 1000), rest.push_back(r[4] * 1000), second.push_back(r[5] * 1000),
            drawn.push_back(r[6] * 1000);
    }
    if (total.empty()) return;
    std::printf("startup (%dx%d, bump on, %s, %zu fresh processes), median ms:\n", width, height, Driver(),
                total.size());
    std::printf("  entry to first presented frame %.1f  (window %.1f, scene set-up %.1f, first frame %.1f)\n",
                Summary(total).median, Summary(win).median, Summary(init).median, Summary(first).median);
    std::printf("  the second frame, the first that draws the scene (with the renderer's compiling) %.1f\n",
                Summary(second).median);
    std::printf("  entry to the second frame presented %.1f\n", Summary(drawn).median);
    std::printf("  the rest of the set-up after the second frame %.1f\n", Summary(rest).median);
    std::printf("  slowest run to the first presented frame %.1f ms\n", Summary(total).max);
}

// Keeps the picture last drawn as <build>/shots/bench-<name>.ppm, to look at what was
// measured. Mesa's software buffers keep the back buffer's picture after the swap; the
// front buffer of an X window does not read back.
// The frame just drawn, RGB rows from the bottom, written to <build>/shots/bench-<name>.ppm;
// its pixels are returned.
std::vector<unsigned char> SaveFrame(const char* name)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int w = viewport[2], h = viewport[3];
    std::vector<unsigned char> rgb((size_t)w * h * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    std::string dir = std::string(QUILL_BINARY_DIR) + "/shots";
    mkdir(dir.c_str(), 0755);
    FILE* f = std::fopen((dir + "/bench-" + name + ".ppm").c_str(), "wb");
    if (!f) return rgb;
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    for (int y = h - 1; y >= 0; y--) std::fwrite(&rgb[(size_t)y * w * 3], 1, (size_t)w * 3, f);
    std::fclose(f);
    return rgb;
}

void PrintFrames(const char* name, const std::vector<double>& ms)
{
    Stats s = Summary(ms);
    std::printf("  %-46s frames %4zu  median %6.2f ms  p99 %6.2f ms  mean %6.2f ms  (%.1f fps)\n", name, ms.size(),
                s.median, s.p99, s.mean, 1000 / s.mean);
}

// RenderScene with its swap, timed frame by frame with a fixed time step.
void Frames()
{
    const int warm = 20, frames = 400;
    std::printf("frames at 1024x768, bump on, %s, fixed step 1.0 (1/32 s of game time):\n", Driver());

    // Explosion waves over a full board, started again whenever they are over.
    {
        std::vector<double> ms;
        ExplodingBoard();
        for (int i = 0; i < warm + frames; i++) {
            if (t.state != GS_EXPLODING) ExplodingBoard();
            auto a = Clock::now();
            Frame(1.0f);
            auto b = Clock::now();
            if (i >= warm) ms.push_back(Seconds(a, b) * 1000);
            if (i == warm + 15) SaveFrame("explosion");
        }
        PrintFrames("full board, explosion waves of 8 fields", ms);
    }
    // The aimed ball burning, 80 balls.
    {
        std::vector<double> ms;
        NearlyFullBoard(0, 8);
        game.rrr = false;
        int x, y;
        FieldPixel(4, 4, 0.5f, &x, &y);
        Click(x, y);
        if (t.state != GS_AIMING) ClickBall(4 * 9 + 4);
        for (int i = 0; i < warm + frames; i++) {
            auto a = Clock::now();
            Frame(1.0f);
            auto b = Clock::now();
            if (i >= warm) ms.push_back(Seconds(a, b) * 1000);
            if (i == warm + 15) SaveFrame("burning");
        }
        PrintFrames("80 balls, the aimed ball burning", ms);
    }
    // A fireball in flight with its trail, the table spinning: launched again after it lands.
    {
        std::vector<double> ms;
        int launched = 0;
        for (int i = 0; i < warm + frames; i++) {
            if (t.state != GS_LAUNCHING) {
                NearlyFullBoard(0, 8);
                game.board[8][0] = EMPTY;
                game.rrr = false;
                ClickBall(8 * 9 + 8);
                ClickField(0 * 9 + 8);
                launched++;
            }
            auto a = Clock::now();
            Frame(0.5f);
            auto b = Clock::now();
            if (i >= warm) ms.push_back(Seconds(a, b) * 1000);
            if (i == warm + 15) SaveFrame("fireball");
        }
        PrintFrames("79 balls, a fireball in flight", ms);
        matrixMode = false;
        matrixCount = 0;
        count = kStartViewAngle;
        game.rrr = true;
    }
    // The quiet board for comparison.
    {
        std::vector<double> ms;
        NearlyFullBoard(0, 8);
        for (int i = 0; i < warm + frames; i++) {
            auto a = Clock::now();
            Frame(1.0f);
            auto b = Clock::now();
            if (i >= warm) ms.push_back(Seconds(a, b) * 1000);
        }
        PrintFrames("80 balls, waiting", ms);
    }
}

// CPU seconds of this process: every thread, Mesa's rasterizer threads included.
double ProcessCpu()
{
    rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_utime.tv_sec + ru.ru_stime.tv_sec + (ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) * 1e-6;
}

// The X server the window is on, whose CPU the figures include where the benchmark names it
// (BENCH_XSERVER_PID, set by bench/beside-peers); 0 when it is not known.
pid_t xServer = 0;

// CPU seconds of a process's threads from schedstat (nanoseconds); those named `only` alone when
// it is given, those not so named when `except` is.
double ThreadsCpu(const std::string& proc, const char* only = nullptr, const char* except = nullptr,
                  int* count = nullptr, long* switches = nullptr)
{
    double sum = 0;
    if (count) *count = 0;
    if (switches) *switches = 0;
    DIR* d = opendir((proc + "/task").c_str());
    if (!d) return 0;
    while (dirent* e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        const std::string task = proc + "/task/" + e->d_name;
        char comm[64] = "";
        if (FILE* f = std::fopen((task + "/comm").c_str(), "r")) {
            if (!std::fgets(comm, sizeof comm, f)) comm[0] = 0;
            std::fclose(f);
        }
        const bool named = (only && !std::strncmp(comm, only, std::strlen(only))) ||
                           (except && !std::strncmp(comm, except, std::strlen(except)));
        if (only ? !named : (except && named)) continue;
        if (FILE* f = std::fopen((task + "/schedstat").c_str(), "r")) {
            unsigned long long ns = 0;
            if (std::fscanf(f, "%llu", &ns) == 1) sum += ns * 1e-9;
            std::fclose(f);
        }
        if (count) (*count)++;
        if (switches) {
            if (FILE* f = std::fopen((task + "/status").c_str(), "r")) {
                char line[128];
                while (std::fgets(line, sizeof line, f))
                    if (!std::strncmp(line, "voluntary_ctxt_switches:", 24)) *switches += std::atol(line + 24);
                std::fclose(f);
            }
        }
    }
    closedir(d);
    return sum;
}

double ServerCpu() { return xServer > 0 ? ThreadsCpu("/proc/" + std::to_string(xServer)) : 0; }

// Waits until the X server has done what the frame asked of it (the presented picture), so that
// its CPU is counted with the frame that caused it.
void SyncServer()
{
    if (Display* d = glXGetCurrentDisplay()) XSync(d, False);
}

// The CPU of the program and of the X server, read together.
struct Cpu {
    double own = 0, server = 0;
    static Cpu Now() { return Cpu{ProcessCpu(), ServerCpu()}; }
    Cpu operator-(const Cpu& o) const { return Cpu{own - o.own, server - o.server}; }
    Cpu& operator+=(const Cpu& o)
    {
        own += o.own, server += o.server;
        return *this;
    }
};

// What the renderer did for the drawing between Begin and End, counted by the driver
// (GL_ARB_pipeline_statistics_query): vertices and primitives sent, primitives that reached the
// clipper, fragments shaded. Unknown (-1) where the driver does not count.
struct Pipeline {
    long long vertices = -1, primitives = -1, clipped = -1, fragments = -1;
};

class PipelineCount {
public:
    PipelineCount()
    {
        if (!CheckExtensionFor("GL_ARB_pipeline_statistics_query")) return;
        gen = (PFNGLGENQUERIESPROC)PlatformGetProcAddress("glGenQueries");
        begin = (PFNGLBEGINQUERYPROC)PlatformGetProcAddress("glBeginQuery");
        end = (PFNGLENDQUERYPROC)PlatformGetProcAddress("glEndQuery");
        result = (PFNGLGETQUERYOBJECTUI64VPROC)PlatformGetProcAddress("glGetQueryObjectui64v");
        if (gen && begin && end && result) gen(4, ids);
        ok = gen && begin && end && result;
    }
    void Begin()
    {
        if (!ok) return;
        // One query of each kind may run at a time; the four kinds run together.
        for (int k = 0; k < 4; k++) begin(kinds[k], ids[k]);
    }
    Pipeline End()
    {
        Pipeline p;
        if (!ok) return p;
        for (int k = 0; k < 4; k++) end(kinds[k]);
        GLuint64 v[4] = {};
        for (int k = 0; k < 4; k++) result(ids[k], GL_QUERY_RESULT, &v[k]);
        p.vertices = (long long)v[0], p.primitives = (long long)v[1], p.clipped = (long long)v[2];
        p.fragments = (long long)v[3];
        return p;
    }
    bool ok = false;

private:
    static bool CheckExtensionFor(const char* name)
    {
        const char* all = (const char*)glGetString(GL_EXTENSIONS);
        if (!all) return false;
        const size_t n = std::strlen(name);
        for (const char* at = std::strstr(all, name); at; at = std::strstr(at + 1, name))
            if ((at == all || at[-1] == ' ') && (at[n] == ' ' || at[n] == 0)) return true;
        return false;
    }
    const GLenum kinds[4] = {GL_VERTICES_SUBMITTED_ARB, GL_PRIMITIVES_SUBMITTED_ARB, GL_CLIPPING_INPUT_PRIMITIVES_ARB,
                             GL_FRAGMENT_SHADER_INVOCATIONS_ARB};
    GLuint ids[4] = {};
    PFNGLGENQUERIESPROC gen = nullptr;
    PFNGLBEGINQUERYPROC begin = nullptr;
    PFNGLENDQUERYPROC end = nullptr;
    PFNGLGETQUERYOBJECTUI64VPROC result = nullptr;
};

void PrintPipeline(const char* name, const Pipeline& p)
{
    if (p.fragments < 0) return;
    std::printf("    %-44s vertices %7lld  primitives %6lld  at the clipper %6lld  fragments shaded %9lld\n", name,
                p.vertices, p.primitives, p.clipped, p.fragments);
}

// The overlay's quads drawn plainly: one draw per picture, the glyphs of all texts in one.
void BareOverlay(int W, int H)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, W, H, 0, 0, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glColor4f(1, 1, 1, 1);
    ScreenBitmap* shown[] = {&sbLaunch, &sbLogo, &sbNewGame, &sbGameOver, &sbHiScore, &sbSound, &sbMusic};
    for (ScreenBitmap* b : shown) {
        glBindTexture(GL_TEXTURE_2D, g_Texture[b->texture]);
        const float x = (float)b->x, y = (float)b->y, z = (float)b->side;
        glBegin(GL_QUADS);
        glTexCoord2f(1, 1), glVertex2f(x, y);
        glTexCoord2f(0, 1), glVertex2f(x + z, y);
        glTexCoord2f(0, 0), glVertex2f(x + z, y + z);
        glTexCoord2f(1, 0), glVertex2f(x, y + z);
        glEnd();
    }
    glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
    glColor4fv(kOverlayGrey);
    glBindTexture(GL_TEXTURE_2D, g_Texture[TEX_FONT]);
    const OverlayText* texts[] = {&kScoreLabel, &kIncomingLabel, &kLaunchLabel};
    glBegin(GL_QUADS);
    for (const OverlayText* o : texts) {
        const float size = (float)OverlayTextSize(*o, W, H);
        float x = (float)OverlayTextX(*o, W, H);
        const float y = (float)OverlayTextY(*o, W, H);
        for (const char* c = o->text; *c; c++, x += size) {
            const int cell = GlyphCell((char32_t)*c);
            const float u0 = GlyphSquareLeft(cell) / (float)kGlyphSheetWidth;
            const float u1 = (GlyphSquareLeft(cell) + kGlyphSquareSide) / (float)kGlyphSheetWidth;
            const float v0 = 1 - GlyphSquareTop(cell) / (float)kGlyphSheetHeight;
            const float v1 = 1 - (GlyphSquareTop(cell) + kGlyphSquareSide) / (float)kGlyphSheetHeight;
            glTexCoord2f(u0, v0), glVertex2f(x, y);
            glTexCoord2f(u1, v0), glVertex2f(x + size, y);
            glTexCoord2f(u1, v1), glVertex2f(x + size, y + size);
            glTexCoord2f(u0, v1), glVertex2f(x, y + size);
        }
    }
    glEnd();
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

// How the bare frames draw the table: the table's way of drawing a field once.
enum BareTable {
    BARE_LIT,   // the game's one pass: the main light's bump stages, the picture and the shadow together
    BARE_PLAIN  // the plain table: the picture and the shadow, lit per vertex, no bump stages
};

// The bare workload of the frame just drawn: its geometry once each, nothing advanced. Every
// field in one pass (the effects' lights, which add a pass over the whole table each, are left
// out), the balls, the sparks as the busy frame left them, the preview and the overlay's pictures
// and glyphs.
void BareFrame(BareTable table)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadMatrixf(gameStartMatrix);
    glMultMatrixf(tableRotationMatrix);
    DrawBoardBalls();
    bool active[8];
    for (int k = 0; k < 8; k++) active[k] = fire[k].active, fire[k].active = false;
    const bool dot3 = hasDot3;
    if (table == BARE_PLAIN) hasDot3 = false;
    DrawTable();
    hasDot3 = dot3;
    for (int k = 0; k < 8; k++) fire[k].active = active[k];
    glPushMatrix();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDepthMask(GL_FALSE);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glBindTexture(GL_TEXTURE_2D, g_Texture[TEX_STAR2]);
    for (int k = 0; k < 8; k++)
        if (fire[k].active) fire[k].DrawVertexArray();  // the sparks as the busy frame left them
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glDepthMask(GL_TRUE);
    glPopMatrix();
    glLoadMatrixf(gameStartMatrix);
    COLORS next[3] = {game.incoming[0], game.incoming[1], game.incoming[2]};
    DrawNext(next, nextRot, 0);
    BareOverlay(g_rRect.right, g_rRect.bottom);
    PlatformSwapBuffers(g_hDC);
}

// The threads of this process that Mesa's llvmpipe rasterizes on.
const char* kRasterThreads = "llvmpipe";

// The waiting board of a new game (five balls, the preview turning, the overlay): the CPU of a
// frame as the game draws it (in part, and from the rest's kept pictures where it has them), drawn
// in part every one, and of a whole one, of the program and of the X server, split into the
// main thread and the renderer's raster threads; what each sends to the renderer; then the
// whole frame piece by piece (each finished before the next), at the window's size.
void Idle()
{
    t.Init();
    t.state = GS_WAIT;
    sbMaster.rgba[3] = 0;
    for (auto& f : fire) f.active = false;
    const int warm = 20, frames = 200;
    // The time step of a waiting board's frames, one refresh's: the preview's turns then repeat.
    const float refreshStep = (float)(32 * PlatformRefreshInterval(g_hDC));
    struct Kind {
        const char* name;
        bool parts;
        bool kept;  // frames of the rest may be shown from their kept pictures
        Cpu cpu;
        double raster = 0;
        long switches = 0;
        Pipeline sent;
        long long drawnInPart = 0, shownKept = 0;
    } kinds[3] = {{"drawn as the game draws it", true, true, {}, 0, 0, {}, 0, 0},
                  {"drawn in part, every one", true, false, {}, 0, 0, {}, 0, 0},
                  {"drawn whole", false, false, {}, 0, 0, {}, 0, 0}};
    PipelineCount count;
    int rasterThreads = 0;
    GLint rect[4] = {0, 0, 0, 0};
    // One frame drawn by `draw` and finished, the X server's work on it too; past the warm-up its
    // CPU (the program's, the X server's, the raster threads') and the raster threads' sleeps
    // go to k.
    auto measure = [&](Kind& k, bool warmingUp, auto draw) {
        long sw0 = 0, sw1 = 0;
        const double r0 = ThreadsCpu("/proc/self", kRasterThreads, nullptr, &rasterThreads, &sw0);
        const Cpu c0 = Cpu::Now();
        draw();
        glFinish();
        SyncServer();
        const Cpu c1 = Cpu::Now();
        const double r1 = ThreadsCpu("/proc/self", kRasterThreads, nullptr, nullptr, &sw1);
        if (warmingUp) return;
        k.cpu += c1 - c0;
        k.raster += r1 - r0;
        k.switches += sw1 - sw0;
    };
    for (Kind& k : kinds) {
        framePartsAllowed = k.parts;
        keptPicturesAllowed = k.kept;
        DrawNextFrameWhole();  // each kind's rest begins anew, with no pictures kept
        const long long parts0 = framesDrawnInPart, kept0 = framesShownKept;
        for (int i = 0; i < warm + frames; i++) {
            if (i == warm - 1) {
                // One frame counted by the driver, the same kind as those timed.
                count.Begin();
                Frame(refreshStep);
                k.sent = count.End();
                if (k.parts) glGetIntegerv(GL_SCISSOR_BOX, rect);
                SyncServer();
                continue;
            }
            measure(k, i < warm, [&] { Frame(refreshStep); });
        }
        k.drawnInPart = framesDrawnInPart - parts0;
        k.shownKept = framesShownKept - kept0;
    }
    framePartsAllowed = true;
    keptPicturesAllowed = true;
    std::printf("waiting board of a new game at %dx%d, %s, %d raster threads of llvmpipe (LP_NUM_THREADS %s), "
                "%d frames each, time step %.3f (one refresh's):\n",
                g_rRect.right, g_rRect.bottom, Driver(), rasterThreads,
                std::getenv("LP_NUM_THREADS") ? std::getenv("LP_NUM_THREADS") : "not set", frames, refreshStep);
    for (const Kind& k : kinds) {
        const double own = k.cpu.own / frames * 1000, server = k.cpu.server / frames * 1000;
        std::printf("  %-28s CPU %6.2f ms a frame: the program %6.2f (its raster threads %5.2f, sleeping and woken %.1f times a "
                    "frame), the X server %5.2f%s; %lld of %d frames in part, %lld of them shown from kept pictures; at 60 "
                    "frames a second %.3f cores\n",
                    k.name, own + server, own, k.raster / frames * 1000, (double)k.switches / frames, server,
                    xServer > 0 ? "" : " (not known)", k.drawnInPart, warm + frames, k.shownKept,
                    (own + server) * 60 / 1000);
    }
    // What the rectangle alone would cost: its own drawing (the preview balls and the overlay, whose
    // blinking button is the rest of the rectangle) under the part frame's scissor, presented as
    // the part frame presents it, without the rest of the scene's geometry; and the same frame
    // built up step by step (the clear alone, then the preview balls over it), each presented
    // alike, so that the differences are what each step adds.
    Kind alone{"the rectangle's own drawing", true, false, {}, 0, 0, {}, 0, 0};
    Kind cleared{"  its clear alone", true, false, {}, 0, 0, {}, 0, 0};
    Kind balls{"  its clear and preview balls", true, false, {}, 0, 0, {}, 0, 0};
    Kind* steps[3] = {&cleared, &balls, &alone};
    for (int step = 0; step < 3; step++) {
        Kind& k = *steps[step];
        for (int i = 0; i < warm + frames; i++) {
            const bool counted = i == warm - 1;
            measure(k, i < warm, [&] {
                if (counted) count.Begin();
                glScissor(rect[0], rect[1], rect[2], rect[3]);
                glEnable(GL_SCISSOR_TEST);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                if (step >= 1) {
                    glLoadMatrixf(gameStartMatrix);
                    COLORS next[3] = {game.incoming[0], game.incoming[1], game.incoming[2]};
                    DrawNext(next, nextRot, 1);
                }
                if (step >= 2) DrawOverlay();
                glDisable(GL_SCISSOR_TEST);
                PlatformSwapRect(g_hDC, rect[0], rect[1], rect[2], rect[3]);
                if (counted) k.sent = count.End();
            });
        }
    }
    for (const Kind* k : {&alone, &cleared, &balls}) {
        const double own = k->cpu.own / frames * 1000, server = k->cpu.server / frames * 1000;
        std::printf("  %-28s CPU %6.2f ms a frame: the program %6.2f (its raster threads %5.2f, sleeping and woken %.1f times a "
                    "frame), the X server %5.2f; at 60 frames a second %.3f cores\n",
                    k->name, own + server, own, k->raster / frames * 1000, (double)k->switches / frames, server,
                    (own + server) * 60 / 1000);
    }
    if (count.ok) {
        std::printf("  what one frame sends to the renderer (the part frame's rectangle %dx%d at (%d, %d)):\n", rect[2],
                    rect[3], rect[0], rect[1]);
        for (const Kind& k : kinds) PrintPipeline(k.name, k.sent);
        for (const Kind* k : {&alone, &cleared, &balls}) PrintPipeline(k->name, k->sent);
    }
    const char* names[] = {"clear", "balls", "table", "preview", "overlay", "swap"};
    double part[6] = {};
    for (int i = 0; i < warm + frames; i++) {
        double c[7];
        c[0] = ProcessCpu();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glFinish();
        c[1] = ProcessCpu();
        glLoadMatrixf(gameStartMatrix);
        glMultMatrixf(tableRotationMatrix);
        DrawBoardBalls();
        glFinish();
        c[2] = ProcessCpu();
        DrawTable();
        glFinish();
        c[3] = ProcessCpu();
        COLORS next[3] = {game.incoming[0], game.incoming[1], game.incoming[2]};
        DrawNext(next, nextRot, 1);
        glFinish();
        c[4] = ProcessCpu();
        DrawOverlay();
        glFinish();
        c[5] = ProcessCpu();
        PlatformSwapBuffers(g_hDC);
        glFinish();
        c[6] = ProcessCpu();
        if (i >= warm)
            for (int k = 0; k < 6; k++) part[k] += c[k + 1] - c[k];
    }
    std::printf("  the whole frame piece by piece (the program):");
    for (int k = 0; k < 6; k++) std::printf("  %s %.2f", names[k], part[k] / frames * 1000);
    std::printf(" ms\n");
}

// The main light's colour on the bump-mapped table.
int ActiveEffects()
{
    int n = 0;
    while (n < 8 && fire[n].active) n++;
    return n;
}

// The CPU of the table of the frame just drawn, after its balls, drawn three ways: as the frame
// draws it, under the effects' lights; the same in passes (the main light's surface, one
// additive pass per light, the picture multiplied over them), as a renderer without fragment
// programs draws it; and under the main light alone, in one pass.
struct TableCpu {
    double asDrawn = 0, inPasses = 0, mainLightOnly = 0;
};

TableCpu TableUnderTheLightsCpu()
{
    TableCpu out;
    TableLight lights[8];
    const int n = EffectTableLights(lights);
    auto table = [&](bool onePass, int nLights) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadMatrixf(gameStartMatrix);
        glMultMatrixf(tableRotationMatrix);
        DrawBoardBalls();
        glFinish();
        const bool was = bumpOnePass;
        bumpOnePass = onePass;
        const double c0 = ProcessCpu();
        DrawTable(lights, nLights);
        glFinish();
        const double c1 = ProcessCpu();
        bumpOnePass = was;
        return c1 - c0;
    };
    out.asDrawn = table(bumpOnePass, n);
    out.inPasses = table(false, n);
    out.mainLightOnly = table(bumpOnePass, 0);
    return out;
}

// The table of the frame just drawn (the balls, then the table as DrawTable draws it) read back,
// RGB rows from the bottom.
std::vector<unsigned char> TablePicture(int w, int h)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadMatrixf(gameStartMatrix);
    glMultMatrixf(tableRotationMatrix);
    DrawBoardBalls();
    TableLight lights[8];
    DrawTable(lights, EffectTableLights(lights));
    std::vector<unsigned char> rgb((size_t)w * h * 3);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    return rgb;
}

// Which field each pixel of the table shows (1 + its index; 0 for none): the fields drawn flat
// in their index, behind the balls as the frame has them.
std::vector<unsigned char> FieldPicture(int w, int h)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadMatrixf(gameStartMatrix);
    glMultMatrixf(tableRotationMatrix);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    DrawBoardBalls();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPushAttrib(GL_ENABLE_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT);
    for (GLenum unit : {GL_TEXTURE3_ARB, GL_TEXTURE2_ARB, GL_TEXTURE1_ARB, GL_TEXTURE0_ARB}) {
        qglActiveTextureARB(unit);
        glDisable(GL_TEXTURE_2D);
    }
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDepthFunc(GL_LEQUAL);
    glBegin(GL_QUADS);
    for (int row = 0; row < 9; row++)
        for (int col = 0; col < 9; col++) {
            glColor3ub((GLubyte)(1 + 9 * row + col), 0, 0);
            glVertex3i(row, col, 0), glVertex3i(row + 1, col, 0), glVertex3i(row + 1, col + 1, 0),
                glVertex3i(row, col + 1, 0);
        }
    glEnd();
    glPopAttrib();
    qglActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    std::vector<unsigned char> rgb((size_t)w * h * 3), id((size_t)w * h);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    for (size_t i = 0; i < id.size(); i++) id[i] = rgb[3 * i] <= 81 ? rgb[3 * i] : 0;
    return id;
}

struct LightFields {
    long passes = 0;        // effect lights' passes drawn
    long fieldPasses = 0;   // of them, fields drawn (81 a pass)
    long changed = 0;       // fields whose picture a light's pass changes by a colour level or more
    long pixelsChanged = 0; // pixels so changed
};

// For every running effect's light in the frame just drawn: the fields whose picture its pass
// changes by at least one colour level in one channel (the table drawn with it and without it, its
// brightness at 0, compared pixel by pixel).
void CountLitFields(LightFields& out)
{
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int w = viewport[2], h = viewport[3];
    const std::vector<unsigned char> field = FieldPicture(w, h);
    const std::vector<unsigned char> all = TablePicture(w, h);
    for (int k = 0; k < ActiveEffects(); k++) {
        const float glow = fire[k].glow;
        fire[k].glow = 0;
        const std::vector<unsigned char> without = TablePicture(w, h);
        fire[k].glow = glow;
        bool changed[82] = {};
        for (size_t i = 0; i < field.size(); i++) {
            int d = 0;
            for (int c = 0; c < 3; c++) d = std::max(d, std::abs((int)all[3 * i + c] - (int)without[3 * i + c]));
            if (d >= 1) {
                changed[field[i]] = true;
                out.pixelsChanged++;
            }
        }
        out.passes++;
        out.fieldPasses += 81;
        for (int f = 1; f <= 81; f++) out.changed += changed[f];
    }
}

// One busy frame drawn as the game draws it and again with the table in passes, nothing advanced
// in between (the first drawn twice, to show that), compared pixel by pixel.
void ComparePassesPixelByPixel()
{
    ExplodingBoard();
    for (int i = 0; i < 25; i++) Frame(1.0f);
    auto draw = [](bool onePass, const char* name) {
        const bool was = bumpOnePass;
        bumpOnePass = was && onePass;
        Frame(0.0f);
        bumpOnePass = was;
        return SaveFrame(name);
    };
    const std::vector<unsigned char> a = draw(true, "compared"), b = draw(false, "compared-passes"),
                                     again = draw(true, "compared-again");
    // Only the pixels that come out the same when the frame is drawn twice the same way count:
    // the balls' sheen and the sparks move from one drawing to the next.
    long ab[4] = {0, 0, 0, 0}, unsteady = 0, edge = 0;
    for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size() && i + 2 < again.size(); i += 3) {
        int d = 0, redrawn = 0;
        for (int c = 0; c < 3; c++) {
            d = std::max(d, std::abs((int)a[i + c] - (int)b[i + c]));
            redrawn = std::max(redrawn, std::abs((int)a[i + c] - (int)again[i + c]));
        }
        if (redrawn) {
            unsteady++;
            continue;
        }
        // On the table's edge the passes' lit surface and the one pass's lifted fields cover a
        // pixel apart: one shows the background there.
        if (d > 2 && (b[i] + b[i + 1] + b[i + 2] == 0 || a[i] + a[i + 1] + a[i + 2] == 0)) {
            edge++;
            continue;
        }
        ab[std::min(d, 3)]++;
    }
    std::printf("  a busy frame (%d effects' lights) against the same with the table in passes, pixel by pixel: of "
                "%ld pixels that come out the same when it is drawn again (%ld do not), %ld are the same, %ld a level "
                "apart, %ld two, %ld more, and %ld on the table's edge show the background in one of them "
                "(shots/bench-compared*.ppm)\n",
                ActiveEffects(), ab[0] + ab[1] + ab[2] + ab[3] + edge, unsteady, ab[0], ab[1], ab[2], ab[3], edge);
}

// The busy frame against the bare workload of its geometry, frame by frame in turn: the CPU of the
// program and of the X server; then what the effects' lights' passes take of it and how many of
// the fields they draw they change.
void Busy()
{
    const int warm = 20, frames = g_rRect.right * g_rRect.bottom > 1024 * 768 ? 150 : 300;
    struct Kind {
        const char* name;
        Cpu cpu;
        std::vector<double> wall;
        Pipeline sent;
    } kinds[4] = {{"busy frame", {}, {}, {}},
                  {"busy frame, the table in passes", {}, {}, {}},
                  {"bare, the table in one lit pass", {}, {}, {}},
                  {"bare, the table in one plain pass", {}, {}, {}}};
    PipelineCount count;
    int lights = 0;
    ExplodingBoard();
    for (int i = 0; i < warm + frames; i++) {
        if (t.state != GS_EXPLODING) ExplodingBoard();
        const bool counted = i == warm + 5;
        for (int k = 0; k < 4; k++) {
            const Cpu c0 = Cpu::Now();
            auto a = Clock::now();
            if (counted) count.Begin();
            if (k < 2) {
                // The same frame twice, nothing advanced the second time.
                const bool was = bumpOnePass;
                bumpOnePass = was && k == 0;
                Frame(k == 0 ? 1.0f : 0.0f);
                bumpOnePass = was;
            } else {
                BareFrame(k == 2 ? BARE_LIT : BARE_PLAIN);
            }
            if (counted) kinds[k].sent = count.End();
            glFinish();
            SyncServer();
            auto b = Clock::now();
            const Cpu c1 = Cpu::Now();
            if (counted) SaveFrame(k == 0 ? "busy" : k == 1 ? "busy-passes" : k == 2 ? "bare-lit" : "bare-plain");
            if (k == 0 && i >= warm) lights += ActiveEffects();
            if (i < warm) continue;
            kinds[k].cpu += c1 - c0;
            kinds[k].wall.push_back(Seconds(a, b) * 1000);
        }
    }
    std::printf("busy frame at %dx%d, bump on, %s (full board, explosion waves of 8 fields, %.1f effects' lights on "
                "the table on average, the overlay), %d frames of each, in turn:\n",
                g_rRect.right, g_rRect.bottom, Driver(), (double)lights / frames, frames);
    const double busy = (kinds[0].cpu.own + kinds[0].cpu.server) / frames * 1000;
    const double busyInPasses = (kinds[1].cpu.own + kinds[1].cpu.server) / frames * 1000;
    for (const Kind& k : kinds) {
        const double own = k.cpu.own / frames * 1000, server = k.cpu.server / frames * 1000;
        std::printf("  %-34s CPU %6.2f ms a frame (the program %6.2f, the X server %5.2f%s)  wall median %6.2f ms",
                    k.name, own + server, own, server, xServer > 0 ? "" : ", not known", Summary(k.wall).median);
        if (&k >= &kinds[2])
            std::printf("  busy / this: CPU %.2f (the program alone %.2f; in passes %.2f)", busy / (own + server),
                        kinds[0].cpu.own / k.cpu.own, busyInPasses / (own + server));
        std::printf("\n");
    }
    ComparePassesPixelByPixel();
    if (!bumpOnePass || !BumpProgramReady())
        std::printf("  (this renderer draws the table in passes under the effects' lights: no lighting program)\n");
    if (count.ok) {
        std::printf("  what one frame sends to the renderer:\n");
        for (const Kind& k : kinds) PrintPipeline(k.name, k.sent);
    }

    // The table under the lights, as drawn and in passes, and the fields the passes change.
    TableCpu table;
    int samples = 0;
    LightFields lit;
    ExplodingBoard();
    for (int i = 0; i < 120; i++) {
        if (t.state != GS_EXPLODING) ExplodingBoard();
        Frame(1.0f);
        glFinish();
        if (i % 4 || !ActiveEffects()) continue;
        const TableCpu c = TableUnderTheLightsCpu();
        table.asDrawn += c.asDrawn, table.inPasses += c.inPasses, table.mainLightOnly += c.mainLightOnly;
        samples++;
        if (i % 12 == 0) CountLitFields(lit);
    }
    if (samples) {
        const double drawn = table.asDrawn / samples * 1000, passes = table.inPasses / samples * 1000,
                     alone = table.mainLightOnly / samples * 1000;
        std::printf("  the table under the effects' lights (after the balls, %d frames, the program's CPU): as the busy "
                    "frame draws it %.2f ms, in passes %.2f ms, under the main light alone %.2f ms; the lights take "
                    "%.2f ms (%.0f %% of the busy frame's CPU), in passes %.2f ms (%.0f %% of the busy frame's in passes)\n",
                    samples, drawn, passes, alone, drawn - alone, (drawn - alone) / busy * 100, passes - alone,
                    (passes - alone) / busyInPasses * 100);
    }
    if (lit.passes) {
        std::printf("  the effects' lights' passes in %ld passes over 81 fields each: %ld of %ld fields drawn (%.0f %%) "
                    "change the table's picture by less than one colour level; %.1f fields a pass change it "
                    "(%.0f pixels a pass)\n",
                    lit.passes, lit.fieldPasses - lit.changed, lit.fieldPasses,
                    100.0 * (lit.fieldPasses - lit.changed) / lit.fieldPasses, (double)lit.changed / lit.passes,
                    (double)lit.pixelsChanged / lit.passes);
    }
}

// A scripted move through the real main loop (its frame clock, the swap's pacing): the ball
// rolls from one corner of an empty board to the other, 16 fields; the wall time it takes with
// the swap paced and unpaced, and the game time the loop measured meanwhile.
void Pacing()
{
    std::printf("a scripted move at 1024x768 through the main loop, refresh interval %.2f ms:\n",
                PlatformRefreshInterval(g_hWnd) * 1000);
    for (bool paced : {true, false, true, false}) {
        PlatformSetPacingForTests(paced);
        for (int row = 0; row < 9; row++)
            for (int col = 0; col < 9; col++) game.board[row][col] = EMPTY;
        for (auto& f : fire) f.active = false;
        sbMaster.rgba[3] = 0;
        game.board[0][0] = BLUE;
        t.state = GS_WAIT;
        game.rrr = true;
        ClickBall(0);
        ClickField(80);
        if (t.state != GS_MOVING) {
            std::printf("  the move did not start\n");
            return;
        }
        int code = 0, frames = 0;
        double game = 0;
        auto a = Clock::now();
        while (t.state == GS_MOVING && frames < 100000) {
            MainLoopPass(&code);
            game += frameTime;
            frames++;
        }
        double wall = Seconds(a, Clock::now());
        std::printf("  %-8s wall %7.1f ms  game time %7.1f ms  %5d passes (%.1f ms each)\n",
                    paced ? "paced" : "unpaced", wall * 1000, game * 1000, frames, wall * 1000 / frames);
    }
    PlatformSetPacingForTests(false);
}

// One picking pass (RetrieveObjectID: a selection-mode frame and the hit records).
void Pick()
{
    const int picks = 300;
    std::printf("picking at 1024x768, %s:\n", Driver());
    struct Case {
        const char* name;
        int row, col;
        float z;
    } cases[] = {{"a ball, 80 balls waiting", 4, 4, 0.5f}, {"beside the board", -3, -3, 0}};
    for (const Case& c : cases) {
        NearlyFullBoard(0, 8);
        int x, y;
        FieldPixel(c.row, c.col, c.z, &x, &y);
        std::vector<double> ms;
        int id = 0;
        for (int i = 0; i < picks; i++) {
            auto a = Clock::now();
            id = RetrieveObjectID(x, y, RenderScene);
            auto b = Clock::now();
            ms.push_back(Seconds(a, b) * 1000);
        }
        Stats s = Summary(ms);
        std::printf("  %-28s id %4d  median %6.2f ms  p99 %6.2f ms\n", c.name, id, s.median, s.p99);
    }
    {
        std::vector<double> ms;
        ExplodingBoard();
        int x, y;
        FieldPixel(2, 6, 0.5f, &x, &y);
        for (int i = 0; i < picks; i++) {
            if (t.state != GS_EXPLODING) ExplodingBoard();
            auto a = Clock::now();
            RetrieveObjectID(x, y, RenderScene);
            auto b = Clock::now();
            ms.push_back(Seconds(a, b) * 1000);
        }
        Stats s = Summary(ms);
        std::printf("  %-28s          median %6.2f ms  p99 %6.2f ms\n", "during explosion waves", s.median, s.p99);
    }
}

// A free field that the ball at `from` can roll to, chosen at random; -1 when none.
int Target(int from)
{
    std::vector<int> free;
    for (int i = 0; i < 81; i++)
        if ((&game.board[0][0])[i] == EMPTY) free.push_back(i);
    for (size_t i = free.size(); i > 1; i--) std::swap(free[i - 1], free[(size_t)std::rand() % i]);
    for (int to : free) {
        int path[81], len = 0;
        if (Bfs(from / 9, from % 9, to / 9, to % 9, game.board, path, len)) return to;
    }
    return -1;
}

// Plays with the real frame clock for `seconds`: every time the game waits, a random ball is
// clicked and then a free field it can reach (now and then launched instead), by pixels
// through the input handler and its picking pass (byPixels) or by the clicks' set-ups
// directly; full tables start new games by themselves.
void Play(double seconds, bool byPixels)
{
    std::printf("memory at %dx%d, %s, %.0f s of play with the real frame clock, clicks %s:\n", g_rRect.right,
                g_rRect.bottom, Driver(), seconds,
                byPixels ? "by pixels through the input handler and its picking pass" : "set up directly, no picking");
    // The game as it stands after its start: the fade-in over and the board waiting, three
    // seconds of frames with the real frame clock (the renderer has compiled what the waiting
    // board draws).
    for (auto rest = Clock::now(); Seconds(rest, Clock::now()) < 3;) {
        auto a = Clock::now();
        RenderScene();
        ComputeTimeStep(Seconds(a, Clock::now()));
    }
    PrintMemory("after the start");
    long frames = 0, moves = 0, launchesDone = 0, games = 1, misses = 0;
    auto start = Clock::now(), last = start;
    // Reported after 10 and 30 s, then every minute.
    const double reports[] = {10, 30};
    size_t nextReport = 0;
    double reportAt = reports[0];
    int prevState = t.state;
    while (Seconds(start, Clock::now()) < seconds) {
        if (t.state == GS_WAIT) {
            std::vector<int> balls;
            for (int i = 0; i < 81; i++)
                if ((&game.board[0][0])[i] != EMPTY) balls.push_back(i);
            if (!balls.empty()) {
                int from = balls[(size_t)std::rand() % balls.size()];
                if (game.launches > 0 && game.rrr && std::rand() % 4 == 0) ClickLaunchButton();
                int x, y;
                FieldPixel(from / 9, from % 9, 0.5f, &x, &y);
                if (byPixels) Click(x, y);
                if (t.state == GS_WAIT) {
                    misses += byPixels;
                    ClickBall(from);
                }
            }
        }
        if (t.state == GS_SELECTED || t.state == GS_AIMING) {
            int to = Target(t.selected);
            if (to < 0) {
                ClickNewGame();  // no ball can move: give up this game
            } else {
                int x, y;
                FieldPixel(to / 9, to % 9, 0.02f, &x, &y);
                if (byPixels) Click(x, y);
                if (t.state == GS_SELECTED || t.state == GS_AIMING) {
                    misses += byPixels;
                    ClickField(to);
                }
                if (t.state == GS_MOVING) moves++;
                if (t.state == GS_LAUNCHING) launchesDone++;
            }
        }
        auto a = Clock::now();
        RenderScene();
        auto b = Clock::now();
        ComputeTimeStep(Seconds(a, b));
        frames++;
        if (prevState == GS_FADE_OUT && t.state == GS_FADE_IN) games++;
        prevState = t.state;
        if (Seconds(start, b) >= reportAt) {
            char when[64];
            std::snprintf(when, sizeof when, "after %.0f s (%ld games)", reportAt, games);
            PrintMemory(when);
            nextReport++;
            reportAt = nextReport < sizeof reports / sizeof reports[0] ? reports[nextReport] : 60.0 * (nextReport - 1);
        }
        last = b;
    }
    PrintMemory("at the end");
    long rss, hwm;
    Memory(&rss, &hwm);
    std::printf("  %.0f s of play: VmHWM %.1f MB; %ld frames (%.1f fps), %ld moves, %ld launches, %ld games; %ld clicks "
                "that the picking did not resolve\n",
                Seconds(start, last), hwm / 1024.0, frames, frames ? frames / Seconds(start, last) : 0.0, moves,
                launchesDone, games,
                misses);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string what = argc > 1 ? argv[1] : "all";
    double seconds = argc > 2 ? std::atof(argv[2]) : 60;
    int width = 1024, height = 768;
    if (argc > 3 && std::sscanf(argv[3], "%dx%d", &width, &height) != 2) width = 1024, height = 768;
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (const char* x = std::getenv("BENCH_XSERVER_PID")) xServer = (pid_t)std::atoi(x);
    if (what == "startup" || what == "all") StartUp(width, height);
    if (what == "startup") return 0;
    Environment();
    if (!Open(width, height)) {
        std::printf("bench_game: could not open a %dx%d game window (%s)\n", width, height, Driver());
        return 0;
    }
    Frame(1.0f);  // the first frame compiles the shaders
    if (what == "frames" || what == "all") Frames();
    if (what == "busy" || what == "all") Busy();
    if (what == "pacing" || what == "all") Pacing();
    if (what == "idle" || what == "all") Idle();
    if (what == "pick" || what == "all") Pick();
    if (what == "memory" || what == "memory-nopick" || what == "all") {
        // A fresh game, as a player starts one.
        t.Init();
        sbMaster.rgba[3] = 1.0f;
        Play(seconds, what != "memory-nopick");
    }
    Close();
    return 0;
}
