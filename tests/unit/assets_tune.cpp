// The generated tune: a well-formed Standard MIDI File of one to three minutes that plays in
// FluidSynth with the game's General MIDI soundfont.
#include "assets_files.h"

#include "audio/MidiPlayerDetail.h"

#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

using namespace assets_test;

namespace {
const std::string kTune = std::string(QUILL_GAME_DIR) + "/snd/No 1.mid";
}

TEST(AssetTune, IsAFormatOneFileWhoseTracksAllEndCleanly)
{
    Midi m = ReadMidi(kTune);
    ASSERT_EQ(m.error, "");
    EXPECT_EQ(m.format, 1);
    EXPECT_EQ(m.tracks, m.trackChunks);
    EXPECT_GE(m.tracks, 4);
    EXPECT_EQ(m.unmatchedNotes, 0);  // every note is released before its track ends
    EXPECT_GT(m.noteOns, 500);
    EXPECT_GE(m.seconds, 60.0);
    EXPECT_LE(m.seconds, 180.0);
}

TEST(AssetTune, MelodyHarmonyAndRhythmOnTheUsualChannels)
{
    Midi m = ReadMidi(kTune);
    ASSERT_EQ(m.error, "");
    // Several melodic channels, each with its General MIDI instrument chosen, and the drums on 10.
    EXPECT_GE(m.noteChannels.size(), 4u);
    EXPECT_NE(std::find(m.noteChannels.begin(), m.noteChannels.end(), 9), m.noteChannels.end());
    for (int ch : m.noteChannels) {
        if (ch != 9) {
            EXPECT_NE(std::find(m.programChannels.begin(), m.programChannels.end(), ch), m.programChannels.end()) << ch;
        }
    }
}

TEST(AssetTune, PlaysInFluidSynthWithTheGeneralMidiSoundfont)
{
    // The soundfont the game's player would load.
    const std::string soundfont = FindMidiSoundfont();
    if (soundfont.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    const char* font = soundfont.c_str();

    ASSERT_TRUE(fluid_is_midifile(kTune.c_str()));
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", 22050);
    fluid_synth_t* synth = new_fluid_synth(settings);
    ASSERT_NE(fluid_synth_sfload(synth, font, 1), FLUID_FAILED);
    fluid_player_t* player = new_fluid_player(synth);
    ASSERT_EQ(fluid_player_add(player, kTune.c_str()), FLUID_OK);
    ASSERT_EQ(fluid_player_play(player), FLUID_OK);
    // Twenty seconds of the tune, past the intro: it sounds, and it does not clip.
    std::vector<short> buf(2 * 1024);
    double sum = 0;
    long frames = 0;
    int peak = 0;
    for (int block = 0; block < 22050 * 20 / 1024; ++block) {
        ASSERT_EQ(fluid_synth_write_s16(synth, 1024, buf.data(), 0, 2, buf.data(), 1, 2), FLUID_OK);
        for (short v : buf) {
            sum += double(v) * v;
            peak = std::max(peak, std::abs(int(v)));
        }
        frames += 1024;
    }
    EXPECT_EQ(fluid_player_get_status(player), FLUID_PLAYER_PLAYING);
    const double rms = std::sqrt(sum / (2.0 * frames)) / 32768.0;
    EXPECT_GT(rms, 0.01);
    EXPECT_LT(peak, 32767);
    fluid_player_stop(player);
    delete_fluid_player(player);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
}
