// audio_wav.cpp -- the WAV reader over files and images: layouts it reads, malformed input it
// survives, and a bounded random-mutation fuzz run.
#include "audio/WavReader.h"
#include "support/OutsideFiles.h"
#include "unit/audio_fixtures.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <random>

namespace {

// Carries the five outputs of one reader call, plus the reason a file gives no sound. A plain
// Result leaves every field but why uninitialised, so nothing may be read before a reader has
// filled it. Copies share the data pointer, so only one of them may be passed to free.
struct Result {
    ALenum format;
    void* data;
    ALsizei size, frequency;
    ALboolean loop;
    const char* why = nullptr;  // from a file: why it gives no sound
    Bytes samples() const
    {
        // Null data becomes an empty Bytes, so a refused sound can be compared with an expected
        // list of samples without a separate null check.
        auto* p = static_cast<const unsigned char*>(data);
        return p ? Bytes(p, p + size) : Bytes();
    }
};

// Both readers must give the same answer for every image: the file is a temporary copy.
class WavReaderTest : public ::testing::Test {
protected:
    // Name of this test's temporary file. FromFile puts each image there, so an image lasts only
    // until the next one is written.
    std::string path;
    void SetUp() override
    {
        char tmpl[] = "/tmp/quill-wav-XXXXXX";
        // mkstemp creates the file as well as choosing its name. The descriptor is closed at once
        // because everything after this works through the path.
        int fd = mkstemp(tmpl);
        ASSERT_GE(fd, 0);
        close(fd);
        path = tmpl;
    }
    // GoogleTest runs TearDown even after a fatal failure in the test body, so the temporary file
    // goes away then too.
    void TearDown() override { unlink(path.c_str()); }

