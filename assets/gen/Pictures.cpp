// Pictures.cpp -- the game's pictures: balls, table, normal map, shadow, sparks, font, buttons,
// logo and pointer, and the two program icons. Everything is drawn from formulas here.
#include "Pictures.h"

#include "FontSheet.h"

#include "core/Files.h"

#include <algorithm>
#include <cmath>

namespace gen {
namespace {

struct V3 {
    float x, y, z;
};
V3 Norm(V3 a)
{
    float l = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    return V3{a.x / l, a.y / l, a.z / l};
}
float Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// ---------------------------------------------------------------------------------------------
// Balls. The sphere quadric maps longitude to s and latitude to t (t = 1 at the top pole, which
// the game's camera looks down on): s = 0 faces +y and s grows toward -x. Each pattern is a
// function of the direction on the sphere, so the picture wraps seamlessly in s and every pole
// row is one colour.

V3 SphereDir(float u, float v)
{
    float lon = 2 * kPi * u;
    float lat = kPi * (0.5f - v);  // v = 0 is the top row of the picture: t = 1, the top pole
    return V3{-std::sin(lon) * std::cos(lat), std::cos(lon) * std::cos(lat), std::sin(lat)};
}

// The gloss common to all balls: the full body colour over the upper half that the camera
// sees, a little darker toward the bottom. The game's light puts the highlight on.
Rgba Gloss(Rgba albedo, V3 d)
{
    float shade = 0.84f + 0.16f * Smoothstep(-1.0f, -0.4f, d.z);
    return MakeRgb(Clamp01(albedo.r * shade), Clamp01(albedo.g * shade), Clamp01(albedo.b * shade));
}

// A body colour with its pattern: ink 0 is the body, ink 1 the body darkened by depth.
Rgba Inked(Rgba body, float ink, float depth)
{
    float k = 1.0f - depth * ink;
    return MakeRgb(body.r * k, body.g * k, body.b * k);
}
// The same with a pale ink: toward white by amount, for the darker bodies.
Rgba PaleInked(Rgba body, float ink, float amount) { return Lerp(body, MakeRgb(1, 1, 1), amount * ink); }

// The body colours of the five own pictures. The game multiplies them by the tint of the
// colour table, so each deepens its tint toward its name; the shared picture stays white
// and shows ORANGE, YELLOW and PEACH at the full strength of their tints.
const Rgba kBlueBody = MakeRgb(0.24f, 0.76f, 1.0f);
const Rgba kGreenBody = MakeRgb(0.44f, 1.0f, 0.40f);
const Rgba kPurpleBody = MakeRgb(0.88f, 0.44f, 1.0f);
const Rgba kWhiteBody = MakeRgb(0.97f, 0.98f, 1.0f);

Rgba GenericBall(V3 d)  // pearl: white with the faintest clouding, so the tint shows in full
{
    float n = Fbm3(d.x * 2.5f + 7, d.y * 2.5f, d.z * 2.5f, 4, 11);
    float k = 1.0f - 0.05f * Clamp01(n);
    return Gloss(MakeRgb(k, k, k), d);
}

Rgba WaveBall(V3 d)  // blue: bands of latitude that ripple around the ball
{
    float lat = std::asin(std::clamp(d.z, -1.0f, 1.0f));
    float lon = std::atan2(d.y, d.x);
    float w = std::sin(7.0f * lat + 1.7f * std::cos(lat) * std::sin(4.0f * lon));
    float band = Smoothstep(-0.18f, 0.18f, w);
    return Gloss(PaleInked(kBlueBody, band, 0.45f), d);
}

Rgba SwirlBall(V3 d)  // green: a swirl whose arms meet in a plain disc at each pole
{
    float r = std::sqrt(d.x * d.x + d.y * d.y);
    float a = std::atan2(d.y, d.x);
    float arms = std::sin(5.0f * a + 8.0f * r);
    float weight = Smoothstep(0.12f, 0.30f, r);
    return Gloss(Inked(kGreenBody, weight * Smoothstep(-0.25f, 0.25f, arms), 0.32f), d);
}

std::vector<V3> BuildDotCentres()
{
    std::vector<V3> c;
    {
        // An icosahedron with a vertex on each pole, and the centres of its twenty faces.
        std::vector<V3> v;
        v.push_back(V3{0, 0, 1});
        v.push_back(V3{0, 0, -1});
        float zt = 1.0f / std::sqrt(5.0f), rr = 2.0f / std::sqrt(5.0f);
        for (int k = 0; k < 5; ++k) {
            float a = 2 * kPi * k / 5;
            v.push_back(V3{rr * std::cos(a), rr * std::sin(a), zt});
            float b = a + kPi / 5;
            v.push_back(V3{rr * std::cos(b), rr * std::sin(b), -zt});
        }
        c = v;
        for (size_t i = 0; i < v.size(); ++i)
            for (size_t j = i + 1; j < v.size(); ++j)
                for (size_t k = j + 1; k < v.size(); ++k) {
                    float e = 1.1f;  // the edge is 1.05 long
                    auto dist = [](V3 p, V3 q) {
                        return std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) +
                                         (p.z - q.z) * (p.z - q.z));
                    };
                    if (dist(v[i], v[j]) < e && dist(v[j], v[k]) < e && dist(v[i], v[k]) < e)
                        c.push_back(
                            Norm(V3{v[i].x + v[j].x + v[k].x, v[i].y + v[j].y + v[k].y, v[i].z + v[j].z + v[k].z}));
                }
    }
    return c;
}

const std::vector<V3>& DotCentres()
{
    static const std::vector<V3> c = BuildDotCentres();
    return c;
}

Rgba DotBall(V3 d)  // purple: large dots on the icosahedron's corners, small ones on its faces
{
    const auto& c = DotCentres();
    float ink = 0;
    for (size_t i = 0; i < c.size(); ++i) {
        float dp = Dot(d, c[i]);
        if (dp < 0.8f) continue;  // farther than 0.64 rad: outside every dot
        float ang = std::acos(std::min(dp, 1.0f));
        float r = i < 12 ? 0.30f : 0.15f;
        ink = std::max(ink, 1.0f - Smoothstep(r - 0.03f, r + 0.03f, ang));
    }
    return Gloss(PaleInked(kPurpleBody, ink, 0.55f), d);
}

