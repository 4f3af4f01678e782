// render_support.cpp -- scene set-up, one frame in the game's order, textures and PNG output.
#include "gl/render_support.h"

#include "shell/Init.h"
#include "PngWriter.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

#include "effects/Explosion.h"
#include "effects/Overlay.h"
#include "render/Bump.h"
#include "render/Draw.h"
#include "render/GLExt.h"
#include "render/Scene.h"
#include "render/Texture.h"
#include "render/VectorMath.h"
#include "rules/Turn.h"
#include "core/Globals.h"

float testEye[3];


Frame ReadFrame(int width, int height)
{
    Frame f;
    f.width = width;
    f.height = height;
    std::vector<uint8_t> up(3 * width * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, up.data());
    f.rgb.resize(up.size());
    for (int y = 0; y < height; y++)
        std::memcpy(&f.rgb[3 * width * y], &up[3 * width * (height - 1 - y)], 3 * width);
    return f;
}

bool WritePng(const Frame& frame, const std::string& path)
{
    return gen::WritePng8(path, frame.width, frame.height, 3, frame.rgb.data());
}

std::string ShotPath(const std::string& name)
{
    std::string dir = std::string(QUILL_BINARY_DIR) + "/shots";
    mkdir(dir.c_str(), 0755);
    return dir + "/" + name + ".png";
}

unsigned int MakeTexture(int w, int h, const std::vector<uint8_t>& rgb, bool clamp)
{
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    if (clamp) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return id;
}

// ---- the tests' own pictures -----------------------------------------------------------

using Texels = std::vector<uint8_t>;

static Texels Fill(int w, int h, uint8_t (*f)(int x, int y, int c, int w, int h))
{
    Texels t(3 * w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            for (int c = 0; c < 3; c++)
                t[3 * (y * w + x) + c] = f(x, y, c, w, h);
    return t;
}

// Ball: light grey with a bright band and darker dimples, so the tint and the texture both show.
static uint8_t BallTexel(int x, int y, int c, int w, int h)
{
    int v = 200;
    if (std::abs(y - h / 2) < h / 10) v = 255;
    if ((x / (w / 8) + y / (h / 8)) % 2 == 0) v -= 50;
    return (uint8_t)v;
}
// Special balls: the same with a stripe of their own.
static uint8_t SpecialBallTexel(int x, int y, int c, int w, int h)
{
    int v = BallTexel(x, y, c, w, h);
    if (std::abs(x - w / 2) < w / 16) v = 120;
    return (uint8_t)v;
}
// Table: warm planks with dark joints.
static uint8_t TableTexel(int x, int y, int c, int w, int h)
{
    static const int base[3] = {200, 160, 110};
    int v = base[c] + ((x * 7 + y * 3) % 23) - 11;
    if (y % (h / 6) == 0) v -= 80;
    return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
}
// Shadow: white edge, dark round middle.
static uint8_t ShadowTexel(int x, int y, int c, int w, int h)
{
    float dx = (x + 0.5f) / w - 0.5f, dy = (y + 0.5f) / h - 0.5f;
    float r = std::sqrt(dx * dx + dy * dy) * 2;
    if (x == 0 || y == 0 || x == w - 1 || y == h - 1) return 255;
    float v = r < 0.7f ? 70 : r < 1.0f ? 70 + (r - 0.7f) / 0.3f * 185 : 255;
    return (uint8_t)v;
}
// Star: a soft round spot.
static uint8_t StarTexel(int x, int y, int c, int w, int h)
{
    float dx = (x + 0.5f) / w - 0.5f, dy = (y + 0.5f) / h - 0.5f;
    float r = std::sqrt(dx * dx + dy * dy) * 2;
    float v = r >= 1 ? 0 : (1 - r) * (1 - r) * 255;
    return (uint8_t)v;
}
// Normal map: bumps in every field (normals tilted out of a raised ring), in the encoding
// of the bump-mapped surface: red x, green y, blue z.
static uint8_t NormalTexel(int x, int y, int c, int w, int h)
{
    float u = (x + 0.5f) / w - 0.5f, v = (y + 0.5f) / h - 0.5f;
    float r = std::sqrt(u * u + v * v);
    float n[3] = {0, 0, 1};
    if (r > 0.3f && r < 0.45f) {
        float s = (r < 0.375f ? 0.6f : -0.6f) / r;
        n[0] = u * s; n[1] = v * s;
        float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + 1);
        n[0] /= l; n[1] /= l; n[2] = 1 / l;
    }
    return (uint8_t)((n[c] * 0.5f + 0.5f) * 255 + 0.5f);
}
// Font: a block letter per cell (a frame with a bar whose place depends on the glyph).
static uint8_t FontTexel(int x, int y, int c, int w, int h)
{
    int top = h - 1 - y;  // rows from the top of the picture
    int col = x / 42, row = top / 42;
    if (col >= 6 || row >= 6) return 0;
    int g = row * 6 + col;
    int cx = x % 42, cy = top % 42;
    bool frame = (cx >= 6 && cx <= 10) || (cy >= 6 && cy <= 10) || (cy >= 32 && cy <= 36);
    bool bar = cx >= 10 + g % 5 * 5 && cx <= 14 + g % 5 * 5 && cy > 10 && cy < 32;
    if (cx < 6 || cx > 36 || cy < 6 || cy > 36) return 0;
    return (frame || bar) ? 255 : 0;
}
// Buttons and logo: a framed square with a brighter left half (to see the mirroring).
static uint8_t ButtonTexel(int x, int y, int c, int w, int h)
{
    bool edge = x < 4 || y < 4 || x >= w - 4 || y >= h - 4;
    if (edge) return 230;
    if (x < w / 2) return c == 0 ? 240 : 60;
    return c == 2 ? 200 : 40;
}
static uint8_t GreyButtonTexel(int x, int y, int c, int w, int h)
{
    int v = ButtonTexel(x, y, 0, w, h);
    return (uint8_t)(v / 2);
}

