// audio_sound.cpp -- the sound object on real OpenAL Soft: the default device (null backend) with
// its set-up read back from OpenAL, and a loopback device to read back what is mixed.
#include "audio/3DSound.h"
#include "audio/SoundDevice.h"
#include "core/Files.h"
#include "core/Globals.h"
#include "play/Turn.h"
#include "rules/Table.h"
#include "support/Boards.h"
#include "unit/audio_fixtures.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// OpenAL Soft's own backend choice: a device that mixes and plays nowhere.
const bool nullBackend = setenv("ALSOFT_DRIVERS", "null", 1) == 0;

const int rate = 44100;
const int toneFrames = rate / 2;
const double toneHz[SOUND_FILES] = {300, 400, 500, 600, 700, 800};

// A game folder in a temporary directory with the effect sounds, made the working directory.
class SoundTest : public ::testing::Test {
protected:
    std::string oldDir, dir;
    Sound* s = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(nullBackend);
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldDir = cwd;
        char tmpl[] = "/tmp/quill-snd-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_EQ(mkdir((dir + "/snd").c_str(), 0755), 0);
        ASSERT_EQ(chdir(dir.c_str()), 0);
        s = new Sound();  // zero-filled, as the scene set-up makes it
        sound = s;
        playSound = true;
    }
    void TearDown() override
    {
        s->KillData();
        delete s;
        sound = nullptr;
        ASSERT_EQ(chdir(oldDir.c_str()), 0);
        ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
    }
    void WriteSounds()
    {
        for (int i = 0; i < SOUND_FILES; i++)
            ASSERT_TRUE(WriteFile(kSoundFiles[i], MonoWav16(Sine16(toneHz[i], rate, toneFrames), rate)));
    }
};

ALint SourceInt(ALuint id, ALenum what)
{
    ALint v = -1;
    alGetSourcei(id, what, &v);
    return v;
}
float SourceFloat(ALuint id, ALenum what)
{
    ALfloat v = -1;
    alGetSourcef(id, what, &v);
    return v;
}