Rgba MarbleBall(V3 d)  // white: marble with soft grey veins running across the ball
{
    float n = Fbm3(d.x * 1.6f + 3, d.y * 1.6f + 5, d.z * 1.6f, 5, 23);
    float m = Fbm3(d.x * 3.0f, d.y * 3.0f, d.z * 3.0f + 9, 4, 29);
    float s = std::sin(3.2f * (d.x * 1.1f + d.z * 1.9f + d.y * 0.6f) + 3.0f * n);
    float vein = std::pow(1.0f - std::fabs(s), 7.0f);
    float s2 = std::sin(5.0f * (d.y * 1.4f - d.z * 0.8f + d.x * 0.5f) + 4.0f * m);
    float vein2 = std::pow(1.0f - std::fabs(s2), 12.0f);
    float k = 0.98f + 0.02f * (m - 0.5f) - 0.22f * vein - 0.10f * vein2;
    return Gloss(MakeRgb(kWhiteBody.r * k, kWhiteBody.g * k, kWhiteBody.b * k), d);
}

Rgba JokerBall(V3 d)  // joker: seven rainbow gores, white polar caps with a golden star on top
{
    // The red and the violet gores face the camera at the start view.
    float lon = std::atan2(-d.x, d.y);
    float g = (lon + kPi) / (2 * kPi) * 7.0f;
    float gi = std::floor(g), gf = g - gi;
    Rgba gore = Hsv(gi / 7.0f, 0.78f, 1.0f);
    float r = std::sqrt(d.x * d.x + d.y * d.y);
    float seamWidth = 0.05f / std::max(r, 0.05f);
    float seam = 1.0f - Smoothstep(0.0f, seamWidth, std::min(gf, 1.0f - gf));
    Rgba c = Lerp(gore, MakeRgb(1, 1, 1), seam * 0.85f);
    float capEdge = Smoothstep(0.80f, 0.83f, std::fabs(d.z));
    c = Lerp(c, MakeRgb(1, 1, 1), capEdge);
    float ring = 1.0f - Smoothstep(0.0f, 0.012f, std::fabs(std::fabs(d.z) - 0.815f));
    c = Lerp(c, MakeRgb(0.55f, 0.45f, 0.65f), ring * 0.8f);
    // The star, drawn on the cap as seen from straight above (or below).
    float star = 1.0f;
    if (std::fabs(d.z) > 0.78f) star = SdStar(d.x, -d.y, 0, 0, 0.46f, 0.19f, 5, 0);  // a point away from the camera
    float starInk = (1.0f - Smoothstep(-0.01f, 0.01f, star)) * capEdge;
    c = Lerp(c, MakeRgb(1.0f, 0.80f, 0.16f), starInk);
    float outline = (1.0f - Smoothstep(0.0f, 0.018f, std::fabs(star))) * capEdge;
    c = Lerp(c, MakeRgb(0.75f, 0.42f, 0.05f), outline * 0.9f);
    return Gloss(c, d);
}

Image BallPicture(Rgba (*pattern)(V3))
{
    Image img(256, 256);
    Render(img, 2, [&](float u, float v) { return pattern(SphereDir(u, v)); });
    return img;
}

// ---------------------------------------------------------------------------------------------
// The symbol mode's balls: each kind's own ball with one symbol engraved on each polar cap, for
// players who cannot go by colour. The camera looks down on the top cap from about 24 degrees
// off the pole and the player may turn the table to any angle, so the symbols differ in shape
// under every turn (no square beside a diamond). Each is a dark groove with a lit rim: its
// luminance alone tells it apart, whatever the colour looks like to the player.
//
// A symbol is a signed distance on the cap's canvas: x toward +x (the rows, to the right at the
// start view), y toward +y (away from the camera), the canvas circle of radius 1 the cap.

const float kCapAngle = 0.95f;  // the cap's half angle, radians

float TriangleSymbol(float x, float y) { return SdPolygon(x, y, {0.0f, 0.86f, -0.80f, -0.52f, 0.80f, -0.52f}); }
float CrossSymbol(float x, float y)
{
    return std::min(SdBox(x, y, 0, 0, 0.80f, 0.21f, 0.04f), SdBox(x, y, 0, 0, 0.21f, 0.80f, 0.04f));
}
float RingSymbol(float x, float y) { return std::fabs(SdCircle(x, y, 0, 0, 0.58f)) - 0.19f; }
float StarSymbol(float x, float y) { return SdStar(x, y, 0, 0, 0.92f, 0.40f, 5, kPi); }
float BarSymbol(float x, float y) { return SdBox(x, y, 0, 0, 0.84f, 0.24f, 0.06f); }
float SquareSymbol(float x, float y) { return SdBox(x, y, 0, 0, 0.60f, 0.60f, 0.05f); }
float CrescentSymbol(float x, float y)
{
    return std::max(SdCircle(x, y, 0, 0, 0.78f), -SdCircle(x, y, 0.38f, 0.22f, 0.62f));
}
float HeartSymbol(float x, float y)
{
    float lobes = std::min(SdCircle(x, y, -0.36f, 0.26f, 0.40f), SdCircle(x, y, 0.36f, 0.26f, 0.40f));
    return std::min(lobes, SdPolygon(x, y, {-0.73f, 0.12f, 0.73f, 0.12f, 0.0f, -0.84f}));
}

struct SymbolLook {
    Rgba (*pattern)(V3);  // the kind's own ball
    Rgba body;            // its plain colour, on which the symbol sits
    float (*symbol)(float, float);
};

Rgba JokerBaseBall(V3 d)  // the joker's gores without its caps and star: the symbol takes the cap
{
    float lon = std::atan2(-d.x, d.y);
    float g = (lon + kPi) / (2 * kPi) * 7.0f;
    float gi = std::floor(g), gf = g - gi;
    Rgba gore = Hsv(gi / 7.0f, 0.78f, 1.0f);
    float r = std::sqrt(d.x * d.x + d.y * d.y);
    float seam = 1.0f - Smoothstep(0.0f, 0.05f / std::max(r, 0.05f), std::min(gf, 1.0f - gf));
    return Gloss(Lerp(gore, MakeRgb(1, 1, 1), seam * 0.85f), d);
}