static void SyntheticTextures(bool bump)
{
    auto make = [](int slot, int w, int h, uint8_t (*f)(int, int, int, int, int), bool clamp = false) {
        g_Texture[slot] = MakeTexture(w, h, Fill(w, h, f), clamp);
    };
    make(0, 128, 128, TableTexel);
    make(1, 64, 64, ShadowTexel);
    make(2, 32, 32, StarTexel);
    make(3, 32, 32, StarTexel);
    make(4, 256, 256, FontTexel);
    make(5, 64, 64, BallTexel);
    for (int s = 6; s <= 10; s++)
        make(s, 64, 64, SpecialBallTexel);
    make(11, 128, 128, bump ? NormalTexel : TableTexel);
    for (int s = 12; s <= 29; s++)
        make(s, 64, 64, s % 2 == 0 && s >= 14 ? GreyButtonTexel : ButtonTexel);
}

static bool GameFolderTextures(bool bump)
{
    static const char* files[30] = {
        "Table", "Shadow", "Star1", "Star2", "Textx", "ball", "blue_ball", "white_ball",
        "green_ball", "purple_ball", "joker_ball", nullptr, "Launch", "NewGame", "NewGameGray",
        "GameOver", "GameOverGray", "HiScore", "HiScoreGray", "Underline", "Logo", "Mouse",
        "Sound", "SoundGray", "SoundOff", "SoundOffGray", "Music", "MusicGray", "MusicOff",
        "MusicOffGray"};
    std::string dir = std::string(QUILL_GAME_DIR) + "/Tex/";
    bool all = true;
    for (int s = 0; s < 30; s++) {
        const char* name = s == 11 ? (bump ? "NormalMap" : "Tablex") : files[s];
        CreateTexture(g_Texture, (dir + name + ".bmp").c_str(), s);
        all = all && g_Texture[s] != 0;
    }
    return all;
}

bool SetupScene(int width, int height, bool bump, TextureSet textures)
{
    gs.width = width;
    gs.height = height;
    g_rRect = RECT{0, 0, width, height};
    g_bFullScreen = false;

    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, (double)width / height, 0.5, 150);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    gluQuadricTexture(pObj, GL_TRUE);
    qglActiveTextureARB = (PFNGLACTIVETEXTUREARBPROC)PlatformGetProcAddress("glActiveTextureARB");
    qglMultiTexCoord2fARB = (PFNGLMULTITEXCOORD2FARBPROC)PlatformGetProcAddress("glMultiTexCoord2fARB");
    if (!qglActiveTextureARB || !qglMultiTexCoord2fARB)
        return false;
    const char* ext = (const char*)glGetString(GL_EXTENSIONS);
    hasDot3 = bump && ext && std::strstr(ext, "GL_ARB_texture_env_dot3");
    if (bump && !hasDot3)
        return false;

    std::memset(g_Texture, 0, sizeof g_Texture);
    bool loaded = textures == TextureSet::GameFolder && GameFolderTextures(hasDot3);
    if (!loaded) {
        glDeleteTextures(40, g_Texture);
        std::memset(g_Texture, 0, sizeof g_Texture);
        SyntheticTextures(hasDot3);
    }
    nBumpVert = nBumpTex = nBumpInd = 0;
    if (hasDot3)
        SetupBumpArrays();

    count = kStartViewAngle;
    SetUpCamera();
    SetUpLightAndMaterial();

    dlID = CreateList();
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glBindTexture(GL_TEXTURE_2D, g_Texture[1]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    g_rRect = {0, 0, width, height};
    PlaceScreenBitmaps();
    return glGetError() == GL_NO_ERROR;
}

void TearDownScene()
{
    glDeleteTextures(40, g_Texture);
    std::memset(g_Texture, 0, sizeof g_Texture);
    if (dlID)
        glDeleteLists(dlID, 1);
    dlID = 0;
    hasDot3 = false;
}

