// audio_music.cpp -- the MIDI player on real FluidSynth and OpenAL Soft: its result values and
// status sequence on the default device (null backend), the music switch, and the synthesized
// music read back through a loopback device.
#include "audio/MidiPlayer.h"
#include "audio/MidiPlayerDetail.h"
#include "audio/Music.h"
#include "core/Files.h"
#include "support/OutsideFiles.h"
#include "unit/audio_fixtures.h"

#include <AL/alc.h>
#include <AL/alext.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

const bool nullBackend = setenv("ALSOFT_DRIVERS", "null", 1) == 0;

using Clock = std::chrono::steady_clock;

// Waits (a bounded while) until the song's status becomes the wanted one; the player is asynchronous.
bool WaitForStatus(int handle, int wanted, double seconds)
{
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until) {
        if (Qmidi_Dmusic_Status_MIDI(handle) == wanted) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return Qmidi_Dmusic_Status_MIDI(handle) == wanted;
}

// A tune of one piano note a second for `seconds` (quarter notes at 60 beats a minute).
Bytes SteadyTune(int seconds)
{
    Bytes ev;
    PutVarLen(ev, 0), ev.insert(ev.end(), {0xFF, 0x51, 3, 0x0F, 0x42, 0x40});  // 1000000 us
    PutVarLen(ev, 0), ev.insert(ev.end(), {0xC0, 0});
    for (int i = 0; i < seconds; i++) {
        const unsigned char k = (unsigned char)(60 + i % 12);
        PutVarLen(ev, 0), ev.insert(ev.end(), {0x90, k, 100});
        PutVarLen(ev, 480), ev.insert(ev.end(), {k, 0});
    }
    PutVarLen(ev, 0), ev.insert(ev.end(), {0xFF, 0x2F, 0});
    Bytes b = MidiHeader(0, 1, 480);
    Append(b, MidiTrack(ev));
    return b;
}

struct FeederCounts {
    long long wakes = 0, blocks = 0, dry = 0;
};
FeederCounts Counts()
{
    FeederCounts c;
    QmidiFeederCounts(&c.wakes, &c.blocks, &c.dry);
    return c;
}

