// game_start.cpp -- the program's start-up in the game's folder and its end through the main loop.
#include "gl/game_start.h"

#include "audio/3DSound.h"
#include "audio/Music.h"
#include "core/Files.h"
#include "core/Globals.h"
#include "platform/Platform.h"
#include "play/GameOver.h"
#include "play/Help.h"
#include "rules/SavedGame.h"
#include "shell/Init.h"
#include "shell/MainLoop.h"
#include "shell/Window.h"
#include "render/Draw.h"

#include <GL/glu.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// The games the tests play never reach the table or the kept game in the game folder: each
// test process keeps its own in a scratch folder, removed when the process ends.
static const char* ScratchFolder()
{
    static std::string folder;
    if (folder.empty()) {
        std::string pattern = (std::filesystem::temp_directory_path() / "quill-scores-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return nullptr;
        folder = pattern;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(folder, ec);
        });
    }
    return folder.c_str();
}

// A file in the scratch folder; empty without one.
static std::string InScratch(const char* file)
{
    const char* folder = ScratchFolder();
    return folder ? std::string(folder) + "/" + file : std::string();
}

bool startWithHelpHint = false;

PlatformWindow* StartGame(int width, int height, bool bump, const char* videoDriver, bool present, bool finish)
{
    // The game's folder is made by the build.
    return StartGameIn(QUILL_GAME_DIR, width, height, bump, videoDriver, present, finish);
}

PlatformWindow* StartGameIn(const char* folder, int width, int height, bool bump, const char* videoDriver,
                            bool present, bool finish)
{
    setenv("SDL_VIDEODRIVER", videoDriver, 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    if (chdir(folder) != 0) return nullptr;
    static const std::string scores = InScratch(kHiScoreFile), kept = InScratch(kSavedGameFile);
    if (scores.empty() || kept.empty()) return nullptr;
    hiScorePath = scores.c_str();
    savedGamePath = kept.c_str();
    hiScoresShown = false;
    helpShown = false;
    helpHintTime = 0;
    helpHintAllowed = startWithHelpHint;
    if (!pObj) pObj = gluNewQuadric();
    game.rrr = true;
    quitGame = false;
    matrixMode = false;
    matrixCount = 0;
    matrixDone = false;
    count = kStartViewAngle;
    rotating = false;
    playSound = true;  // the switches start on, as in a new run
    playMusic = true;
    cursorField = 4 * 9 + 4;
    cursorShown = false;

    gs = DisplaySettings{width, height, 0, (uint8_t)(bump ? 1 : 0), {0, 0}, 32};
    g_bFullScreen = false;
    StartAheadOfTheWindow();
    PlatformWindow* window = CreateMyWindow("Quillmoor", width, height, 0, false, PlatformCurrentInstance());
    if (!window) {
        EndStartUp();
        return nullptr;
    }
    Init(window);
    if (finish) FinishStartUp();
    PlatformFlushMessages();
    // Tests and benchmarks drive frames by count: the swap presents at once. The pacing has
    // tests of its own, which switch it on.
    PlatformSetPacingForTests(false);
    if (!present) g_hDC = nullptr;
    return window;
}

int EndGame()
{
    // The program's own way out: the quit message makes the main loop shut everything down.
    PlatformPostQuit(0);
    const int code = MainLoop();
    PlatformShutdown();
    return code;
}
