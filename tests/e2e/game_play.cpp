// game_play.cpp -- the real game program under the X server: started in a scratch folder
// with a settings file, played with xdotool, checked by screenshots and by its exit codes.
// Every screenshot is kept in <build>/shots/ to be looked at.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "support/SettingsFile.h"
#include "core/Files.h"
#include "support/XServer.h"
#include "e2e/install_support.h"
#include "core/GlyphSheet.h"
#include "render/HiScoreLayout.h"
#include "rules/PlayerName.h"
#include "rules/Table.h"

namespace fs = std::filesystem;
using install::Env;
using install::RunProgram;

namespace {

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The 16-byte settings record: width, height, full screen, bump mapping, colour bits.
std::string Settings(int width, int height, bool fullScreen, bool bump, int colorBits)
{
    const std::vector<unsigned char> b = SettingsRecord(width, height, fullScreen, bump, colorBits);
    return std::string(b.begin(), b.end());
}

// Window pixel (from the top-left) of the point (x, y, z) of the table, seen by the game's
// starting camera: translate (-1.6, 0.5, 0) after a look from (4.5, -1.5, 13.5) at
// (4.5, 4.5, 0) with z up; 45 degrees of perspective, near 0.5, far 150.
void TablePixel(double px, double py, double pz, int w, int h, int* sx, int* sy)
{
    const double eye[3] = {4.5, -1.5, 13.5}, at[3] = {4.5, 4.5, 0}, up[3] = {0, 0, 1};
    double f[3] = {at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]};
    double n = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    for (double& v : f) v /= n;
    double s[3] = {f[1] * up[2] - f[2] * up[1], f[2] * up[0] - f[0] * up[2], f[0] * up[1] - f[1] * up[0]};
    n = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    for (double& v : s) v /= n;
    const double u[3] = {s[1] * f[2] - s[2] * f[1], s[2] * f[0] - s[0] * f[2], s[0] * f[1] - s[1] * f[0]};
    const double d[3] = {px - eye[0], py - eye[1], pz - eye[2]};
    const double ex = s[0] * d[0] + s[1] * d[1] + s[2] * d[2] - 1.6;
    const double ey = u[0] * d[0] + u[1] * d[1] + u[2] * d[2] + 0.5;
    const double ez = -(f[0] * d[0] + f[1] * d[1] + f[2] * d[2]);
    const double cot = 1.0 / std::tan(45.0 / 2 * M_PI / 180);
    const double aspect = (double)w / h;
    const double nx = cot / aspect * ex / -ez, ny = cot * ey / -ez;
    *sx = (int)((nx + 1) / 2 * w);
    *sy = h - (int)((ny + 1) / 2 * h);
}

void FieldPixel(int row, int col, double z, int w, int h, int* x, int* y)
{
    TablePixel(row + 0.5, col + 0.5, z, w, h, x, y);
}

// One screenshot of a window, RGB, rows from the top.
struct Shot {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;

    // Mean colour of the (2r+1) x (2r+1) square around (x, y).
    void Mean(int x, int y, int r, double out[3]) const
    {
        out[0] = out[1] = out[2] = 0;
        int n = 0;
        for (int yy = std::max(0, y - r); yy <= std::min(h - 1, y + r); yy++)
            for (int xx = std::max(0, x - r); xx <= std::min(w - 1, x + r); xx++, n++)
                for (int c = 0; c < 3; c++) out[c] += rgb[(size_t)(yy * w + xx) * 3 + c];
        for (int c = 0; c < 3; c++) out[c] /= std::max(n, 1);
    }
    double Brightness(int x0, int y0, int x1, int y1) const
    {
        double sum = 0;
        int n = 0;
        for (int y = y0; y < y1; y++)
            for (int x = x0; x < x1; x++, n++)
                sum +=
                    rgb[(size_t)(y * w + x) * 3] + rgb[(size_t)(y * w + x) * 3 + 1] + rgb[(size_t)(y * w + x) * 3 + 2];
        return sum / (3.0 * std::max(n, 1));
    }
};

double Distance(const double a[3], const double b[3])
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

std::string ShotDir()
{
    std::string dir = std::string(QUILL_BINARY_DIR) + "/shots";
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir;
}

