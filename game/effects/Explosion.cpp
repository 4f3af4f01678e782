// Explosion.cpp -- the particle effects: 200 camera-facing additive sprites and one light each.
#include "effects/Explosion.h"

#include "render/Draw.h"
#include "render/VectorMath.h"
#include "rules/TurnState.h"
#include "core/Files.h"
#include "core/Globals.h"

#include <GL/gl.h>
#include <cmath>
#include <cstdlib>

// Moves 200 sparks per effect on the CPU and draws them as one batch, with an OpenGL light beside
// them. Init fills colours, texture coordinates and indices once. Each frame Do, Burn or Trail
// sets the sprite state, moves the sparks and has Draw store their corners in eye space, then
// DrawVertexArray sends the batch. EffectTableLights hands position, colour and glow to the
// table's lighting. All effects share size, so BeginSprites must run before Draw.
Explosion fire[8];
float size = 0.25f;

const int sparkColor[8][3] = {
    {255, 100, 0},    // ORANGE
    {180, 202, 62},   // GREEN
    {96, 128, 255},   // BLUE
    {200, 160, 40},   // YELLOW
    {200, 120, 0},    // PEACH
    {255, 100, 60},   // PURPLE
    {255, 255, 255},  // WHITE
    {255, 255, 255},  // JOKER
};

const float spriteCorners[4][3] = {
    {1, 0, 1},
    {-1, 0, 1},
    {1, 0, -1},
    {-1, 0, -1},
};

// The sprite's own normal, CalcNormal of its first three corners.
static const float spriteNormal[3] = {0, -1, 0};

// The effects' patterns are drawn from values 0 to 32767; glibc's rand() reaches 2^31 - 1,
// so only its low 15 bits are used.
static int Rand15() { return rand() % 32768; }

// Darkens a table value by a random share. A spread of 160 keeps at least 96/255 of it; the
// joker's 360 can go below zero (a draw of 300 gives -0.18), and a negative float must not be
// converted to unsigned.
static unsigned int SparkChannel(int tableValue, int spread)
{
    float value = (1.0f - (float)(Rand15() % spread) / 255.0f) * (float)tableValue;
    return value > 0 ? (unsigned int)value : 0u;
}

void Explosion::Init(EXPLOSION_MODE m, int row, int col, unsigned int lightName, const float* colour, COLORS ball)
{
    mode = m;
    ballColor = ball;
    light = lightName;
    active = true;
    glow = 1.0f;
    expandRate = 0.013f;
    nIndices = nTexCoords = nColors = 0;
    nVertices = 0;
    lightPos[0] = row + 0.5f;
    lightPos[1] = col + 0.5f;
    lightPos[2] = 0.5f;
    lightPos[3] = 1.0f;
    for (int i = 0; i < 4; i++) lightColor[i] = colour[i];

    // OpenGL transforms the position by the modelview matrix current at this call, so that matrix
    // decides where the light stands.
    glLightfv(light, GL_POSITION, lightPos);
    glLightf(light, GL_CONSTANT_ATTENUATION, 0.01f);
    glLightf(light, GL_QUADRATIC_ATTENUATION, 0.2f);
    glEnable(light);

    // The fixed seed gives the same pattern for the same mode and ball. It also restarts rand()
    // for the whole program, and adding or reordering draws below changes every pattern.
    srand(101);
    // A colour outside the table gets white sparks rather than a read past its end.
    const int* table = (ball >= ORANGE && ball <= JOKER) ? sparkColor[ball - 1] : sparkColor[WHITE - 1];
    const int spread = ball == JOKER ? 360 : 160;
    for (int k = 0; k < 200; k++) {
        Particle& p = particles[k];
        p.red = SparkChannel(table[0], spread);
        p.green = SparkChannel(table[1], spread);
        p.blue = SparkChannel(table[2], spread);
        p.spin = 0;
        if (mode == EM_EXPLODE) {
            p.dist = 0.5f;
            p.elevation = (float)Rand15() * 180.0f / 32767.0f - 90.0f;
        } else {
            p.dist = 0;
            p.speed = ((float)Rand15() / 32767.0f + 1.0f) * 0.5f;
            if (mode == EM_TRAIL) p.dist = 0.4f;
        }
        p.azimuth = (float)Rand15() * 360.0f / 32767.0f;
    }

    // Four corners and two triangles per sprite, sharing the edge between corners 1 and 2: sprite
    // 1 uses 4 5 6 and 6 5 7. The texture coordinates follow the order of spriteCorners.
    for (int k = 0; k < 200; k++) {
        unsigned int* ix = indices + 6 * k;
        unsigned int b = 4 * k;
        ix[0] = b;
        ix[1] = b + 1;
        ix[2] = b + 2;
        ix[3] = b + 2;
        ix[4] = b + 1;
        ix[5] = b + 3;
        float* tc = texCoords + 8 * k;
        tc[0] = 1;
        tc[1] = 1;
        tc[2] = 0;
        tc[3] = 1;
        tc[4] = 1;
        tc[5] = 0;
        tc[6] = 0;
        tc[7] = 0;
        for (int c = 0; c < 4; c++) {
            float* col4 = colors + 16 * k + 4 * c;
            col4[0] = particles[k].red / 255.0f;
            col4[1] = particles[k].green / 255.0f;
            col4[2] = particles[k].blue / 255.0f;
            col4[3] = 1.0f;
        }
    }
    nIndices = 1200;
    nTexCoords = 1600;
    nColors = 3200;
}

