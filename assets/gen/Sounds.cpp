// Sounds.cpp -- the effect sounds: a chain clink, a burst, a heartbeat, a launch whoosh, a
// crackling fire that loops and the dull knock of a refused move. Synthesised from sine
// partials and filtered noise.
#include "Sounds.h"
#include "Image.h"  // Rng
#include "core/ByteOrder.h"
#include "core/Files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gen {
namespace {

const float kTau = 6.2831853f;

void Normalise(std::vector<float>& s, float peak)
{
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    if (m > 0)
        for (float& v : s) v *= peak / m;
}

void FadeEdges(std::vector<float>& s, float inSeconds, float outSeconds)
{
    size_t in = size_t(inSeconds * kSampleRate), out = size_t(outSeconds * kSampleRate);
    for (size_t i = 0; i < in && i < s.size(); ++i) s[i] *= float(i) / float(in);
    for (size_t i = 0; i < out && i < s.size(); ++i) s[s.size() - 1 - i] *= float(i) / float(out);
}

// A one-pole low-pass coefficient for a cut-off frequency.
float OnePole(float hz) { return 1.0f - std::exp(-kTau * hz / kSampleRate); }

// A state-variable band-pass, tuned per sample.
struct BandPass {
    float low = 0, band = 0;
    float Step(float x, float hz, float q)
    {
        float f = 2.0f * std::sin(3.14159265f * std::min(hz, kSampleRate / 6.0f) / kSampleRate);
        low += f * band;
        float high = x - low - band / q;
        band += f * high;
        return band;
    }
};

// One metallic clink: the inharmonic partials of a small struck bar, each dying on its own.
void Clink(std::vector<float>& s, float t0, float amp, float base, Rng& rng)
{
    const float ratio[4] = {1.0f, 2.76f, 5.40f, 8.93f};
    const float gain[4] = {1.0f, 0.55f, 0.30f, 0.16f};
    const float decay[4] = {38.0f, 55.0f, 80.0f, 110.0f};
    size_t start = size_t(t0 * kSampleRate);
    float phase[4];
    for (float& p : phase) p = rng.Uniform() * kTau;
    for (size_t i = start; i < s.size(); ++i) {
        float t = float(i - start) / kSampleRate;
        float v = 0;
        for (int k = 0; k < 4; ++k)
            v += gain[k] * std::exp(-decay[k] * t) * std::sin(kTau * base * ratio[k] * t + phase[k]);
        float tick = t < 0.002f ? rng.Signed() * (1 - t / 0.002f) * 0.6f : 0.0f;  // the strike
        s[i] += amp * (v + tick) * std::min(1.0f, t / 0.0004f);
    }
}

Sound Chain()
{
    Sound snd{kSoundFiles[SND_CHAIN], "short chain clink: bounce and step",
              std::vector<float>(size_t(0.24f * kSampleRate)), false};
    Rng rng(31);
    Clink(snd.samples, 0.000f, 1.00f, 1870.0f, rng);
    Clink(snd.samples, 0.026f, 0.55f, 2240.0f, rng);
    Clink(snd.samples, 0.055f, 0.30f, 2050.0f, rng);
    FadeEdges(snd.samples, 0.0005f, 0.03f);
    Normalise(snd.samples, 0.70f);
    return snd;
}

Sound Explosion()
{
    Sound snd{kSoundFiles[SND_EXPLOSION], "punchy burst: a ball of a line bursts",
              std::vector<float>(size_t(0.95f * kSampleRate)), false};
    Rng rng(47);
    auto& s = snd.samples;
    float phase = 0, lp = 0, lp2 = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = float(i) / kSampleRate;
        // The thump: a sine that drops from 150 Hz to 40 Hz.
        float f = 40.0f + 110.0f * std::exp(-t / 0.05f);
        phase += kTau * f / kSampleRate;
        float thump = std::sin(phase) * std::exp(-t / 0.17f) * std::min(1.0f, t / 0.002f);
        // The blast: noise whose brightness falls from 7 kHz to 300 Hz.
        float cut = 300.0f + 6700.0f * std::exp(-t / 0.08f);
        float a = OnePole(cut);
        lp += a * (rng.Signed() - lp);
        lp2 += a * (lp - lp2);
        float blast = lp2 * (std::exp(-t / 0.11f) + 0.3f * std::exp(-t / 0.38f)) * 3.0f;
        s[i] = thump * 0.9f + blast;
    }
    // Crackles of debris in the first half second.
    for (int k = 0; k < 50; ++k) {
        float t0 = 0.03f + 0.5f * std::pow(rng.Uniform(), 1.6f);
        float amp = 0.35f * (1.0f - t0 / 0.6f) * (0.3f + rng.Uniform());
        size_t at = size_t(t0 * kSampleRate), len = size_t((0.002f + 0.004f * rng.Uniform()) * kSampleRate);
        for (size_t i = 0; i < len && at + i < s.size(); ++i)
            s[at + i] += amp * rng.Signed() * std::exp(-5.0f * float(i) / float(len));
    }
    for (float& v : s) v = std::tanh(1.6f * v);
    FadeEdges(s, 0.001f, 0.12f);
    Normalise(s, 0.92f);
    return snd;
}