class GamePlay : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = std::string(QUILL_GAME_DIR) + "/Quillmoor";
        if (access(game.c_str(), X_OK) != 0) GTEST_SKIP() << "Quillmoor is not built into " << QUILL_GAME_DIR;
        if (!fs::is_directory(std::string(QUILL_GAME_DIR) + "/Tex"))
            GTEST_SKIP() << "the game's data is not generated into " << QUILL_GAME_DIR;
        const char* d = std::getenv("DISPLAY");
        ASSERT_TRUE(d && *d) << "needs an X display: run under scripts/with-xvfb.sh";
        // The window goes away when the game ends, perhaps between two requests of ours.
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        // The player's folder: the game's data, linked, and the settings file.
        for (const char* entry : {"Tex", "snd"})
            fs::create_directory_symlink(std::string(QUILL_GAME_DIR) + "/" + entry, tmp.path + "/" + entry);
        std::error_code noIcon;  // the window icon; the game goes on without it
        fs::create_symlink(std::string(QUILL_GAME_DIR) + "/" + kGameIconFile, tmp.path + "/" + kGameIconFile, noIcon);
        // The game draws into a 640 x 480 window with bump mapping and 32-bit colour.
        install::WriteFile(tmp.path + "/video.qm", Settings(w, h, false, true, 32));
        env.set = {"SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", "ALSOFT_DRIVERS=null",
                   "ASAN_OPTIONS=detect_leaks=0"};
        log = tmp.path + "/game.log";
    }

    void TearDown() override
    {
        if (pid > 0) install::EndChild(pid);
        if (display) XCloseDisplay(display);
        if (xserver > 0) xtest::EndProcess(xserver);
    }

    // Moves the test to an X server of its own with a screen of sw x sh, which the game's window
    // (or its full screen) then has to itself.
    void UsePrivateDisplay(int sw, int sh)
    {
        const std::string screen = std::to_string(sw) + "x" + std::to_string(sh) + "x24";
        std::string name;
        xserver = xtest::StartXServer({"Xvfb", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, &name);
        ASSERT_GT(xserver, 0) << "no X server of the test's own";
        XCloseDisplay(display);
        display = XOpenDisplay(name.c_str());
        ASSERT_NE(display, nullptr);
        env.set.push_back("DISPLAY=" + name);
        xenv.set = {"DISPLAY=" + name};
    }

    // Rewrites the settings: the game asks for sw x sh; the window it gets is w x h.
    void UseSettings(int sw, int sh, bool fullScreen)
    {
        install::WriteFile(tmp.path + "/video.qm", Settings(sw, sh, fullScreen, true, 32));
    }

    // Starts the game in the scratch folder and waits (bounded) for its window.
    void Start()
    {
        window = 0;  // a program of its own, a window of its own
        pid = install::Spawn({game}, env, tmp.path, log);
        ASSERT_GT(pid, 0);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < end && window == 0) {
            std::string out;
            if (RunProgram(
                    {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid), "--name", "^Quillmoor$"}, xenv,
                    &out, 20) == 0)
                window = std::strtoul(out.c_str(), nullptr, 10);
            int code;
            if (window == 0 && install::WaitChild(pid, 0.1, &code)) {
                pid = 0;
                FAIL() << "the game ended with " << code << " before its window showed: " << install::ReadFile(log);
            }
        }
        ASSERT_NE(window, 0u) << "no game window: " << install::ReadFile(log);
        XWindowAttributes a{};
        ASSERT_TRUE(XGetWindowAttributes(display, window, &a));
        ASSERT_EQ(a.width, w);
        ASSERT_EQ(a.height, h);
    }

    // Raises the window (other tests share the screen) and reads its pixels.
    Shot Take()
    {
        Shot s;
        XRaiseWindow(display, window);
        XSync(display, False);
        XImage* image = XGetImage(display, window, 0, 0, w, h, AllPlanes, ZPixmap);
        if (!image) return s;
        s.w = w;
        s.h = h;
        s.rgb.resize((size_t)w * h * 3);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                unsigned long p = XGetPixel(image, x, y);
                unsigned char* o = &s.rgb[(size_t)(y * w + x) * 3];
                o[0] = (unsigned char)((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
                o[1] = (unsigned char)((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
                o[2] = (unsigned char)((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
            }
        XDestroyImage(image);
        return s;
    }

    // Keeps a screenshot as <build>/shots/<name>.png.
    void Save(const Shot& s, const std::string& name)
    {
        if (s.rgb.empty()) return;
        const std::string ppm = tmp.path + "/" + name + ".ppm";
        {
            std::ofstream out(ppm, std::ios::binary);
            out << "P6\n" << s.w << " " << s.h << "\n255\n";
            out.write((const char*)s.rgb.data(), (std::streamsize)s.rgb.size());
        }
        RunProgram({"convert", ppm, ShotDir() + "/" + name + ".png"}, {}, nullptr, 30);
    }

    // The board's look at every field, at a point of the table that its own ball hides and
    // the ball on the field in front (towards the camera) does not: towards the back of the
    // field, since in the far rows a ball's outline reaches up to the centre of the field
    // behind it. colours: the mean of 3 x 3 pixels; spread: the deviation of the brightness
    // over 7 x 7 pixels.
    void Fields(const Shot& s, double colours[81][3], double spread[81] = nullptr)
    {
        for (int i = 0; i < 81; i++) {
            int x, y;
            TablePixel(i / 9 + 0.5, i % 9 + 0.7, 0, w, h, &x, &y);
            s.Mean(x, y, 1, colours[i]);
            if (!spread) continue;
            double sum = 0, sum2 = 0;
            int n = 0;
            for (int yy = std::max(0, y - 3); yy <= std::min(h - 1, y + 3); yy++)
                for (int xx = std::max(0, x - 3); xx <= std::min(w - 1, x + 3); xx++, n++) {
                    const unsigned char* p = &s.rgb[(size_t)(yy * w + xx) * 3];
                    double l = (p[0] + p[1] + p[2]) / 3.0;
                    sum += l;
                    sum2 += l * l;
                }
            spread[i] = std::sqrt(std::max(0.0, sum2 / n - (sum / n) * (sum / n)));
        }
    }

    static void Chroma(const double c[3], double out[3])
    {
        double sum = std::max(c[0] + c[1] + c[2], 1.0);
        for (int k = 0; k < 3; k++) out[k] = c[k] / sum;
    }
    static double Median(std::vector<double> v)
    {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    }

    // Fields holding a ball. The bare table has one hue everywhere, however the light falls
    // on it (the per-channel median of the fields' chromaticities, most fields being empty),
    // and a smooth surface at the points looked at. A ball differs in hue or shows the
    // pattern of its texture.
    std::vector<bool> Balls(const Shot& s)
    {
        double c[81][3], spread[81], chroma[81][3], table[3];
        Fields(s, c, spread);
        for (int i = 0; i < 81; i++) Chroma(c[i], chroma[i]);
        for (int k = 0; k < 3; k++) {
            std::vector<double> v;
            for (auto& ch : chroma) v.push_back(ch[k]);
            table[k] = Median(v);
        }
        std::vector<bool> ball(81);
        for (int i = 0; i < 81; i++) {
            const double hue = Distance(chroma[i], table);
            ball[i] = hue > kBallHue || spread[i] > kBallSpread;
            if (std::getenv("GAME_E2E_DEBUG"))
                std::printf("field %2d: %3.0f %3.0f %3.0f  hue %.3f spread %4.1f%s\n", i, c[i][0], c[i][1], c[i][2],
                            hue, spread[i], ball[i] ? "  ball" : "");
        }
        return ball;
    }
    static int Count(const std::vector<bool>& b) { return (int)std::count(b.begin(), b.end(), true); }

    // Polls screenshots until the board looks the same in two shots running (the game waits)
    // and it is not black (the fade-in is over); bounded.
    bool WaitStill(Shot* last, double seconds = 60)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        Shot prev = Take();
        while (std::chrono::steady_clock::now() < end) {
            Sleep(250);
            Shot now = Take();
            if (now.rgb.empty() || prev.rgb.empty()) return false;
            double a[81][3], b[81][3];
            Fields(prev, a);
            Fields(now, b);
            double worst = 0;
            for (int i = 0; i < 81; i++) worst = std::max(worst, Distance(a[i], b[i]));
            if (worst < 3 && now.Brightness(0, 0, w * 3 / 4, h) > 20) {
                *last = now;
                return true;
            }
            prev = now;
        }
        return false;
    }

    void Click(int x, int y)
    {
        ASSERT_EQ(RunProgram({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x),
                              std::to_string(y), "click", "1"},
                             xenv, nullptr, 20),
                  0);
    }
    void MoveTo(int x, int y)
    {
        ASSERT_EQ(RunProgram({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x),
                              std::to_string(y)},
                             xenv, nullptr, 20),
                  0);
    }
    void ClickField(int field, double z)
    {
        int x, y;
        FieldPixel(field / 9, field % 9, z, w, h, &x, &y);
        Click(x, y);
    }
    // The overlay's CLOSE square: x 0.94 W, y 0.02 H, side 0.0625 W.
    void ClickClose() { Click((int)(0.94f * w) + (int)(0.0625f * w) / 2, (int)(0.02f * h) + (int)(0.0625f * w) / 2); }

    // A move from a ball's field to a free one, ordered: while the ball rolls away its field
    // shows the bare table; at rest the target shows the ball and, as no line formed, three new
    // balls have arrived. The two moments are kept as shots under the names given.
    void ExpectMoveAndNewBalls(int from, int to, const std::string& rollingShot, const std::string& restShot)
    {
        bool left = false;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!left && std::chrono::steady_clock::now() < end) {
            Shot s = Take();
            if (!s.rgb.empty() && !Balls(s)[from]) {
                left = true;
                Save(s, rollingShot);
            }
            Sleep(50);
        }
        EXPECT_TRUE(left) << "the source field never showed the table";

        Shot after;
        ASSERT_TRUE(WaitStill(&after)) << "the game never came to rest after the move";
        Save(after, restShot);
        std::vector<bool> now = Balls(after);
        EXPECT_TRUE(now[to]) << "the target field shows a ball";
        EXPECT_EQ(Count(now), 8);
    }

    // The wait for the program's end, bounded; its exit code, or -1.
    int Exit(double seconds = 30)
    {
        int code = -1;
        if (!install::WaitChild(pid, seconds, &code)) return -1;
        pid = 0;
        return code;
    }

    // Sends the window manager's close request, as the title bar's close box does.
    void CloseRequest() { xtest::SendCloseRequest(display, window); }

    // Measured on this game's pictures: the bare table stays below a hue distance of 0.005
    // and a spread of 2; the WHITE ball, nearly as grey as the table (hue 0.017), has a spread
    // of about 12, the others a hue of 0.2 and more.
    static constexpr double kBallHue = 0.03, kBallSpread = 4.0;
    int w = 640, h = 480;  // the client size the game's window has
    install::TempDir tmp;
    std::string game, log;
    Env env;
    Env xenv;           // for the X tools: the test's own display, when it has one
    pid_t xserver = 0;  // that display's server
    Display* display = nullptr;
    pid_t pid = 0;
    Window window = 0;
};

