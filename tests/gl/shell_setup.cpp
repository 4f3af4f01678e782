// shell_setup.cpp -- the scene set-up's parts on real Mesa: the pictures read on a thread of their
// own, the textures the first frame draws made by Init, the rest by FinishStartUp after it, and
// the threads begun ahead of the window waited for by a start that ends before Init.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/Files.h"
#include "core/Globals.h"
#include "effects/Overlay.h"
#include "gl/game_start.h"
#include "gl/render_support.h"
#include "platform/Platform.h"
#include "render/Draw.h"
#include "render/FramePart.h"
#include "play/Scene.h"
#include "render/Texture.h"
#include "audio/3DSound.h"
#include "audio/Music.h"
#include "rules/Table.h"
#include "shell/Init.h"
#include "shell/MainLoop.h"

namespace fs = std::filesystem;

namespace {

const int kWidth = 320, kHeight = 240;

// A game folder of its own in a scratch folder: the build's pictures and sounds by links, the
// player's options file as asked. Pictures can be replaced by broken ones.
struct GameFolder {
    fs::path dir;
    explicit GameFolder(bool symbols)
    {
        std::string pattern = (fs::temp_directory_path() / "quill-setup-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        dir = pattern;
        const fs::path game = QUILL_GAME_DIR;
        fs::create_directory(dir / "Tex");
        for (const auto& entry : fs::directory_iterator(game / "Tex"))
            fs::create_symlink(entry.path(), dir / "Tex" / entry.path().filename());
        fs::create_directory_symlink(game / "snd", dir / "snd");
        std::ofstream(dir / "options.qm") << (symbols ? "symbols on\n" : "symbols off\n");
    }
    ~GameFolder()
    {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }
    fs::path picture(const char* file) const { return dir / file; }
};

// The picture a slot's texture shows, level 0 as it was made; empty without a texture.
std::vector<unsigned char> Texels(unsigned int texture)
{
    if (!texture) return {};
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint w = 0, h = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    std::vector<unsigned char> texels((size_t)w * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

// The file each slot is made from under the settings StartGame gives (a window, bump mapping as asked).
const char* SlotFile(int slot, bool bump)
{
    if (slot == TEX_TABLE_BY_SETTINGS) return bump ? kNormalMapFile : kPlainTableFile;
    if (slot == TEX_MOUSE) return nullptr;  // only in full screen
    return kTextureFiles[slot];
}

// ---- the first frame draws only what Init made -------------------------------------------

struct FirstFrameCase {
    const char* name;
    bool bump;
    bool symbols;  // the options file asks for the symbol mode
    bool hovered;  // every button shows its other look, as a pointer over it before the first frame makes it
};

class FirstFrame : public ::testing::TestWithParam<FirstFrameCase> {};

// The first frame as Init leaves the game, made visible (no fade) and drawn whole, read back;
// then the same frame once FinishStartUp has made the rest: a picture left for later that the
// first frame draws would show in the difference.
TEST_P(FirstFrame, DrawsNothingOfWhatFinishStartUpMakes)
{
    const FirstFrameCase& c = GetParam();
    std::memset(g_Texture, 0, sizeof g_Texture);  // no name left from another start
    GameFolder folder(c.symbols);
    ASSERT_FALSE(folder.dir.empty());
    ASSERT_NE(StartGameIn(folder.dir.c_str(), kWidth, kHeight, c.bump, "offscreen", false, false), nullptr);
    EXPECT_EQ(symbolMode, c.symbols);
    framePartsAllowed = false;
    t.state = GS_WAIT;  // the board without the fade from black
    delta = matrixDelta = 0;
    if (c.hovered) {
        sbNewGame.texture = TEX_NEWGAME;
        sbGameOver.texture = TEX_GAMEOVER;
        sbHiScore.texture = TEX_HISCORE;
        sbSound.texture = TEX_SOUND;
        sbMusic.texture = TEX_MUSIC_GRAY;
    }
    int left = 0;
    for (int slot = 0; slot < TEXTURE_FILE_SLOTS; slot++) {
        if (SlotFile(slot, c.bump) && !g_Texture[slot]) left++;
    }
    EXPECT_GT(left, 0) << "Init leaves some pictures for later";

    RenderScene();
    const Frame before = ReadFrame(kWidth, kHeight);
    FinishStartUp();
    for (int slot = 0; slot < TEXTURE_FILE_SLOTS; slot++) {
        if (!SlotFile(slot, c.bump)) continue;
        EXPECT_NE(g_Texture[slot], 0u) << "slot " << slot << " has its texture now";
    }
    RenderScene();
    const Frame after = ReadFrame(kWidth, kHeight);

    int differ = 0;
    for (size_t i = 0; i < before.rgb.size(); i++) differ += before.rgb[i] != after.rgb[i];
    EXPECT_EQ(differ, 0) << "bytes of the frame that changed once the rest was made";
    long lit = 0;
    for (uint8_t v : after.rgb) lit += v > 16;
    EXPECT_GT(lit, (long)after.rgb.size() / 4) << "the board is drawn, not a black frame";
    WritePng(after, ShotPath(std::string("first-frame-") + c.name));
    EXPECT_EQ(EndGame(), 0);
}

INSTANTIATE_TEST_SUITE_P(Setup, FirstFrame,
                         ::testing::Values(FirstFrameCase{"bump", true, false, false},
                                           FirstFrameCase{"symbols", true, true, false},
                                           FirstFrameCase{"plain-hovered", false, false, true},
                                           FirstFrameCase{"symbols-hovered", true, true, true}),
                         [](const ::testing::TestParamInfo<FirstFrameCase>& p) {
                             std::string name = p.param.name;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });

// ---- the first frames in WinMain's order -------------------------------------------------

// Whether every byte of a frame is 0.
bool AllBlack(const Frame& f)
{
    for (uint8_t v : f.rgb)
        if (v) return false;
    return true;
}

// The main loop's passes from the start as WinMain runs them: the first frame is the black clear
// under the fade-in's opaque square, the second the first that draws the scene (faintly, under
// the square all but opaque), and FinishStartUp comes only after that. The fade goes on from
// there at the pace of the frames' measured times and takes its whole length: from black, one
// step of 0.03 of the square's opacity per 1/32 s of game time, to gone.
TEST(StartFrames, BlackFirstThenTheSceneThenTheRestAndTheFadeItsWholeLength)
{
    std::memset(g_Texture, 0, sizeof g_Texture);
    ASSERT_NE(StartGame(kWidth, kHeight, true, "offscreen", false, false), nullptr);
    ASSERT_EQ(t.state, GS_FADE_IN);
    ASSERT_GE(sbMaster.rgba[3], 1.0f);
    PlatformSetPacingForTests(false);
    PlatformFlushMessages();  // from here every pass is a frame
    int code = 0;
    double fadeTime = delta / 32.0;  // the first frame's step, before any frame was measured

    ASSERT_FALSE(MainLoopPass(&code));
    EXPECT_TRUE(AllBlack(ReadFrame(kWidth, kHeight))) << "the first frame";
    fadeTime += frameTime;
    ASSERT_FALSE(MainLoopPass(&code));
    EXPECT_TRUE(SceneDrawn());
    const Frame second = ReadFrame(kWidth, kHeight);
    EXPECT_FALSE(AllBlack(second)) << "the second frame shows the scene under the square";
    long bright = 0;
    for (uint8_t v : second.rgb) bright += v > 16;
    EXPECT_EQ(bright, 0) << "faintly: the square is all but opaque";
    fadeTime += frameTime;
    EXPECT_EQ(t.state, GS_FADE_IN);

    FinishStartUp();
    double lastStep = frameTime;  // the step of the frame that ends the fade
    for (int frames = 2; t.state == GS_FADE_IN && frames < 100000; frames++) {
        ASSERT_FALSE(MainLoopPass(&code));
        if (t.state != GS_FADE_IN) break;
        fadeTime += frameTime;
        lastStep = frameTime;
    }
    EXPECT_NE(t.state, GS_FADE_IN) << "the fade ended";
    // The last frame's step took the square below nothing: the fade lasted its 1/0.96 s of game
    // time, short of that one step before it.
    EXPECT_GT(fadeTime, 1 / 0.96 - 1e-3);
    EXPECT_LE(fadeTime - lastStep, 1 / 0.96 + 1e-3);
    EXPECT_EQ(EndGame(), 0);
}

// ---- the pictures read on their own thread -----------------------------------------------

struct BrokenPicture {
    const char* file;
    enum { Missing, Garbage, Truncated, Fifo } how;
};

// Every slot's texture after the whole set-up (its pictures read on the reader's thread) is
// what CreateTexture makes of the same file on the spot: the same picture, or no texture where
// the file is missing, no BMP, cut short or a FIFO (which must not hold the reader either).
TEST(PicturesReadAhead, EachSlotIsWhatReadingTheFileOnTheSpotMakes)
{
    std::memset(g_Texture, 0, sizeof g_Texture);  // no name left from another start
    GameFolder folder(false);
    ASSERT_FALSE(folder.dir.empty());
    const BrokenPicture broken[] = {
        {"Tex/Logo.bmp", BrokenPicture::Missing},        // drawn by the first frame
        {"Tex/Star1.bmp", BrokenPicture::Garbage},       // made after it
        {"Tex/ball.bmp", BrokenPicture::Truncated},      // drawn by the first frame
        {"Tex/MusicOff.bmp", BrokenPicture::Fifo},       // made after it
    };
    for (const BrokenPicture& b : broken) {
        const fs::path path = folder.picture(b.file);
        const fs::path original = fs::read_symlink(path);
        fs::remove(path);
        switch (b.how) {
        case BrokenPicture::Missing:
            break;
        case BrokenPicture::Garbage:
            std::ofstream(path) << std::string(4096, 'x');
            break;
        case BrokenPicture::Truncated: {
            std::ifstream in(original, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::ofstream(path, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
            break;
        }
        case BrokenPicture::Fifo:
            ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
            break;
        }
    }
    ASSERT_NE(StartGameIn(folder.dir.c_str(), kWidth, kHeight, true, "offscreen", false, true), nullptr);

    int made = 0;
    for (int slot = 0; slot < TEXTURE_FILE_SLOTS; slot++) {
        const char* file = SlotFile(slot, true);
        if (!file) continue;
        unsigned int onTheSpot[1] = {0};
        CreateTexture(onTheSpot, file, 0);
        const std::vector<unsigned char> expected = Texels(onTheSpot[0]);
        EXPECT_EQ(Texels(g_Texture[slot]), expected) << file;
        bool isBroken = false;
        for (const BrokenPicture& b : broken) isBroken = isBroken || std::strcmp(b.file, file) == 0;
        EXPECT_EQ(g_Texture[slot] == 0, isBroken) << file;
        made += g_Texture[slot] != 0;
        if (onTheSpot[0]) glDeleteTextures(1, onTheSpot);
    }
    EXPECT_GT(made, 30);
    EXPECT_EQ(EndGame(), 0);
}

}  // namespace

// A start that ends before Init (the window did not open) waits for the threads it began ahead
// of the window and lets go of what they made: when EndStartUp returns, the music's thread has
// done its work (the player started, the tune loaded) and the sound object is gone. A second
// call does nothing.
TEST(StartUpThreads, EndStartUpWaitsForWhatWasBegunAheadOfTheWindow)
{
    ASSERT_EQ(chdir(QUILL_GAME_DIR), 0);
    setenv("ALSOFT_DRIVERS", "null", 1);
    gs = DisplaySettings{kWidth, kHeight, 0, 0, {0, 0}, 32};
    g_bFullScreen = false;
    isMusicEnabled = false;
    midi_song1 = -1;
    StartAheadOfTheWindow();
    EndStartUp();
    EXPECT_EQ(sound, nullptr);
    EXPECT_TRUE(isMusicEnabled) << "the player started on the thread (a soundfont is installed)";
    EXPECT_GE(midi_song1, 0) << "the tune loaded on the thread";
    EndStartUp();
    EXPECT_EQ(sound, nullptr);
}