// Turns the sprite's normal onto the direction to the eye, about their cross product. Except for a
// trail, x, y and z are offsets from the light, so both are subtracted from camera; Trail passes
// an eye already in the spark's own frame.
void Explosion::Draw(int index, float x, float y, float z, const float* camera)
{
    glPushMatrix();
    glTranslatef(x, y, z);

    float d[3];
    if (mode == EM_TRAIL) {
        d[0] = camera[0];
        d[1] = camera[1];
        d[2] = camera[2];
    } else {
        d[0] = camera[0] - x - lightPos[0];
        d[1] = camera[1] - y - lightPos[1];
        d[2] = camera[2] - z - lightPos[2];
    }
    Normalize(d);
    float axis[3];
    CrossProduct(spriteNormal, d, axis);
    float cosine = DotProduct(d, spriteNormal);
    // Rounding can push the cosine just past 1, where acos returns NaN.
    if (cosine > 1) cosine = 1;
    if (cosine < -1) cosine = -1;
    float axisLen = std::sqrt(DotProduct(axis, axis));
    // With the two directions parallel the cross product vanishes and gives no axis to turn about.
    if (axisLen > 1e-6f) {
        Normalize(axis);
        glRotatef(std::acos(cosine) * 180.0f / kPi, axis[0], axis[1], axis[2]);
    } else if (cosine < 0) {
        // The eye straight behind the sprite: any axis across the normal turns it round.
        glRotatef(180.0f, 0, 0, 1);
    }
    glLoadName(90);
    glRotatef(particles[index].spin, spriteNormal[0], spriteNormal[1], spriteNormal[2]);

    // Each sprite has its own matrix, so its corners are transformed here; otherwise one draw call
    // could not hold them all.
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    for (int c = 0; c < 4; c++) {
        float corner[3] = {spriteCorners[c][0] * size, spriteCorners[c][1] * size, spriteCorners[c][2] * size};
        float* out = vertices + 12 * index + 3 * c;
        VectorMatrixMult(corner, m, out);
    }
    nVertices += 12;
    for (int c = 0; c < 4; c++) colors[16 * index + 4 * c + 3] = particles[index].alpha;
    glPopMatrix();
}

// The corners are already in eye space, hence the identity matrix. It overwrites the current
// modelview, which Do and Burn restore with their pop.
void Explosion::DrawVertexArray()
{
    glLoadIdentity();
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    glTexCoordPointer(2, GL_FLOAT, 0, texCoords);
    glColorPointer(4, GL_FLOAT, 0, colors);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glDrawElements(GL_TRIANGLES, 1200, GL_UNSIGNED_INT, indices);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
}

// The state every mode draws its sprites in: additive, unlit, no depth writes, both faces.
static void BeginSprites(Explosion& e, float halfSide, int slot)
{
    e.nVertices = 0;
    size = halfSide;
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDepthMask(GL_FALSE);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glBindTexture(GL_TEXTURE_2D, g_Texture[slot]);
}

// Sets fixed values rather than the earlier ones: callers get culling, lighting and depth writes
// on and blending off, whatever they had before.
static void EndSprites()
{
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glDepthMask(GL_TRUE);
}

// Returns true once the burst is over but leaves active set; ending the effect is up to the
// caller.
bool Explosion::Do(float dt, const float* camera)
{
    float a0 = particles[0].alpha;
    glow = a0;
    float diffuse[4] = {lightColor[0] * a0, lightColor[1] * a0, lightColor[2] * a0, lightColor[3] * a0};
    glLightfv(light, GL_DIFFUSE, diffuse);

    BeginSprites(*this, 0.25f, TEX_STAR2);
    glPushMatrix();
    glTranslatef(lightPos[0], lightPos[1], lightPos[2]);
    bool finished = false;
    for (int k = 0; k < 200; k++) {
        // Spark 1 is the clock for all. Sprites skipped by the break keep their corners from the
        // previous frame, since the whole batch is still drawn.
        if (particles[1].dist >= 0.8f) {
            finished = true;
            break;
        }
        Particle& p = particles[k];
        // Fades from 1 at distance 0.5 to 0 at 0.8, where the burst ends.
        p.alpha = 2.6666665f - 3.3333333f * particles[1].dist;
        float ce = std::cos(p.elevation);
        Draw(k, p.dist * ce * std::cos(p.azimuth), p.dist * ce * std::sin(p.azimuth), p.dist * std::sin(p.elevation),
             camera);
        // Every third spark stays at its starting distance as a core; the others slow down as they
        // move outward.
        if (p.dist < 0.8f && k % 3 != 0) {
            float rest = 1.8f - p.dist;
            p.dist += 0.9f * dt * expandRate * rest * rest;
        }
    }
    DrawVertexArray();
    glPopMatrix();
    EndSprites();
    return finished;
}