// A free field, not next to any ball, not behind the selected one, to move to; -1 when none.
int FreeTarget(const std::vector<bool>& ball, int from)
{
    int best = -1, bestDist = 100;
    for (int i = 0; i < 81; i++) {
        if (ball[i]) continue;
        bool lonely = true;
        for (int dr = -1; dr <= 1; dr++)
            for (int dc = -1; dc <= 1; dc++) {
                int r = i / 9 + dr, c = i % 9 + dc;
                if (r >= 0 && r < 9 && c >= 0 && c < 9 && ball[r * 9 + c]) lonely = false;
            }
        int dist = std::abs(i / 9 - from / 9) + std::abs(i % 9 - from % 9);
        // Seen from the camera, the bouncing ball can cover the fields just behind it (higher
        // columns of its own and the neighbouring rows): a click there would pick the ball.
        bool hidden = i % 9 > from % 9 && std::abs(i / 9 - from / 9) <= 1;
        if (lonely && !hidden && dist >= 3 && dist < bestDist) {
            best = i;
            bestDist = dist;
        }
    }
    return best;
}

TEST_F(GamePlay, ABallClickedAndAFreeFieldClickedMovesTheBall)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Shot first = Take();
    Save(first, "game-start-fading-in");
    Shot before;
    ASSERT_TRUE(WaitStill(&before)) << "the fade-in never ended";
    Save(before, "game-before-move");
    std::vector<bool> ball = Balls(before);
    ASSERT_EQ(Count(ball), 5) << "a new game shows five balls";

    int from = (int)(std::find(ball.begin(), ball.end(), true) - ball.begin());
    int to = FreeTarget(ball, from);
    ASSERT_GE(to, 0);

    ClickField(from, 0.5);
    Sleep(400);
    Shot selected = Take();
    Save(selected, "game-ball-selected");
    ClickField(to, 0.02);
    ExpectMoveAndNewBalls(from, to, "game-ball-rolling", "game-after-move");
}

TEST_F(GamePlay, AFirstMovePlayedWithTheKeyboardAlone)
{
    // The pointer stays away from the window all along: only keys play.
    ASSERT_EQ(RunProgram({"xdotool", "mousemove", "1270", "1010"}, {}, nullptr, 20), 0);
    ASSERT_NO_FATAL_FAILURE(Start());
    Shot before;
    ASSERT_TRUE(WaitStill(&before)) << "the fade-in never ended";
    Save(before, "game-keys-before");
    std::vector<bool> ball = Balls(before);
    ASSERT_EQ(Count(ball), 5);
    const int from = (int)(std::find(ball.begin(), ball.end(), true) - ball.begin());
    const int to = FreeTarget(ball, from);
    ASSERT_GE(to, 0);

    // Keys typed on the X server's keyboard go to the focused window: the game's.
    ASSERT_EQ(RunProgram({"xdotool", "windowfocus", "--sync", std::to_string(window)}, {}, nullptr, 20), 0);
    // At the start view the right arrow goes to the next row and up to the next column; the
    // first arrow only shows the cursor on the centre field.
    int cursor = 4 * 9 + 4;
    auto keysTo = [&](int field, const char* act) {
        std::vector<std::string> keys = {"xdotool", "key", "--delay", "40"};
        const int dr = field / 9 - cursor / 9, dc = field % 9 - cursor % 9;
        for (int i = 0; i < std::abs(dr); i++) keys.push_back(dr > 0 ? "Right" : "Left");
        for (int i = 0; i < std::abs(dc); i++) keys.push_back(dc > 0 ? "Up" : "Down");
        if (act) keys.push_back(act);
        cursor = field;
        if (keys.size() > 4) {
            ASSERT_EQ(RunProgram(keys, {}, nullptr, 60), 0);
        }
    };
    ASSERT_EQ(RunProgram({"xdotool", "key", "Up"}, {}, nullptr, 20), 0);
    keysTo(from, "space");
    Sleep(400);
    Save(Take(), "game-keys-selected");

    // On the free target, before acting, its field shows the cursor's bright frame.
    keysTo(to, nullptr);
    Sleep(400);
    Shot aimed = Take();
    Save(aimed, "game-keys-cursor-on-target");
    for (const auto& at : {std::pair<double, double>{0.08, 0.5}, {0.92, 0.5}, {0.5, 0.92}}) {
        int x, y;
        TablePixel(to / 9 + at.first, to % 9 + at.second, 0, w, h, &x, &y);
        double lit[3], bare[3];
        aimed.Mean(x, y, 1, lit);
        before.Mean(x, y, 1, bare);
        EXPECT_GT(lit[0] + lit[1] + lit[2], bare[0] + bare[1] + bare[2] + 180)
            << "the cursor's frame at " << at.first << ", " << at.second;
    }
    keysTo(to, "Return");
    ExpectMoveAndNewBalls(from, to, "game-keys-rolling", "game-keys-after-move");
}

