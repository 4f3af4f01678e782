// assets_files.h -- strict readers of the generated files for the asset tests: BMP, WAV, PNG
// header and Standard MIDI File, each checking every field it reads against the file's size.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace assets_test {

// Loads whole files into memory and parses them without the game's own readers, so that the tests
// have a second opinion on the generated assets. ReadBytes feeds each parser, and the Le and Be
// helpers pick out little-endian fields for BMP and WAV and big-endian ones for PNG and MIDI. A
// file that cannot be opened comes back as an empty vector, which the parsers' first size check
// turns into an error. Parsers report through the error string of their result: test that it is
// empty before using other fields, which may be unset or partly filled after a failure.
inline std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::vector<uint8_t> b;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return b;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
    std::fclose(f);
    return b;
}

// These four helpers do not check the range themselves: the caller must know that all 4 (or 2)
// bytes from at on lie inside b.
inline uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
inline uint16_t Le16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }
inline uint32_t Be32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | uint32_t(b[at + 3]);
}
inline uint16_t Be16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }

// A BMP read the way the game reads it, with the checks that the game's reader relies on.
struct Bmp {
    // Set to the first problem found; the size and pixels are filled in only once every check has
    // passed.
    std::string error;  // empty when the file is a valid uncompressed bottom-up 24/32-bit BMP
    int width = 0, height = 0, bpp = 0;
    std::vector<float> rgb;  // width * height * 3, row 0 at the TOP of the picture, 0..1

    // No range check. The size_t cast widens the product before it can overflow an int; at width
    // 256, At(2, 1, 0) reads index (256 + 2) * 3 = 774.
    float At(int x, int yTop, int c) const { return rgb[(size_t(yTop) * width + x) * 3 + c]; }
    float Lum(int x, int yTop) const { return (At(x, yTop, 0) + At(x, yTop, 1) + At(x, yTop, 2)) / 3; }
};

inline Bmp ReadBmp(const std::string& path)
{
    Bmp bmp;
    std::vector<uint8_t> b = ReadBytes(path);
    // 14 bytes of file header and 40 of info header; all the fixed fields read below lie within
    // these 54.
    if (b.size() < 54) {
        bmp.error = "shorter than the two headers";
        return bmp;
    }
    if (b[0] != 'B' || b[1] != 'M') {
        bmp.error = "no BM signature";
        return bmp;
    }
    uint32_t offset = Le32(b, 10), infoSize = Le32(b, 14);
    // The sizes are signed in the format: a negative height marks a top-down picture, which the
    // check for positive values then catches.
    int32_t w = int32_t(Le32(b, 18)), h = int32_t(Le32(b, 22));
    uint16_t planes = Le16(b, 26), bpp = Le16(b, 28);
    uint32_t compression = Le32(b, 30);
    if (infoSize < 40) {
        bmp.error = "info header shorter than 40 bytes";
        return bmp;
    }
    if (planes != 1) {
        bmp.error = "planes is not 1";
        return bmp;
    }
    if (bpp != 24 && bpp != 32) {
        bmp.error = "not 24 or 32 bits per pixel";
        return bmp;
    }
    if (compression != 0) {
        bmp.error = "compressed";
        return bmp;
    }
    if (w <= 0 || h <= 0) {
        bmp.error = "width or height not positive (top-down files are refused)";
        return bmp;
    }
    if (Le32(b, 2) != b.size()) {
        bmp.error = "file size field does not match";
        return bmp;
    }
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes, (9 + 3) & ~3 =
    // 12 with the padding. The bounds check below uses this padded length, so the pixel loop needs
    // none of its own.
    const size_t bytes = bpp / 8, line = (size_t(w) * bytes + 3) & ~size_t(3);
    if (offset < 54 || offset + line * size_t(h) > b.size()) {
        bmp.error = "pixel data outside the file";
        return bmp;
    }
    bmp.width = w;
    bmp.height = h;
    bmp.bpp = bpp;
    bmp.rgb.resize(size_t(w) * h * 3);
    for (int fileRow = 0; fileRow < h; ++fileRow) {
        int yTop = h - 1 - fileRow;  // bottom row first
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = &b[offset + size_t(fileRow) * line + size_t(x) * bytes];
            // The file stores blue, green, red; p[2 - c] turns them into red, green, blue. A
            // fourth byte in 32-bit pixels is stepped over and not kept.
            for (int c = 0; c < 3; ++c) bmp.rgb[(size_t(yTop) * w + x) * 3 + c] = p[2 - c] / 255.0f;
        }
    }
    return bmp;
}

struct Wav {
    std::string error;
    int rate = 0, channels = 0, bits = 0;
    // All channels in file order, interleaved if there is more than one.
    std::vector<float> samples;  // -1..1
};