    // Runs the image reader on a private copy that is freed before returning. The samples must
    // therefore live in a buffer of the reader's own: a pointer into the image would dangle by the
    // time Read looks at it. The caller frees data.
    Result FromMemory(const Bytes& image)
    {
        // An exact-size heap copy: any read past the image is caught by the address sanitizer.
        unsigned char* copy = static_cast<unsigned char*>(malloc(image.size() ? image.size() : 1));
        // An empty vector may have a null data(), which memcpy must not be given even for zero
        // bytes. The allocation above asks for at least one byte because malloc(0) may return
        // null, which would turn the empty image into the null-image case.
        if (!image.empty()) memcpy(copy, image.data(), image.size());
        Result r;
        alutLoadWAVMemory(copy, image.size(), &r.format, &r.data, &r.size, &r.frequency, &r.loop);
        free(copy);
        return r;
    }
    // Uses EXPECT_TRUE for the write because the ASSERT macros return without a value and so do
    // not compile in a function that returns a Result. The caller frees data.
    Result FromFile(const Bytes& image)
    {
        EXPECT_TRUE(WriteFile(path, image));
        Result r;
        alutLoadWAVFile(path.c_str(), &r.format, &r.data, &r.size, &r.frequency, &r.loop, &r.why);
        return r;
    }
    // Reads the image both ways, checks what every result must satisfy and that both agree.
    Result Read(const Bytes& image)
    {
        Result m = FromMemory(image), f = FromFile(image);
        // Each result is checked by itself before the two are compared, so a mistake shared by
        // both readers still shows.
        for (const Result* r : {&m, &f}) {
            EXPECT_GE(r->size, 0);
            EXPECT_LE(size_t(r->size), image.size());
            if (r->size > 0) {
                EXPECT_NE(r->data, nullptr) << "a size without data";
            }
            if (r->data) {
                // The reader promises 31 zero bytes behind the samples, so its buffer must hold at
                // least size + 31 bytes. With 64 bytes of samples, bytes 64 to 94 are read here
                // and must be 0. The promise also holds for a buffer of size 0.
                const unsigned char* tail = static_cast<const unsigned char*>(r->data) + r->size;
                for (int i = 0; i < 31; i++) EXPECT_EQ(tail[i], 0) << "tail byte " << i;
            }
        }
        EXPECT_EQ(m.format, f.format);
        EXPECT_EQ(m.size, f.size);
        EXPECT_EQ(m.frequency, f.frequency);
        EXPECT_EQ(m.loop, f.loop);
        EXPECT_EQ(m.samples(), f.samples());
        // A file that gives no sound says why; one that gives some says nothing.
        EXPECT_EQ(f.why == nullptr, f.size > 0) << (f.why ? f.why : "no reason");
        // Only the file reader reports a reason, so it is copied into the result handed back. The
        // file's samples are freed here after the comparison, which leaves the caller a single
        // buffer to free, the one from memory.
        m.why = f.why;
        free(f.data);
        return m;
    }
};

// One row of the table below: the fields written into the "fmt " chunk and the OpenAL format they
// must produce.
struct Layout {
    const char* name;
    unsigned channels, bits;
    uint32_t rate;
    ALenum format;
};

TEST_F(WavReaderTest, PcmLayoutsGiveFormatRateAndSamples)
{
    const Layout layouts[] = {
        {"mono 8", 1, 8, 11025, AL_FORMAT_MONO8},
        {"mono 16", 1, 16, 44100, AL_FORMAT_MONO16},
        {"stereo 8", 2, 8, 8000, AL_FORMAT_STEREO8},
        {"stereo 16", 2, 16, 48000, AL_FORMAT_STEREO16},
    };
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.name);
        // The data is 25 whole frames, so nothing is trimmed and the samples must come back
        // complete. Stereo 16-bit gives 2 * 16 / 8 * 25 = 100 bytes; mono 8-bit gives 25, an odd
        // chunk size.
        const Bytes samples = Ramp(l.channels * l.bits / 8 * 25);
        Result r = Read(Riff({Chunk("fmt ", FmtBody(1, l.channels, l.rate, l.bits)), Chunk("data", samples)}));
        EXPECT_EQ(r.format, l.format);
        EXPECT_EQ(r.frequency, ALsizei(l.rate));
        EXPECT_EQ(r.samples(), samples);
        EXPECT_EQ(r.loop, AL_FALSE);
        free(r.data);
    }
}

TEST_F(WavReaderTest, ChunkLayoutsAroundTheData)
{
    // Every case holds the same 64 bytes, 32 frames of 16-bit mono, so only the chunks around them
    // differ and one set of checks serves all rows.
    const Bytes samples = Ramp(64);
    struct Case {
        const char* name;
        Bytes image;
        ALboolean loop;
    } cases[] = {
        {"18-byte fmt with its extension size",
         Riff({Chunk("fmt ", FmtBody(1, 1, 22000, 16, -1, {0, 0})), Chunk("data", samples)}), AL_FALSE},
        {"odd chunk and its pad byte before the data",
         Riff({Chunk("fmt ", FmtBody(1, 1, 22000, 16)), Chunk("LIST", Ramp(3, 200)), Chunk("data", samples)}),
         AL_FALSE},
        {"odd fmt chunk with pad", Riff({Chunk("fmt ", FmtBody(1, 1, 22000, 16, -1, {9})), Chunk("data", samples)}),
         AL_FALSE},
        {"smpl with one loop after the data",
         Riff({Chunk("fmt ", FmtBody(1, 1, 22000, 16)), Chunk("data", samples), Chunk("smpl", SmplBody(1))}), AL_TRUE},
        {"smpl without loops",
         Riff({Chunk("fmt ", FmtBody(1, 1, 22000, 16)), Chunk("smpl", SmplBody(0)), Chunk("data", samples)}), AL_FALSE},
        {"unknown chunks skipped",
         Riff({Chunk("JUNK", Ramp(28)), Chunk("fmt ", FmtBody(1, 1, 22000, 16)), Chunk("fact", Ramp(4)),
               Chunk("data", samples)}),
         AL_FALSE},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = Read(c.image);
        EXPECT_EQ(r.format, AL_FORMAT_MONO16);
        EXPECT_EQ(r.frequency, 22000);
        EXPECT_EQ(r.samples(), samples);
        EXPECT_EQ(r.loop, c.loop);
        free(r.data);
    }
}