Rgba SymbolBall(const SymbolLook& look, V3 d)
{
    Rgba c = look.pattern(d);
    const float s = std::sin(kCapAngle);
    const float x = d.x / s, y = (d.z >= 0 ? d.y : -d.y) / s;  // the bottom cap seen from below
    const float r = std::hypot(x, y);
    if (r > 1.2f || std::fabs(d.z) < 0.5f) return c;
    const float pw = 0.035f;
    // The cap: the plain body colour, paler, so that nothing of the pattern runs into the
    // symbol and the groove is dark against it on every ball.
    const Rgba plate = Gloss(Lerp(look.body, MakeRgb(1, 1, 1), 0.3f), d);
    c = Lerp(c, plate, Cover(r - 1.04f, 0.10f));
    const float sd = look.symbol(x, y);
    c = Lerp(c, Lerp(plate, MakeRgb(1, 1, 1), 0.7f), Cover(sd - 0.13f, pw));  // the lit rim
    const float floor = 0.10f + 0.08f * Smoothstep(0.0f, -0.25f, sd);         // the groove
    return Lerp(c, Scale(plate, floor), Cover(sd, pw));
}

const SymbolLook kSymbolLooks[8] = {
    {GenericBall, MakeRgb(1, 1, 1), TriangleSymbol},  // ORANGE
    {SwirlBall, kGreenBody, CrossSymbol},             // GREEN
    {WaveBall, kBlueBody, RingSymbol},                // BLUE
    {GenericBall, MakeRgb(1, 1, 1), StarSymbol},      // YELLOW
    {GenericBall, MakeRgb(1, 1, 1), BarSymbol},       // PEACH
    {DotBall, kPurpleBody, SquareSymbol},             // PURPLE
    {MarbleBall, kWhiteBody, CrescentSymbol},         // WHITE
    {JokerBaseBall, MakeRgb(1, 1, 1), HeartSymbol},   // JOKER
};
const char* const kSymbolNames[8] = {"triangle", "cross", "ring", "star", "bar", "square", "crescent", "heart"};

Image SymbolBallPicture(const SymbolLook& look)
{
    Image img(256, 256);
    Render(img, 3, [&](float u, float v) { return SymbolBall(look, SphereDir(u, v)); });
    return img;
}

// ---------------------------------------------------------------------------------------------
// The table. One picture covers 3 x 3 fields; the normal map covers one field. Each field is a
// slate tile whose edges fall away in a bevel into a narrow groove.

const float kBevel = 0.075f;   // bevel width, in fields
const float kGroove = 0.012f;  // flat groove floor at the edge, in fields
const float kDepth = 0.060f;   // height of the tile above the groove, in fields

float TileHeight(float fu, float fv)  // fu, fv in [0, 1) within one field
{
    float ex = std::min(fu, 1.0f - fu), ey = std::min(fv, 1.0f - fv);
    float e = std::min(ex, ey);
    return kDepth * Smoothstep(kGroove, kGroove + kBevel, e);
}

V3 TileNormal(float X, float Y)
{
    const float h = 0.002f;
    auto H = [](float x, float y) { return TileHeight(x - std::floor(x), y - std::floor(y)); };
    float dx = (H(X + h, Y) - H(X - h, Y)) / (2 * h);
    float dy = (H(X, Y + h) - H(X, Y - h)) / (2 * h);
    return Norm(V3{-dx, -dy, 1.0f});
}

// Slate colour at picture position (u, v) of the 3 x 3 table picture; X, Y in fields.
Rgba Slate(float u, float v, float X, float Y, Rgba base)
{
    float n = TileFbm(u * 6, v * 6, 6, 5, 101);
    float w = std::fabs(TileFbm(u * 3 + 0.37f, v * 3, 3, 4, 202) * 2 - 1);
    float vein = 1.0f - Smoothstep(0.0f, 0.018f, w);
    float grain = TileNoise(u * 128, v * 128, 128, 303) - 0.5f;
    int fx = int(std::floor(X)) % 3, fy = int(std::floor(Y)) % 3;
    // Each of the nine fields of the picture has its own shade; toward the groove all shades
    // meet, so a field edge (and the picture's own edge) joins tiles of the same stone.
    float fu = X - std::floor(X), fv = Y - std::floor(Y);
    float e = std::min(std::min(fu, 1 - fu), std::min(fv, 1 - fv));
    float tone =
        Mix(0.98f, 0.93f + 0.10f * Hash01(uint32_t(fx), uint32_t(fy), 7), Smoothstep(0.0f, kGroove + kBevel, e));
    float k = tone * (0.84f + 0.32f * n + 0.06f * grain);
    Rgba c = MakeRgb(base.r * k, base.g * k, base.b * k);
    c.r += 0.06f * base.r * vein;
    c.g += 0.06f * base.g * vein;
    c.b += 0.06f * base.b * vein;
    return c;
}

float Groove(float X, float Y)  // darkening in the groove between tiles (ambient occlusion)
{
    float fu = X - std::floor(X), fv = Y - std::floor(Y);
    float e = std::min(std::min(fu, 1 - fu), std::min(fv, 1 - fv));
    return 1.0f - 0.45f * (1.0f - Smoothstep(0.0f, kGroove + kBevel * 0.6f, e));
}

Image TablePicture(bool bakedLight)
{
    const V3 light = Norm(V3{-0.8f, -0.8f, 1.4f});
    const float flat = light.z;
    // Both variants look like the same deep teal slate once lit. The plain one is lit per
    // vertex by a warm light that keeps little blue; the bump-mapped one is multiplied over
    // per-pixel N.L of a paler light that fades toward the far corner, so it is brighter.
    const Rgba base = bakedLight ? MakeRgb(0.23f, 0.33f, 0.48f) : MakeRgb(0.35f, 0.46f, 0.53f);
    // The stone varies slowly: one sample per texel. The bevels and grooves are sharp: those
    // are sampled 3 x 3 per texel.
    Image slate(256, 256);
    ParallelRows(256, [&](int y) {
        for (int x = 0; x < 256; ++x) {
            float u = (x + 0.5f) / 256, v = (y + 0.5f) / 256;
            slate.At(x, y) = Slate(u, v, 3 * u, 3 * (1 - v), base);
        }
    });
    Image shade(256, 256);
    Render(shade, 3, [&](float u, float v) {
        float X = 3 * u, Y = 3 * (1 - v);  // v runs down the picture; y runs up the table
        float k = Groove(X, Y);
        if (bakedLight) {
            V3 n = TileNormal(X, Y);
            k *= std::clamp(1.0f + 1.6f * (Dot(n, light) - flat), 0.35f, 1.6f);
        } else {
            k = 0.55f + 0.45f * k;  // the normal map lights the bevel; this only deepens the groove
        }
        return MakeRgb(k, k, k);
    });
    Image img(256, 256);
    for (size_t i = 0; i < img.px.size(); ++i) {
        const Rgba& c = slate.px[i];
        float k = shade.px[i].r;
        img.px[i] = MakeRgb(Clamp01(c.r * k), Clamp01(c.g * k), Clamp01(c.b * k));
    }
    return img;
}

