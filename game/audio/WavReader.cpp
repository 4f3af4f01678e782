// WavReader.cpp -- the WAV reader: RIFF chunk scan for "fmt ", "data" and "smpl".
//
// The scan trusts no size in the file. Every chunk is clipped to the bytes that really follow it,
// every field is read only when the chunk holds it, and each step consumes at least the 8 bytes of
// a chunk header, so the scan always ends at the end of the input at the latest.
#include "audio/WavReader.h"
#include "core/Text.h"

#include "core/ByteOrder.h"
#include "platform/Platform.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A file image in memory.
struct MemoryInput {
    const unsigned char* p;
    uint64_t size, pos;

    uint64_t Left() const { return size - pos; }
    bool Read(void* dst, uint64_t n)
    {
        if (n > Left()) return false;
        memcpy(dst, p + pos, size_t(n));
        pos += n;
        return true;
    }
    void Skip(uint64_t n) { pos += n < Left() ? n : Left(); }
};

// A regular file whose size is known from the start.
struct FileInput {
    FILE* f;
    uint64_t size, pos;

    uint64_t Left() const { return size - pos; }
    bool Read(void* dst, uint64_t n)
    {
        if (n > Left()) return false;
        if (fread(dst, 1, size_t(n), f) != size_t(n)) {
            pos = size;  // the file changed under us or a read failed: treat it as ended
            return false;
        }
        pos += n;
        return true;
    }
    void Skip(uint64_t n)
    {
        uint64_t step = n < Left() ? n : Left();
        if (step && fseeko(f, off_t(step), SEEK_CUR) != 0) {
            pos = size;
            return;
        }
        pos += step;
    }
};

// Whether OpenAL takes PCM of this layout: 8- or 16-bit mono or stereo, a rate of 1 Hz to
// 192 kHz, and blocks of exactly one sample frame. Any other layout would make OpenAL refuse
// the buffer (a rate of 0, eight channels) or play noise (4-, 24- or 32-bit samples).
bool OpenAlTakes(unsigned channels, unsigned bits, uint32_t rate, unsigned blockAlign)
{
    return (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate >= 1 && rate <= kMaxWavRate &&
           blockAlign == channels * bits / 8;
}

void SetDefaults(ALenum* format, void** data, ALsizei* size, ALsizei* frequency, ALboolean* loop)
{
    *format = AL_FORMAT_MONO16;
    *data = nullptr;
    *size = 0;
    *frequency = 22050;
    *loop = AL_FALSE;
}

// Scans the input; why the file gives no sound (static text), null when it gives one.
template <class Input>
const char* ScanWav(Input& in, ALenum* format, void** data, ALsizei* size, ALsizei* frequency, ALboolean* loop)
{
    unsigned char riff[12];
    if (!in.Read(riff, 12)) return N_("too short for a WAVE file");
    // Neither tag is tested: a file that is not RIFF WAVE yields whatever chunks it seems to hold.
    int64_t remaining = int64_t((uint64_t(ReadLE32(riff + 4)) + 1) & ~uint64_t(1)) - 4;

    bool lastFmtPcm = false;  // the last "fmt " chunk described PCM; "data" is read only then
    unsigned blockAlign = 0;
    bool refused = false;  // a PCM "fmt " chunk OpenAL cannot take: the file gives the defaults

    while (remaining != 0) {
        unsigned char head[8];
        if (!in.Read(head, 8)) break;
        const uint32_t n = ReadLE32(head + 4);
        const uint64_t avail = n < in.Left() ? n : in.Left();  // the part of the chunk that exists

        if (memcmp(head, "fmt ", 4) == 0) {
            unsigned char f[16];
            if (avail >= 16 && in.Read(f, 16)) {
                const unsigned tag = ReadLE16(f), channels = ReadLE16(f + 2), bits = ReadLE16(f + 14);
                if (tag == 1) {
                    const uint32_t rate = ReadLE32(f + 4);
                    blockAlign = ReadLE16(f + 12);
                    if (!OpenAlTakes(channels, bits, rate, blockAlign)) {
                        refused = true;  // the whole file: no data read under this format counts
                        break;
                    }
                    if (channels == 1)
                        *format = bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
                    else
                        *format = bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
                    *frequency = ALsizei(rate);
                    lastFmtPcm = true;
                } else {
                    lastFmtPcm = false;  // format and frequency keep their values
                }
                in.Skip(avail - 16);
            } else {
                lastFmtPcm = false;  // too short to describe any format
                in.Skip(avail);
            }
        } else if (memcmp(head, "data", 4) == 0 && lastFmtPcm) {
            // Whole blocks only, of the bytes the input really holds (a block is one sample frame).
            const uint64_t unit = blockAlign;
            const uint64_t take = avail - avail % unit;
            void* buf = take <= uint64_t(INT_MAX - 31) ? malloc(size_t(take) + 31) : nullptr;
            // A second "data" chunk replaces the first; a failed one leaves nothing.
            free(*data);
            *data = nullptr;
            *size = 0;
            if (buf && in.Read(buf, take)) {
                memset(static_cast<unsigned char*>(buf) + take, 0, 31);
                *data = buf;
                *size = ALsizei(take);
                in.Skip(avail - take);
            } else {
                free(buf);
                in.Skip(avail);
            }
        } else if (memcmp(head, "smpl", 4) == 0) {
            unsigned char s[32];
            if (avail >= 32 && in.Read(s, 32)) {
                *loop = ReadLE32(s + 28) != 0 ? AL_TRUE : AL_FALSE;  // the number of sample loops
                in.Skip(avail - 32);
            } else {
                in.Skip(avail);
            }
        } else {
            in.Skip(avail);
        }
        if (n & 1) in.Skip(1);
        remaining -= int64_t(uint64_t(n) + (n & 1)) + 8;
    }
    if (refused) {
        free(*data);
        SetDefaults(format, data, size, frequency, loop);
        return N_("PCM the sound system cannot play (it takes 8- or 16-bit mono or stereo up to 192 kHz)");
    }
    return *size > 0 ? nullptr : N_("no PCM sound in it");
}

}  // namespace

void alutLoadWAVFile(const char* fileName, ALenum* format, void** data, ALsizei* size, ALsizei* frequency,
                     ALboolean* loop, const char** why)
{
    const char* unused;
    if (!why) why = &unused;
    *why = N_("no name");
    if (!format || !data || !size || !frequency || !loop) return;
    SetDefaults(format, data, size, frequency, loop);
    if (!fileName) return;
    // Only a regular file has a known end; a FIFO or a device could hold the open or feed the
    // scan forever.
    uint64_t fileSize = 0;
    FILE* f = PlatformOpenRegularFile(fileName, kMaxWavFileBytes, &fileSize, why);
    if (!f) return;
    FileInput in{f, fileSize, 0};
    *why = ScanWav(in, format, data, size, frequency, loop);
    fclose(f);
}

void alutLoadWAVMemory(const void* image, size_t imageSize, ALenum* format, void** data, ALsizei* size,
                       ALsizei* frequency, ALboolean* loop)
{
    if (!format || !data || !size || !frequency || !loop) return;
    SetDefaults(format, data, size, frequency, loop);
    if (!image || imageSize > kMaxWavFileBytes) return;
    MemoryInput in{static_cast<const unsigned char*>(image), imageSize, 0};
    ScanWav(in, format, data, size, frequency, loop);
}

void alutUnloadWAV(ALenum, void* data) { free(data); }