void ResetSituation()
{
    std::memset(&t, 0, sizeof t);
    std::memset(&r, 0, sizeof r);
    t.state = GS_WAIT;
    t.ballZ = 0.5f;
    t.incoming[0] = GREEN;
    t.incoming[1] = PURPLE;
    t.incoming[2] = JOKER;
    t.launches = 1;
    for (auto& e : fire) e.active = false;
    for (int k = 0; k < 7; k++) glDisable(GL_LIGHT1 + k);
    count = kStartViewAngle;
    matrixCount = 0;
    matrixMode = false;
    ballSize = 0;
    shift = 0;
    nextRot = 0;
    delta = 1.0f;
    sbMaster.rgba[3] = 0;
    sbLaunch.Fade(0, 0, 0);
    sbLaunch.rgba[3] = 1;
}

// Whether the board loop leaves the ball of (row, col) out in this state.
static bool LeftOut(int row, int col)
{
    int n = 9 * row + col;
    switch (t.state) {
    case GS_SELECTED:
    case GS_MOVING: return n == t.selected;
    case GS_ARRIVING: return !NotCreatingOn(row, col);
    case GS_LAUNCHING: return row == r.originRow && col == r.originCol;
    default: return false;
    }
}

void DrawOverlayLayer()
{
    static const float grey[4] = {0.9f, 0.9f, 0.9f, 1.0f};
    const int W = g_rRect.right - g_rRect.left, H = g_rRect.bottom - g_rRect.top;
    glLoadIdentity();
    DrawTextA("SCORE", (int)(W * 0.8f), (int)(H * 0.3f), H / 18, grey);
    const int s = H / 20;
    DrawTextA("0", (int)(W * 0.995f) - s, (int)(H * 0.36f), s, grey);
    DrawTextA("INCOMING", (int)(W * 0.79f), (int)(H * 0.72f), H / 28, grey);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    sbLaunch.Display();
    sbLogo.Display();
    DrawTextA("LAUNCH", (int)(W * 0.85f), (int)(H * 0.51f), H / 30, grey);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    sbNewGame.Display();
    sbGameOver.Display();
    sbHiScore.Display();
    sbSound.Display();
    sbMusic.Display();
    char buf[15] = {0};
    int len = 0;
    NumToString(t.launches, buf, len);
    DrawTextA(buf, (int)(W * 0.96f), (int)(H * 0.56f), H / 28, grey);
    if (t.state == GS_FADE_IN || t.state == GS_FADE_OUT) {
        if (t.state == GS_FADE_IN)
            glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
        else
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        sbMaster.Display();
    }
    glBlendFunc(GL_ONE, GL_SRC_COLOR);
}

void DrawSceneFrame(bool overlay)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    t.selectMode = false;
    const float a = count + (matrixMode ? matrixCount : 0);
    testEye[0] = 6 * std::cos(a) + 4.5f;
    testEye[1] = 6 * std::sin(a) + 4.5f;
    testEye[2] = 13.5f;
    std::memcpy(eyePoint, testEye, sizeof testEye);

    glLoadMatrixf(gameStartMatrix);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(4.5f, 4.5f, 0);
    glRotatef(-(a + kPi / 2) * 180 / kPi, 0, 0, 1);
    glTranslatef(-4.5f, -4.5f, 0);
    glGetFloatv(GL_MODELVIEW_MATRIX, tableRotationMatrix);
    glPopMatrix();
    glMultMatrixf(tableRotationMatrix);
    MatrixInverse(tableRotationMatrix, inverseTableRotationMatrix);

    for (int row = 0; row < 9; row++)
        for (int col = 0; col < 9; col++)
            if (t.board[row][col] != EMPTY && !LeftOut(row, col))
                DrawBall(row + 0.5f, col + 0.5f, 0.5f, t.board[row][col], row, col, 0.5f);
    if (t.state == GS_ARRIVING)
        for (int i = 0; i < t.newCount; i++) {
            int row = t.newCells[i] / 9, col = t.newCells[i] % 9;
            DrawBall(row + 0.5f, col + 0.5f, 0.5f, t.board[row][col], row, col, ballSize);
        }
    if (t.state == GS_SELECTED || t.state == GS_MOVING)
        DrawBall(t.ballX, t.ballY, t.ballZ, t.board[t.curRow][t.curCol], t.curRow, t.curCol, 0.5f);

    DrawTable();

    if (t.state == GS_AIMING && fire[0].active) {
        glLightfv(GL_LIGHT1, GL_POSITION, fire[0].lightPos);
        fire[0].Burn(delta, testEye);
    }
    if (t.state == GS_LAUNCHING && fire[0].active) {
        float frame[16];
        glPushMatrix();
        MoveTo(r.angle, frame);
        DrawBall(0, 0, 0, t.board[r.originRow][r.originCol], 0, 0, 0.5f);
        const float lp[4] = {0, 0, 0.5f, 1};
        glLightfv(GL_LIGHT1, GL_POSITION, lp);
        glPopMatrix();
        glPushMatrix();
        fire[0].Trail(delta, testEye, r.angle, r.landed);
        glPopMatrix();
    }
    if (t.state == GS_EXPLODING)
        for (int k = 0; k < 7 && fire[k].active; k++) {
            glLightfv(fire[k].light, GL_POSITION, fire[k].lightPos);
            glPushMatrix();
            fire[k].Do(delta, testEye);
            glPopMatrix();
        }

    DrawNext(t.incoming, nextRot, delta);
    if (overlay)
        DrawOverlayLayer();
}