Image NormalMapPicture()
{
    Image img(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            V3 s{0, 0, 0};
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    float X = (x + (i + 0.5f) / 4) / 256, Y = 1 - (y + (j + 0.5f) / 4) / 256;
                    V3 n = TileNormal(X, Y);
                    s.x += n.x;
                    s.y += n.y;
                    s.z += n.z;
                }
            V3 n = Norm(s);
            // Red x (along the rows), green y (along the columns), blue z, each from [-1, 1].
            img.At(x, y) = MakeRgb(n.x * 0.5f + 0.5f, n.y * 0.5f + 0.5f, n.z * 0.5f + 0.5f);
        }
    return img;
}

Image ShadowPicture()
{
    Image img(256, 256);
    Render(img, 2, [](float u, float v) {
        float r = std::hypot(u - 0.5f, v - 0.5f);
        float k = 1.0f - Smoothstep(0.10f, 0.47f, r);
        float s = 1.0f - 0.62f * std::pow(k, 1.2f);
        return MakeRgb(s, s, s);
    });
    return img;
}

Image SparkPicture(bool rays)
{
    Image img(128, 128);
    Render(img, 3, [&](float u, float v) {
        float x = (u - 0.5f) * 2, y = (v - 0.5f) * 2;  // -1..1 across the sprite
        float r = std::hypot(x, y);
        float window = 1.0f - Smoothstep(0.72f, 0.98f, r);
        float k;
        if (!rays) {
            k = std::exp(-(r * r) / (0.20f * 0.20f)) + 0.45f * std::exp(-(r * r) / (0.45f * 0.45f));
        } else {
            k = std::exp(-(r * r) / (0.11f * 0.11f)) + 0.32f * std::exp(-(r * r) / (0.36f * 0.36f));
            auto ray = [&](float ax, float ay, float len, float width) {
                float along = std::fabs(x * ax + y * ay), across = std::fabs(x * ay - y * ax);
                return std::exp(-(across * across) / (width * width)) * std::pow(Clamp01(1 - along / len), 1.6f);
            };
            const float d = 0.70710678f;
            k += 0.95f * std::max(ray(1, 0, 0.95f, 0.035f), ray(0, 1, 0.95f, 0.035f));
            k += 0.55f * std::max(ray(d, d, 0.62f, 0.028f), ray(d, -d, 0.62f, 0.028f));
        }
        k = Clamp01(k) * window;
        return MakeRgb(k, k, k * 0.96f);
    });
    return img;
}

// ---------------------------------------------------------------------------------------------
// Screen bitmaps: glowing line icons on black (the overlay adds them onto the scene).

using Shape = std::function<float(float, float)>;

struct ButtonLook {
    Rgba ink;
    Rgba ring;
    Rgba glow;
    Rgba fill;
    Rgba accent;  // crosses and slashes of the "off" buttons
};
const ButtonLook kBright{MakeRgb(1.0f, 0.84f, 0.40f), MakeRgb(0.95f, 0.70f, 0.25f), Rgba{1.0f, 0.62f, 0.18f, 0.55f},
                         MakeRgb(0.10f, 0.07f, 0.03f), MakeRgb(1.0f, 0.38f, 0.30f)};
const ButtonLook kGrey{MakeRgb(0.62f, 0.62f, 0.64f), MakeRgb(0.42f, 0.42f, 0.44f), Rgba{0.5f, 0.5f, 0.52f, 0.18f},
                       MakeRgb(0.05f, 0.05f, 0.05f), MakeRgb(0.62f, 0.62f, 0.64f)};

Image Button(const ButtonLook& look, const Shape& symbol, const Shape& accent = nullptr)
{
    Image img(128, 128, MakeRgb(0, 0, 0));
    Shape disc = [](float u, float v) { return SdCircle(u, v, 0.5f, 0.5f, 0.44f); };
    Shape ring = [](float u, float v) { return std::fabs(SdCircle(u, v, 0.5f, 0.5f, 0.425f)) - 0.022f; };
    Paint(img, disc, look.fill);
    Glow(img, ring, Scale(look.glow, 0.6f), 0.018f);
    Paint(img, ring, look.ring);
    Glow(img, symbol, look.glow, 0.03f);
    Paint(img, symbol, look.ink);
    if (accent) {
        Glow(img, accent, Rgba{look.accent.r, look.accent.g, look.accent.b, look.glow.a}, 0.025f);
        Paint(img, accent, look.accent);
    }
    return img;
}

float Union(float a, float b) { return std::min(a, b); }

float NewGameShape(float u, float v)
{
    // A circular arrow: an open arc with an arrowhead at its end.
    float arc = SdArc(u, v, 0.5f, 0.5f, 0.2f, -1.2f, 3.9f, 0.038f);
    float a = 3.9f;
    float ex = 0.5f + 0.2f * std::cos(a), ey = 0.5f + 0.2f * std::sin(a);
    float tx = -std::sin(a), ty = std::cos(a);  // tangent along the arc's direction
    float nx = std::cos(a), ny = std::sin(a);
    std::vector<float> head = {ex + tx * 0.12f, ey + ty * 0.12f, ex + nx * 0.10f,
                               ey + ny * 0.10f, ex - nx * 0.10f, ey - ny * 0.10f};
    return Union(arc, SdPolygon(u, v, head));
}

float CloseShape(float u, float v)
{
    return Union(SdSegment(u, v, 0.35f, 0.35f, 0.65f, 0.65f, 0.045f),
                 SdSegment(u, v, 0.65f, 0.35f, 0.35f, 0.65f, 0.045f));
}

float TrophyShape(float u, float v)
{
    float bowl = std::max(SdCircle(u, v, 0.5f, 0.31f, 0.17f), 0.31f - v);
    float rim = SdBox(u, v, 0.5f, 0.305f, 0.17f, 0.018f);
    float left = SdArc(u, v, 0.335f, 0.37f, 0.075f, kPi * 0.5f, kPi * 1.5f, 0.02f);
    float right = SdArc(u, v, 0.665f, 0.37f, 0.075f, -kPi * 0.5f, kPi * 0.5f, 0.02f);
    float stem = SdBox(u, v, 0.5f, 0.55f, 0.028f, 0.07f);
    float foot = SdBox(u, v, 0.5f, 0.65f, 0.13f, 0.035f, 0.015f);
    float star = SdStar(u, v, 0.5f, 0.36f, 0.07f, 0.03f, 5, 0);
    float cup = Union(Union(bowl, rim), Union(Union(left, right), Union(stem, foot)));
    return std::max(cup, -star);  // the star is cut out of the cup
}

