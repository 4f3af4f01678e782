// audio_midifile.cpp -- the Standard MIDI File reader: timing through the tempo map, running
// status, merged tracks, rejected files, and a bounded random-mutation fuzz run.
#include "audio/MidiFile.h"
#include "unit/audio_fixtures.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Divides evenly by 4 and by 20, so the expected times fall on whole frames: 0.25 s is 11025
// frames and 0.05 s is 2205.
const int rate = 44100;

// Hands back the song even when the reader refuses the image. A caller that passes no ok pointer
// ignores the verdict and judges by the song alone.
MidiSong Parse(const Bytes& b, bool* ok = nullptr)
{
    MidiSong song;
    const bool r = ParseMidiFile(b.data(), b.size(), rate, &song);
    if (ok) *ok = r;
    return song;
}

TEST(MidiFile, ShortTuneIsTimedInFrames)
{
    bool ok = false;
    MidiSong song = Parse(ShortTune(), &ok);
    ASSERT_TRUE(ok);
    // The tempo change and the end of track are used for timing and give no event of their own.
    ASSERT_EQ(song.events.size(), 9u);  // program change, four notes on and off
    EXPECT_EQ(song.events[0].status, 0xC0);
    // Each note-off shares its frame with the next note-on, for example both at 11025 for k = 0,
    // so indexing by position also checks that events at one time keep their file order.
    for (int k = 0; k < 4; k++) {
        const MidiEvent& on = song.events[1 + 2 * k];
        const MidiEvent& off = song.events[2 + 2 * k];
        EXPECT_EQ(on.status, 0x90);
        EXPECT_EQ(on.frame, uint64_t(k * rate / 4)) << "an eighth note at 120 beats a minute is 0.25 s";
        EXPECT_EQ(off.status, 0x90) << "running status";
        EXPECT_EQ(off.data2, 0);
        EXPECT_EQ(off.frame, uint64_t((k + 1) * rate / 4));
    }
    EXPECT_EQ(song.length, uint64_t(rate));
}