TEST_F(SoundTest, InitLoadsEveryBufferAndEightPreparedSources)
{
    WriteSounds();
    ASSERT_EQ(s->Init(), 1);
    EXPECT_TRUE(s->enabled);
    EXPECT_TRUE(SoundIsOpen());
    for (int i = 0; i < SOUND_FILES; i++) {
        ASSERT_TRUE(alIsBuffer(s->buffers[i]));
        ALint size = 0, freq = 0;
        alGetBufferi(s->buffers[i], AL_SIZE, &size);
        alGetBufferi(s->buffers[i], AL_FREQUENCY, &freq);
        EXPECT_EQ(size, toneFrames * 2) << "buffer " << i;
        EXPECT_EQ(freq, rate);
    }
    for (Source& src : s->sources) {
        ASSERT_TRUE(alIsSource(src.id));
        EXPECT_FLOAT_EQ(SourceFloat(src.id, AL_REFERENCE_DISTANCE), 6.2f);
        ALfloat v[3] = {1, 1, 1};
        alGetSourcefv(src.id, AL_VELOCITY, v);
        EXPECT_EQ(v[0], 0);
        EXPECT_EQ(v[1], 0);
        EXPECT_EQ(v[2], 0);
    }
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(SoundTest, SetupAndSettersReachOpenAL)
{
    WriteSounds();
    ASSERT_EQ(s->Init(), 1);
    struct Case {
        unsigned source, buffer;
        bool loop, positional;
    } cases[] = {{2, 4, false, false}, {0, 0, true, true}, {7, 1, false, true}, {1, 2, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "source " << c.source << " buffer " << c.buffer);
        Source& src = s->sources[c.source];
        src.SetGain(0.3f);
        alSourcef(src.id, AL_PITCH, 0.6f);
        src.fading = true;
        s->Setup(c.source, c.buffer, c.loop, c.positional);
        EXPECT_EQ(SourceInt(src.id, AL_BUFFER), ALint(s->buffers[c.buffer]));
        EXPECT_EQ(SourceInt(src.id, AL_LOOPING), c.loop ? AL_TRUE : AL_FALSE);
        EXPECT_FLOAT_EQ(SourceFloat(src.id, AL_GAIN), 1.0f);
        EXPECT_FLOAT_EQ(SourceFloat(src.id, AL_ROLLOFF_FACTOR), c.positional ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(SourceFloat(src.id, AL_PITCH), 1.0f);
        EXPECT_EQ(src.gain, 1.0f);
        EXPECT_FALSE(src.fading);
        EXPECT_EQ(SourceInt(src.id, AL_SOURCE_STATE), AL_INITIAL) << "Setup neither starts nor stops";
    }
    // Numbers that name no source or buffer change nothing.
    s->Setup(8, 0, 1, 1);
    s->Setup(0, SOUND_FILES, 0, 0);
    EXPECT_EQ(SourceInt(s->sources[0].id, AL_BUFFER), ALint(s->buffers[0]));

    Source& src = s->sources[3];
    src.SetPosition(4.5f, 2.5f, 0.5f);
    src.SetGain(0.4f);
    ALfloat p[3];
    alGetSourcefv(src.id, AL_POSITION, p);
    EXPECT_EQ(p[0], 4.5f);
    EXPECT_EQ(p[1], 2.5f);
    EXPECT_EQ(p[2], 0.5f);
    EXPECT_FLOAT_EQ(SourceFloat(src.id, AL_GAIN), 0.4f);
    EXPECT_EQ(src.gain, 0.4f);

    s->listener.SetPosition(1, 2, 3);
    s->listener.SetOrientation(0, 1, 0, 0, 0, 1);
    ALfloat lp[3], lo[6];
    alGetListenerfv(AL_POSITION, lp);
    alGetListenerfv(AL_ORIENTATION, lo);
    EXPECT_EQ(lp[2], 3.0f);
    EXPECT_EQ(lo[1], 1.0f);
    EXPECT_EQ(lo[5], 1.0f);
    EXPECT_EQ(s->listener.orientation[5], 1.0f);

    DisableSound();
    ALfloat g = -1;
    alGetListenerf(AL_GAIN, &g);
    EXPECT_EQ(g, 0.0f);
    EXPECT_FALSE(playSound);
    EnableSound();
    alGetListenerf(AL_GAIN, &g);
    EXPECT_EQ(g, 1.0f);
    EXPECT_TRUE(playSound);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(SoundTest, KillDataReleasesEverythingAndLaterCallsAreHarmless)
{
    WriteSounds();
    ASSERT_EQ(s->Init(), 1);
    s->Setup(0, 0, 1, 1);
    s->sources[0].Play();
    PauseSoundDevice();
    s->KillData();
    EXPECT_FALSE(SoundIsOpen());
    EXPECT_FALSE(SoundDevicePaused()) << "a paused device is closed as any other";
    EXPECT_EQ(alcGetCurrentContext(), nullptr);
    for (Source& src : s->sources) EXPECT_EQ(src.id, 0u);
    s->sources[0].Play();
    s->sources[0].Stop();
    s->Setup(0, 0, 1, 1);
    s->listener.SetPosition(1, 1, 1);
    DisableSound();
    EnableSound();
    PauseSoundDevice();
    ResumeSoundDevice();
    s->KillData();
    // The object can be started again after a shutdown, mixing.
    EXPECT_EQ(s->Init(), 1);
    EXPECT_FALSE(SoundDevicePaused());
}

ALint WaitForOffsetPast(ALuint id, ALint past)
{
    for (int i = 0; i < 400 && SourceInt(id, AL_SAMPLE_OFFSET) <= past; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return SourceInt(id, AL_SAMPLE_OFFSET);
}

// While the game rests the effects' device mixes nothing: an effect that was sounding stands
// where it was, however long the rest, and goes on from there once the device resumes, to its end.
TEST_F(SoundTest, PausedDeviceHoldsASoundingEffectWhereItWas)
{
    WriteSounds();
    ASSERT_EQ(s->Init(), 1);
    Source& src = s->sources[2];
    s->Setup(2, 4, 0, 0);  // the half-second tone, once
    src.Play();
    WaitForOffsetPast(src.id, 0);
    PauseSoundDevice();
    ASSERT_TRUE(SoundDevicePaused()) << "the null device can pause";
    const ALint held = SourceInt(src.id, AL_SAMPLE_OFFSET);
    ASSERT_GT(held, 0);
    ASSERT_LT(held, toneFrames);
    PauseSoundDevice();  // a second pause changes nothing

    std::this_thread::sleep_for(std::chrono::milliseconds(700));  // longer than the whole tone
    EXPECT_EQ(SourceInt(src.id, AL_SAMPLE_OFFSET), held) << "nothing mixed while paused";
    EXPECT_EQ(SourceInt(src.id, AL_SOURCE_STATE), AL_PLAYING);

    ResumeSoundDevice();
    EXPECT_FALSE(SoundDevicePaused());
    const ALint after = WaitForOffsetPast(src.id, held);
    EXPECT_GT(after, held) << "it goes on after the pause";
    EXPECT_LT(after, held + rate / 4) << "from where it was, not from where the time of the pause would have taken it";
    for (int i = 0; i < 200 && SourceInt(src.id, AL_SOURCE_STATE) == AL_PLAYING; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(SourceInt(src.id, AL_SOURCE_STATE), AL_STOPPED) << "and it ends";
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(SoundTest, MissingFilesLeaveAHarmlessSoundObject)
{
    // No files at all: the reader hands OpenAL empty buffers; whatever OpenAL makes of that, every
    // later call must be harmless and `enabled` must tell whether sources exist.
    s->Init();
    EXPECT_EQ(s->enabled, s->sources[7].id != 0);
    RecordProperty("enabled", s->enabled);
    s->Setup(0, 3, 0, 1);
    s->sources[0].SetPosition(1, 2, 3);
    s->sources[0].Play();
    s->sources[0].Stop();
    DisableSound();
}

// A sound whose layout OpenAL cannot take. Before the reader refused such files, each of these
// made OpenAL refuse its buffer and `enabled` false for all five.
struct BadSound {
    const char* name;
    Bytes fmt;
};
const BadSound badSounds[] = {
    {"rate 0", FmtBody(1, 1, 0, 16)},
    {"rate 0xFFFFFFFF", FmtBody(1, 1, 0xFFFFFFFF, 16)},
    {"eight channels", FmtBody(1, 8, rate, 16)},
    {"24-bit", FmtBody(1, 1, rate, 24)},
    {"block align 0", FmtBody(1, 1, rate, 16, 0)},
};

Bytes BadWav(const BadSound& bad)
{
    return Riff({Chunk("fmt ", bad.fmt), Chunk("data", Sine16(450, rate, toneFrames))});
}

// One bad file silences only itself: the sound object starts, the other buffers hold their sounds.
TEST_F(SoundTest, ABadSoundLeavesTheOthersLoaded)
{
    int n = 0;
    for (const BadSound& bad : badSounds) {
        SCOPED_TRACE(bad.name);
        const int which = n++ % SOUND_FILES;
        WriteSounds();
        ASSERT_TRUE(WriteFile(kSoundFiles[which], BadWav(bad)));
        EXPECT_EQ(s->Init(), 1);
        EXPECT_TRUE(s->enabled);
        for (int i = 0; i < SOUND_FILES; i++) {
            ALint size = -1;
            alGetBufferi(s->buffers[i], AL_SIZE, &size);
            EXPECT_EQ(size, i == which ? 0 : toneFrames * 2) << "buffer " << i;
        }
        EXPECT_NE(s->sources[7].id, 0u);
        EXPECT_EQ(alGetError(), AL_NO_ERROR);
        s->KillData();
    }
}

// ---- Reading back the mix through a loopback device ----

class LoopbackTest : public SoundTest {
protected:
    ALCdevice* device = nullptr;
    LPALCLOOPBACKOPENDEVICESOFT openLoopback = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;

    void SetUp() override
    {
        SoundTest::SetUp();
        ASSERT_TRUE(alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"));
        openLoopback =
            reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        ASSERT_TRUE(openLoopback && render);
        WriteSounds();
        ASSERT_EQ(StartOnLoopback(), 1);
    }
    // Starts the sound object on a new loopback device with the files of the game folder.
    int StartOnLoopback()
    {
        device = openLoopback(nullptr);
        if (!device) return -1;
        const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                                ALC_STEREO_SOFT,
                                ALC_FORMAT_TYPE_SOFT,
                                ALC_FLOAT_SOFT,
                                ALC_FREQUENCY,
                                rate,
                                ALC_HRTF_SOFT,
                                ALC_FALSE,
                                0};
        const int started = SoundInitOnDevice(s, device, attrs);
        s->listener.SetPosition(0, 0, 0);
        s->listener.SetOrientation(0, 0, -1, 0, 1, 0);
        return started;
    }
    // Root mean square of both channels over the next frames of the mix.
    double Rms(int frames)
    {
        std::vector<float> buf(size_t(frames) * 2);
        render(device, buf.data(), frames);
        double sum = 0;
        for (float v : buf) sum += double(v) * v;
        return std::sqrt(sum / buf.size());
    }
    // Loudness of a buffer (3 unless told) played once from source 0 at (x, y, z), after the
    // gain ramps settle.
    double Heard(float x, float y, float z, bool positional, unsigned buffer = 3)
    {
        Source& src = s->sources[0];
        src.Stop();
        s->Setup(0, buffer, 1, positional);
        src.SetPosition(x, y, z);
        src.Play();
        Rms(2048);
        const double r = Rms(8192);
        src.Stop();
        Rms(1024);
        return r;
    }
};

TEST_F(LoopbackTest, PlacedSourceIsHeardAndFadesWithDistance)
{
    EXPECT_EQ(Rms(4096), 0.0) << "silence before anything plays";
    const double near = Heard(0, 0, -3, true);
    const double far = Heard(0, 0, -62, true);
    EXPECT_GT(near, 0.05);
    // Inverse distance with reference 6.2 and rolloff 1: a tenth of the loudness at 62.
    EXPECT_NEAR(far / near, 6.2 / 62, 0.02);
    RecordProperty("near", std::to_string(near));
    RecordProperty("far", std::to_string(far));
}

TEST_F(LoopbackTest, NonPositionalSourceKeepsItsLoudnessAtAnyDistance)
{
    const double near = Heard(0, 0, -3, false);
    const double far = Heard(0, 0, -300, false);
    EXPECT_GT(near, 0.05);
    EXPECT_NEAR(far / near, 1.0, 0.02);
}

// With one bad file in the game folder every other effect is still heard, and the bad one is
// silence rather than noise.
TEST_F(LoopbackTest, ABadSoundIsSilentAndTheOthersPlay)
{
    const BadSound& bad = badSounds[2];  // eight channels
    s->KillData();
    ASSERT_TRUE(WriteFile(kSoundFiles[SND_CHAIN], BadWav(bad)));
    ASSERT_EQ(StartOnLoopback(), 1);
    EXPECT_TRUE(s->enabled);
    for (unsigned b = 0; b < SOUND_FILES; b++) {
        SCOPED_TRACE(testing::Message() << "buffer " << b);
        const double heard = Heard(0, 0, -3, true, b);
        if (b == SND_CHAIN)
            EXPECT_EQ(heard, 0.0);
        else
            EXPECT_GT(heard, 0.05);
    }
}

TEST_F(LoopbackTest, SwitchSilencesThroughTheListenerAndSoundsPlayOn)
{
    DisableSound();
    Source& src = s->sources[1];
    src.Stop();
    s->Setup(1, 1, 1, 1);
    src.SetPosition(0, 0, -2);
    src.Play();  // a burst still starts while the switch is off
    Rms(1024);
    EXPECT_LT(Rms(4096), 1e-6) << "silenced";
    EXPECT_EQ(SourceInt(src.id, AL_SOURCE_STATE), AL_PLAYING);
    src.SetPosition(0, 0, -1);  // positions are still updated
    EnableSound();
    Rms(1024);
    EXPECT_GT(Rms(4096), 0.05) << "the sound still playing becomes audible";
}

TEST_F(LoopbackTest, LineAtTheEndOfAMoveStopsTheStepSound)
{
    const char* rows[9] = {"1111.....", ".........", ".........", ".........", ".........",
                           ".........", ".........", ".........", "........."};
    SetBoard(game.board, rows);
    // The last step of a move: the ball on (0, 5) rolls past the centre of (0, 4) in this frame.
    game.board[0][5] = ORANGE;
    t.state = GS_MOVING;
    t.path[0] = 5;
    t.path[1] = 4;
    t.pathLen = 2;
    t.step = 0;
    t.selected = 5;
    t.curRow = t.nextRow = 0;
    t.curCol = 5;
    t.nextCol = 4;
    t.dirRow = 0;
    t.dirCol = -1;
    t.ballX = 0.5f;
    t.ballY = 5.5f;
    t.ballZ = z0 = 0.5f;
    delta = 10;
    Source& src = s->sources[0];
    s->Setup(0, 3, 1, 1);
    src.Play();
    Rms(256);
    ASSERT_EQ(SourceInt(src.id, AL_SOURCE_STATE), AL_PLAYING);
    UpdateMove();  // no picture here: the drawing it asks for goes nowhere
    EXPECT_EQ(game.board[0][4], ORANGE);
    EXPECT_EQ(t.state, GS_EXPLODING);
    EXPECT_EQ(SourceInt(src.id, AL_SOURCE_STATE), AL_STOPPED);
}

}  // namespace
