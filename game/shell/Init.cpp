// Init.cpp -- the scene set-up: resources, camera, light, material, first game, overlay.
#include "shell/Init.h"
#include "core/Text.h"

#include "audio/3DSound.h"
#include "core/Files.h"
#include "core/Globals.h"
#include "audio/Music.h"
#include "effects/Explosion.h"
#include "effects/Overlay.h"
#include "platform/Platform.h"
#include "render/Bitmap.h"
#include "render/Bump.h"
#include "render/Draw.h"
#include "render/GLExt.h"
#include "render/OverlayLayout.h"
#include "render/Texture.h"
#include "rules/Table.h"
#include "play/Help.h"
#include "play/Resume.h"
#include "shell/MainLoop.h"
#include "shell/Options.h"
#include "shell/Window.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

namespace {

static_assert(TEXTURE_FILE_SLOTS <= sizeof g_Texture / sizeof g_Texture[0], "every picture has a texture slot");

// The picture file of a slot; null for a slot the game does not load.
const char* PictureFile(int slot, bool normalMap)
{
    if (slot == TEX_TABLE_BY_SETTINGS) return normalMap ? kNormalMapFile : kPlainTableFile;
    // The drawn pointer is only needed where the system pointer is hidden.
    if (slot == TEX_MOUSE && !g_bFullScreen) return nullptr;
    return kTextureFiles[slot];
}

// The pictures read ahead on a thread of their own (StartReadingPictures) while the window and
// the context are made, each with its texture's smaller levels, so that making the texture only
// uploads them. A picture that does not read stays empty: its slot gets no texture, as when Init
// reads it itself. Init waits for the thread; a program that ends before Init waits in
// EndStartUp, before anything of the process's end can run under it.
struct PictureReader {
    std::thread thread;
    const char* files[TEXTURE_FILE_SLOTS] = {};
    MY_BITMAP pictures[TEXTURE_FILE_SLOTS];
    MipmapChain chains[TEXTURE_FILE_SLOTS];         // empty where the texture makes its own (GLU's scaling)
    const char* refusals[TEXTURE_FILE_SLOTS] = {};  // why a picture was not read; null when it was
    bool firstFrame[TEXTURE_FILE_SLOTS] = {};       // pictures the first frame draws (as far as known)
    // Only a caller that skipped EndStartUp gets here with the thread running.
    ~PictureReader()
    {
        if (thread.joinable()) thread.join();
    }
};
PictureReader reader;

// The heap the first frame's textures take, made ready ahead. Mesa's software renderer keeps a
// texture in memory it allocates and zeroes on the main thread, and fresh pages are faulted in
// as it zeroes them: about half of making the first frame's textures (bench_game startup). So
// the main thread takes a share of its heap in pieces before the window, the reading thread
// faults in as many of their pages as the first frame's textures will take once it has read the
// pictures, and the pieces go back to the heap just before the textures are made, where the
// renderer's allocations find them. A last small block keeps the pieces off the heap's top, so
// that giving them back does not hand their pages to the system; it goes after the first frame,
// when the set-up trims the heap anyway. Where the heap works otherwise (pieces taken from the
// system one by one) nothing is gained and nothing lost.
struct HeapAhead {
    static const int kPieces = 256;
    static const size_t kPiece = (size_t)64 << 10;  // below the C library's smallest threshold for
                                                    // taking memory from the system by itself
    void* pieces[kPieces] = {};                     // 16 MiB: more than all the game's textures take
    void* cap = nullptr;
    size_t wanted = 0;  // bytes the first frame's textures will take; counted by the reading thread

