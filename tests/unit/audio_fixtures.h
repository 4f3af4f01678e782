// audio_fixtures.h -- builds WAV and Standard MIDI File images for the audio tests, byte by byte.
#pragma once

#include "core/ByteOrder.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

inline void PutBe16(Bytes& b, uint32_t v) { b.push_back((v >> 8) & 0xFF), b.push_back(v & 0xFF); }
inline void PutBe32(Bytes& b, uint32_t v) { PutBe16(b, v >> 16), PutBe16(b, v & 0xFFFF); }
// Byte by byte: GCC 12 takes a range insert into an empty vector for an overflow (-Wstringop-overflow).
inline void PutTag(Bytes& b, const char* tag)
{
    for (int i = 0; i < 4; i++) b.push_back((unsigned char)tag[i]);
}
inline void Append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// One RIFF chunk; declared is the size written into its header (by default the body's size).
// The pad byte of an odd body is written unless pad is false.
inline Bytes Chunk(const char* id, const Bytes& body, int64_t declared = -1, bool pad = true)
{
    Bytes b;
    PutTag(b, id);
    AppendLE32(b, declared < 0 ? uint32_t(body.size()) : uint32_t(declared));
    Append(b, body);
    if (pad && (body.size() & 1)) b.push_back(0);
    return b;
}

// The body of a "fmt " chunk; extra bytes follow the 16 standard ones (18-byte form: cbSize).
inline Bytes FmtBody(unsigned tag, unsigned channels, uint32_t rate, unsigned bits, int blockAlign = -1,
                     const Bytes& extra = {})
{
    Bytes b;
    const unsigned align = blockAlign < 0 ? channels * bits / 8 : unsigned(blockAlign);
    AppendLE16(b, tag);
    AppendLE16(b, channels);
    AppendLE32(b, rate);
    AppendLE32(b, rate * align);
    AppendLE16(b, align);
    AppendLE16(b, bits);
    Append(b, extra);
    return b;
}

// A "smpl" chunk body of 36 header bytes and the given number of 24-byte loops.
inline Bytes SmplBody(uint32_t loops, size_t bodyBytes = 0)
{
    Bytes b(36, 0);
    WriteLE16(&b[28], loops);
    b.resize(36 + 24 * loops, 0);
    if (bodyBytes) b.resize(bodyBytes, 0);
    return b;
}

// "RIFF" size "WAVE" then the chunks; riffSize < 0 writes the true size.
inline Bytes Riff(const std::vector<Bytes>& chunks, int64_t riffSize = -1)
{
    Bytes body;
    PutTag(body, "WAVE");
    for (const Bytes& c : chunks) Append(body, c);
    Bytes b;
    PutTag(b, "RIFF");
    AppendLE32(b, riffSize < 0 ? uint32_t(body.size()) : uint32_t(riffSize));
    Append(b, body);
    return b;
}

// Counting bytes 1, 2, 3, ... : any misplaced or lost byte shows.
inline Bytes Ramp(size_t n, unsigned start = 1)
{
    Bytes b(n);
    for (size_t i = 0; i < n; i++) b[i] = (unsigned char)(start + i);
    return b;
}

// A 16-bit mono sine tone.
inline Bytes Sine16(double hz, int rate, int frames, double amplitude = 12000)
{
    Bytes b;
    for (int i = 0; i < frames; i++)
        AppendLE16(b, uint16_t(int16_t(std::lround(amplitude * std::sin(6.283185307 * hz * i / rate)))));
    return b;
}

inline Bytes MonoWav16(const Bytes& samples, uint32_t rate)
{
    return Riff({Chunk("fmt ", FmtBody(1, 1, rate, 16)), Chunk("data", samples)});
}

inline bool WriteFile(const std::string& path, const Bytes& b)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = b.empty() || fwrite(b.data(), 1, b.size(), f) == b.size();
    return fclose(f) == 0 && ok;
}

// ---- Standard MIDI Files ----

inline void PutVarLen(Bytes& b, uint32_t v)
{
    unsigned char tmp[5];
    int n = 0;
    tmp[n++] = v & 0x7F;
    while (v >>= 7) tmp[n++] = 0x80 | (v & 0x7F);
    while (n) b.push_back(tmp[--n]);
}

inline Bytes MidiHeader(unsigned format, unsigned tracks, unsigned division)
{
    Bytes b;
    PutTag(b, "MThd");
    PutBe32(b, 6);
    PutBe16(b, format);
    PutBe16(b, tracks);
    PutBe16(b, division);
    return b;
}

inline Bytes MidiTrack(const Bytes& events)
{
    Bytes b;
    PutTag(b, "MTrk");
    PutBe32(b, uint32_t(events.size()));
    Append(b, events);
    return b;
}

// A short tune: tempo 120 (a quarter note is 0.5 s at 480 ticks), piano, four eighth notes,
// 1 s of notes in all, then the end of track.
inline Bytes ShortTune()
{
    Bytes ev;
    PutVarLen(ev, 0), ev.insert(ev.end(), {0xFF, 0x51, 3, 0x07, 0xA1, 0x20});  // 500000 us
    PutVarLen(ev, 0), ev.insert(ev.end(), {0xC0, 0});                          // piano
    const unsigned char keys[4] = {60, 64, 67, 72};
    for (unsigned char k : keys) {
        PutVarLen(ev, 0), ev.insert(ev.end(), {0x90, k, 100});
        PutVarLen(ev, 240), ev.insert(ev.end(), {k, 0});  // running status, velocity 0 = off
    }
    PutVarLen(ev, 0), ev.insert(ev.end(), {0xFF, 0x2F, 0});
    Bytes b = MidiHeader(0, 1, 480);
    Append(b, MidiTrack(ev));
    return b;
}