TEST(MidiFile, TempoOfTheFirstTrackTimesTheOthersAndTracksMerge)
{
    // At 96 ticks a beat, beat 3 comes after two beats of 1 s and one of 0.25 s, which is 2.25 s.
    // A reader that applied the tempo only to the track holding it would miss that.
    Bytes conductor;  // format 1: tempo 60 from the start, 240 from beat 2, end at beat 4
    PutVarLen(conductor, 0), conductor.insert(conductor.end(), {0xFF, 0x51, 3, 0x0F, 0x42, 0x40});       // 1 s
    PutVarLen(conductor, 2 * 96), conductor.insert(conductor.end(), {0xFF, 0x51, 3, 0x03, 0xD0, 0x90});  // 0.25 s
    PutVarLen(conductor, 2 * 96), conductor.insert(conductor.end(), {0xFF, 0x2F, 0});
    Bytes notes;
    PutVarLen(notes, 96), notes.insert(notes.end(), {0x91, 60, 90});        // beat 1: 1 s
    PutVarLen(notes, 0), notes.insert(notes.end(), {0xF0, 2, 0x7E, 0xF7});  // sysex, skipped
    PutVarLen(notes, 2 * 96), notes.insert(notes.end(), {0x81, 60, 0});     // beat 3: 2.25 s
    PutVarLen(notes, 0), notes.insert(notes.end(), {0xE1, 0x00, 0x40});
    PutVarLen(notes, 0), notes.insert(notes.end(), {0xFF, 0x2F, 0});
    Bytes b = MidiHeader(1, 2, 96);
    Append(b, MidiTrack(conductor));
    // The body has an odd length on purpose: MIDI chunks carry no pad byte as RIFF chunks do, so a
    // reader that skipped one would miss the next track header.
    Bytes extra;  // unknown chunks are stepped over
    PutTag(extra, "XTRA"), PutBe32(extra, 5), Append(extra, Ramp(5));
    Append(b, extra);
    Append(b, MidiTrack(notes));
    bool ok = false;
    MidiSong song = Parse(b, &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(song.events.size(), 3u);
    EXPECT_EQ(song.events[0].frame, uint64_t(rate));
    EXPECT_EQ(song.events[1].frame, uint64_t(2.25 * rate));
    EXPECT_EQ(song.events[2].status, 0xE1);
    // The notes end at 2.25 s, but the first track runs on to beat 4, so the length comes from the
    // latest end of track and not from the last event.
    EXPECT_EQ(song.length, uint64_t(2.5 * rate));
}

TEST(MidiFile, SmpteDivisionCountsTicksPerSecond)
{
    Bytes ev;
    PutVarLen(ev, 50), ev.insert(ev.end(), {0x90, 60, 100});  // 25 frames of 40 ticks: 1000 ticks a second
    PutVarLen(ev, 0), ev.insert(ev.end(), {0xFF, 0x2F, 0});
    // The high byte holds the negative frame rate in two's complement, 0xE7 for -25, and its set
    // top bit marks this kind of division. The low byte holds the ticks in a frame.
    Bytes b = MidiHeader(0, 1, (uint32_t(uint8_t(-25)) << 8) | 40);
    Append(b, MidiTrack(ev));
    MidiSong song = Parse(b);
    ASSERT_EQ(song.events.size(), 1u);
    EXPECT_EQ(song.events[0].frame, uint64_t(0.05 * rate));
}

TEST(MidiFile, RejectsWhatIsNotAStandardMidiFile)
{
    Bytes riff = Riff({Chunk("data", Ramp(8))});
    Bytes shortHead = MidiHeader(0, 1, 96);
    // Header numbers are big-endian, so index 7 is the low byte of the length, 9 that of the
    // format, and 12 and 13 are the division. Changing one field of a good image ties the refusal
    // to that field.
    shortHead[7] = 4;
    Bytes format3 = ShortTune();
    format3[9] = 3;
    Bytes division0 = ShortTune();
    division0[12] = division0[13] = 0;
    Bytes noTracks = MidiHeader(0, 0, 96);
    PutTag(noTracks, "XTRA"), PutBe32(noTracks, 20), Append(noTracks, Ramp(20));
    const Bytes tune = ShortTune();
    Bytes smpte0 = ShortTune();
    smpte0[12] = 0xE7, smpte0[13] = 0;  // -25 frames of 0 ticks
    const std::pair<const char*, Bytes> cases[] = {
        {"empty", {}},
        {"a WAV file", riff},
        {"header length 4", shortHead},
        {"format 3", format3},
        {"division 0", division0},
        {"no track", noTracks},
        {"SMPTE with 0 ticks a frame", smpte0},
        {"header only, cut", Bytes(tune.begin(), tune.begin() + 12)},
    };
    for (const auto& c : cases) {
        bool ok = true;
        Parse(c.second, &ok);
        EXPECT_FALSE(ok) << c.first;
    }
}

TEST(MidiFile, CutAndMalformedTracksEndAtTheirLastWholeEvent)
{
    const Bytes tune = ShortTune();
    // Cut in the middle of the third note-on (header 14, track header 8, tempo 7, program 3, ...).
    Bytes cut(tune.begin(), tune.begin() + 14 + 8 + 7 + 3 + 4 + 4 + 4 + 4 + 2);
    // The cut falls just after the status byte of the third note-on. The program change and two
    // whole notes remain, five events ending at 0.5 s, although the track header still declares
    // the full size.
    MidiSong song = Parse(cut);
    EXPECT_EQ(song.events.size(), 5u);
    EXPECT_EQ(song.length, uint64_t(rate / 2));

    Bytes ev;  // data byte with no running status yet: the track ends there
    PutVarLen(ev, 0), ev.insert(ev.end(), {60, 100});
    Bytes b = MidiHeader(0, 1, 96);
    Append(b, MidiTrack(ev));
    bool ok = false;
    song = Parse(b, &ok);
    EXPECT_TRUE(ok);
    EXPECT_TRUE(song.events.empty());

    Bytes longDelta;  // a delta of five bytes is not a variable-length quantity
    longDelta.insert(longDelta.end(), {0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 100});
    b = MidiHeader(0, 1, 96);
    Append(b, MidiTrack(longDelta));
    EXPECT_TRUE(Parse(b).events.empty());

    // The text event claims 127 bytes where one is left. The note before it must survive.
    Bytes metaTooLong;
    PutVarLen(metaTooLong, 0), metaTooLong.insert(metaTooLong.end(), {0x90, 60, 100, 0, 0xFF, 0x01, 0x7F, 'x'});
    b = MidiHeader(0, 1, 96);
    Append(b, MidiTrack(metaTooLong));
    EXPECT_EQ(Parse(b).events.size(), 1u);
}

// Random mutations of valid songs: the reader ends, stays inside the image (the address sanitizer
// watches an exact-size copy) and returns only well-formed, ordered events.
TEST(MidiFile, RandomMutationsNeverBreakTheReader)
{
    Bytes two = MidiHeader(1, 2, 480);
    Bytes t0;
    PutVarLen(t0, 0), t0.insert(t0.end(), {0xFF, 0x51, 3, 0x07, 0xA1, 0x20});
    PutVarLen(t0, 100), t0.insert(t0.end(), {0xF0, 3, 1, 2, 0xF7, 0, 0xB0, 7, 100, 10, 0xE0, 1, 64});
    PutVarLen(t0, 0), t0.insert(t0.end(), {0xFF, 0x2F, 0});
    Append(two, MidiTrack(t0));
    const Bytes tune = ShortTune();
    // Skipping the 14 header bytes leaves only the track chunk, which becomes the second track of
    // this song.
    Append(two, Bytes(tune.begin() + 14, tune.end()));
    const std::vector<Bytes> seeds = {ShortTune(), two};
    // The fixed seed makes a failing round number repeatable.
    std::mt19937 rng(424242);
    const int rounds = 20000;
    int parsed = 0;
    for (int i = 0; i < rounds; i++) {
        Bytes b = seeds[rng() % seeds.size()];
        // One to four edits are stacked on a seed. A cut at position 0 empties the image, and the
        // loop must then stop, since the next position is taken modulo the size.
        for (int e = 1 + rng() % 4; e > 0 && !b.empty(); e--) {
            const size_t at = rng() % b.size();
            switch (rng() % 5) {
            case 0: b[at] = (unsigned char)rng(); break;
            case 1: b[at] ^= (unsigned char)(1u << (rng() % 8)); break;
            case 2: b.resize(at); break;
            case 3: b.insert(b.begin() + at, b.begin(), b.begin() + (rng() % (at + 1))); break;
            case 4:
                if (at + 4 <= b.size()) {
                    // Extreme big-endian values written over four bytes can turn a chunk length
                    // into zero or into far more than the image holds.
                    const uint32_t vals[] = {0, 1, 0x7FFFFFFF, 0xFFFFFFFF, uint32_t(rng())};
                    const uint32_t v = vals[rng() % 5];
                    for (int k = 0; k < 4; k++) b[at + k] = (v >> (24 - 8 * k)) & 0xFF;
                }
                break;
            }
        }
        // Cutting lowers the size of b but not its capacity, so an overrun there could land in
        // memory b still owns.
        std::vector<unsigned char> exact(b);
        exact.shrink_to_fit();
        MidiSong song;
        if (!ParseMidiFile(exact.data(), exact.size(), rate, &song)) continue;
        parsed++;
        uint64_t last = 0;
        for (const MidiEvent& ev : song.events) {
            // Only channel messages, 0x80 to 0xEF, may come out; system exclusive and meta events
            // must not leak into the list.
            ASSERT_GE(ev.status, 0x80) << "round " << i;
            ASSERT_LT(ev.status, 0xF0) << "round " << i;
            ASSERT_LT(ev.data1, 0x80);
            ASSERT_LT(ev.data2, 0x80);
            // Equal frames are allowed, because events on one tick share a frame.
            ASSERT_GE(ev.frame, last) << "round " << i;
            last = ev.frame;
        }
        ASSERT_GE(song.length, last);
    }
    RecordProperty("inputs", rounds);
    RecordProperty("parsed", parsed);
    // Refused images skip the checks above, so more than 2000 of the 20000 must parse for the run
    // to mean anything.
    EXPECT_GT(parsed, rounds / 10);
}

}  // namespace
