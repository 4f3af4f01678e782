// The generated sounds: valid 16-bit PCM, short, audible without clipping, clean at their ends,
// and a crackle whose loop seam cannot be heard.
#include "assets_files.h"
#include "core/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace assets_test;

namespace {

const std::string kGame = std::string(QUILL_GAME_DIR) + "/";

struct Expect {
    const char* file;
    double minSeconds, maxSeconds;
    bool loops;
};
const Expect kSounds[] = {
    {kSoundFiles[SND_CHAIN], 0.05, 0.4, false},     // a short clink at every bounce and step
    {kSoundFiles[SND_EXPLOSION], 0.3, 1.5, false},  // a burst, several may overlap
    {kSoundFiles[SND_HEARTBEAT], 1.5, 4.0, false},  // covers the table spin of about 2.5 s
    {kSoundFiles[SND_FIRE], 0.8, 3.0, false},       // the launch whoosh
    {kSoundFiles[SND_FIREX], 1.0, 4.0, true},       // the burning loop
};

double Rms(const std::vector<float>& s, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(std::max<size_t>(1, to - from)));
}

}  // namespace

TEST(AssetSounds, EachIsShortAudibleMono16BitPcmWithoutClipping)
{
    for (const Expect& e : kSounds) {
        SCOPED_TRACE(e.file);
        Wav w = ReadWav(kGame + e.file);
        ASSERT_EQ(w.error, "");
        EXPECT_EQ(w.channels, 1);
        EXPECT_EQ(w.bits, 16);
        EXPECT_TRUE(w.rate == 44100 || w.rate == 22050);
        double seconds = double(w.samples.size()) / w.rate;
        EXPECT_GE(seconds, e.minSeconds);
        EXPECT_LE(seconds, e.maxSeconds);
        float peak = 0;
        for (float v : w.samples) peak = std::max(peak, std::fabs(v));
        EXPECT_GT(peak, 0.4f);
        EXPECT_LT(peak, 0.99f);
        EXPECT_GT(Rms(w.samples, 0, w.samples.size()), 0.03);
        // No offset that would thump when the sound starts or stops.
        double mean = 0;
        for (float v : w.samples) mean += v;
        EXPECT_LT(std::fabs(mean / double(w.samples.size())), 0.02);
    }
}

TEST(AssetSounds, OneShotSoundsEndInSilenceAndStartWithoutAClick)
{
    for (const Expect& e : kSounds) {
        if (e.loops) continue;
        SCOPED_TRACE(e.file);
        Wav w = ReadWav(kGame + e.file);
        ASSERT_EQ(w.error, "");
        ASSERT_GT(w.samples.size(), 100u);
        EXPECT_LE(std::fabs(w.samples.back()), 1.0f / 32768 + 1e-6f);
        EXPECT_LT(std::fabs(w.samples.front()), 0.05f);
    }
}

TEST(AssetSounds, CrackleLoopsWithoutASeam)
{
    Wav w = ReadWav(kGame + kSoundFiles[SND_FIREX]);
    ASSERT_EQ(w.error, "");
    const auto& s = w.samples;
    ASSERT_GT(s.size(), 1000u);
    // The step from the last sample back to the first is an ordinary step of the sound.
    std::vector<float> steps;
    for (size_t i = 0; i + 1 < s.size(); ++i) steps.push_back(std::fabs(s[i + 1] - s[i]));
    std::sort(steps.begin(), steps.end());
    const float p99 = steps[steps.size() * 99 / 100];
    EXPECT_LE(std::fabs(s.front() - s.back()), p99);
    // And the loop is not faded in or out at its ends: both ends are as loud as the middle.
    const size_t tenth = s.size() / 10;
    const double whole = Rms(s, 0, s.size());
    EXPECT_GT(Rms(s, 0, tenth / 2), 0.5 * whole);
    EXPECT_GT(Rms(s, s.size() - tenth / 2, s.size()), 0.5 * whole);
}

TEST(AssetSounds, HeartbeatIsLowAndChainIsBright)
{
    // Energy below 150 Hz against the whole, by a one-pole low-pass.
    auto lowShare = [](const Wav& w) {
        double a = 1.0 - std::exp(-2 * 3.14159265 * 150.0 / w.rate), lp = 0, low = 0, all = 0;
        for (float v : w.samples) {
            lp += a * (v - lp);
            low += lp * lp;
            all += double(v) * v;
        }
        return low / all;
    };
    Wav heart = ReadWav(kGame + kSoundFiles[SND_HEARTBEAT]), chain = ReadWav(kGame + kSoundFiles[SND_CHAIN]);
    ASSERT_EQ(heart.error, "");
    ASSERT_EQ(chain.error, "");
    EXPECT_GT(lowShare(heart), 0.5);
    EXPECT_LT(lowShare(chain), 0.05);
}
