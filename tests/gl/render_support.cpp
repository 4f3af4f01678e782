// render_support.cpp -- scene set-up, one frame in the game's order, textures and PNG output.
#include "gl/render_support.h"

#include "PngWriter.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

#include "audio/3DSound.h"
#include "audio/Music.h"
#include "effects/Explosion.h"
#include "gl/game_start.h"
#include "effects/Overlay.h"
#include "render/Bump.h"
#include "render/Draw.h"
#include "render/GLExt.h"
#include "play/Scene.h"
#include "render/Texture.h"
#include "render/VectorMath.h"
#include "rules/Score.h"
#include "play/Turn.h"
#include "core/Globals.h"
#include "core/GlyphSheet.h"

// Reads the back buffer, so it has to run before a buffer swap, after which the contents are
// undefined. Row 0 of the returned frame is the top row.
Frame ReadFrame(int width, int height)
{
    Frame f;
    f.width = width;
    f.height = height;
    std::vector<uint8_t> up(3 * width * height);
    // The default alignment of 4 pads rows: at width 1025 a row is 3075 bytes but would be stored
    // as 3076, running past the end of `up`.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, up.data());
    f.rgb.resize(up.size());
    // OpenGL delivers the bottom row first, so at height 480 frame row 0 is copied from row 479.
    for (int y = 0; y < height; y++) std::memcpy(&f.rgb[3 * width * y], &up[3 * width * (height - 1 - y)], 3 * width);
    return f;
}

bool WritePng(const Frame& frame, const std::string& path)
{
    return gen::WritePng8(path, frame.width, frame.height, 3, frame.rgb.data());
}

std::string ShotPath(const std::string& name)
{
    std::string dir = std::string(QUILL_BINARY_DIR) + "/shots";
    // The result is ignored because the folder usually exists already. mkdir makes one level only,
    // so QUILL_BINARY_DIR itself must exist.
    mkdir(dir.c_str(), 0755);
    return dir + "/" + name + ".png";
}

// `rgb` holds 3 * w * h bytes, bottom row first. The new texture stays bound, and the caller owns
// the returned name.
unsigned int MakeTexture(int w, int h, const std::vector<uint8_t>& rgb, bool clamp)
{
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, w, h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    // This filter needs a full mipmap chain, otherwise the texture counts as incomplete;
    // gluBuild2DMipmaps above supplies it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    // Under the default GL_REPEAT, linear filtering at a border would mix in texels from the
    // opposite edge.
    if (clamp) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return id;
}

// ---- the tests' own pictures -----------------------------------------------------------

using Texels = std::vector<uint8_t>;