// The mean difference, per pixel and channel, of two shots over the square of half-side r
// around the point of the table at (x, y, z).
double Change(const Shot& a, const Shot& b, double x, double y, double z, int r)
{
    int cx, cy;
    TablePixel(x, y, z, a.w, a.h, &cx, &cy);
    double sum = 0;
    int n = 0;
    for (int yy = std::max(0, cy - r); yy <= std::min(a.h - 1, cy + r); yy++)
        for (int xx = std::max(0, cx - r); xx <= std::min(a.w - 1, cx + r); xx++)
            for (int c = 0; c < 3; c++, n++)
                sum += std::abs(a.rgb[(size_t)(yy * a.w + xx) * 3 + c] - b.rgb[(size_t)(yy * a.w + xx) * 3 + c]);
    return sum / std::max(n, 1);
}

// The key C turns every ball to its symbol at once; the choice is the game folder's, and the
// next run starts with it.
TEST_F(GamePlay, TheKeyCShowsTheSymbolsAndTheNextRunKeepsThem)
{
    const std::string options = tmp.path + "/options.qm";
    auto press = [&](const char* key) {
        RunProgram({"xdotool", "windowfocus", std::to_string(window)}, {}, nullptr, 20);
        ASSERT_EQ(RunProgram({"xdotool", "key", "--window", std::to_string(window), key}, {}, nullptr, 20), 0);
    };
    // Bounded: the file the game writes when the key is handled.
    auto waitFor = [&](const std::string& text) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end && install::ReadFile(options) != text) Sleep(50);
        return install::ReadFile(options) == text;
    };

    ASSERT_NO_FATAL_FAILURE(Start());
    Shot colours;
    ASSERT_TRUE(WaitStill(&colours)) << "the fade-in never ended";
    const std::vector<bool> ball = Balls(colours);
    ASSERT_EQ(Count(ball), 5);
    ASSERT_NO_FATAL_FAILURE(press("c"));
    // The first start noted that it showed the help's hint; the key keeps that.
    ASSERT_TRUE(waitFor("symbols on\nhelp-hint shown\n")) << "the key was not kept: " << install::ReadFile(log);
    Shot symbols;
    ASSERT_TRUE(WaitStill(&symbols));
    Save(colours, "game-symbols-off");
    Save(symbols, "game-symbols-on");
    for (int i = 0; i < 81; i++) {
        // The top of each ball shows its symbol now; the bare table is as it was (looked at
        // where the ball in front of a field does not reach, as Fields does).
        const double change = ball[i] ? Change(colours, symbols, i / 9 + 0.5, i % 9 + 0.5, 0.8, 6)
                                      : Change(colours, symbols, i / 9 + 0.5, i % 9 + 0.7, 0.0, 2);
        if (ball[i])
            EXPECT_GT(change, 15) << "the ball on field " << i;
        else
            EXPECT_LT(change, 3) << "field " << i;
    }
    CloseRequest();
    ASSERT_EQ(Exit(), 0) << install::ReadFile(log);

    // The next run starts in the symbol mode: its key switches the mode off.
    ASSERT_NO_FATAL_FAILURE(Start());
    Shot again;
    ASSERT_TRUE(WaitStill(&again));
    ASSERT_NO_FATAL_FAILURE(press("c"));
    EXPECT_TRUE(waitFor("symbols off\nhelp-hint shown\n")) << install::ReadFile(log);
    CloseRequest();
    EXPECT_EQ(Exit(), 0) << install::ReadFile(log);
}

// The first start in a game folder says under the board, for a few seconds, that F1 helps; F1
// and '?' show the help page over the board, any key or click takes it away again. The next
// start in the same folder shows no hint.
TEST_F(GamePlay, F1ShowsTheHelpAndOnlyTheFirstStartSaysSo)
{
    const std::string options = tmp.path + "/options.qm";
    auto press = [&](const char* key) {
        RunProgram({"xdotool", "windowfocus", std::to_string(window)}, {}, nullptr, 20);
        ASSERT_EQ(RunProgram({"xdotool", "key", "--window", std::to_string(window), key}, {}, nullptr, 20), 0);
    };
    // The hint's line: yellow pixels under the board, left of the counters.
    auto hint = [&](const Shot& s) {
        int n = 0;
        for (int y = (int)(h * 0.88); y < h; y++)
            for (int x = 0; x < (int)(w * 0.79); x++) {
                const unsigned char* p = &s.rgb[(size_t)(y * s.w + x) * 3];
                n += p[0] > 150 && p[1] > 150 && p[2] < 100;
            }
        return n;
    };
    // The middle of the window, where the board is: how much of it is lit.
    auto litMiddle = [&](const Shot& s) {
        int n = 0, all = 0;
        for (int y = h / 4; y < h * 3 / 4; y++)
            for (int x = w / 4; x < w * 3 / 4; x++, all++) {
                const unsigned char* p = &s.rgb[(size_t)(y * s.w + x) * 3];
                n += p[0] + p[1] + p[2] > 100;
            }
        return (double)n / all;
    };
    // Bounded: until a shot shows what `shows` looks for.
    auto until = [&](const std::function<bool(const Shot&)>& shows, Shot* shot) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            *shot = Take();
            if (!shot->rgb.empty() && shows(*shot)) return true;
            Sleep(100);
        }
        return false;
    };

    ASSERT_NO_FATAL_FAILURE(Start());
    Shot board;
    ASSERT_TRUE(WaitStill(&board)) << "the fade-in never ended";
    Save(board, "game-help-hint");
    EXPECT_GT(hint(board), 50) << "PRESS F1 FOR HELP under the board";
    EXPECT_EQ(install::ReadFile(options), "symbols off\nhelp-hint shown\n") << "the start noted it";
    const std::vector<bool> balls = Balls(board);
    ASSERT_EQ(Count(balls), 5);
    ASSERT_GT(litMiddle(board), 0.3) << "the board";

    for (const char* opener : {"F1", "question"}) {
        SCOPED_TRACE(opener);
        ASSERT_NO_FATAL_FAILURE(press(opener));
        Shot page;
        // The page's dark panel over the board, with its lines of text.
        ASSERT_TRUE(until([&](const Shot& s) { return litMiddle(s) < 0.15; }, &page)) << "no help page";
        Save(page, std::string("game-help-page-") + opener);
        EXPECT_GT(litMiddle(page), 0.005) << "the page's text";
        EXPECT_EQ(hint(page), 0) << "the page ends the hint";
        // A key closes it (the first) or a click (the second); the board is as it was.
        if (std::string(opener) == "F1")
            ASSERT_NO_FATAL_FAILURE(press("x"));
        else
            ASSERT_NO_FATAL_FAILURE(Click(w / 3, h / 2));
        Shot after;
        ASSERT_TRUE(until([&](const Shot& s) { return litMiddle(s) > 0.3; }, &after)) << "the page stayed";
        ASSERT_TRUE(WaitStill(&after));
        EXPECT_EQ(Balls(after), balls) << "nothing of the game changed";
    }
    CloseRequest();
    ASSERT_EQ(Exit(), 0) << install::ReadFile(log);

    // The next start in the folder: no hint.
    ASSERT_NO_FATAL_FAILURE(Start());
    Shot again;
    ASSERT_TRUE(WaitStill(&again));
    Sleep(500);
    again = Take();
    Save(again, "game-help-no-hint");
    EXPECT_EQ(hint(again), 0);
    CloseRequest();
    EXPECT_EQ(Exit(), 0) << install::ReadFile(log);
}