inline Wav ReadWav(const std::string& path)
{
    Wav w;
    std::vector<uint8_t> b = ReadBytes(path);
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
        w.error = "not RIFF WAVE";
        return w;
    }
    // The RIFF size leaves out the 8 bytes of its own tag and size field.
    if (Le32(b, 4) + 8 != b.size()) {
        w.error = "RIFF size does not match the file";
        return w;
    }
    bool haveFmt = false, haveData = false;
    size_t at = 12;
    while (at + 8 <= b.size()) {
        std::string id(b.begin() + long(at), b.begin() + long(at) + 4);
        uint32_t n = Le32(b, at + 4);
        // Checked before any chunk body is read, so the branches below only have to compare their
        // offsets with n.
        if (at + 8 + n > b.size()) {
            w.error = "chunk " + id + " runs past the end";
            return w;
        }
        if (id == "fmt ") {
            // The 16 bytes reach up to at + 23, which covers every format field read here; format
            // tag 1 is plain PCM.
            if (n < 16 || Le16(b, at + 8) != 1) {
                w.error = "not PCM";
                return w;
            }
            w.channels = Le16(b, at + 10);
            w.rate = int(Le32(b, at + 12));
            w.bits = Le16(b, at + 22);
            // The derived fields must agree with the basic ones: mono 16-bit at 44100 gives a
            // block of 1 * 16 / 8 = 2 bytes and 88200 bytes a second.
            if (Le16(b, at + 20) != w.channels * w.bits / 8) {
                w.error = "block align wrong";
                return w;
            }
            if (Le32(b, at + 16) != uint32_t(w.rate) * w.channels * w.bits / 8) {
                w.error = "byte rate wrong";
                return w;
            }
            haveFmt = true;
        } else if (id == "data") {
            // The samples cannot be interpreted before fmt has set bits, so the order of the two
            // chunks matters. Chunks with other names are skipped.
            if (!haveFmt) {
                w.error = "data before fmt";
                return w;
            }
            if (w.bits != 16 || n % 2) {
                w.error = "not whole 16-bit samples";
                return w;
            }
            // The cast restores the sign; -32768 becomes exactly -1 and 32767 stays just under 1.
            for (uint32_t i = 0; i < n; i += 2) w.samples.push_back(int16_t(Le16(b, at + 8 + i)) / 32768.0f);
            haveData = true;
        }
        // Chunks start at even offsets, so an odd body is followed by a pad byte that n does not
        // count: n = 5 advances by 8 + 5 + 1 = 14.
        at += 8 + n + (n & 1);
    }
    if (!haveData) w.error = "no data chunk";
    return w;
}

struct Png {
    std::string error;
    uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
};

inline Png ReadPngHeader(const std::string& path)
{
    Png p;
    std::vector<uint8_t> b = ReadBytes(path);
    const uint8_t sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // 8 bytes of signature and 25 of the IHDR chunk (length, type, 13 of data, checksum) make 33.
    // Checksums are not verified.
    if (b.size() < 33 || !std::equal(sig, sig + 8, b.begin())) {
        p.error = "no PNG signature";
        return p;
    }
    if (std::string(b.begin() + 12, b.begin() + 16) != "IHDR") {
        p.error = "no IHDR first";
        return p;
    }
    p.width = Be32(b, 16);
    p.height = Be32(b, 20);
    p.bitDepth = b[24];
    p.colourType = b[25];
    // IEND has no data, so the file's last 12 bytes are its length, type and checksum, and the
    // type starts 8 from the end.
    if (std::string(b.end() - 8, b.end() - 4) != "IEND") p.error = "no IEND at the end";
    return p;
}

// A Standard MIDI File checked event by event.
struct Midi {
    std::string error;
    int format = -1, tracks = 0, division = 0;
    // Counted from the chunks walked, whereas tracks is what the header states; ReadMidi leaves
    // comparing them to the caller.
    int trackChunks = 0;
    int noteOns = 0;
    int unmatchedNotes = 0;            // note-ons never released before their track's end
    // One entry for each program change, so a channel can appear repeatedly; noteChannels holds
    // each channel once.
    std::vector<int> programChannels;  // channels that get a program change
    std::vector<int> noteChannels;     // channels that play notes
    double seconds = 0;                // from the tempo map to the latest end of track
};