TEST_F(WavReaderTest, SecondDataChunkReplacesTheFirst)
{
    // The chunks differ in length, 10 bytes against 6, so keeping the first or joining the two
    // would fail. At 8-bit mono a frame is one byte, so neither length is trimmed.
    Result r =
        Read(Riff({Chunk("fmt ", FmtBody(1, 1, 8000, 8)), Chunk("data", Ramp(10)), Chunk("data", Ramp(6, 100))}));
    EXPECT_EQ(r.samples(), Ramp(6, 100));
    free(r.data);  // the leak checker sees whether the first buffer was freed
}

// The one answer that stands for "no sound". Data must be null, so callers that pass this check
// have nothing to free.
void ExpectDefaults(const Result& r)
{
    EXPECT_EQ(r.format, AL_FORMAT_MONO16);
    EXPECT_EQ(r.data, nullptr);
    EXPECT_EQ(r.size, 0);
    EXPECT_EQ(r.frequency, 22050);
    EXPECT_EQ(r.loop, AL_FALSE);
}

TEST_F(WavReaderTest, MissingUnreadableAndSpecialFilesGiveTheDefaults)
{
    // Ways for a path to give no sound: no path, no such file, a directory, a device that never
    // ends and one that is empty at once.
    const char* paths[] = {nullptr, "/nonexistent/quill.wav", "/tmp", "/dev/zero", "/dev/null"};
    for (const char* p : paths) {
        SCOPED_TRACE(p ? p : "null");
        // Every output starts with a wrong value, so a reader that returns early without setting
        // one of them is caught. The pointer value 1 is not a real buffer: the reader must
        // overwrite it without reading or freeing it.
        Result r{1, reinterpret_cast<void*>(1), 7, 7, AL_TRUE};
        alutLoadWAVFile(p, &r.format, &r.data, &r.size, &r.frequency, &r.loop);
        ExpectDefaults(r);
    }
    Result r;
    // The length claims 100 bytes behind a null pointer, so the reader has to test the pointer and
    // not rely on the length alone.
    alutLoadWAVMemory(nullptr, 100, &r.format, &r.data, &r.size, &r.frequency, &r.loop);
    EXPECT_EQ(r.data, nullptr);
    EXPECT_EQ(r.size, 0);
}

// A FIFO nobody writes is refused without waiting for a writer, and so are a device and a
// good sound one byte over the limit; at the limit the sound is read, from a file or an image.
TEST_F(WavReaderTest, ReadsOnlyRegularFilesWithinTheLimit)
{
    const Bytes samples = Ramp(64);
    const Bytes good = Riff({Chunk("fmt ", FmtBody(1, 1, 44100, 16)), Chunk("data", samples)});
    for (outside::Kind kind : outside::kAllKinds) {
        SCOPED_TRACE(outside::Name(kind));
        // Each kind replaces what stands at the same path. The good sound and the limit are passed
        // along so that an oversized file can hold valid sound, leaving its size as the only
        // ground for refusal.
        ASSERT_TRUE(outside::Make(path, kind, good, kMaxWavFileBytes));
        Result r{1, reinterpret_cast<void*>(1), 7, 7, AL_TRUE};
        alutLoadWAVFile(path.c_str(), &r.format, &r.data, &r.size, &r.frequency, &r.loop);
        ExpectDefaults(r);
    }
    // Exactly kMaxWavFileBytes long, so the limit itself is included: a reader that compared with
    // >= would fail here.
    ASSERT_TRUE(outside::WritePadded(path, good, kMaxWavFileBytes));
    Result f;
    alutLoadWAVFile(path.c_str(), &f.format, &f.data, &f.size, &f.frequency, &f.loop);
    EXPECT_EQ(f.samples(), samples);
    free(f.data);

    Bytes image = good;
    // Growing the vector appends zero bytes behind the sound, which must not change the samples.
    // The push_back below then makes the image one byte too long, and the same sound must be
    // refused.
    image.resize(kMaxWavFileBytes);
    Result m = FromMemory(image);
    EXPECT_EQ(m.samples(), samples);
    free(m.data);
    image.push_back(0);
    ExpectDefaults(FromMemory(image));
}