float SpeakerShape(float u, float v, float dx)
{
    std::vector<float> cone = {0.27f + dx, 0.42f, 0.36f + dx, 0.42f, 0.49f + dx, 0.29f,
                               0.49f + dx, 0.71f, 0.36f + dx, 0.58f, 0.27f + dx, 0.58f};
    return SdPolygon(u, v, cone) - 0.012f;
}

float SoundShape(float u, float v)
{
    float s = SpeakerShape(u, v, -0.04f);
    for (int k = 0; k < 3; ++k) s = Union(s, SdArc(u, v, 0.47f, 0.5f, 0.09f + 0.075f * k, -0.75f, 0.75f, 0.024f));
    return s;
}

float SoundOffSpeaker(float u, float v) { return SpeakerShape(u, v, -0.06f); }
float SoundOffCross(float u, float v)
{
    return Union(SdSegment(u, v, 0.58f, 0.42f, 0.74f, 0.58f, 0.03f),
                 SdSegment(u, v, 0.74f, 0.42f, 0.58f, 0.58f, 0.03f));
}

float Ellipse(float u, float v, float cx, float cy, float rx, float ry, float rot)
{
    float c = std::cos(rot), s = std::sin(rot);
    float x = (u - cx) * c + (v - cy) * s, y = -(u - cx) * s + (v - cy) * c;
    float k = std::hypot(x / rx, y / ry);
    return (k - 1.0f) * std::min(rx, ry);
}

float MusicShape(float u, float v)
{
    float h1 = Ellipse(u, v, 0.37f, 0.66f, 0.075f, 0.055f, -0.35f);
    float h2 = Ellipse(u, v, 0.63f, 0.61f, 0.075f, 0.055f, -0.35f);
    float s1 = SdSegment(u, v, 0.435f, 0.65f, 0.435f, 0.31f, 0.018f);
    float s2 = SdSegment(u, v, 0.695f, 0.60f, 0.695f, 0.26f, 0.018f);
    std::vector<float> beam = {0.417f, 0.30f, 0.713f, 0.245f, 0.713f, 0.315f, 0.417f, 0.37f};
    return Union(Union(Union(h1, h2), Union(s1, s2)), SdPolygon(u, v, beam));
}

float MusicOffSlash(float u, float v) { return SdSegment(u, v, 0.27f, 0.27f, 0.73f, 0.73f, 0.03f); }

float UndoShape(float u, float v)
{
    // A hooked arrow turning back: out to the right along the top, round, and back to the left
    // along the bottom, its head pointing left at the top.
    float top = SdSegment(u, v, 0.37f, 0.40f, 0.56f, 0.40f, 0.038f);
    float bend = SdArc(u, v, 0.56f, 0.52f, 0.12f, -kPi * 0.5f, kPi * 0.5f, 0.038f);
    float tail = SdSegment(u, v, 0.56f, 0.64f, 0.42f, 0.64f, 0.038f);
    std::vector<float> head = {0.25f, 0.40f, 0.39f, 0.29f, 0.39f, 0.51f};
    return Union(Union(top, bend), Union(tail, SdPolygon(u, v, head)));
}

// The launch button: a fireball flying up an arc, its sparks left behind.
Image LaunchButton()
{
    Image img(128, 128, MakeRgb(0, 0, 0));
    Shape disc = [](float u, float v) { return SdCircle(u, v, 0.5f, 0.5f, 0.44f); };
    Shape ring = [](float u, float v) { return std::fabs(SdCircle(u, v, 0.5f, 0.5f, 0.425f)) - 0.022f; };
    Paint(img, disc, MakeRgb(0.12f, 0.04f, 0.02f));
    Glow(img, ring, Rgba{1.0f, 0.35f, 0.1f, 0.4f}, 0.02f);
    Paint(img, ring, MakeRgb(1.0f, 0.50f, 0.18f));
    // The path: a quarter circle from the lower left to the ball.
    for (int k = 0; k < 6; ++k) {
        float t = k / 6.0f;  // along a curve from the lower left up to the ball
        float cx = (1 - t) * (1 - t) * 0.22f + 2 * (1 - t) * t * 0.26f + t * t * 0.50f;
        float cy = (1 - t) * (1 - t) * 0.80f + 2 * (1 - t) * t * 0.52f + t * t * 0.50f;
        float r = 0.016f + 0.007f * k;
        Shape spark = [=](float u, float v) { return SdCircle(u, v, cx, cy, r); };
        Glow(img, spark, Rgba{1.0f, 0.4f, 0.1f, 0.5f}, 0.02f);
        Paint(img, spark, Lerp(MakeRgb(1.0f, 0.45f, 0.1f), MakeRgb(1.0f, 0.8f, 0.3f), t));
    }
    std::vector<float> flame = {0.40f, 0.56f, 0.58f, 0.36f, 0.70f, 0.42f, 0.62f, 0.50f};
    Shape tail = [=](float u, float v) { return SdPolygon(u, v, flame) - 0.03f; };
    Glow(img, tail, Rgba{1.0f, 0.3f, 0.05f, 0.6f}, 0.04f);
    Paint(img, tail, MakeRgb(1.0f, 0.42f, 0.08f));
    Shape ball = [](float u, float v) { return SdCircle(u, v, 0.64f, 0.40f, 0.12f); };
    Glow(img, ball, Rgba{1.0f, 0.55f, 0.15f, 0.8f}, 0.05f);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            float u = (x + 0.5f) / 128, v = (y + 0.5f) / 128;
            float k = Cover(ball(u, v), 1.0f / 128);
            if (k <= 0) continue;
            float r = std::hypot(u - 0.61f, v - 0.37f) / 0.15f;
            Rgba c = Lerp(MakeRgb(1.0f, 0.97f, 0.75f), MakeRgb(1.0f, 0.45f, 0.08f), Clamp01(r));
            img.At(x, y) = Lerp(img.At(x, y), c, k);
        }
    return img;
}