TEST_F(GamePlay, TheCloseButtonFadesOutAndEndsWithCodeOne)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Shot s;
    ASSERT_TRUE(WaitStill(&s));
    const double lit = s.Brightness(0, 0, w * 3 / 4, h);
    ClickClose();
    // The fade takes about a second of frames; the program must not end at once.
    bool dark = false;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    double darkest = lit;
    int code = -1;
    while (std::chrono::steady_clock::now() < end) {
        int c;
        if (install::WaitChild(pid, 0, &c)) {
            pid = 0;
            code = c;
            break;
        }
        Shot now = Take();
        if (now.rgb.empty()) continue;
        double b = now.Brightness(0, 0, w * 3 / 4, h);
        if (b < lit * 0.6 && b > 2 && !dark) {
            dark = true;
            Save(now, "game-closing-fade");
        }
        darkest = std::min(darkest, b);
        Sleep(30);
    }
    EXPECT_EQ(code, 1) << install::ReadFile(log);
    EXPECT_TRUE(dark) << "the picture darkened before the end (lit " << lit << ", darkest " << darkest << ")";
}

TEST_F(GamePlay, ClosingTheWindowEndsWithCodeZero)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Shot s;
    ASSERT_TRUE(WaitStill(&s));
    CloseRequest();
    EXPECT_EQ(Exit(), 0) << install::ReadFile(log);
}

TEST_F(GamePlay, ClosingTheWindowDuringTheFadeInEndsWithCodeZero)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    CloseRequest();
    EXPECT_EQ(Exit(), 0) << install::ReadFile(log);
}

// ---- a whole game, to its end ---------------------------------------------------------

// The running game's own state, read from its memory through /proc: the player below uses it
// to choose its moves. What the test checks, it checks on the screen and in the game's files.
class GameMemory {
public:
    // Opens the memory of the game process pid (again, after another process of it).
    bool Open(pid_t pid, const std::string& exe)
    {
        if (mem >= 0) close(mem);
        mem = -1;
        base = 0;
        offsets.clear();
        std::string symbols;
        if (RunProgram({"nm", "--defined-only", exe}, {}, &symbols, 60) != 0) return false;
        std::istringstream lines(symbols);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string value, kind, name;
            if (words >> value >> kind >> name) offsets[name] = std::strtoull(value.c_str(), nullptr, 16);
        }
        // The program's first mapping is where its image starts (it is position-independent).
        const std::string real = install::RealPath(exe);
        std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
        for (std::string line; std::getline(maps, line) && base == 0;)
            if (line.size() > real.size() && line.compare(line.size() - real.size(), real.size(), real) == 0)
                base = std::strtoull(line.c_str(), nullptr, 16);
        mem = open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
        return base != 0 && mem >= 0 && offsets.count("t") && offsets.count("game") &&
               offsets.count("hiScoresShown");
    }
    ~GameMemory()
    {
        if (mem >= 0) close(mem);
    }
    bool Read(const char* symbol, void* out, size_t n, size_t at = 0) const
    {
        auto it = offsets.find(symbol);
        return it != offsets.end() && pread(mem, out, n, (off_t)(base + it->second + at)) == (ssize_t)n;
    }
    int Int(const char* symbol, size_t at = 0) const
    {
        int v = -1;
        Read(symbol, &v, sizeof v, at);
        return v;
    }
    int Points() const { return Int("game", offsetof(Game, score)); }
    int Turns() const { return Int("game", offsetof(Game, turns)); }
    int State() const
    {
        int v = -1;
        Read("t", &v, sizeof v, offsetof(Table, state));
        return v;
    }
    int Selected() const
    {
        int v = -1;
        Read("t", &v, sizeof v, offsetof(Table, selected));
        return v;
    }
    bool Board(COLORS board[81]) const { return Read("game", board, 81 * sizeof(COLORS), offsetof(Game, board)); }
    bool Shown() const
    {
        bool v = false;
        Read("hiScoresShown", &v, sizeof v);
        return v;
    }

private:
    std::map<std::string, unsigned long long> offsets;
    unsigned long long base = 0;
    int mem = -1;
};

struct Move {
    int from, to;
};

// Fields a ball on `from` can roll to: empty ones joined to it by orthogonal steps.
std::vector<bool> Reachable(const COLORS b[81], int from)
{
    std::vector<bool> seen(81, false);
    std::vector<int> queue = {from};
    seen[from] = true;
    for (size_t i = 0; i < queue.size(); i++) {
        const int f = queue[i], r = f / 9, c = f % 9;
        const int next[4][2] = {{r - 1, c}, {r + 1, c}, {r, c - 1}, {r, c + 1}};
        for (auto& n : next) {
            if (n[0] < 0 || n[0] > 8 || n[1] < 0 || n[1] > 8) continue;
            const int g = n[0] * 9 + n[1];
            if (seen[g] || b[g] != EMPTY) continue;
            seen[g] = true;
            queue.push_back(g);
        }
    }
    seen[from] = false;
    return seen;
}

const int kDirs[4][2] = {{0, 1}, {1, 0}, {1, 1}, {1, -1}};

// Whether a ball of colour c on `at` (the joker counting as every colour) closes a line of five.
bool ClosesLine(const COLORS b[81], int at, COLORS c)
{
    for (int colour = ORANGE; colour <= WHITE; colour++) {
        if (c != JOKER && colour != c) continue;
        for (auto& d : kDirs) {
            int run = 1;
            for (int sign : {1, -1})
                for (int r = at / 9 + sign * d[0], col = at % 9 + sign * d[1];
                     r >= 0 && r < 9 && col >= 0 && col < 9 && (b[r * 9 + col] == colour || b[r * 9 + col] == JOKER);
                     r += sign * d[0], col += sign * d[1])
                    run++;
            if (run >= 5) return true;
        }
    }
    return false;
}

