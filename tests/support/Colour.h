// Colour.h -- colour science for the tests that judge what a player sees: sRGB and linear RGB,
// CIELAB (D65), the CIEDE2000 colour difference, and the simulation of the three dichromacies
// (Machado, Oliveira and Fernandes 2009, severity 1, applied in linear RGB).
#pragma once

#include <algorithm>
#include <cmath>

namespace colour {

// Takes 8-bit sRGB pixels to a perceptual colour difference through pure functions that share no
// state. FromSrgb8 gives linear light, Simulate may then change it to what a dichromat sees, ToLab
// converts the result, and DeltaE2000 compares two Lab values. Simulate has to come before ToLab
// because its matrices work on linear RGB.
struct Lab {
    double L = 0, a = 0, b = 0;
};
struct Linear {
    double r = 0, g = 0, b = 0;
};

// An 8-bit sRGB value of the frame to linear light.
inline double SrgbToLinear(double v8)
{
    const double v = v8 / 255.0;
    // The curve is a straight line near black and a power above it: 10 gives 0.0392 / 12.92, about
    // 0.003, and 255 gives 1.
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

inline Linear FromSrgb8(const unsigned char* p) { return {SrgbToLinear(p[0]), SrgbToLinear(p[1]), SrgbToLinear(p[2])}; }

// Relative luminance of linear RGB (the Y of XYZ).
inline double Luminance(const Linear& c) { return 0.2126729 * c.r + 0.7151522 * c.g + 0.0721750 * c.b; }

inline Lab ToLab(const Linear& c)
{
    const double X = 0.4124564 * c.r + 0.3575761 * c.g + 0.1804375 * c.b;
    const double Y = Luminance(c);
    const double Z = 0.0193339 * c.r + 0.1191920 * c.g + 0.9503041 * c.b;
    // Below 216/24389 a line replaces the cube root, whose slope is infinite at zero; black gives
    // 16/116 and so L = 0.
    auto f = [](double t) { return t > 216.0 / 24389.0 ? std::cbrt(t) : (24389.0 / 27.0 * t + 16.0) / 116.0; };
    // Dividing by the D65 white makes linear (1, 1, 1) come out as L = 100 with a and b at about
    // 0.
    const double fx = f(X / 0.95047), fy = f(Y / 1.0), fz = f(Z / 1.08883);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

// CIEDE2000 (Sharma, Wu and Dalal 2005), kL = kC = kH = 1.
inline double DeltaE2000(const Lab& x, const Lab& y)
{
    const double pi = 3.14159265358979323846;
    auto deg = [&](double r) { return r * 180.0 / pi; };
    auto rad = [&](double d) { return d * pi / 180.0; };
    const double C1 = std::hypot(x.a, x.b), C2 = std::hypot(y.a, y.b);
    const double Cm = (C1 + C2) / 2;
    const double Cm7 = std::pow(Cm, 7);
    // G stretches a for dull colours: 0.5 at zero chroma, falling towards 0 as chroma grows.
    const double G = 0.5 * (1 - std::sqrt(Cm7 / (Cm7 + std::pow(25.0, 7))));
    const double a1 = (1 + G) * x.a, a2 = (1 + G) * y.a;
    const double c1 = std::hypot(a1, x.b), c2 = std::hypot(a2, y.b);
    auto hue = [&](double a, double b) {
        if (a == 0 && b == 0) return 0.0;
        double h = deg(std::atan2(b, a));
        return h < 0 ? h + 360 : h;
    };
    const double h1 = hue(a1, x.b), h2 = hue(a2, y.b);
    const double dL = y.L - x.L, dC = c2 - c1;
    double dh = 0;
    if (c1 * c2 != 0) {
        dh = h2 - h1;
        // Takes the short way round the hue circle: from 350 to 10 degrees, -340 becomes 20.
        if (dh > 180) dh -= 360;
        if (dh < -180) dh += 360;
    }
    const double dH = 2 * std::sqrt(c1 * c2) * std::sin(rad(dh / 2));
    const double Lm = (x.L + y.L) / 2, cm = (c1 + c2) / 2;
    // A grey has hue 0, so when either chroma is zero the plain sum is already the other colour's
    // hue.
    double hm = h1 + h2;
    if (c1 * c2 != 0) {
        // Hues over 180 apart are averaged across the 0/360 seam: 350 and 10 give 0, not 180.
        if (std::fabs(h1 - h2) <= 180)
            hm = (h1 + h2) / 2;
        else
            hm = (h1 + h2 < 360) ? (h1 + h2 + 360) / 2 : (h1 + h2 - 360) / 2;
    }
    const double T = 1 - 0.17 * std::cos(rad(hm - 30)) + 0.24 * std::cos(rad(2 * hm)) +
                     0.32 * std::cos(rad(3 * hm + 6)) - 0.20 * std::cos(rad(4 * hm - 63));
    const double dTheta = 30 * std::exp(-std::pow((hm - 275) / 25, 2));
    const double cm7 = std::pow(cm, 7);
    const double Rc = 2 * std::sqrt(cm7 / (cm7 + std::pow(25.0, 7)));
    const double Sl = 1 + 0.015 * (Lm - 50) * (Lm - 50) / std::sqrt(20 + (Lm - 50) * (Lm - 50));
    const double Sc = 1 + 0.045 * cm, Sh = 1 + 0.015 * cm * T;
    const double Rt = -std::sin(rad(2 * dTheta)) * Rc;
    const double l = dL / Sl, c = dC / Sc, h = dH / Sh;
    return std::sqrt(l * l + c * c + h * h + Rt * c * h);
}

// The dichromacies, severity 1.
enum class Vision {
    Normal,
    Protanopia,
    Deuteranopia,
    Tritanopia
};
inline const char* VisionName(Vision v)
{
    switch (v) {
    case Vision::Protanopia: return "protanopia";
    case Vision::Deuteranopia: return "deuteranopia";
    case Vision::Tritanopia: return "tritanopia";
    default: return "normal";
    }
}

inline Linear Simulate(Vision v, const Linear& c)
{
    static const double kMatrices[3][9] = {
        {0.152286, 1.052583, -0.204868, 0.114503, 0.786281, 0.099216, -0.003882, -0.048116, 1.051998},
        {0.367322, 0.860646, -0.227968, 0.280085, 0.672501, 0.047413, -0.011820, 0.042940, 0.968881},
        {1.255528, -0.076749, -0.178779, -0.078411, 0.930809, 0.147602, 0.004733, 0.691367, 0.303900},
    };
    if (v == Vision::Normal) return c;
    // The rows follow the enumerators' order after Normal, which has returned above and would
    // index -1.
    const double* m = kMatrices[int(v) - 1];
    // Saturated colours can leave the range: pure green under protanopia gives red 1.052583, cut
    // to 1, and blue -0.048116, cut to 0.
    auto clamp = [](double x) { return std::clamp(x, 0.0, 1.0); };
    return {clamp(m[0] * c.r + m[1] * c.g + m[2] * c.b), clamp(m[3] * c.r + m[4] * c.g + m[5] * c.b),
            clamp(m[6] * c.r + m[7] * c.g + m[8] * c.b)};
}

}  // namespace colour