// A shaded ball for the logo and the icons: colour c, light from the upper left.
Rgba ShadedBall(float u, float v, float cx, float cy, float r, Rgba c, float pw, float& cover)
{
    float d = SdCircle(u, v, cx, cy, r);
    cover = Cover(d, pw);
    float x = (u - cx) / r, y = (v - cy) / r;
    float z = std::sqrt(std::max(0.0f, 1 - x * x - y * y));
    V3 n{x, y, z};
    V3 l = Norm(V3{-0.5f, -0.6f, 0.8f});
    float diff = std::max(0.0f, Dot(n, l));
    float specular = std::pow(std::max(0.0f, Dot(Norm(V3{l.x, l.y, l.z + 1}), n)), 40.0f);
    float k = 0.28f + 0.82f * diff;
    return MakeRgb(Clamp01(c.r * k + specular * 0.9f), Clamp01(c.g * k + specular * 0.9f),
                   Clamp01(c.b * k + specular * 0.9f));
}

const Rgba kBallColours[7] = {MakeRgb(1.0f, 0.50f, 0.25f), MakeRgb(0.67f, 1.0f, 0.39f), MakeRgb(0.47f, 0.71f, 1.0f),
                              MakeRgb(1.0f, 0.94f, 0.0f),  MakeRgb(1.0f, 0.75f, 0.50f), MakeRgb(1.0f, 0.47f, 1.0f),
                              MakeRgb(0.85f, 0.85f, 0.85f)};

Image LogoPicture(const Font& logoFont)
{
    // The game places the logo's square partly off screen: about a third of it above the top
    // edge and a few per cent beyond the left edge. Everything is drawn in the rest.
    Image img(256, 256, MakeRgb(0, 0, 0));
    // The quill: a feather laid across behind the balls.
    Shape vane = [](float u, float v) {
        float ax = 0.12f, ay = 0.60f, bx = 0.90f, by = 0.37f;
        float dx = bx - ax, dy = by - ay, len = std::hypot(dx, dy);
        float t = ((u - ax) * dx + (v - ay) * dy) / (len * len);
        float off = ((u - ax) * -dy + (v - ay) * dx) / len;
        float half = 0.05f * std::sin(kPi * Clamp01((t - 0.2f) / 0.8f)) * (t > 0.2f ? 1.0f : 0.0f);
        float bow = 0.018f * std::sin(kPi * Clamp01(t));
        float d = std::fabs(off - bow) - half;
        return std::max(d, std::max(-t, t - 1) * len);
    };
    Shape shaft = [](float u, float v) { return SdSegment(u, v, 0.09f, 0.625f, 0.88f, 0.375f, 0.005f); };
    Glow(img, vane, Rgba{0.9f, 0.75f, 0.45f, 0.22f}, 0.02f);
    Paint(img, vane, Rgba{0.80f, 0.76f, 0.66f, 0.75f});
    Paint(img, shaft, MakeRgb(1.0f, 0.92f, 0.65f));
    // Five balls in a row: the line the game is about, on a gentle arc.
    const int order[5] = {0, 1, 2, 3, 5};
    ParallelRows(256, [&](int y) {
        for (int x = 0; x < 256; ++x) {
            float u = (x + 0.5f) / 256, v = (y + 0.5f) / 256;
            for (int k = 0; k < 5; ++k) {
                float cx = 0.20f + 0.155f * k, cy = 0.50f + 0.012f * (k - 2) * (k - 2);
                float cover;
                Rgba c = ShadedBall(u, v, cx, cy, 0.066f, kBallColours[order[k]], 1.0f / 256, cover);
                if (cover > 0) img.At(x, y) = Lerp(img.At(x, y), c, cover);
            }
        }
    });
    // The name.
    Font& f = const_cast<Font&>(logoFont);
    int size = 60;
    for (; size > 10; --size) {
        f.SetPixelSize(size);
        if (f.TextWidth("QUILLMOOR") <= 228) break;
    }
    int w = f.TextWidth("QUILLMOOR");
    Image text(256, 256, Rgba{0, 0, 0, 0});
    const int baseline = 206;
    f.Draw(text, "QUILLMOOR", 8 + (248 - w) / 2, baseline, MakeRgb(1, 1, 1));
    // Soft glow under the letters, then the letters in a gold gradient.
    Image glow = text.Resized(64, 64).Resized(256, 256);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            Rgba& p = img.At(x, y);
            float g = glow.At(x, y).a * 0.9f;
            p.r += 0.9f * g;
            p.g += 0.45f * g;
            p.b += 0.1f * g;
            float k = text.At(x, y).a;
            float t = Clamp01((y - (baseline - 34.0f)) / 34.0f);
            Rgba gold = Lerp(MakeRgb(1.0f, 0.95f, 0.70f), MakeRgb(1.0f, 0.62f, 0.18f), t);
            p = Lerp(p, gold, k);
        }
    Shape line = [](float u, float v) { return SdSegment(u, v, 0.14f, 0.885f, 0.90f, 0.885f, 0.004f); };
    Glow(img, line, Rgba{1.0f, 0.6f, 0.2f, 0.5f}, 0.015f);
    Paint(img, line, MakeRgb(1.0f, 0.8f, 0.4f));
    for (auto& p : img.px) {
        p.r = Clamp01(p.r);
        p.g = Clamp01(p.g);
        p.b = Clamp01(p.b);
        p.a = 1;
    }
    return img;
}

Image MousePicture()
{
    Image img(64, 64, MakeRgb(0, 0, 0));
    std::vector<float> arrow = {0.04f, 0.03f, 0.04f, 0.78f, 0.23f, 0.61f, 0.36f,
                                0.90f, 0.48f, 0.85f, 0.35f, 0.57f, 0.60f, 0.57f};
    Shape outer = [=](float u, float v) { return SdPolygon(u, v, arrow); };
    Shape inner = [=](float u, float v) { return SdPolygon(u, v, arrow) + 0.05f; };
    Paint(img, outer, MakeRgb(1.0f, 0.70f, 0.25f));
    Paint(img, inner, MakeRgb(1.0f, 0.97f, 0.88f));
    return img;
}

Image UnderlinePicture()
{
    Image img(256, 32, MakeRgb(0, 0, 0));
    Render(img, 2, [](float u, float v) {
        float across = std::fabs(v - 0.5f) * 32;  // pixels from the middle row
        float along = 1.0f - Smoothstep(0.35f, 0.5f, std::fabs(u - 0.5f));
        float k = (std::exp(-across * across / 2.0f) + 0.35f * std::exp(-across / 5.0f)) * along;
        return MakeRgb(Clamp01(k), Clamp01(k * 0.75f), Clamp01(k * 0.35f));
    });
    return img;
}