    void Take()
    {
        GiveAllBack();
        for (void*& piece : pieces) piece = std::malloc(kPiece);
        cap = std::malloc(16);
    }
    // On the reading thread: the first `wanted` bytes of the pieces faulted in.
    void FaultIn()
    {
        size_t left = wanted;
        for (void* piece : pieces) {
            if (left == 0) break;
            if (!piece) continue;
            volatile unsigned char* p = (volatile unsigned char*)piece;
            for (size_t at = 0; at < kPiece; at += 4096) p[at] = 0;
            left = left > kPiece ? left - kPiece : 0;
        }
    }
    void GivePiecesBack()
    {
        for (void*& piece : pieces) {
            std::free(piece);
            piece = nullptr;
        }
    }
    void GiveAllBack()
    {
        GivePiecesBack();
        std::free(cap);
        cap = nullptr;
    }
};
HeapAhead heapAhead;
bool readingAhead = false;                // the reader runs for the coming set-up
bool texturePending[TEXTURE_FILE_SLOTS];  // slots whose texture FinishStartUp makes

// The thread that starts the sound and the music; waited for by Init, or by EndStartUp.
struct AudioStart {
    std::thread thread;
    ~AudioStart()
    {
        if (thread.joinable()) thread.join();  // as above: a caller that skipped EndStartUp
    }
};
AudioStart audioStart;
std::thread& audio = audioStart.thread;

// Whether the first frame can draw the picture of a slot: the table's, the shadow, the glyphs,
// the balls of the mode in force and both looks of every button on the screen (a pointer over
// one before that frame brightens it). The sparks (an effect starts with a move), the other
// mode's balls, the switches' other state and the underline wait until after that frame.
bool FirstFrameDraws(int slot)
{
    switch (slot) {
    case TEX_TABLE:
    case TEX_SHADOW:
    case TEX_FONT:
    case TEX_TABLE_BY_SETTINGS:
    case TEX_LAUNCH:
    case TEX_LOGO:
    case TEX_NEWGAME:
    case TEX_NEWGAME_GRAY:
    case TEX_GAMEOVER:
    case TEX_GAMEOVER_GRAY:
    case TEX_HISCORE:
    case TEX_HISCORE_GRAY:
    case TEX_UNDO:
    case TEX_UNDO_GRAY:
        return true;
    case TEX_MOUSE:
        return g_bFullScreen;
    case TEX_SOUND:
    case TEX_SOUND_GRAY:
        return playSound;
    case TEX_SOUND_OFF:
    case TEX_SOUND_OFF_GRAY:
        return !playSound;
    case TEX_MUSIC:
    case TEX_MUSIC_GRAY:
        return playMusic;
    case TEX_MUSIC_OFF:
    case TEX_MUSIC_OFF_GRAY:
        return !playMusic;
    default:
        break;
    }
    if (slot >= TEX_BALL && slot <= TEX_JOKER_BALL) return !symbolMode;
    if (slot >= TEX_SYMBOL_ORANGE && slot <= TEX_SYMBOL_JOKER) return symbolMode;
    return false;
}

// The texture of a slot, from the picture read ahead where there is one for this file.
void MakeTexture(int slot, const char* file)
{
    if (readingAhead && reader.files[slot] == file) {
        if (!reader.pictures[slot].store) PlatformSayRefused(file, reader.refusals[slot]);
        CreateTextureFrom(g_Texture, reader.pictures[slot], slot, &reader.chains[slot]);
        reader.pictures[slot].FreeMem();
        reader.chains[slot].FreeMem();
    } else {
        CreateTexture(g_Texture, file, slot);
    }
}

// The textures of the pictures the first frame draws; the others are left to FinishStartUp.
void LoadTextures()
{
    if (reader.thread.joinable()) reader.thread.join();
    heapAhead.GivePiecesBack();
    for (int slot = 0; slot < TEXTURE_FILE_SLOTS; slot++) {
        texturePending[slot] = false;
        const char* file = PictureFile(slot, hasDot3);
        if (!file) continue;
        if (!FirstFrameDraws(slot)) {
            texturePending[slot] = true;
            continue;
        }
        MakeTexture(slot, file);
        if (slot == TEX_TABLE_BY_SETTINGS && hasDot3) SetupBumpArrays();
    }
}

void StartSoundAndMusic()
{
    if (audio.joinable()) return;
    // The sound (the effects' device and buffers) and the music (the player's device and the
    // tune) start on a thread of their own; they touch nothing of the picture, and both are done
    // before the scene set-up returns.
    sound = new (std::nothrow) Sound();  // value-initialised: every field zero
    audio = std::thread([] {
        if (sound) sound->Init();
        isMusicEnabled = Qmidi_Dmusic_Init() != 0;
        if (isMusicEnabled) midi_song1 = Qmidi_Dmusic_Load_MIDI(kMusicFile);
    });
}

void StartReadingPictures()
{
    if (reader.thread.joinable()) return;
    // The table's picture as the settings ask for it; Init reads the other one itself where the
    // renderer cannot bump-map.
    for (int slot = 0; slot < TEXTURE_FILE_SLOTS; slot++) {
        reader.files[slot] = PictureFile(slot, gs.bumpMapping != 0);
        // The balls' mode is the options' and Init reads them later: either mode's balls are as
        // large, so the first frame's share of the heap is the same.
        reader.firstFrame[slot] = FirstFrameDraws(slot);
    }
    readingAhead = true;
    heapAhead.Take();
    heapAhead.wanted = 0;
    reader.thread = std::thread([] {
        for (int slot = 0; slot < TEXTURE_FILE_SLOTS; slot++)
            if (reader.files[slot] && reader.pictures[slot].Load(reader.files[slot], &reader.refusals[slot])) {
                const MY_BITMAP& picture = reader.pictures[slot];
                reader.chains[slot].Build(picture);
                // Four bytes a texel in the renderer, and a third more for the smaller levels.
                if (reader.firstFrame[slot]) heapAhead.wanted += (size_t)picture.width * picture.height * 4 / 3 * 4;
            }
        heapAhead.FaultIn();
    });
}

// What the reading ahead still holds goes: the pictures and chains no texture took, the heap
// kept ready for them.
void EndReadingAhead()
{
    for (MY_BITMAP& picture : reader.pictures) picture.FreeMem();
    for (MipmapChain& chain : reader.chains) chain.FreeMem();
    heapAhead.GiveAllBack();
    readingAhead = false;
}

}  // namespace

