// audio_nodevice.cpp -- a machine where OpenAL opens no device: the game runs silent, every sound
// and music call is harmless, and the music switch still flips.
#include "audio/3DSound.h"
#include "audio/MidiPlayer.h"
#include "audio/Music.h"

#include <AL/alc.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// OpenAL Soft with no backend at all: what a computer without a sound card looks like to the game.
const bool noBackend = setenv("ALSOFT_DRIVERS", "none", 1) == 0;

TEST(NoDevice, SoundObjectIsHarmless)
{
    ASSERT_TRUE(noBackend);
    ASSERT_EQ(alcOpenDevice(nullptr), nullptr) << "this test needs OpenAL to find no device";
    sound = new Sound();
    EXPECT_EQ(sound->Init(), 0);
    EXPECT_FALSE(sound->enabled);
    for (const Source& src : sound->sources) EXPECT_EQ(src.id, 0u);
    sound->Setup(0, 3, 0, 1);
    EXPECT_EQ(sound->sources[0].gain, 1.0f);
    sound->sources[0].SetPosition(1, 2, 3);
    EXPECT_EQ(sound->sources[0].position[2], 3.0f);
    sound->sources[0].SetGain(0.4f);
    sound->sources[0].Play();
    sound->sources[0].Stop();
    sound->listener.SetPosition(1, 1, 1);
    sound->listener.SetOrientation(0, 0, -1, 0, 1, 0);
    DisableSound();
    EXPECT_FALSE(playSound);
    EnableSound();
    EXPECT_TRUE(playSound);
    sound->KillData();
    sound->KillData();
    delete sound;
    sound = nullptr;
}

TEST(NoDevice, NoMusicAndTheSwitchStillFlips)
{
    ASSERT_TRUE(noBackend);
    isMusicEnabled = Qmidi_Dmusic_Init() != 0;
    EXPECT_FALSE(isMusicEnabled);
    EXPECT_EQ(Qmidi_Dmusic_Load_MIDI("snd/No 1.mid"), -1);
    EXPECT_EQ(Qmidi_Dmusic_Play(0), 0);
    EXPECT_EQ(Qmidi_Dmusic_Stop(0), 0);
    EXPECT_EQ(Qmidi_Dmusic_Status_MIDI(0), 0);
    DisableMusic();
    EXPECT_FALSE(playMusic);
    EnableMusic();
    EXPECT_TRUE(playMusic);
}

}  // namespace
