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

#include <GL/glu.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
// WinMain's order: the sound, the music and the pictures begun, the window, Init, the first
// frame, then the rest of the set-up that only later frames need (not in the total). The
// process is forked, not run anew: the program's own loading is not in the figures.
void StartUp()
{
    const int runs = 5;
    std::vector<double> total, win, init, first, rest;
    for (int i = 0; i < runs; i++) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            Environment();
            auto t0 = Clock::now();
            bool ok = false;
            double r[5] = {0, 0, 0, 0, 0};
            gs = DisplaySettings{640, 480, 0, 1, {0, 0}, 32};
            StartAheadOfTheWindow();
            window = CreateMyWindow("Quillmoor", 640, 480, 0, false, PlatformCurrentInstance());
            auto t1 = Clock::now();
            if (window) {
                Init(window);
                auto t2 = Clock::now();
                RenderScene();  // the frame ends in the swap: the first presented frame
                glFinish();
                auto t3 = Clock::now();
                FinishStartUp();
                auto t4 = Clock::now();
                r[0] = Seconds(t0, t3), r[1] = Seconds(t0, t1), r[2] = Seconds(t1, t2), r[3] = Seconds(t2, t3);
                r[4] = Seconds(t3, t4);
                ok = true;
            }
            if (ok && write(fds[1], r, sizeof r) != (ssize_t)sizeof r) ok = false;
            _exit(ok ? 0 : 1);
        }
        close(fds[1]);
        double r[5];
        bool got = read(fds[0], r, sizeof r) == (ssize_t)sizeof r;
        close(fds[0]);
        int status;
        waitpid(pid, &status, 0);
        if (!got) {
            std::printf("startup: run %d could not open the game window\n", i);
            continue;
        }
        total.push_back(r[0] * 1000), win.push_back(r[1] * 1000), init.push_back(r[2] * 1000),
            first.push_back(r[3] * 1000), rest.push_back(r[4] * 1000);
    }
    if (total.empty()) return;
    std::printf("startup (640x480, bump on, %s, %zu fresh processes), median ms:\n", Driver(), total.size());
    std::printf("  entry to first presented frame %.1f  (window %.1f, scene set-up %.1f, first frame %.1f)\n",
                Summary(total).median, Summary(win).median, Summary(init).median, Summary(first).median);
    std::printf("  the rest of the set-up after the first frame %.1f\n", Summary(rest).median);
    std::printf("  slowest run %.1f ms\n", Summary(total).max);
}

// Keeps the picture last drawn as <build>/shots/bench-<name>.ppm, to look at what was
// measured. Mesa's software buffers keep the back buffer's picture after the swap; the
// front buffer of an X window does not read back.
void SaveFrame(const char* name)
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
    if (!f) return;
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    for (int y = h - 1; y >= 0; y--) std::fwrite(&rgb[(size_t)y * w * 3], 1, (size_t)w * 3, f);
    std::fclose(f);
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
        const float size = (float)OverlayTextSize(*o, H);
        float x = (float)OverlayTextX(*o, W);
        const float y = (float)OverlayTextY(*o, H);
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

// The bare workload of the frame just drawn: its geometry once each, nothing advanced.
void BareFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadMatrixf(gameStartMatrix);
    glMultMatrixf(tableRotationMatrix);
    DrawBoardBalls();
    bool active[8];
    for (int k = 0; k < 8; k++) active[k] = fire[k].active, fire[k].active = false;
    DrawTable();  // the lit surface once: the main light alone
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

// The waiting board of a new game (five balls, the preview turning, the overlay): the CPU of
// the whole frame, and piece by piece (each finished before the next), at the window's size.
void Idle()
{
    t.Init();
    t.state = GS_WAIT;
    sbMaster.rgba[3] = 0;
    for (auto& f : fire) f.active = false;
    const int warm = 20, frames = 200;
    // The frame function as the game runs it: drawn in part where the renderer allows, and whole.
    double inPart = 0, whole = 0;
    const long long parts0 = framesDrawnInPart;
    for (bool parts : {true, false}) {
        framePartsAllowed = parts;
        for (int i = 0; i < warm + frames; i++) {
            double c0 = ProcessCpu();
            Frame(1.0f);
            glFinish();
            if (i >= warm) (parts ? inPart : whole) += ProcessCpu() - c0;
        }
    }
    framePartsAllowed = true;
    const long long drawnInPart = framesDrawnInPart - parts0;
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
    std::printf("waiting board of a new game at %dx%d, %s: CPU %.2f ms a frame (every thread)\n", g_rRect.right,
                g_rRect.bottom, Driver(), whole / frames * 1000);
    std::printf("  as the game draws it: %.2f ms a frame, %lld of %d frames drawn in part\n", inPart / frames * 1000,
                drawnInPart, warm + frames);
    std::printf("  the whole frame piece by piece:");
    for (int k = 0; k < 6; k++) std::printf("  %s %.2f", names[k], part[k] / frames * 1000);
    std::printf(" ms\n");
}