Sound Heartbeat()
{
    Sound snd{kSoundFiles[SND_HEARTBEAT], "low heartbeat: the table spins",
              std::vector<float>(size_t(2.7f * kSampleRate)), false};
    auto& s = snd.samples;
    auto beat = [&](float t0, float amp, float hz, float tau) {
        size_t start = size_t(t0 * kSampleRate);
        float phase = 0;
        for (size_t i = start; i < s.size(); ++i) {
            float t = float(i - start) / kSampleRate;
            if (t > 0.5f) break;
            float f = hz * (1.0f + 0.35f * std::exp(-t / 0.03f));
            phase += kTau * f / kSampleRate;
            float env = std::min(1.0f, t / 0.008f) * std::exp(-t / tau);
            s[i] += amp * env * (std::sin(phase) + 0.35f * std::sin(2 * phase) + 0.12f * std::sin(3 * phase));
        }
    };
    for (int k = 0; k < 4; ++k) {
        float t0 = 0.02f + 0.66f * k;
        beat(t0, 1.0f, 52.0f, 0.075f);           // lub
        beat(t0 + 0.23f, 0.72f, 64.0f, 0.055f);  // dub
    }
    float lp = 0;
    const float a = OnePole(400.0f);
    for (float& v : s) {
        lp += a * (v - lp);
        v = lp;
    }
    FadeEdges(s, 0.002f, 0.05f);
    Normalise(s, 0.85f);
    return snd;
}

Sound Whoosh()
{
    Sound snd{kSoundFiles[SND_FIRE], "launch whoosh with a fiery rumble",
              std::vector<float>(size_t(1.8f * kSampleRate)), false};
    Rng rng(59);
    auto& s = snd.samples;
    BandPass bp1, bp2;
    float rumble = 0;
    const float ra = OnePole(160.0f);
    const float len = float(s.size()) / kSampleRate;
    for (size_t i = 0; i < s.size(); ++i) {
        float t = float(i) / kSampleRate;
        float x = t / len;
        // The air: a band of noise that sweeps up as the ball takes off and falls away.
        float hz = 350.0f + 2100.0f * std::sin(3.14159265f * std::pow(x, 0.7f));
        float n = rng.Signed();
        float air = bp2.Step(bp1.Step(n, hz, 1.6f), hz, 1.6f);
        rumble += ra * (n - rumble);
        float env = Smoothstep(0.0f, 0.28f, x) * (1.0f - Smoothstep(0.55f, 1.0f, x));
        s[i] = env * (air * 1.2f + rumble * 3.0f);
    }
    for (int k = 0; k < 40; ++k) {  // a few sparks in the flame
        float t0 = 0.1f + 1.3f * rng.Uniform();
        size_t at = size_t(t0 * kSampleRate), clickLen = size_t(0.003f * kSampleRate);
        float amp = 0.08f * rng.Uniform();
        for (size_t i = 0; i < clickLen && at + i < s.size(); ++i)
            s[at + i] += amp * rng.Signed() * (1.0f - float(i) / float(clickLen));
    }
    FadeEdges(s, 0.01f, 0.05f);
    Normalise(s, 0.85f);
    return snd;
}