Picture Plain(const std::string& file, const std::string& what, Image img, bool sphere = false)
{
    Picture p;
    p.file = file;
    p.what = what;
    p.shown = img;
    p.stored = std::move(img);
    p.sphere = sphere;
    return p;
}

Picture Screen(const std::string& file, const std::string& what, Image img)
{
    Picture p;
    p.file = file;
    p.what = what;
    p.stored = img.MirroredLeftRight();  // the overlay shows screen bitmaps mirrored
    p.shown = std::move(img);
    p.screenBitmap = true;
    return p;
}

}  // namespace

std::vector<Picture> MakePictures(const Font& glyphs, const Font& logoFont, std::string& error)
{
    std::vector<Picture> out;
    Image fontSheet;
    if (!FontSheetPicture(glyphs, fontSheet, error)) return out;
    out.push_back(
        Plain(kTextureFiles[TEX_TABLE], "table surface under the bump lighting (3 x 3 fields)", TablePicture(false)));
    out.push_back(Plain(kTextureFiles[TEX_SHADOW], "soft round ball shadow, white outside", ShadowPicture()));
    out.push_back(Plain(kTextureFiles[TEX_STAR1], "soft glow spark: burning ball and fire trail", SparkPicture(false)));
    out.push_back(Plain(kTextureFiles[TEX_STAR2], "rayed star spark: bursting balls", SparkPicture(true)));
    out.push_back(Plain(kTextureFiles[TEX_FONT], "font: ASCII, Latin-1, Latin Extended-A", std::move(fontSheet)));
    out.push_back(
        Plain(kTextureFiles[TEX_BALL], "generic pearl ball (orange, yellow, peach)", BallPicture(GenericBall), true));
    out.push_back(Plain(kTextureFiles[TEX_BLUE_BALL], "blue ball: rippling bands", BallPicture(WaveBall), true));
    out.push_back(Plain(kTextureFiles[TEX_WHITE_BALL], "white ball: veined marble", BallPicture(MarbleBall), true));
    out.push_back(Plain(kTextureFiles[TEX_GREEN_BALL], "green ball: swirl", BallPicture(SwirlBall), true));
    out.push_back(Plain(kTextureFiles[TEX_PURPLE_BALL], "purple ball: dots", BallPicture(DotBall), true));
    out.push_back(
        Plain(kTextureFiles[TEX_JOKER_BALL], "joker: rainbow gores, star caps", BallPicture(JokerBall), true));
    out.push_back(Plain(kNormalMapFile, "normal map of one field: raised tile, bevelled", NormalMapPicture()));
    out.push_back(Plain(kPlainTableFile, "table surface with baked light (no bump mapping)", TablePicture(true)));
    out.push_back(Screen(kTextureFiles[TEX_LAUNCH], "launch button", LaunchButton()));
    out.push_back(Screen(kTextureFiles[TEX_NEWGAME], "new game, hovered", Button(kBright, NewGameShape)));
    out.push_back(Screen(kTextureFiles[TEX_NEWGAME_GRAY], "new game, at rest", Button(kGrey, NewGameShape)));
    out.push_back(Screen(kTextureFiles[TEX_GAMEOVER], "close, hovered", Button(kBright, CloseShape)));
    out.push_back(Screen(kTextureFiles[TEX_GAMEOVER_GRAY], "close, at rest", Button(kGrey, CloseShape)));
    out.push_back(Screen(kTextureFiles[TEX_HISCORE], "hi-score, hovered", Button(kBright, TrophyShape)));
    out.push_back(Screen(kTextureFiles[TEX_HISCORE_GRAY], "hi-score, at rest", Button(kGrey, TrophyShape)));
    out.push_back(Screen(kTextureFiles[TEX_UNDERLINE], "underline glow (loaded, unused)", UnderlinePicture()));
    out.push_back(Screen(kTextureFiles[TEX_LOGO], "logo", LogoPicture(logoFont)));
    out.push_back(Screen(kTextureFiles[TEX_MOUSE], "full-screen pointer, hot spot top-left", MousePicture()));
    out.push_back(Screen(kTextureFiles[TEX_SOUND], "sound on, hovered", Button(kBright, SoundShape)));
    out.push_back(Screen(kTextureFiles[TEX_SOUND_GRAY], "sound on, at rest", Button(kGrey, SoundShape)));
    out.push_back(
        Screen(kTextureFiles[TEX_SOUND_OFF], "sound off, hovered", Button(kBright, SoundOffSpeaker, SoundOffCross)));
    out.push_back(
        Screen(kTextureFiles[TEX_SOUND_OFF_GRAY], "sound off, at rest", Button(kGrey, SoundOffSpeaker, SoundOffCross)));
    out.push_back(Screen(kTextureFiles[TEX_MUSIC], "music on, hovered", Button(kBright, MusicShape)));
    out.push_back(Screen(kTextureFiles[TEX_MUSIC_GRAY], "music on, at rest", Button(kGrey, MusicShape)));
    out.push_back(
        Screen(kTextureFiles[TEX_MUSIC_OFF], "music off, hovered", Button(kBright, MusicShape, MusicOffSlash)));
    out.push_back(
        Screen(kTextureFiles[TEX_MUSIC_OFF_GRAY], "music off, at rest", Button(kGrey, MusicShape, MusicOffSlash)));
    const char* const kinds[8] = {"orange", "green", "blue", "yellow", "peach", "purple", "white", "joker"};
    for (int k = 0; k < 8; ++k)
        out.push_back(Plain(kTextureFiles[TEX_SYMBOL_ORANGE + k],
                            std::string("symbol mode, ") + kinds[k] + ": " + kSymbolNames[k],
                            SymbolBallPicture(kSymbolLooks[k]), true));
    out.push_back(Screen(kTextureFiles[TEX_UNDO], "undo, hovered", Button(kBright, UndoShape)));
    out.push_back(Screen(kTextureFiles[TEX_UNDO_GRAY], "undo, at rest", Button(kGrey, UndoShape)));
    return out;
}

// ---------------------------------------------------------------------------------------------
// Program icons, drawn at each size from the same shapes so the small ones stay sharp.