// A PCM layout OpenAL cannot take silences that file alone: the reader gives the defaults, as
// for a missing file, whatever data and loops the file holds, and wherever the bad "fmt "
// chunk stands. The edges of what it takes still read.
TEST_F(WavReaderTest, LayoutsOpenAlCannotTakeGiveTheDefaults)
{
    // Rows whose channels times bits / 8 comes to 0 name a block align of their own. For "no
    // channels", 0 * 16 / 8 would give 0, which is refused for itself and would hide whether the
    // channel count is checked.
    struct Case {
        const char* name;
        unsigned channels, bits;
        uint32_t rate;
        int blockAlign;  // -1: one sample frame
    } refused[] = {
        {"rate 0", 1, 16, 0, -1},
        {"rate 0xFFFFFFFF", 1, 16, 0xFFFFFFFF, -1},
        {"rate one above 192 kHz", 2, 16, 192001, -1},
        {"no channels", 0, 16, 44100, 2},
        {"three channels", 3, 8, 44100, -1},
        {"eight channels", 8, 16, 44100, -1},
        {"0-bit", 1, 0, 44100, 1},
        {"4-bit", 1, 4, 44100, 1},
        {"24-bit", 1, 24, 44100, -1},
        {"32-bit", 2, 32, 44100, -1},
        {"block align 0", 1, 16, 44100, 0},
        {"block align of mono in stereo", 2, 16, 44100, 2},
        {"block align twice the frame", 1, 8, 44100, 2},
    };
    // 96 bytes is a whole number of frames for the refused layouts that have a frame size: 32
    // frames of 24-bit mono, 12 of 32-bit stereo, 6 of 16-bit with eight channels. A leftover part
    // of a frame can thus not be the cause of an empty result.
    const Bytes samples = Ramp(96);
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        const Bytes bad = Chunk("fmt ", FmtBody(1, c.channels, c.rate, c.bits, c.blockAlign));
        const Bytes good = Chunk("fmt ", FmtBody(1, 2, 44100, 16));
        // The first image adds a loop that must not survive, the second already has samples loaded
        // when the bad chunk arrives, and the third has a good chunk after the bad one. All must
        // end in the defaults, so a refusal is final and discards what was read.
        const Bytes layouts[] = {
            Riff({bad, Chunk("data", samples), Chunk("smpl", SmplBody(1))}),
            Riff({good, Chunk("data", samples), bad}),  // a good sound before the bad chunk
            Riff({bad, good, Chunk("data", samples)}),
        };
        for (const Bytes& image : layouts) {
            const Result r = Read(image);
            ExpectDefaults(r);
            // The text is compared word for word, so a change to the reader's message has to be
            // made here too.
            EXPECT_STREQ(r.why, "PCM the sound system cannot play (it takes 8- or 16-bit mono or stereo up to 192 kHz)");
        }
    }
    // The lowest and highest rates still accepted, 1 and 192000. The second pairs with the refused
    // 192001 above to fix the limit exactly.
    struct Taken {
        unsigned channels, bits;
        uint32_t rate;
        ALenum format;
    } taken[] = {{1, 8, 1, AL_FORMAT_MONO8}, {2, 16, 192000, AL_FORMAT_STEREO16}};
    for (const Taken& t : taken) {
        Result r = Read(Riff({Chunk("fmt ", FmtBody(1, t.channels, t.rate, t.bits)), Chunk("data", samples)}));
        EXPECT_EQ(r.format, t.format);
        EXPECT_EQ(r.frequency, ALsizei(t.rate));
        EXPECT_EQ(r.samples(), samples);
        free(r.data);
    }
}