// Waits (a bounded while) until the player's device is paused: the thread pauses it when it goes
// to sleep without a stream, after loading the soundfont at first.
bool WaitForOutputPaused()
{
    for (int i = 0; i < 1000 && !QmidiOutputPaused(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return QmidiOutputPaused();
}

bool WaitForFrame(long long atLeast, double seconds)
{
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < until && QmidiSongFrame() < atLeast)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return QmidiSongFrame() >= atLeast;
}

// A Play just made started its song's clock at 0. The clock is read eight blocks after the Play
// (the run of blocks it interrupts may still make up to four of the song before), so that it is
// the feeding thread's and not the one Play set. It is bounded by the blocks made since
// `blocksBefore`, read before the Play, one more for a block published before it is counted; a
// song that went on where it stood would be past that bound.
::testing::AssertionResult StartedAgainSince(long long blocksBefore)
{
    for (int i = 0; i < 2000 && Counts().blocks < blocksBefore + 8; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const long long frame = QmidiSongFrame();
    const long long made = Counts().blocks - blocksBefore;
    if (made >= 8 && frame > 0 && frame <= (made + 1) * 1024) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the song clock is at " << frame << " after " << made
                                         << " blocks of 1024 frames made since the Play";
}

class MusicTest : public ::testing::Test {
protected:
    std::string tune, garbage;
    void SetUp() override
    {
        ASSERT_TRUE(nullBackend);
        if (FindMidiSoundfont().empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
        char tmpl[] = "/tmp/quill-mid-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        tune = std::string(tmpl) + "/No 1.mid";
        garbage = std::string(tmpl) + "/bad.mid";
        ASSERT_TRUE(WriteFile(tune, ShortTune()));
        ASSERT_TRUE(WriteFile(garbage, Riff({Chunk("data", Ramp(40))})));
    }
    void TearDown() override
    {
        QmidiShutdown();
        if (!tune.empty()) {
            unlink(tune.c_str());
            unlink(garbage.c_str());
            rmdir(tune.substr(0, tune.rfind('/')).c_str());
        }
    }
};

TEST_F(MusicTest, NothingAnswersBeforeThePlayerIsReady)
{
    EXPECT_EQ(Qmidi_Dmusic_Stop(0), 0);
    EXPECT_EQ(Qmidi_Dmusic_Play(0), 0);
    EXPECT_EQ(Qmidi_Dmusic_Status_MIDI(0), 0);
    EXPECT_EQ(Qmidi_Dmusic_Load_MIDI(tune.c_str()), -1);
}

TEST_F(MusicTest, HandlesAndFailedLoads)
{
    ASSERT_NE(Qmidi_Dmusic_Init(), 0);
    EXPECT_EQ(Qmidi_Dmusic_Load_MIDI("/nonexistent/No 1.mid"), -1);
    EXPECT_EQ(Qmidi_Dmusic_Load_MIDI(garbage.c_str()), -1);
    EXPECT_EQ(Qmidi_Dmusic_Load_MIDI("/tmp"), -1);
    EXPECT_EQ(Qmidi_Dmusic_Load_MIDI(nullptr), -1);
    EXPECT_EQ(Qmidi_Dmusic_Load_MIDI(tune.c_str()), 0);
    EXPECT_EQ(Qmidi_Dmusic_Load_MIDI(tune.c_str()), 1);
    for (int bad : {-1, 2, 99, -100}) {
        EXPECT_EQ(Qmidi_Dmusic_Status_MIDI(bad), 0) << bad;
        EXPECT_EQ(Qmidi_Dmusic_Play(bad), 0) << bad;
        EXPECT_EQ(Qmidi_Dmusic_Stop(bad), 0) << bad;
    }
    EXPECT_EQ(Qmidi_Dmusic_Status_MIDI(0), 3) << "loaded, never started";
    EXPECT_EQ(Qmidi_Dmusic_Stop(1), 1) << "stopping a song that is not sounding";
}

// The tune is read only from a regular file within the limit: a FIFO nobody writes is refused
// without waiting for a writer, and so are a device and a good tune one byte too long; the
// same tune at exactly the limit loads.
TEST_F(MusicTest, LoadsOnlyRegularFilesWithinTheLimit)
{
    ASSERT_NE(Qmidi_Dmusic_Init(), 0);
    const std::string odd = tune.substr(0, tune.rfind('/')) + "/odd.mid";
    for (outside::Kind kind : outside::kAllKinds) {
        SCOPED_TRACE(outside::Name(kind));
        ASSERT_TRUE(outside::Make(odd, kind, ShortTune(), kMaxMidiFileBytes));
        EXPECT_EQ(Qmidi_Dmusic_Load_MIDI(odd.c_str()), -1);
    }
    ASSERT_TRUE(outside::WritePadded(odd, ShortTune(), kMaxMidiFileBytes));
    const int h = Qmidi_Dmusic_Load_MIDI(odd.c_str());
    unlink(odd.c_str());
    EXPECT_EQ(h, 0);
    EXPECT_EQ(Qmidi_Dmusic_Status_MIDI(h), 3);
}

TEST_F(MusicTest, StatusFollowsPlayStopAndTheSongsEnd)
{
    ASSERT_NE(Qmidi_Dmusic_Init(), 0);
    const int h = Qmidi_Dmusic_Load_MIDI(tune.c_str());
    ASSERT_EQ(h, 0);
    EXPECT_EQ(Qmidi_Dmusic_Status_MIDI(h), 3);
    EXPECT_EQ(Qmidi_Dmusic_Play(h), 1);
    EXPECT_EQ(Qmidi_Dmusic_Status_MIDI(h), 2) << "sounding as soon as Play returns";
    const auto start = Clock::now();
    // The one-second tune, its notes' release, and the output's pace: well within 10 s.
    ASSERT_TRUE(WaitForStatus(h, 3, 10)) << "the end of the song was never reported";
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    RecordProperty("end_reported_after_s", std::to_string(took));
    EXPECT_GE(took, 0.9) << "the song is paced by the output, not synthesized at once";
    EXPECT_EQ(QmidiSongFrame(), -1);

    EXPECT_EQ(Qmidi_Dmusic_Play(h), 1);
    EXPECT_EQ(Qmidi_Dmusic_Status_MIDI(h), 2) << "played again after its end";
    EXPECT_EQ(Qmidi_Dmusic_Stop(h), 1);
    EXPECT_EQ(Qmidi_Dmusic_Status_MIDI(h), 3) << "stopped at once";
}

TEST_F(MusicTest, PlayRestartsFromTheBeginningAndOneSongSoundsAtATime)
{
    ASSERT_NE(Qmidi_Dmusic_Init(), 0);
    const int a = Qmidi_Dmusic_Load_MIDI(tune.c_str());
    const int b = Qmidi_Dmusic_Load_MIDI(tune.c_str());
    ASSERT_EQ(Qmidi_Dmusic_Play(a), 1);
    ASSERT_TRUE(WaitForFrame(44100 / 4, 10));
    long long blocks = Counts().blocks;
    ASSERT_EQ(Qmidi_Dmusic_Play(a), 1);
    EXPECT_TRUE(StartedAgainSince(blocks)) << "the song clock starts again at 0";

    ASSERT_TRUE(WaitForFrame(44100 / 4, 10));
    blocks = Counts().blocks;
    ASSERT_EQ(Qmidi_Dmusic_Play(b), 1);
    EXPECT_EQ(Qmidi_Dmusic_Status_MIDI(a), 3) << "the other song was stopped";
    EXPECT_EQ(Qmidi_Dmusic_Status_MIDI(b), 2);
    EXPECT_TRUE(StartedAgainSince(blocks));
}

TEST_F(MusicTest, SwitchStopsAndRestartsTheSong)
{
    isMusicEnabled = Qmidi_Dmusic_Init() != 0;
    ASSERT_TRUE(isMusicEnabled);
    midi_song1 = Qmidi_Dmusic_Load_MIDI(tune.c_str());
    ASSERT_EQ(Qmidi_Dmusic_Play(midi_song1), 1);
    ASSERT_TRUE(WaitForFrame(44100 / 4, 10));
    DisableMusic();
    EXPECT_FALSE(playMusic);
    EXPECT_EQ(Qmidi_Dmusic_Status_MIDI(midi_song1), 3);
    const long long blocks = Counts().blocks;
    EnableMusic();
    EXPECT_TRUE(playMusic);
    EXPECT_EQ(Qmidi_Dmusic_Status_MIDI(midi_song1), 2);
    EXPECT_TRUE(StartedAgainSince(blocks)) << "switched on: from the beginning, not where it stopped";

    // A song that could not be loaded: the switch flips and nothing sounds.
    midi_song1 = -1;
    DisableMusic();
    EnableMusic();
    EXPECT_TRUE(playMusic);
    EXPECT_EQ(Qmidi_Dmusic_Status_MIDI(midi_song1), 0);
    isMusicEnabled = false;
    midi_song1 = 0;
}

// The game never shuts the player down: the end of the process must stop its thread cleanly.
TEST_F(MusicTest, ProcessEndsCleanlyWhileASongPlays)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string path = tune;
    EXPECT_EXIT(
        {
            if (!Qmidi_Dmusic_Init() || Qmidi_Dmusic_Play(Qmidi_Dmusic_Load_MIDI(path.c_str())) != 1) exit(3);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            exit(0);
        },
        testing::ExitedWithCode(0), "");
}

// The feeding thread sleeps while no song sounds, its device paused, and while one plays it wakes
// for the buffers it refills, not on a timer of its own.
TEST_F(MusicTest, TheThreadSleepsWhileNoSongSounds)
{
    ASSERT_NE(Qmidi_Dmusic_Init(), 0);
    const int h = Qmidi_Dmusic_Load_MIDI(tune.c_str());
    ASSERT_EQ(h, 0);
    auto counts = [] {
        long long wakes = 0, blocks = 0;
        QmidiFeederCounts(&wakes, &blocks);
        return std::make_pair(wakes, blocks);
    };
    const auto before = counts();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(counts(), before) << "no song yet: not a single pass of the thread, not a block of silence";
    EXPECT_TRUE(WaitForOutputPaused()) << "nor any mixing of the device";

    ASSERT_EQ(Qmidi_Dmusic_Play(h), 1);
    ASSERT_TRUE(WaitForFrame(44100 / 2, 10));
    EXPECT_FALSE(QmidiOutputPaused());
    const auto playing = counts();
    const long long wakes = playing.first - before.first, blocks = playing.second - before.second;
    EXPECT_GT(blocks, 0);
    EXPECT_LE(wakes, 2 * blocks + 4) << "woken by a timer rather than by the buffers due";

    ASSERT_EQ(Qmidi_Dmusic_Stop(h), 1);
    ASSERT_TRUE(WaitForOutputPaused()) << "the stop is carried out";
    const auto stopped = counts();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(counts(), stopped) << "stopped: the thread sleeps again";
    EXPECT_TRUE(QmidiOutputPaused());
}

// A stretch of events denser than any block can send (the reader allows millions at one tick)
// goes out in slices: the song's clock waits for it, and the game's calls are answered meanwhile.
TEST_F(MusicTest, ADenseStretchIsSentInSlices)
{
    fluid_settings_t* settings = new_fluid_settings();
    fluid_synth_t* synth = new_fluid_synth(settings);
    ASSERT_NE(synth, nullptr);
    MidiSong song;
    const size_t dense = 5 * kMidiEventsPerBlock + 7;
    for (size_t i = 0; i < dense; i++)
        song.events.push_back(
            MidiEvent{0, (unsigned char)0x90, (unsigned char)(40 + i % 40), (unsigned char)(i % 2 ? 0 : 90)});
    song.events.push_back(MidiEvent{2000, 0x80, 60, 0});
    song.length = 3000;
    MidiPlayback pb;
    pb.song = &song;
    std::vector<short> block(1024 * 2);
    struct {
        size_t sent;
        uint64_t frame;
    } expected[] = {
        {kMidiEventsPerBlock, 0},
        {2 * kMidiEventsPerBlock, 0},
        {3 * kMidiEventsPerBlock, 0},
        {4 * kMidiEventsPerBlock, 0},
        {5 * kMidiEventsPerBlock, 0},
        {dense, 1024},
        {dense + 1, 2048},
    };
    for (const auto& e : expected) {
        RenderMidi(synth, pb, block.data(), 1024);
        EXPECT_EQ(pb.next, e.sent);
        EXPECT_EQ(pb.frame, e.frame) << "the clock waits while events of its tick are left";
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);

    // Through the player: the song sounds at once, and Stop and Status answer while it is sent.
    std::string denseFile = tune.substr(0, tune.rfind('/')) + "/dense.mid";
    Bytes ev;
    PutVarLen(ev, 0), ev.insert(ev.end(), {0x90, 60, 100});
    for (int i = 1; i < 200000; i++)
        PutVarLen(ev, 0), ev.insert(ev.end(), {(unsigned char)(40 + i % 40), (unsigned char)(i % 2 ? 0 : 90)});
    PutVarLen(ev, 0), ev.insert(ev.end(), {0xFF, 0x2F, 0});
    Bytes file = MidiHeader(0, 1, 480);
    Append(file, MidiTrack(ev));
    ASSERT_TRUE(WriteFile(denseFile, file));
    ASSERT_NE(Qmidi_Dmusic_Init(), 0);
    const int h = Qmidi_Dmusic_Load_MIDI(denseFile.c_str());
    unlink(denseFile.c_str());
    ASSERT_EQ(h, 0);
    ASSERT_EQ(Qmidi_Dmusic_Play(h), 1);
    long long blocks0 = 0, blocks1 = 0;
    QmidiFeederCounts(nullptr, &blocks0);
    while (blocks1 < blocks0 + 3) {
        EXPECT_EQ(Qmidi_Dmusic_Status_MIDI(h), 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        QmidiFeederCounts(nullptr, &blocks1);
    }
    EXPECT_EQ(QmidiSongFrame(), 0) << "three blocks in, the stretch at tick 0 is still being sent";
    EXPECT_EQ(Qmidi_Dmusic_Stop(h), 1);
    EXPECT_EQ(Qmidi_Dmusic_Status_MIDI(h), 3);
}

TEST_F(MusicTest, NoSoundfontMeansNoPlayer)
{
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(QmidiInitOn(open(nullptr), nullptr, nullptr), 0);
    EXPECT_EQ(QmidiInitOn(open(nullptr), nullptr, garbage.c_str()), 0) << "a file that is not a soundfont";
    EXPECT_EQ(QmidiInitOn(nullptr, nullptr, FindMidiSoundfont().c_str()), 0) << "no audio output";
    EXPECT_EQ(Qmidi_Dmusic_Load_MIDI(tune.c_str()), -1);
}

// Reads back what the player's stream mixes: silence before the song, music while it plays.
TEST_F(MusicTest, RenderedMusicIsNotSilence)
{
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    ASSERT_TRUE(open && render);
    ALCdevice* device = open(nullptr);
    ASSERT_NE(device, nullptr);
    const ALCint attrs[] = {
        ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT, ALC_FREQUENCY, 44100, 0};
    ASSERT_NE(QmidiInitOn(device, attrs, FindMidiSoundfont().c_str()), 0);
    const int h = Qmidi_Dmusic_Load_MIDI(tune.c_str());
    ASSERT_EQ(h, 0);

    // One second of output, block by block, giving the feeding thread time to keep up.
    auto second = [&] {
        std::vector<float> block(1024 * 2);
        double sum = 0;
        float peak = 0;
        for (int i = 0; i < 44100 / 1024; i++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            render(device, block.data(), 1024);
            for (float v : block) {
                sum += double(v) * v;
                peak = std::max(peak, std::fabs(v));
            }
        }
        return std::make_pair(std::sqrt(sum / (44100.0 / 1024 * 2048)), peak);
    };
    const auto idle = second();
    EXPECT_EQ(idle.second, 0.0f) << "nothing plays before Play";
    ASSERT_EQ(Qmidi_Dmusic_Play(h), 1);
    const auto music = second();
    RecordProperty("music_rms", std::to_string(music.first));
    RecordProperty("music_peak", std::to_string(music.second));
    EXPECT_GT(music.first, 0.005);
    EXPECT_LE(music.second, 1.0f);
}

// While the game rests the player makes the same music about a second ahead, in runs: the thread
// wakes a few times a second rather than once a block, the output keeps being fed, a Stop still
// silences it at once, and once the game is seen again the short queue is back.
TEST_F(MusicTest, WhileTheGameRestsTheMusicIsMadeAheadInRuns)
{
    ASSERT_NE(Qmidi_Dmusic_Init(), 0);
    ASSERT_TRUE(WriteFile(tune, SteadyTune(20)));
    const int h = Qmidi_Dmusic_Load_MIDI(tune.c_str());
    ASSERT_EQ(h, 0);
    ASSERT_EQ(Qmidi_Dmusic_Play(h), 1);
    ASSERT_TRUE(WaitForFrame(44100 / 4, 10));
    EXPECT_FALSE(QmidiResting());

    Qmidi_Dmusic_Rest(1);
    EXPECT_TRUE(QmidiResting());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // taken at the thread's next wake
    FeederCounts a = Counts();
    auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(4));
    FeederCounts b = Counts();
    double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    long long blocks = b.blocks - a.blocks, wakes = b.wakes - a.wakes;
    RecordProperty("resting_blocks", std::to_string(blocks));
    RecordProperty("resting_wakes", std::to_string(wakes));
    // Runs of about a second of music: the window sees three or four of them.
    EXPECT_GE(blocks * 1024, (seconds - 1.5) * 44100) << "the music keeps being made at its pace";
    EXPECT_LE(blocks * 1024, (seconds + 1.5) * 44100) << "ahead by about a second, no more";
    EXPECT_LE(wakes * 8, blocks) << "made in runs, not a block a wake";
    // A loaded machine may starve one run; a thread sleeping past its queue would run dry at every one.
    EXPECT_LE(b.dry - a.dry, 1) << "the output ran dry while the game rested";
    EXPECT_EQ(Qmidi_Dmusic_Status_MIDI(h), 2);

    EXPECT_EQ(Qmidi_Dmusic_Stop(h), 1);
    EXPECT_EQ(Qmidi_Dmusic_Status_MIDI(h), 3);
    ASSERT_TRUE(WaitForOutputPaused()) << "the stop is carried out";
    const FeederCounts stopped = Counts();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(Counts().wakes, stopped.wakes) << "stopped at once: the thread sleeps, nothing queued plays out";

    // Seen again: the short queue, a block a wake at the music's pace.
    Qmidi_Dmusic_Rest(0);
    EXPECT_FALSE(QmidiResting());
    ASSERT_EQ(Qmidi_Dmusic_Play(h), 1);
    ASSERT_TRUE(WaitForFrame(44100 / 2, 10));
    a = Counts();
    t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    b = Counts();
    seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    blocks = b.blocks - a.blocks, wakes = b.wakes - a.wakes;
    EXPECT_GT(blocks, 0);
    EXPECT_LE(blocks * 1024, (seconds + 0.2) * 44100) << "no more made ahead than the short queue";
    EXPECT_GE(2 * wakes, blocks) << "about a wake a block";
}

// The music's device runs without OpenAL's output limiter, which acts only on a mix that reaches
// full scale: the game's tune, made as the player makes it, must stay far below that, or the
// limiter's absence would be heard.
TEST_F(MusicTest, TheGamesTuneStaysFarBelowFullScale)
{
    std::vector<unsigned char> image;
    const std::string path = std::string(QUILL_GAME_DIR) + "/" + kMusicFile;
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr) << path;
    unsigned char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) image.insert(image.end(), buf, buf + n);
    fclose(f);
    MidiSong song;
    ASSERT_TRUE(ParseMidiFile(image.data(), image.size(), 44100, &song));

    fluid_settings_t* settings = NewMidiSettings();
    fluid_synth_t* synth = new_fluid_synth(settings);
    ASSERT_NE(fluid_synth_sfload(synth, FindMidiSoundfont().c_str(), 1), FLUID_FAILED);
    MidiPlayback pb;
    pb.song = &song;
    std::vector<short> block(1024 * 2);
    int peak = 0;
    while (!MidiSongEnded(synth, pb, 44100)) {
        RenderMidi(synth, pb, block.data(), 1024);
        for (short v : block) peak = std::max(peak, std::abs(int(v)));
    }
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    RecordProperty("tune_peak", std::to_string(peak));
    EXPECT_GT(peak, 32768 / 50) << "the tune sounds";
    EXPECT_LT(peak, 32768 / 2) << "half of full scale at most: no stereo mix of it reaches the limiter's threshold";
}