// Moves that build towards a line: into a window of five fields that holds only one colour
// (and jokers) and empty fields, a ball of that colour from outside it; the fullest first.
std::vector<Move> LineMoves(const COLORS b[81])
{
    std::vector<std::pair<int, Move>> found;
    std::vector<std::vector<bool>> reach(81);
    for (int f = 0; f < 81; f++)
        if (b[f] != EMPTY) reach[f] = Reachable(b, f);
    for (auto& d : kDirs)
        for (int r0 = 0; r0 < 9; r0++)
            for (int c0 = 0; c0 < 9; c0++) {
                int cells[5];
                bool inside = true;
                for (int k = 0; k < 5; k++) {
                    const int r = r0 + k * d[0], c = c0 + k * d[1];
                    inside = inside && r >= 0 && r < 9 && c >= 0 && c < 9;
                    cells[k] = r * 9 + c;
                }
                if (!inside) continue;
                for (int colour = ORANGE; colour <= WHITE; colour++) {
                    int have = 0;
                    bool clean = true;
                    for (int f : cells) {
                        if (b[f] == colour || b[f] == JOKER)
                            have++;
                        else if (b[f] != EMPTY)
                            clean = false;
                    }
                    if (!clean || have == 0) continue;
                    for (int from = 0; from < 81; from++) {
                        if (b[from] != colour || std::find(cells, cells + 5, from) != cells + 5) continue;
                        for (int to : cells)
                            if (b[to] == EMPTY && reach[from][to]) found.push_back({have, {from, to}});
                    }
                }
            }
    std::stable_sort(found.begin(), found.end(), [](auto& x, auto& y) { return x.first > y.first; });
    std::vector<Move> moves;
    for (auto& m : found) moves.push_back(m.second);
    return moves;
}

// Moves that fill the board: short ones that close no line (or, with closing=true, any).
std::vector<Move> FillMoves(const COLORS b[81], bool closing = false)
{
    std::vector<std::pair<int, Move>> found;
    for (int from = 0; from < 81; from++) {
        if (b[from] == EMPTY) continue;
        const std::vector<bool> reach = Reachable(b, from);
        for (int to = 0; to < 81; to++) {
            if (!reach[to]) continue;
            COLORS after[81];
            std::copy(b, b + 81, after);
            after[to] = after[from];
            after[from] = EMPTY;
            if (!closing && ClosesLine(after, to, b[from])) continue;
            found.push_back({std::abs(to / 9 - from / 9) + std::abs(to % 9 - from % 9), {from, to}});
        }
    }
    std::stable_sort(found.begin(), found.end(), [](auto& x, auto& y) { return x.first < y.first; });
    std::vector<Move> moves;
    for (auto& m : found) moves.push_back(m.second);
    return moves;
}

// Today's date as the game writes it, YYYYMMDD.
int TodayDate()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

class WholeGame : public GamePlay {
protected:
    // Polls the game's state until done() holds; false when it did not within seconds.
    bool Until(const std::function<bool()>& done, double seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            Sleep(20);
        }
        return done();
    }
    void ClickBall(int f)
    {
        int x, y;
        TablePixel(f / 9 + 0.5, f % 9 + 0.55, 0.75, w, h, &x, &y);
        Click(x, y);
    }
    void ClickEmpty(int f)
    {
        int x, y;
        TablePixel(f / 9 + 0.5, f % 9 + 0.7, 0, w, h, &x, &y);
        Click(x, y);
    }
    // How long a click may take to select a ball or set it going: a frame or two, but the
    // machine may be running other tests beside the game (a move passed over for a slow click
    // may leave the game without a line to score).
    static constexpr double kTurnStart = 5;
    // One turn: the first of the moves that the clicks get going. False when none did.
    bool Play(const std::vector<Move>& moves)
    {
        int tried = 0;
        for (const Move& m : moves) {
            if (tried++ == 8) break;
            if (!(memory.State() == GS_SELECTED && memory.Selected() == m.from)) {
                ClickBall(m.from);
                if (!Until([&] { return memory.State() == GS_SELECTED && memory.Selected() == m.from; }, kTurnStart)) {
                    passedOver++;
                    continue;
                }
            }
            ClickEmpty(m.to);
            if (Until([&] { return memory.State() != GS_SELECTED; }, kTurnStart)) return true;
            passedOver++;
        }
        return false;
    }
    int passedOver = 0;  // moves Play tried that did not get going
    // The overlay's trophy: x 0.78 W, y 0.02 H, side 0.0625 W.
    void ClickTrophy() { Click((int)(0.78f * w) + (int)(0.0625f * w) / 2, (int)(0.02f * h) + (int)(0.0625f * w) / 2); }

    static int Yellow(const Shot& s, int y0, int y1)
    {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(s.h, y1); y++)
            for (int x = 0; x < s.w; x++) {
                const unsigned char* p = &s.rgb[(size_t)(y * s.w + x) * 3];
                n += p[0] > 150 && p[1] > 150 && p[2] < 100;
            }
        return n;
    }
    static int Bright(const Shot& s, int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(s.h, y1); y++)
            for (int x = std::max(0, x0); x < std::min(s.w, x1); x++) {
                const unsigned char* p = &s.rgb[(size_t)(y * s.w + x) * 3];
                n += p[0] + p[1] + p[2] > 450;
            }
        return n;
    }

    GameMemory memory;
};