// The busy frame against the bare workload of its geometry, frame by frame in turn.
void Busy()
{
    const int warm = 20, frames = 300;
    std::vector<double> busyCpu, bareCpu, busyWall, bareWall;
    ExplodingBoard();
    for (int i = 0; i < warm + frames; i++) {
        if (t.state != GS_EXPLODING) ExplodingBoard();
        double c0 = ProcessCpu();
        auto a = Clock::now();
        Frame(1.0f);
        glFinish();
        double c1 = ProcessCpu();
        auto b = Clock::now();
        if (i == warm + 5) SaveFrame("busy");
        BareFrame();
        glFinish();
        double c2 = ProcessCpu();
        auto c = Clock::now();
        if (i == warm + 5) SaveFrame("bare");
        if (i < warm) continue;
        busyCpu.push_back((c1 - c0) * 1000), bareCpu.push_back((c2 - c1) * 1000);
        busyWall.push_back(Seconds(a, b) * 1000), bareWall.push_back(Seconds(b, c) * 1000);
    }
    double busy = 0, bare = 0;
    for (double v : busyCpu) busy += v;
    for (double v : bareCpu) bare += v;
    busy /= busyCpu.size(), bare /= bareCpu.size();
    std::printf(
        "busy frame at 1024x768, bump on, %s (full board, explosion waves of 8 fields, the overlay), %d frames:\n",
        Driver(), frames);
    std::printf("  busy frame     CPU %6.2f ms a frame (every thread)  wall median %6.2f ms\n", busy,
                Summary(busyWall).median);
    std::printf("  bare workload  CPU %6.2f ms a frame (every thread)  wall median %6.2f ms\n", bare,
                Summary(bareWall).median);
    std::printf("  busy / bare    CPU %.2f  wall %.2f\n", busy / bare,
                Summary(busyWall).median / Summary(bareWall).median);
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
    long rss0, hwm0;
    Memory(&rss0, &hwm0);
    std::printf("memory at 1024x768, %s, %.0f s of play with the real frame clock, clicks %s:\n", Driver(), seconds,
                byPixels ? "by pixels through the input handler and its picking pass" : "set up directly, no picking");
    std::printf("  after the scene set-up      VmRSS %6ld KiB  VmHWM %6ld KiB\n", rss0, hwm0);
    long frames = 0, moves = 0, launchesDone = 0, games = 1, misses = 0;
    auto start = Clock::now(), last = start, report = start;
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
        if (Seconds(report, b) >= 10) {
            long rss, hwm;
            Memory(&rss, &hwm);
            std::printf("  after %3.0f s                VmRSS %6ld KiB  VmHWM %6ld KiB  (%ld frames)\n",
                        Seconds(start, b), rss, hwm, frames);
            std::fflush(stdout);
            report = b;
        }
        last = b;
    }
    long rss, hwm;
    Memory(&rss, &hwm);
    std::printf("  after %.0f s of play: VmRSS %ld KiB (%.1f MiB), VmHWM %ld KiB; %ld frames (%.1f fps), %ld moves, "
                "%ld launches, %ld games; %ld clicks that the picking did not resolve\n",
                Seconds(start, last), rss, rss / 1024.0, hwm, frames, frames / Seconds(start, last), moves,
                launchesDone, games, misses);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string what = argc > 1 ? argv[1] : "all";
    double seconds = argc > 2 ? std::atof(argv[2]) : 60;
    setvbuf(stdout, nullptr, _IOLBF, 0);
    if (what == "startup" || what == "all") StartUp();
    if (what == "startup") return 0;
    Environment();
    if (!Open(1024, 768)) {
        std::printf("bench_game: could not open a 1024x768 game window (%s)\n", Driver());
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