// What the reader returns for each malformed layout: a size of whole blocks of the bytes that
// exist, or nothing.
TEST_F(WavReaderTest, MalformedFilesStayInsideAndReturnWhatIsThere)
{
    const Bytes fmt16 = Chunk("fmt ", FmtBody(1, 1, 16000, 16));
    // The chunk claims 1000 bytes but 101 follow. The size is cut to what exists and then to whole
    // 2-byte frames, which gives the 100 bytes expected below.
    Bytes cutData = Riff({fmt16, Chunk("data", Ramp(101), 1000, false)});
    // Adding this size to a position in 32-bit arithmetic would wrap round to a small number and
    // pass a bounds check. The expected answer is the 40 bytes present.
    Bytes hugeData = Riff({fmt16, Chunk("data", Ramp(40), 0xFFFFFFFF, false)});
    // The claimed size runs past the end, but the 16 bytes of fields are all there, so they still
    // count: the row below expects 16000 and not the default rate.
    Bytes hugeFmt = Riff({Chunk("fmt ", FmtBody(1, 1, 16000, 16), 0xFFFFFFF0, false)});
    // Format and frequency are listed apart from the samples because they can be set when no
    // samples are: with data before any fmt, the data is skipped, yet the later chunk still sets
    // 16000. In the row with a RIFF size of 4 + 24 + 14, the terms are the WAVE tag, the 8 + 16
    // byte fmt chunk and the 8 + 6 byte data chunk, so the second data chunk lies outside.
    struct Case {
        const char* name;
        Bytes image;
        Bytes samples;
        ALenum format;
        ALsizei frequency;
    } cases[] = {
        {"empty", {}, {}, AL_FORMAT_MONO16, 22050},
        {"only part of the RIFF header", Bytes{'R', 'I', 'F', 'F', 4, 0}, {}, AL_FORMAT_MONO16, 22050},
        {"header, no chunks", Riff({}), {}, AL_FORMAT_MONO16, 22050},
        {"chunk header cut short",
         [] {
             // Leaves three bytes where an eight-byte chunk header should stand, so the reader
             // must check that a whole header remains before reading its size.
             Bytes b = Riff({});
             b.insert(b.end(), {'f', 'm', 't'});
             return b;
         }(),
         {},
         AL_FORMAT_MONO16,
         22050},
        {"fmt shorter than 16 bytes, then data",
         Riff({Chunk("fmt ", Ramp(10)), Chunk("data", Ramp(8))}),
         {},
         AL_FORMAT_MONO16,
         22050},
        {"data before any fmt", Riff({Chunk("data", Ramp(8)), fmt16}), {}, AL_FORMAT_MONO16, 16000},
        {"data before and after fmt", Riff({Chunk("data", Ramp(8)), fmt16, Chunk("data", Ramp(4, 50))}), Ramp(4, 50),
         AL_FORMAT_MONO16, 16000},
        {"non-PCM fmt of 16 bytes: data skipped",
         Riff({Chunk("fmt ", FmtBody(3, 1, 16000, 32)), Chunk("data", Ramp(8))}),
         {},
         AL_FORMAT_MONO16,
         22050},
        {"PCM then non-PCM fmt: later data skipped",
         Riff({fmt16, Chunk("data", Ramp(4)), Chunk("fmt ", FmtBody(2, 1, 9000, 4)), Chunk("data", Ramp(8, 9))}),
         Ramp(4), AL_FORMAT_MONO16, 16000},
        {"data size past the end of the file", cutData, Ramp(100), AL_FORMAT_MONO16, 16000},
        {"data size 0xFFFFFFFF", hugeData, Ramp(40), AL_FORMAT_MONO16, 16000},
        {"fmt size past the end", hugeFmt, {}, AL_FORMAT_MONO16, 16000},
        {"odd data size in 16-bit stereo: whole frames",
         Riff({Chunk("fmt ", FmtBody(1, 2, 8000, 16)), Chunk("data", Ramp(11))}), Ramp(8), AL_FORMAT_STEREO16, 8000},
        {"block align 0: refused like any block that is not one frame",
         Riff({Chunk("fmt ", FmtBody(1, 2, 8000, 16, 0)), Chunk("data", Ramp(10))}),
         {},
         AL_FORMAT_MONO16,
         22050},
        {"block align larger than the data: refused",
         Riff({Chunk("fmt ", FmtBody(1, 1, 8000, 8, 64)), Chunk("data", Ramp(10))}),
         {},
         AL_FORMAT_MONO16,
         22050},
        {"RIFF size 0: scanned to the end of the file", Riff({fmt16, Chunk("data", Ramp(6))}, 0), Ramp(6),
         AL_FORMAT_MONO16, 16000},
        {"RIFF size ends before a second data chunk",
         Riff({fmt16, Chunk("data", Ramp(6)), Chunk("data", Ramp(2, 77))}, 4 + 24 + 14), Ramp(6), AL_FORMAT_MONO16,
         16000},
        {"RIFF size 0xFFFFFFFF", Riff({fmt16, Chunk("data", Ramp(6))}, 0xFFFFFFFF), Ramp(6), AL_FORMAT_MONO16, 16000},
        {"odd chunk without its pad byte at the end",
         Riff({fmt16, Chunk("data", Ramp(6)), Chunk("LIST", Ramp(3), -1, false)}), Ramp(6), AL_FORMAT_MONO16, 16000},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = Read(c.image);
        EXPECT_EQ(r.samples(), c.samples);
        EXPECT_EQ(r.format, c.format);
        EXPECT_EQ(r.frequency, c.frequency);
        free(r.data);
    }
}