TEST_F(WholeGame, AFullGameEndsWithGameOverEntersTheTableAndTheTableOutlivesTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Shot s;
    ASSERT_TRUE(WaitStill(&s));
    ASSERT_TRUE(memory.Open(pid, game)) << "the game's state cannot be read";
    const std::string table = tmp.path + "/" + kHiScoreFile;

    // Build a line first, for points; then fill the board with moves that close none.
    int turnsPlayed = 0, points = 0, played = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (memory.State() != GS_GAME_OVER && std::chrono::steady_clock::now() < end) {
        ASSERT_TRUE(Until([&] { return memory.State() == GS_WAIT || memory.State() == GS_GAME_OVER; }, 30))
            << "the game never waited again; state " << memory.State();
        if (memory.State() == GS_GAME_OVER) break;
        COLORS board[81];
        ASSERT_TRUE(memory.Board(board));
        // A full board waits one frame before its game ends.
        if (std::count(board, board + 81, EMPTY) == 0) continue;
        std::vector<Move> moves = memory.Points() == 0 ? LineMoves(board) : std::vector<Move>();
        for (bool closing : {false, true}) {
            const std::vector<Move> fill = FillMoves(board, closing);
            moves.insert(moves.end(), fill.begin(), fill.end());
        }
        ASSERT_FALSE(moves.empty());
        ASSERT_TRUE(Play(moves)) << "no move got going";
        played++;
        ASSERT_LT(played, 400);
    }
    ASSERT_EQ(memory.State(), GS_GAME_OVER) << "the board never filled";
    points = memory.Points();
    turnsPlayed = memory.Turns();
    ASSERT_GT(points, 0) << "no line in " << played << " turns; " << passedOver << " moves tried did not get going";
    EXPECT_EQ(turnsPlayed, played) << "a turn for every move";

    // GAME OVER and the points over the full board, in the game's own window (a frame or two
    // after the state changed: the frame that changed it is presented at its end).
    Sleep(300);
    Shot over = Take();
    Save(over, "game-over");
    const GameOverLayout banner = LayOutGameOver(w, h);
    const int titleWidth = WordsWidth("GAME OVER", banner.titleSize);
    EXPECT_GT(Bright(over, banner.centreX - titleWidth / 2, banner.titleY, banner.centreX + titleWidth / 2,
                     banner.titleY + banner.titleSize),
              titleWidth)
        << "GAME OVER";
    EXPECT_GT(Yellow(over, banner.pointsY, banner.pointsY + banner.pointsSize), 4 * banner.pointsSize)
        << "the points, in the hover colour";
    EXPECT_GT(Yellow(over, banner.rankY, banner.rankY + banner.rankSize), 0) << "NEW RECORD: the first game";
    // The game entered the table when the board filled.
    const std::string name = PlayerName();
    const std::string expected = "quillmoor hiscore 2\n" + std::to_string(points) + " " + std::to_string(TodayDate()) +
                                 " " + std::to_string(turnsPlayed) + (name.empty() ? "" : " " + name) + "\nend\n";
    EXPECT_EQ(install::ReadFile(table), expected);

    // The pause ends by itself in the fade to a new game; the next click on the trophy shows
    // the table, this game in the hover colour on its first line.
    ASSERT_TRUE(Until([&] { return memory.State() == GS_WAIT; }, 30)) << "no new game after the pause";
    ClickTrophy();
    ASSERT_TRUE(Until([&] { return memory.Shown(); }, 5)) << "the trophy did not open the table";
    Sleep(300);
    Shot shown = Take();
    Save(shown, "game-hiscore-table");
    const HiScoreTableLayout l =
        LayOutHiScoreTable(w, h, DigitCount(points), DigitCount(turnsPlayed), GlyphCount(name.c_str()));
    EXPECT_GT(Yellow(shown, l.LineY(0), l.LineY(0) + l.size), 10 * l.size) << "the newest game, first";
    EXPECT_EQ(Yellow(shown, l.LineY(1), h), 0) << "one game only";
    Click(w / 3, h / 2);
    ASSERT_TRUE(Until([&] { return !memory.Shown(); }, 5)) << "a click closes the table";
    CloseRequest();
    ASSERT_EQ(Exit(), 0) << install::ReadFile(log);
    EXPECT_EQ(install::ReadFile(table), expected) << "the new game had no points";

    // Started again in the same folder, the game shows the same table, with no game of its
    // own to mark.
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(WaitStill(&s));
    ClickTrophy();
    Sleep(800);
    Shot again = Take();
    Save(again, "game-hiscore-after-restart");
    EXPECT_GT(Bright(again, 0, l.LineY(0), w, l.LineY(0) + l.size), 10 * l.size) << "the game is still there";
    EXPECT_EQ(Yellow(again, 0, h), 0);
    EXPECT_EQ(Bright(again, 0, l.LineY(1), w, h), 0);
    CloseRequest();
    EXPECT_EQ(Exit(), 0) << install::ReadFile(log);
    EXPECT_EQ(install::ReadFile(table), expected);
}

TEST_F(GamePlay, WithoutTheSettingsFileTheGameSaysSoAndEndsWithCodeOne)
{
    fs::remove(tmp.path + "/video.qm");
    // No display: the message box becomes a line on standard error.
    Env quiet = env;
    quiet.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    std::string out;
    EXPECT_EQ(RunProgram({game}, quiet, &out, 60, tmp.path), 1) << out;
    EXPECT_NE(out.find("Please select display mode using 'Video setup'"), std::string::npos) << out;
}

TEST_F(GamePlay, WithoutTheSettingsFileUnderXTheBoxIsShownAndOkEndsWithCodeOne)
{
    fs::remove(tmp.path + "/video.qm");
    pid = install::Spawn({game}, env, tmp.path, log);
    ASSERT_GT(pid, 0);
    // SDL shows the box in a window of its own, titled "Error".
    std::string box;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (box.empty() && std::chrono::steady_clock::now() < end) {
        // xdotool's search does not see the box's name; the window tree lists it.
        std::string out;
        RunProgram({"xwininfo", "-root", "-tree"}, {}, &out, 20);
        std::istringstream lines(out);
        for (std::string line; box.empty() && std::getline(lines, line);)
            if (line.find("\"Error\"") != std::string::npos) {
                std::istringstream words(line);
                words >> box;
            }
        int code;
        if (box.empty() && install::WaitChild(pid, 0.1, &code)) {
            pid = 0;
            FAIL() << "the game ended with " << code << " without a box: " << install::ReadFile(log);
        }
    }
    ASSERT_FALSE(box.empty()) << "no box titled Error";
    Sleep(300);
    {
        Window id = std::strtoul(box.c_str(), nullptr, 16);
        XWindowAttributes a{};
        XGetWindowAttributes(display, id, &a);
        XImage* image = XGetImage(display, id, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
        if (image) {
            Shot s;
            s.w = a.width;
            s.h = a.height;
            for (int y = 0; y < a.height; y++)
                for (int x = 0; x < a.width; x++) {
                    unsigned long p = XGetPixel(image, x, y);
                    s.rgb.push_back((unsigned char)((p & image->red_mask) >> __builtin_ctzl(image->red_mask)));
                    s.rgb.push_back((unsigned char)((p & image->green_mask) >> __builtin_ctzl(image->green_mask)));
                    s.rgb.push_back((unsigned char)((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask)));
                }
            XDestroyImage(image);
            Save(s, "game-no-settings-box");
        }
    }
    int code = -1;
    for (int attempt = 0; attempt < 5 && code < 0; attempt++) {
        RunProgram({"xdotool", "key", "--window", box, "Return"}, {}, nullptr, 20);
        code = Exit(5);
    }
    EXPECT_EQ(code, 1) << install::ReadFile(log);
}

// ---- the setup dialog's sizes, in a window and in full screen ---------------------------

struct SizeCase {
    int w, h;
    bool fullScreen;
};

class GameSizes : public GamePlay, public ::testing::WithParamInterface<SizeCase> {};

// Every text, button and preview ball below the menu buttons stays inside the window: the
// last columns of the picture are dark. The picture is kept as game-<size>-<window|fullscreen>.
TEST_P(GameSizes, NothingBelowTheMenuIsCutByTheRightEdge)
{
    const SizeCase c = GetParam();
    w = c.w;
    h = c.h;
    // Full screen in the display's own mode: a screen of exactly this size.
    if (c.fullScreen) {
        ASSERT_NO_FATAL_FAILURE(UsePrivateDisplay(w, h));
    }
    UseSettings(w, h, c.fullScreen);
    ASSERT_NO_FATAL_FAILURE(Start());
    // The drawn pointer of full screen stays out of the picture.
    ASSERT_NO_FATAL_FAILURE(MoveTo(w / 4, h - 2));
    Shot s;
    ASSERT_TRUE(WaitStill(&s));
    Save(s, "game-" + std::to_string(w) + "x" + std::to_string(h) + (c.fullScreen ? "-fullscreen" : "-window"));
    int brightest = 0, at = -1;
    for (int y = h / 4; y < h; y++)
        for (int x = w - 2; x < w; x++) {
            const unsigned char* p = &s.rgb[(size_t)(y * w + x) * 3];
            const int lum = p[0] + p[1] + p[2];
            if (lum > brightest) brightest = lum, at = y;
        }
    EXPECT_LT(brightest, 60) << "something is cut by the right edge at y " << at;
    CloseRequest();
    EXPECT_EQ(Exit(), 0) << install::ReadFile(log);
}

INSTANTIATE_TEST_SUITE_P(Dialog, GameSizes,
                         ::testing::Values(SizeCase{640, 480, false}, SizeCase{800, 600, false},
                                           SizeCase{1024, 768, false}, SizeCase{640, 480, true},
                                           SizeCase{800, 600, true}, SizeCase{1024, 768, true}),
                         [](const ::testing::TestParamInfo<SizeCase>& i) {
                             return std::to_string(i.param.w) + "x" + std::to_string(i.param.h) +
                                    (i.param.fullScreen ? "FullScreen" : "Window");
                         });

// Settings larger than the display give a window cut to it. Its buttons are drawn where they
// answer the pointer: hovering over the close button as the 800 x 600 window places it lights
// that square, and a click there fades out and ends the game with code 1.
TEST_F(GamePlay, AWindowCutToTheDisplayHasItsButtonsWhereTheyAreDrawn)
{
    ASSERT_NO_FATAL_FAILURE(UsePrivateDisplay(800, 600));
    UseSettings(1024, 768, false);
    w = 800;
    h = 600;
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(MoveTo(w / 4, h - 2));
    Shot rest;
    ASSERT_TRUE(WaitStill(&rest));
    Save(rest, "game-cut-window");
    // The close square at this client size: x 0.94 W, y 0.02 H, side 0.0625 W.
    const int x = 751, y = 11, side = 50;
    ASSERT_NO_FATAL_FAILURE(MoveTo(x + side / 2, y + side / 2));
    double before[3], after[3] = {0, 0, 0};
    rest.Mean(x + side / 2, y + side / 2, side / 2 - 2, before);
    bool lit = false;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!lit && std::chrono::steady_clock::now() < end) {
        Sleep(100);
        Shot hover = Take();
        if (hover.rgb.empty()) continue;
        hover.Mean(x + side / 2, y + side / 2, side / 2 - 2, after);
        if (Distance(before, after) > 10) {
            lit = true;
            Save(hover, "game-cut-window-hover");
        }
    }
    EXPECT_TRUE(lit) << "the pointer over the close square does not light it: (" << before[0] << ", " << before[1]
                     << ", " << before[2] << ") stays (" << after[0] << ", " << after[1] << ", " << after[2] << ")";
    ASSERT_NO_FATAL_FAILURE(Click(x + side / 2, y + side / 2));
    EXPECT_EQ(Exit(), 1) << install::ReadFile(log);
}