inline Midi ReadMidi(const std::string& path)
{
    Midi m;
    std::vector<uint8_t> b = ReadBytes(path);
    if (b.size() < 14 || std::string(b.begin(), b.begin() + 4) != "MThd" || Be32(b, 4) != 6) {
        m.error = "no MThd header of 6 bytes";
        return m;
    }
    m.format = Be16(b, 8);
    m.tracks = Be16(b, 10);
    m.division = Be16(b, 12);
    // With the top bit set, the division counts ticks in SMPTE frames, and the tempo arithmetic at
    // the end would not apply.
    if (m.division == 0 || (m.division & 0x8000)) {
        m.error = "division is not ticks per quarter";
        return m;
    }
    std::vector<std::pair<uint64_t, uint32_t>> tempos;  // tick, microseconds per quarter
    uint64_t lastTick = 0;
    size_t at = 14;
    while (at + 8 <= b.size()) {
        if (std::string(b.begin() + long(at), b.begin() + long(at) + 4) != "MTrk") {
            m.error = "chunk that is not MTrk";
            return m;
        }
        uint32_t len = Be32(b, at + 4);
        size_t p = at + 8, end = p + len;
        if (end > b.size()) {
            m.error = "track runs past the end of the file";
            return m;
        }
        ++m.trackChunks;
        uint64_t tick = 0;
        uint8_t status = 0;
        bool ended = false;
        // Counts rather than flags, so a key struck twice needs two releases. It starts anew for
        // each track: a release in another track does not count.
        int sounding[16][128] = {};
        // Reads a variable-length number, 7 bits a byte with the top bit set on all but the last:
        // 0x81 0x48 gives 1 * 128 + 72 = 200. It advances p and fails at the track's end or when a
        // fourth byte still asks for more.
        auto vlq = [&](uint32_t& v) {
            v = 0;
            for (int i = 0; i < 4; ++i) {
                if (p >= end) return false;
                uint8_t c = b[p++];
                v = (v << 7) | (c & 0x7F);
                if (!(c & 0x80)) return true;
            }
            return false;
        };
        while (p < end) {
            if (ended) {
                m.error = "events after the end of track";
                return m;
            }
            uint32_t delta;
            if (!vlq(delta)) {
                m.error = "bad delta time";
                return m;
            }
            tick += delta;
            if (p >= end) {
                m.error = "event cut short";
                return m;
            }
            // Only peeked at: under running status this is already the first data byte and must
            // stay unread.
            uint8_t c = b[p];
            if (c == 0xFF) {
                if (p + 2 > end) {
                    m.error = "meta cut short";
                    return m;
                }
                uint8_t type = b[p + 1];
                p += 2;
                uint32_t n;
                if (!vlq(n) || p + n > end) {
                    m.error = "meta length";
                    return m;
                }
                // The tempo is a 3-byte big-endian number: 07 A1 20 is 500000 microseconds a
                // quarter. It is stored with its absolute tick because it governs all tracks.
                if (type == 0x51 && n == 3) tempos.push_back({tick, uint32_t(b[p] << 16 | b[p + 1] << 8 | b[p + 2])});
                if (type == 0x2F) ended = true;
                p += n;
                // Meta and sysex events cancel running status, so the next channel message must
                // bring its own status byte.
                status = 0;
            } else if (c == 0xF0 || c == 0xF7) {
                ++p;
                uint32_t n;
                if (!vlq(n) || p + n > end) {
                    m.error = "sysex length";
                    return m;
                }
                p += n;
                status = 0;
            } else {
                if (c & 0x80) {
                    status = c;
                    ++p;
                }
                if (!status) {
                    m.error = "running status without a status";
                    return m;
                }
                int kind = status & 0xF0, ch = status & 0x0F;
                // Program change and channel pressure carry one data byte, the other channel
                // messages two.
                int nData = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
                if (p + size_t(nData) > end) {
                    m.error = "channel message cut short";
                    return m;
                }
                uint8_t d1 = b[p], d2 = nData > 1 ? b[p + 1] : 0;
                if ((d1 | d2) & 0x80) {
                    m.error = "data byte above 127";
                    return m;
                }
                p += size_t(nData);
                // A note-on with velocity 0 is a release by convention, so it falls through to the
                // note-off branch.
                if (kind == 0x90 && d2 > 0) {
                    ++m.noteOns;
                    ++sounding[ch][d1];
                    if (std::find(m.noteChannels.begin(), m.noteChannels.end(), ch) == m.noteChannels.end())
                        m.noteChannels.push_back(ch);
                } else if (kind == 0x80 || (kind == 0x90 && d2 == 0)) {
                    // A release without a sounding note is ignored, so it cannot offset a note
                    // left hanging elsewhere.
                    if (sounding[ch][d1] > 0) --sounding[ch][d1];
                } else if (kind == 0xC0) {
                    m.programChannels.push_back(ch);
                }
            }
        }
        if (!ended) {
            m.error = "track without end of track";
            return m;
        }
        for (auto& ch : sounding)
            for (int n : ch) m.unmatchedNotes += n;
        // Tracks play side by side from tick 0, so the longest one sets the length, not their sum.
        lastTick = std::max(lastTick, tick);
        at = end;
    }
    if (at != b.size()) {
        m.error = "bytes after the last track";
        return m;
    }
    // Seconds from the tempo map (default 120 per minute).
    std::sort(tempos.begin(), tempos.end());
    // Each stretch between tempo changes is timed at the tempo in force before the change. At 480
    // ticks a quarter and 500000 microseconds, 960 ticks last 960 * 500000 / 1e6 / 480 = 1 second.
    uint64_t from = 0;
    uint32_t us = 500000;
    for (auto& t : tempos) {
        if (t.first > lastTick) break;
        m.seconds += double(t.first - from) * us / 1e6 / m.division;
        from = t.first;
        us = t.second;
    }
    m.seconds += double(lastTick - from) * us / 1e6 / m.division;
    return m;
}

}  // namespace assets_test