// The player looks first where FluidSynth itself points by default, as the distribution built
// it, and then at the standard paths in their order.
TEST(MusicSoundfont, FluidSynthsOwnDefaultComesFirst)
{
    fluid_settings_t* settings = new_fluid_settings();
    ASSERT_NE(settings, nullptr);
    char* fluidDefault = nullptr;
    ASSERT_EQ(fluid_settings_getstr_default(settings, "synth.default-soundfont", &fluidDefault), FLUID_OK);
    std::vector<std::string> expected;
    if (fluidDefault && *fluidDefault) expected.push_back(fluidDefault);
    delete_fluid_settings(settings);
    for (int i = 0; midiSoundfontPaths[i]; i++) expected.push_back(midiSoundfontPaths[i]);
    EXPECT_EQ(MidiSoundfontCandidates(), expected);
}

// The first candidate that holds a soundfont is the one loaded: the default setting's file
// wins over the list when it is there, and whatever stands in its place otherwise (nothing, a
// folder, another RIFF file, a FIFO nobody writes) passes the turn on without a wait.
TEST(MusicSoundfont, TheFirstCandidateHoldingASoundfontIsUsed)
{
    const std::string installed = FindMidiSoundfont();
    if (installed.empty()) GTEST_SKIP() << "no General MIDI soundfont installed";
    char tmpl[] = "/tmp/quill-sf-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    // Two names of the installed soundfont, told apart by their path.
    const std::string named = dir + "/default-GM.sf2", listed = dir + "/TimGM6mb.sf2";
    const std::string missing = dir + "/missing.sf2", folder = dir + "/folder.sf2", wave = dir + "/sound.sf2",
                      fifo = dir + "/fifo.sf2";
    ASSERT_EQ(symlink(installed.c_str(), named.c_str()), 0);
    ASSERT_EQ(symlink(installed.c_str(), listed.c_str()), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_TRUE(WriteFile(wave, Riff({Chunk("data", Ramp(40))})));
    ASSERT_TRUE(outside::Make(fifo, outside::FIFO, {}, 0));

    const struct {
        const char* what;
        std::vector<std::string> candidates;
        std::string used;
    } cases[] = {
        {"the default setting's file", {named, listed}, named},
        {"no file where the default points", {missing, listed}, listed},
        {"an empty default", {"", listed}, listed},
        {"a folder", {folder, listed}, listed},
        {"a RIFF file of another kind", {wave, listed}, listed},
        {"a FIFO", {fifo, listed}, listed},
        {"no soundfont at all", {missing, folder, wave, fifo}, ""},
        {"no candidates", {}, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FirstMidiSoundfont(c.candidates), c.used) << c.what;

    // What the lookup hands on is a soundfont FluidSynth loads.
    fluid_settings_t* settings = NewMidiSettings();
    fluid_synth_t* synth = new_fluid_synth(settings);
    EXPECT_NE(fluid_synth_sfload(synth, FirstMidiSoundfont({missing, named}).c_str(), 1), FLUID_FAILED);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);

    for (const std::string& f : {named, listed, wave, fifo}) unlink(f.c_str());
    rmdir(folder.c_str());
    rmdir(dir.c_str());
}

}  // namespace