// Calls `f` once per channel, with c = 0, 1, 2 for red, green, blue. OpenGL takes y = 0 as the
// bottom row.
static Texels Fill(int w, int h, uint8_t (*f)(int x, int y, int c, int w, int h))
{
    Texels t(3 * w * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            for (int c = 0; c < 3; c++) t[3 * (y * w + x) + c] = f(x, y, c, w, h);
    return t;
}

// Ball: light grey with a bright band and darker dimples, so the tint and the texture both show.
static uint8_t BallTexel(int x, int y, int c, int w, int h)
{
    int v = 200;
    if (std::abs(y - h / 2) < h / 10) v = 255;
    // An 8 x 8 checkerboard whose even squares lose 50: 150 against 200, or 205 against 255 inside
    // the band. Both w and h must be at least 8, or the division is by zero.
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
    // The grain adds -11 to 11. The darkest joint is 110 - 11 - 80 = 19 and the brightest plank
    // 211, so the clamp below matters only if these numbers change.
    int v = base[c] + ((x * 7 + y * 3) % 23) - 11;
    if (y % (h / 6) == 0) v -= 80;
    return (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
}
// Shadow: white edge, dark round middle.
static uint8_t ShadowTexel(int x, int y, int c, int w, int h)
{
    float dx = (x + 0.5f) / w - 0.5f, dy = (y + 0.5f) / h - 0.5f;
    float r = std::sqrt(dx * dx + dy * dy) * 2;
    // Clamping stretches the border texels outwards, so they must be pure white. By the ramp
    // alone, the middle of an edge would be only about 245 at 64 texels.
    if (x == 0 || y == 0 || x == w - 1 || y == h - 1) return 255;
    // Flat 70 up to r = 0.7, then a linear rise to 255 at r = 1; r = 0.85 gives 162.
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
        // The inner half of the ring tilts away from the centre, the outer half towards it.
        // Dividing by r makes the sideways part 0.6 long everywhere; normalised, that is about
        // 0.51 with z about 0.86.
        float s = (r < 0.375f ? 0.6f : -0.6f) / r;
        n[0] = u * s;
        n[1] = v * s;
        float l = std::sqrt(n[0] * n[0] + n[1] * n[1] + 1);
        n[0] /= l;
        n[1] /= l;
        n[2] = 1 / l;
    }
    // Maps -1..1 to 0..255 with rounding, so a flat normal (0, 0, 1) becomes (128, 128, 255).
    return (uint8_t)((n[c] * 0.5f + 0.5f) * 255 + 0.5f);
}
// Font: a block letter in the square of each cell (a frame with a bar whose place depends on the
// cell), black around the squares as in the game's own sheet.
static uint8_t FontTexel(int x, int y, int c, int w, int h)
{
    int top = h - 1 - y;  // rows from the top of the picture
    int col = x / kGlyphCellWidth, row = top / kGlyphCellHeight;
    // Texels left over beside or below the grid of cells stay black.
    if (col >= kGlyphColumns || row >= kGlyphRows) return 0;
    int g = row * kGlyphColumns + col;
    int cx = x - GlyphSquareLeft(g), cy = top - GlyphSquareTop(g);
    if (cx < 6 || cx > 36 || cy < 6 || cy > 36) return 0;
    bool frame = (cx >= 6 && cx <= 10) || (cy >= 6 && cy <= 10) || (cy >= 32 && cy <= 36);
    // The bar takes one of five places: glyph 7 has 7 % 5 = 2, so it covers cx 20 to 24. Glyphs
    // five apart look alike.
    bool bar = cx >= 10 + g % 5 * 5 && cx <= 14 + g % 5 * 5 && cy > 10 && cy < 32;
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
    // Asks for channel 0 whatever `c` is, which makes the three channels equal: 115 on the edge,
    // 120 on the left, 20 on the right.
    int v = ButtonTexel(x, y, 0, w, h);
    return (uint8_t)(v / 2);
}

// Replaces the game's pictures in every slot it loads by the tests' own.
static void SyntheticTextures(bool bump)
{
    glDeleteTextures(40, g_Texture);
    // Slots not refilled below must read 0, not the name of a deleted texture.
    std::memset(g_Texture, 0, sizeof g_Texture);
    auto make = [](int slot, int w, int h, uint8_t (*f)(int, int, int, int, int), bool clamp = false) {
        g_Texture[slot] = MakeTexture(w, h, Fill(w, h, f), clamp);
    };
    make(0, 128, 128, TableTexel);
    make(1, 64, 64, ShadowTexel, true);  // clamped, as the game sets its shadow
    make(2, 32, 32, StarTexel);
    make(3, 32, 32, StarTexel);
    make(4, kGlyphSheetWidth, kGlyphSheetHeight, FontTexel);
    make(5, 64, 64, BallTexel);
    for (int s = 6; s <= 10; s++) make(s, 64, 64, SpecialBallTexel);
    make(11, 128, 128, bump ? NormalTexel : TableTexel);
    // Grey goes to the even slots from 14 to 28; 12 and the odd slots get the coloured picture.
    for (int s = 12; s <= 29; s++) make(s, 64, 64, s % 2 == 0 && s >= 14 ? GreyButtonTexel : ButtonTexel);
}

// False means the game did not start, bump mapping was asked for without hasDot3, or an OpenGL
// error is pending.
bool SetupScene(int width, int height, bool bump, TextureSet textures)
{
    if (!StartGame(width, height, bump, "offscreen", false)) return false;
    if (bump && !hasDot3) return false;
    if (textures == TextureSet::Synthetic) SyntheticTextures(hasDot3);
    return glGetError() == GL_NO_ERROR;
}

void TearDownScene() { EndGame(); }

// Needs the context SetupScene opens, because it switches lights off. Members of `game` not set
// here, such as rrr, keep their values, so a test that changes one restores it itself.
void ResetSituation()
{
    // The clearing comes first, since the state and ballZ set below would otherwise be wiped.
    std::memset(&t, 0, sizeof t);
    std::memset(&game.board, 0, sizeof game.board);
    std::memset(&r, 0, sizeof r);
    t.state = GS_WAIT;
    t.ballZ = 0.5f;
    game.incoming[0] = GREEN;
    game.incoming[1] = PURPLE;
    game.incoming[2] = JOKER;
    game.launches = 1;
    for (auto& e : fire) e.active = false;
    // Covers GL_LIGHT1 to GL_LIGHT7, so no light of an earlier effect, such as StartFlight's,
    // shines into the next frame.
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
    game.score = 0;
    playSound = true;
    playMusic = true;
    ppString = 0;
    // Row 4, column 4 of the 9 x 9 board: field 40, the middle.
    cursorField = 4 * 9 + 4;
    cursorShown = false;
    symbolMode = false;
}

// The start field must hold a ball, as its colour indexes lcolor from 1, and the two fields must
// differ, or the distance divided by is 0. From (4, 4) to (4, 7) the distance is 3 and the
// direction (0, 1).
void StartFlight(int fromRow, int fromCol, int toRow, int toCol)
{
    const COLORS ball = game.board[fromRow][fromCol];
    t.state = GS_LAUNCHING;
    r.originRow = fromRow;
    r.originCol = fromCol;
    r.startX = fromRow + 0.5f;
    r.startY = fromCol + 0.5f;
    r.endX = toRow + 0.5f;
    r.endY = toCol + 0.5f;
    const float dx = r.endX - r.startX, dy = r.endY - r.startY;
    r.distance = std::sqrt(dx * dx + dy * dy);
    r.dirX = dx / r.distance;
    r.dirY = dy / r.distance;
    r.angle = 0;
    v0[0] = r.dirX;
    v0[1] = r.dirY;
    const float light[4] = {lcolor[ball - 1][0] / 255.0f, lcolor[ball - 1][1] / 255.0f, lcolor[ball - 1][2] / 255.0f,
                            1};
    fire[0].Init(EM_TRAIL, fromRow, fromCol, GL_LIGHT1, light, ball);
}

Frame DrawFrame(int width, int height)
{
    RenderScene();
    return ReadFrame(width, height);
}

// Projects with gameStartMatrix and whatever projection and viewport are current, so those must be
// the ones the frame was drawn with. The result counts y from the top, like Frame.
void TablePointPixel(float x, float y, float z, int* px, int* py)
{
    double model[16], proj[16], wx, wy, wz;
    for (int i = 0; i < 16; i++) model[i] = gameStartMatrix[i];
    glMatrixMode(GL_PROJECTION);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glMatrixMode(GL_MODELVIEW);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    gluProject(x, y, z, model, proj, viewport, &wx, &wy, &wz);
    *px = (int)wx;
    *py = viewport[3] - (int)wy;
}

void DrawTableUnderTheEffects()
{
    TableLight lights[8];
    // The inner call finishes before DrawTable starts, so the array is ready by then.
    DrawTable(lights, EffectTableLights(lights));
}

// One file, the font sheet, stands for the whole set; the others are not checked.
TextureSet GeneratedPicturesWhereMade()
{
    struct stat st;
    const std::string font = std::string(QUILL_GAME_DIR) + "/Tex/Textx.bmp";
    return stat(font.c_str(), &st) == 0 ? TextureSet::GameFolder : TextureSet::Synthetic;
}

void FillTwoFieldsOfThree()
{
    static const COLORS cycle[7] = {ORANGE, GREEN, BLUE, YELLOW, PEACH, PURPLE, WHITE};
    // Since 9 is a multiple of 3, the skipped fields are columns 1, 4 and 7 of each row. They keep
    // what they held, so 54 fields are written; field 9 gets cycle[2], BLUE.
    for (int i = 0; i < 81; i++)
        if (i % 3 != 1) (&game.board[0][0])[i] = cycle[i % 7];
}