void StartAheadOfTheWindow()
{
    // The environment is ready before any thread of the program's starts.
    PlatformPrepareEnvironment();
    StartSoundAndMusic();
    StartReadingPictures();
}

void EndStartUp()
{
    if (audio.joinable()) audio.join();
    if (reader.thread.joinable()) reader.thread.join();
    EndReadingAhead();
    // The sound a start that never reached the main loop began: its device and buffers go now,
    // as the main loop's end lets them go.
    if (sound) {
        sound->KillData();
        delete sound;
        sound = nullptr;
    }
}

void FinishStartUp()
{
    // The texture unit's binding is put back: the frames after the first go on from the state
    // that frame left.
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    bool made = false;
    for (int slot = 0; slot < TEXTURE_FILE_SLOTS; slot++) {
        if (!texturePending[slot]) continue;
        texturePending[slot] = false;
        MakeTexture(slot, PictureFile(slot, hasDot3));
        made = true;
    }
    if (made) glBindTexture(GL_TEXTURE_2D, (GLuint)bound);
    EndReadingAhead();

    // The file images of the pictures, sounds and the tune are gone after their upload; hand
    // the memory they took back to the system rather than keep it for the rest of the run.
    TrimHeap();
}

void SetUpCamera()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(-1.6f, 0.5f, 0);
    const float eyeX = std::cos(count) * 6 + 4.5f;
    const float eyeY = std::sin(count) * 6 + 4.5f;
    gluLookAt(eyeX, eyeY, 13.5f, 4.5, 4.5, 0, upVector[0], upVector[1], upVector[2]);
    glGetFloatv(GL_MODELVIEW_MATRIX, gameStartMatrix);
}

void SetUpLightAndMaterial()
{
    SetBallLight();
    glLightfv(GL_LIGHT0, GL_POSITION, g_Light0Position);
    glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 1.9f);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_COLOR_MATERIAL);

    const float specular[4] = {0.5f, 0.5f, 0.5f, 1};
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, g_Shine);
}

void PlaceScreenBitmaps()
{
    const int W = g_rRect.right - g_rRect.left;
    const int H = g_rRect.bottom - g_rRect.top;
    // Each square where the layout puts it at this client size: the buttons in the overlay's
    // frame at the top right, the logo at the top-left corner.
    auto place = [&](ScreenBitmap& b, const LayoutRect& r, int texture) {
        b.Set(r.x, r.y, r.w, white, texture, 1.0f, 0.4f);
    };
    place(sbLaunch, PlaceSquare(kLaunchSquare, W, H), TEX_LAUNCH);
    place(sbHiScore, PlaceSquare(kHiScoreSquare, W, H), TEX_HISCORE_GRAY);
    place(sbNewGame, PlaceSquare(kNewGameSquare, W, H), TEX_NEWGAME_GRAY);
    place(sbGameOver, PlaceSquare(kCloseSquare, W, H), TEX_GAMEOVER_GRAY);
    place(sbSound, PlaceSquare(kSoundSquare, W, H), TEX_SOUND_GRAY);
    place(sbSoundOff, PlaceSquare(kSoundSquare, W, H), TEX_SOUND_OFF);
    place(sbMusic, PlaceSquare(kMusicSquare, W, H), TEX_MUSIC);
    place(sbMusicOff, PlaceSquare(kMusicSquare, W, H), TEX_MUSIC_OFF);
    place(sbUndo, PlaceSquare(kUndoSquare, W, H), TEX_UNDO_GRAY);
    place(sbLogo, LogoSquare(W, H), TEX_LOGO);
    if (g_bFullScreen) {
        PlatformShowPointer(false);
        sbMouse.Set(xPos, yPos, 32, white, TEX_MOUSE, 1.0f, 0.4f);
    }
    // The fade covers the whole client area, a tall one too.
    const float black[4] = {0, 0, 0, 1};
    sbMaster.Set(0, 0, FadeSquareSide(W, H), black, -1, 1.0f, 0.4f);
}