TEST_F(WavReaderTest, ShortSmplChunkLeavesLoopAlone)
{
    const Bytes fmt16 = Chunk("fmt ", FmtBody(1, 1, 16000, 16));
    // The count occupies bytes 28 to 31 of the chunk body, so a body of 31 bytes lacks its last
    // byte. It must be ignored although the count it starts to hold is not zero.
    Bytes loopAt28 = SmplBody(1, 31);  // the loop count would need 32 bytes
    Result r = Read(Riff({fmt16, Chunk("smpl", loopAt28), Chunk("data", Ramp(4))}));
    EXPECT_EQ(r.loop, AL_FALSE);
    EXPECT_EQ(r.samples(), Ramp(4));
    free(r.data);
    // With 32 bytes the count is complete, and it alone sets the loop flag: no loop records follow
    // it. There is no data chunk either, so Read also expects a reason here, and the free below
    // gets null.
    Result exact = Read(Riff({fmt16, Chunk("smpl", SmplBody(2, 32))}));
    EXPECT_EQ(exact.loop, AL_TRUE);
    free(exact.data);
}

// Random mutations of valid images: every result must stay inside the image and its buffer
// (the address sanitizer watches), end, and keep the invariants Read checks. Fixed seed.
TEST_F(WavReaderTest, RandomMutationsNeverBreakTheReader)
{
    // The seeds differ in what they exercise: a plain stereo file, one with an extended fmt, an
    // odd chunk and a loop, and one with data before fmt, a non-PCM fmt and repeated data.
    const std::vector<Bytes> seeds = {
        Riff({Chunk("fmt ", FmtBody(1, 2, 44100, 16)), Chunk("data", Ramp(64))}),
        Riff({Chunk("fmt ", FmtBody(1, 1, 8000, 8, -1, {0, 0})), Chunk("LIST", Ramp(5)), Chunk("data", Ramp(33)),
              Chunk("smpl", SmplBody(1))}),
        Riff({Chunk("data", Ramp(8)), Chunk("fmt ", FmtBody(3, 1, 8000, 32)), Chunk("fmt ", FmtBody(1, 1, 8000, 16)),
              Chunk("data", Ramp(16)), Chunk("data", Ramp(3))}),
    };
    // The standard fixes the sequence of mt19937, so a round number from a failure message leads
    // to the same image again. Adding, removing or reordering a draw changes the rounds that
    // follow.
    std::mt19937 rng(20261218);
    const int rounds = 20000;
    int withData = 0;
    for (int i = 0; i < rounds; i++) {
        Bytes b = seeds[rng() % seeds.size()];
        const int edits = 1 + rng() % 4;
        // A cut at position 0 empties the image, and the next edit would then compute a remainder
        // by zero, so the edits stop there.
        for (int e = 0; e < edits && !b.empty(); e++) {
            const size_t at = rng() % b.size();
            switch (rng() % 6) {
            case 0: b[at] = (unsigned char)rng(); break;                 // one byte
            case 1: b[at] ^= (unsigned char)(1u << (rng() % 8)); break;  // one bit
            case 2:                                                      // a 32-bit field
                if (at + 4 <= b.size()) {
                    // Small counts, the neighbours of the 16-byte fmt size, and both sides of the
                    // sign bit, where size arithmetic tends to go wrong. The random last entry is
                    // drawn each time, whether or not it is picked.
                    const uint32_t vals[] = {0, 1, 2, 15, 16, 17, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, uint32_t(rng())};
                    uint32_t v = vals[rng() % 10];
                    // RIFF numbers are little-endian, so the low byte goes first: 0x80000000 is
                    // written as 00 00 00 80.
                    for (int k = 0; k < 4; k++) b[at + k] = (v >> (8 * k)) & 0xFF;
                }
                break;
            case 3: b.resize(at); break;                                                         // cut
            case 4: b.insert(b.begin() + at, b.begin(), b.begin() + (rng() % (at + 1))); break;  // splice
            // Removes 1 to 8 bytes, stopping at the end of the image. With 50 bytes, at = 46 and a
            // draw of 6, the end is min(50, 53) = 50 and four bytes go. Later chunks shift, so
            // their headers are no longer where the sizes say.
            case 5: b.erase(b.begin() + at, b.begin() + std::min(b.size(), at + 1 + rng() % 8)); break;
            }
        }
        Result r = FromMemory(b);
        ASSERT_LE(size_t(r.size), b.size()) << "round " << i;
        ASSERT_TRUE(r.size == 0 || r.data) << "round " << i;
        if (r.data) {
            const unsigned char* tail = static_cast<const unsigned char*>(r.data) + r.size;
            for (int k = 0; k < 31; k++) ASSERT_EQ(tail[k], 0) << "round " << i;
            withData++;
        }
        free(r.data);
        // Every fortieth round, 500 of the 20000, also goes through a real file, which keeps the
        // run short. Read frees the file's buffer itself and returns the other one, freed here.
        if (i % 40 == 0)  // the file reader on a share of them, compared with the image reader
            free(Read(b).data);
        // Read reports with EXPECT, which does not end the test. Stopping here keeps the first bad
        // round from being buried under later ones.
        if (HasFailure()) FAIL() << "round " << i;
    }
    RecordProperty("inputs", rounds);
    RecordProperty("with_data", withData);
    // At least 2001 of the 20000 rounds must yield a buffer. Without this the test could pass
    // while nearly every image was refused early and the sample checks hardly ran.
    EXPECT_GT(withData, rounds / 10) << "the mutations should often keep a readable data chunk";
}

}  // namespace