// The burning ball's crackle. Everything is built around the loop: the noise is filtered
// circularly (a first pass settles the filters, the second is kept), the flicker has a whole
// number of cycles per loop, and crackles that run past the end continue at the start.
Sound Crackle()
{
    const size_t n = size_t(2.0f * kSampleRate);
    Sound snd{kSoundFiles[SND_FIREX], "crackling fire, loops seamlessly: the aimed ball burns", std::vector<float>(n),
              true};
    Rng rng(71);
    std::vector<float> noise(n);
    for (float& v : noise) v = rng.Signed();
    auto& s = snd.samples;
    float roar = 0, roar2 = 0;
    BandPass hissF;
    const float ra = OnePole(220.0f);
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < n; ++i) {
            float x = noise[i];
            roar += ra * (x - roar);
            roar2 += ra * (roar - roar2);
            float hiss = hissF.Step(x, 3200.0f, 0.8f);
            if (pass == 1) {
                float ph = kTau * float(i) / float(n);
                float flicker = 0.75f + 0.12f * std::sin(3 * ph) + 0.08f * std::sin(7 * ph + 1.0f) +
                                0.05f * std::sin(13 * ph + 2.0f);
                s[i] = flicker * (roar2 * 2.2f + hiss * 0.10f);
            }
        }
    // Crackles: short bursts of bright noise; a few bigger pops with a lower ring.
    for (int k = 0; k < 170; ++k) {
        size_t at = size_t(rng.Uniform() * float(n));
        bool pop = rng.Uniform() < 0.12f;
        float amp = (pop ? 0.60f : 0.42f) * (0.25f + std::pow(rng.Uniform(), 2.0f));
        size_t len = size_t((pop ? 0.012f : 0.002f + 0.004f * rng.Uniform()) * kSampleRate);
        float ring = pop ? 900.0f + 600.0f * rng.Uniform() : 0.0f;
        float prev = 0;
        for (size_t i = 0; i < len; ++i) {
            float t = float(i) / kSampleRate;
            float e = std::exp(-6.0f * float(i) / float(len));
            float w = rng.Signed();
            float bright = w - prev;  // differenced noise: the snap of a crackle is mostly treble
            prev = w;
            float v = pop ? std::sin(kTau * ring * t) * 0.7f + bright * 0.4f : bright;
            s[(at + i) % n] += amp * e * v;
        }
    }
    Normalise(s, 0.80f);
    return snd;
}

// A dull wooden knock, low and short, for a move the ball cannot make: a falling low tone
// under a muffled tap, well apart from the bright clink of a step.
Sound Refused()
{
    Sound snd{kSoundFiles[SND_REFUSED], "dull knock: a move that cannot be made",
              std::vector<float>(size_t(0.16f * kSampleRate)), false};
    Rng rng(59);
    const float lp = OnePole(900.0f);
    float noise = 0, phase = 0;
    for (size_t i = 0; i < snd.samples.size(); ++i) {
        const float t = float(i) / kSampleRate;
        const float hz = 150.0f - 60.0f * std::min(1.0f, t / 0.12f);
        phase += kTau * hz / kSampleRate;
        noise += lp * (rng.Signed() - noise);
        const float body = std::sin(phase) * std::exp(-28.0f * t) + 0.35f * std::sin(2.3f * phase) * std::exp(-45.0f * t);
        const float tap = noise * std::exp(-90.0f * t) * 1.6f;
        snd.samples[i] = (body + tap) * std::min(1.0f, t / 0.0015f);
    }
    FadeEdges(snd.samples, 0.0005f, 0.04f);
    Normalise(snd.samples, 0.60f);
    return snd;
}

}  // namespace

std::vector<Sound> MakeSounds()
{
    // In the order of the game's sound buffers.
    std::vector<Sound> out;
    out.push_back(Crackle());
    out.push_back(Explosion());
    out.push_back(Heartbeat());
    out.push_back(Chain());
    out.push_back(Whoosh());
    out.push_back(Refused());
    return out;
}

bool WriteWav(const std::string& path, const std::vector<float>& samples, int rate)
{
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> b;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    AppendLE32(b, 36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    AppendLE32(b, 16);
    AppendLE16(b, 1);  // PCM
    AppendLE16(b, 1);  // mono
    AppendLE32(b, uint32_t(rate));
    AppendLE32(b, uint32_t(rate) * 2);
    AppendLE16(b, 2);   // block align
    AppendLE16(b, 16);  // bits per sample
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    AppendLE32(b, dataBytes);
    for (float v : samples) {
        long q = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        AppendLE16(b, uint32_t(int16_t(q)) & 0xFFFF);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    return (std::fclose(f) == 0) && ok;
}

}  // namespace gen