void PlaceScreenBitmapsAgain()
{
    // The placing rule sets each square's look too; a window's new size moves the squares
    // only, so a hovered button stays bright, a blink and the screen fade go on where they are.
    ScreenBitmap* const all[] = {&sbLaunch, &sbHiScore,  &sbNewGame, &sbGameOver, &sbSound, &sbSoundOff,
                                 &sbMusic,  &sbMusicOff, &sbLogo,    &sbMouse,    &sbMaster, &sbUndo};
    ScreenBitmap before[sizeof all / sizeof all[0]];
    for (size_t i = 0; i < sizeof all / sizeof all[0]; i++) before[i] = *all[i];
    PlaceScreenBitmaps();
    for (size_t i = 0; i < sizeof all / sizeof all[0]; i++) {
        ScreenBitmap placed = *all[i];
        *all[i] = before[i];
        all[i]->x = placed.x;
        all[i]->y = placed.y;
        all[i]->side = placed.side;
    }
}

void Init(PlatformWindow* window)
{
    StartSoundAndMusic();

    hasHiresTimer = PlatformCounterFrequency(&lpPerformanceFreq);
    if (hasHiresTimer) lpPerformanceCount0 = PlatformCounter();

    for (auto& effect : fire) effect.active = false;

    g_hWnd = window;
    int w = 0, h = 0;
    PlatformGetClientSize(window, &w, &h);
    g_rRect = {0, 0, w, h};
    InitializeOpenGL(g_rRect.right, g_rRect.bottom);

    gluQuadricTexture(pObj, GL_TRUE);

    if (CheckExtension("GL_ARB_multitexture")) {
        qglActiveTextureARB = (PFNGLACTIVETEXTUREARBPROC)PlatformGetProcAddress("glActiveTextureARB");
        qglMultiTexCoord2fARB = (PFNGLMULTITEXCOORD2FARBPROC)PlatformGetProcAddress("glMultiTexCoord2fARB");
    }
    if (CheckExtension("GL_ARB_fragment_program")) {
        // Optional: the table under the effects' lights in one pass (render/BumpProgram).
        qglMultiTexCoord4fARB = (PFNGLMULTITEXCOORD4FARBPROC)PlatformGetProcAddress("glMultiTexCoord4fARB");
        qglGenProgramsARB = (PFNGLGENPROGRAMSARBPROC)PlatformGetProcAddress("glGenProgramsARB");
        qglDeleteProgramsARB = (PFNGLDELETEPROGRAMSARBPROC)PlatformGetProcAddress("glDeleteProgramsARB");
        qglBindProgramARB = (PFNGLBINDPROGRAMARBPROC)PlatformGetProcAddress("glBindProgramARB");
        qglProgramStringARB = (PFNGLPROGRAMSTRINGARBPROC)PlatformGetProcAddress("glProgramStringARB");
        qglProgramLocalParameter4fvARB =
            (PFNGLPROGRAMLOCALPARAMETER4FVARBPROC)PlatformGetProcAddress("glProgramLocalParameter4fvARB");
    }
    if (!qglActiveTextureARB || !qglMultiTexCoord2fARB) {
        PlatformMessageBox(_("No hardware support"), _("Error"));
        PlatformPostQuit(1);
    }
    hasDot3 = CheckExtension("GL_ARB_texture_env_dot3") && gs.bumpMapping != 0;

    // The mode decides which balls' pictures the first frame draws.
    const PlayerOptions options = ReadOptions(OPTIONS_FILE);
    symbolMode = options.symbols;
    LoadTextures();
    SaveGammaRamp();
    SetUpCamera();
    SetUpLightAndMaterial();

    t.Init();
    TakeUpKeptGame();
    dlID = CreateList();
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glBindTexture(GL_TEXTURE_2D, g_Texture[TEX_SHADOW]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    PlaceScreenBitmaps();
    xPos = -1;
    ppString = 0;

    // A player's first start in this folder says where the help is, once.
    if (!options.helpHintShown && helpHintAllowed) {
        StartHelpHint();
        if (!WriteHelpHintShown(OPTIONS_FILE))
            SayLine("Quillmoor", _("cannot note in \"%s\" that the help's hint was shown: %s"), OPTIONS_FILE,
                    std::strerror(errno));
    }

    if (audio.joinable()) audio.join();

    if (isMusicEnabled) Qmidi_Dmusic_Play(midi_song1);
}