void Explosion::Burn(float dt, const float* camera)
{
    float a0 = particles[0].alpha;
    // Spark 0's alpha runs from 1 to 0 again and again and so drives the flicker: the factor is
    // 0.66 at either end and 0.99 at 0.5.
    float k = 0.33f * (2.0f + std::sin(kPi * a0));
    float diffuse[4] = {lightColor[0] * k, lightColor[1] * k, lightColor[2] * k, lightColor[3] * k};
    glLightfv(light, GL_DIFFUSE, diffuse);
    glow = 0.8f + 0.2f * std::sin(2.0f * kPi * a0);

    BeginSprites(*this, 0.25f, TEX_STAR1);
    nIndices = nTexCoords = nColors = 0;
    glPushMatrix();
    glTranslatef(lightPos[0], lightPos[1], lightPos[2] - 0.5f);
    for (int i = 0; i < 200; i++) {
        Particle& p = particles[i];
        float d = p.dist;
        p.alpha = 1.0f - d;
        if (p.alpha < 0) p.alpha = 0;
        p.dist = d + 0.06f * p.speed * dt;
        if (p.dist > 1.0f) p.dist = 0;
        // Height is the cube of the radius, so the flame spreads first and climbs late: 0.125 high
        // at 0.5, 1 at 1.
        Draw(i, std::sin(p.azimuth) * d, std::cos(p.azimuth) * d, d * d * d, camera);
    }
    DrawVertexArray();
    glPopMatrix();
    EndSprites();
    glEnable(GL_DEPTH_TEST);
}

// Sparks trail the ball along its flight path. While ending is set they stop moving and only fade,
// and the result turns true when at least 199 are out; before that it is false.
bool Explosion::Trail(float dt, const float* camera, float angle, bool ending)
{
    BeginSprites(*this, 0.35f, TEX_STAR1);
    int done = 0;
    for (int i = 0; i < 200; i++) {
        Particle& p = particles[i];
        float d = p.dist;
        glPushMatrix();
        float ox = 0.5f * d * std::sin(p.azimuth);
        float oy = 0.5f * d * std::cos(p.azimuth);
        if (!ending) {
            p.alpha = 1.0f - d * d / 2.5f;
        } else {
            p.alpha -= 0.1f * dt;
            if (p.alpha < 0) p.alpha = 0;
            if (p.alpha == 0) done++;
        }
        float m[16], inv[16], v[3];
        // The spark lags the ball by the square of its distance, in radians: 0.16 at the starting
        // 0.4, about 1.67 where it wraps round. The inverse brings the eye into that frame for
        // Draw.
        MoveTo(angle - d * d, m);
        MatrixInverse(m, inv);
        VectorMatrixMult(camera, inv, v);
        Draw(i, ox, oy, 0, v);
        if (!ending) p.dist = d + 0.1f * p.speed * dt;
        if (d * d > 1.6666666f) p.dist = 0.4f;
        glPopMatrix();
    }
    DrawVertexArray();
    EndSprites();
    return done >= 199;
}

// Returns the flight frame in matrix and also multiplies it onto the current OpenGL matrix, so
// callers need a push and pop around it.
void MoveTo(float angle, float* matrix)
{
    FlightFrame(angle, matrix);
    glMultMatrixf(matrix);
}

// Stops at the first inactive effect, so active ones must fill the array from 0 without gaps. The
// caller provides room for up to 8 lights.
int EffectTableLights(TableLight* lights)
{
    int n = 0;
    for (int k = 0; k < 8 && fire[k].active; k++, n++) {
        const Explosion& e = fire[k];
        TableLight& l = lights[n];
        if (t.state == GS_LAUNCHING) {
            // The fireball's own place lights the table.
            float frame[16];
            // Elements 12 to 14 are the translation of a column-major matrix.
            FlightFrame(r.angle, frame);
            l.position[0] = frame[12];
            l.position[1] = frame[13];
            l.position[2] = frame[14];
        } else {
            l.position[0] = e.lightPos[0];
            l.position[1] = e.lightPos[1];
            l.position[2] = e.lightPos[2] + 0.2f;
        }
        for (int i = 0; i < 3; i++) l.colour[i] = e.lightColor[i];
        l.glow = e.glow;
    }
    return n;
}