// ---- a game kept when the program ends, and taken up again -----------------------------

class KeptGame : public WholeGame {
protected:
    // The running game as its memory holds it: the board, the points, the turns, the view.
    struct Seen {
        COLORS board[81];
        int points, turns;
        float view;
    };
    bool Look(Seen& seen)
    {
        return memory.Board(seen.board) && memory.Read("count", &seen.view, sizeof seen.view) &&
               (seen.points = memory.Points()) >= 0 && (seen.turns = memory.Turns()) >= 0;
    }
};

TEST_F(KeptGame, AGameClosedWithTheWindowsCloseBoxGoesOnAtTheNextStart)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Shot s;
    ASSERT_TRUE(WaitStill(&s));
    ASSERT_TRUE(memory.Open(pid, game)) << "the game's state cannot be read";
    // One move, so that the kept game is not the one a new game starts with.
    COLORS board[81];
    ASSERT_TRUE(memory.Board(board));
    std::vector<Move> moves;
    for (bool closing : {false, true}) {
        const std::vector<Move> fill = FillMoves(board, closing);
        moves.insert(moves.end(), fill.begin(), fill.end());
    }
    ASSERT_TRUE(Play(moves));
    ASSERT_TRUE(Until([&] { return memory.State() == GS_WAIT; }, 30));
    Seen before;
    ASSERT_TRUE(Look(before));
    EXPECT_EQ(before.turns, 1);
    Shot closing;
    ASSERT_TRUE(WaitStill(&closing));
    Save(closing, "game-kept-before-close");

    CloseRequest();
    ASSERT_EQ(Exit(), 0) << install::ReadFile(log);
    EXPECT_TRUE(fs::exists(tmp.path + "/" + kSavedGameFile)) << "the game is kept in its folder";
    EXPECT_FALSE(fs::exists(tmp.path + "/" + kHiScoreFile)) << "a kept game has not ended";

    ASSERT_NO_FATAL_FAILURE(Start());
    Shot again;
    ASSERT_TRUE(WaitStill(&again));
    Save(again, "game-kept-after-start");
    ASSERT_TRUE(memory.Open(pid, game));
    Seen after;
    ASSERT_TRUE(Look(after));
    EXPECT_TRUE(std::equal(before.board, before.board + 81, after.board)) << "the same board read back";
    EXPECT_EQ(after.points, before.points);
    EXPECT_EQ(after.turns, before.turns);
    EXPECT_EQ(after.view, before.view);
    EXPECT_EQ(Balls(again), Balls(closing)) << "and shown";
    EXPECT_FALSE(fs::exists(tmp.path + "/" + kSavedGameFile)) << "taken up";
    CloseRequest();
    EXPECT_EQ(Exit(), 0) << install::ReadFile(log);
}

TEST_F(KeptGame, ADamagedKeptGameStartsANewOneAndIsKeptAside)
{
    const std::string kept = tmp.path + "/" + kSavedGameFile;
    const std::string damaged = "quillmoor game 1\nboard 0120\nend\n";
    install::WriteFile(kept, damaged);
    ASSERT_NO_FATAL_FAILURE(Start());
    Shot s;
    ASSERT_TRUE(WaitStill(&s));
    EXPECT_EQ(Count(Balls(s)), 5) << "a new game";
    EXPECT_NE(install::ReadFile(log).find(std::string(kSavedGameFile) + " is not a kept game of this game; it is kept as " +
                                          kSavedGameFile + ".bad"),
              std::string::npos)
        << install::ReadFile(log);
    EXPECT_EQ(install::ReadFile(kept + ".bad"), damaged);
    EXPECT_FALSE(fs::exists(kept));
    CloseRequest();
    EXPECT_EQ(Exit(), 0) << install::ReadFile(log);
}

}  // namespace