Image GameIcon(int size)
{
    Image img(size, size, Rgba{0, 0, 0, 0});
    const float pw = 1.0f / size;
    const int n = size <= 32 ? 4 : 2;
    Render(img, n, [&](float u, float v) {
        float board = SdBox(u, v, 0.5f, 0.5f, 0.45f, 0.45f, 0.11f);
        float cover = Cover(board, pw * 0.6f);
        if (cover <= 0) return Rgba{0, 0, 0, 0};
        // Slate board with a light rim and a 3 x 3 grid of grooves.
        float t = Clamp01((u + v) * 0.5f);
        Rgba c = Lerp(MakeRgb(0.36f, 0.47f, 0.60f), MakeRgb(0.16f, 0.22f, 0.30f), t);
        float rim = 1.0f - Smoothstep(0.0f, 0.035f, -board);
        c = Lerp(c, MakeRgb(0.62f, 0.72f, 0.82f), rim * 0.7f);
        for (int k = 1; k < 3; ++k) {
            float g = 0.05f + 0.9f * k / 3.0f;
            float line = std::min(std::fabs(u - g), std::fabs(v - g));
            float groove = 1.0f - Smoothstep(0.006f, 0.006f + std::max(pw, 0.01f), line);
            if (-board > 0.03f) c = Lerp(c, MakeRgb(0.08f, 0.11f, 0.16f), groove * 0.8f);
        }
        // Three balls in a diagonal line: orange, green, blue.
        const Rgba cols[3] = {kBallColours[0], kBallColours[1], kBallColours[2]};
        for (int k = 0; k < 3; ++k) {
            float cx = 0.05f + 0.9f * (k + 0.5f) / 3.0f, cy = 0.05f + 0.9f * (2.5f - k) / 3.0f;
            float bc;
            Rgba b = ShadedBall(u, v, cx, cy, 0.125f, cols[k], pw * 0.8f, bc);
            float sh = Cover(SdCircle(u, v, cx + 0.025f, cy + 0.03f, 0.125f), 0.04f) * 0.5f;
            c = Lerp(c, MakeRgb(0.05f, 0.07f, 0.1f), sh);
            c = Lerp(c, b, bc);
        }
        c.a = cover;
        return c;
    });
    return img;
}

Image SetupIcon(int size)
{
    Image img(size, size, Rgba{0, 0, 0, 0});
    const float pw = 1.0f / size;
    const int n = size <= 32 ? 4 : 2;
    Render(img, n, [&](float u, float v) {
        Rgba c{0, 0, 0, 0};
        auto over = [&](Rgba src, float k) {
            c.r = Mix(c.r, src.r, k);
            c.g = Mix(c.g, src.g, k);
            c.b = Mix(c.b, src.b, k);
            c.a = k + c.a * (1 - k);
        };
        // The monitor: bezel, screen, neck and foot.
        over(MakeRgb(0.25f, 0.27f, 0.30f), Cover(SdBox(u, v, 0.5f, 0.76f, 0.22f, 0.045f, 0.03f), pw));
        over(MakeRgb(0.32f, 0.34f, 0.38f), Cover(SdBox(u, v, 0.5f, 0.66f, 0.06f, 0.08f), pw));
        float bezel = SdBox(u, v, 0.5f, 0.42f, 0.44f, 0.31f, 0.06f);
        over(MakeRgb(0.18f, 0.19f, 0.22f), Cover(bezel, pw));
        float screen = SdBox(u, v, 0.5f, 0.42f, 0.37f, 0.245f, 0.025f);
        float t = Clamp01((v - 0.17f) / 0.5f);
        over(Lerp(MakeRgb(0.22f, 0.45f, 0.75f), MakeRgb(0.08f, 0.16f, 0.34f), t), Cover(screen, pw));
        // A ball on the screen.
        float bc;
        Rgba b = ShadedBall(u, v, 0.36f, 0.43f, 0.13f, kBallColours[0], pw, bc);
        over(b, bc);
        // A gear at the lower right: the settings.
        float gx = u - 0.72f, gy = v - 0.66f;
        float r = std::hypot(gx, gy), a = std::atan2(gy, gx);
        float teeth = 0.035f * Smoothstep(-0.3f, 0.3f, std::cos(a * 8.0f));
        float gear = std::max(r - (0.165f + teeth), -(r - 0.06f));
        over(MakeRgb(0.08f, 0.06f, 0.03f), Cover(gear - 0.018f, pw));
        float shade = 0.85f + 0.3f * Clamp01(-(gx + gy) * 3.0f);
        over(MakeRgb(Clamp01(1.0f * shade), Clamp01(0.74f * shade), Clamp01(0.25f * shade)), Cover(gear, pw));
        return c;
    });
    return img;
}

Image BallPreview(const Image& texture, Rgba tint, int size)
{
    // The game's camera looks down at about 66 degrees; light comes from a high corner.
    Image img(size, size, MakeRgb(0.12f, 0.14f, 0.17f));
    const float el = 66.0f * kPi / 180.0f;
    const V3 fwd{0, std::cos(el), -std::sin(el)};  // view direction
    const V3 up{0, std::sin(el), std::cos(el)};    // screen up in table space
    const V3 right{1, 0, 0};
    const V3 light = Norm(V3{-0.6f, -0.9f, 1.2f});
    Render(img, 2, [&](float u, float v) {
        float x = (u - 0.5f) * 2.2f, y = (0.5f - v) * 2.2f;
        float rr = x * x + y * y;
        if (rr >= 1) return MakeRgb(0.12f, 0.14f, 0.17f);
        float z = std::sqrt(1 - rr);  // toward the eye
        V3 n{right.x * x + up.x * y - fwd.x * z, right.y * x + up.y * y - fwd.y * z,
             right.z * x + up.z * y - fwd.z * z};
        float lon = std::atan2(-n.x, n.y);  // as SphereDir lays the picture on the sphere
        if (lon < 0) lon += 2 * kPi;
        float s = lon / (2 * kPi), t = 0.5f + std::asin(std::clamp(n.z, -1.0f, 1.0f)) / kPi;
        Rgba tex = texture.SampleWrap(s, 1 - t);
        float diff = 0.3f + 0.8f * std::max(0.0f, Dot(n, light));
        V3 h = Norm(V3{light.x - fwd.x, light.y - fwd.y, light.z - fwd.z});
        float specular = 0.45f * std::pow(std::max(0.0f, Dot(n, h)), 14.0f);
        return MakeRgb(Clamp01(tex.r * tint.r * diff + specular), Clamp01(tex.g * tint.g * diff + specular),
                       Clamp01(tex.b * tint.b * diff + specular));
    });
    return img;
}

}  // namespace gen
