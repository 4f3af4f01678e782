// MidiFile.cpp -- Standard MIDI File reader: chunks, variable-length deltas, running status,
// tempo map. Every length is checked against the bytes that are really there.
#include "audio/MidiFile.h"

#include <algorithm>

namespace {

const size_t maxEvents = 4u << 20;  // far beyond any real song; bounds memory on hostile input

uint32_t Be32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// A timed item of one track before the merge: a channel message, a tempo or a track's end.
enum {
    RAW_CHANNEL,
    RAW_TEMPO,
    RAW_END
};
struct RawEvent {
    uint64_t tick;
    uint32_t order;  // position in the file: ties at one tick keep the file's order
    unsigned char kind, status, data1, data2;
    uint32_t tempo;  // microseconds per quarter note, for RAW_TEMPO
};

// Reads a variable-length quantity of at most 4 bytes; false when cut short or too long.
bool ReadVarLen(const unsigned char* p, size_t end, size_t& pos, uint32_t& value)
{
    value = 0;
    for (int i = 0; i < 4; i++) {
        if (pos >= end) return false;
        unsigned char c = p[pos++];
        value = (value << 7) | (c & 0x7F);
        if (!(c & 0x80)) return true;
    }
    return false;
}

void ParseTrack(const unsigned char* p, size_t pos, size_t end, std::vector<RawEvent>& out)
{
    uint64_t tick = 0;
    unsigned char running = 0;
    while (pos < end && out.size() < maxEvents) {
        uint32_t delta;
        if (!ReadVarLen(p, end, pos, delta) || pos >= end) break;
        tick += delta;
        RawEvent ev{tick, uint32_t(out.size()), RAW_CHANNEL, 0, 0, 0, 0};
        unsigned char status = p[pos];
        if (status & 0x80)
            pos++;
        else if (running)
            status = running;  // running status: this byte is already data
        else
            break;

        if (status < 0xF0) {
            running = status;
            const int need = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            if (end - pos < size_t(need)) break;
            ev.status = status;
            ev.data1 = p[pos] & 0x7F;
            ev.data2 = need == 2 ? p[pos + 1] & 0x7F : 0;
            pos += need;
            out.push_back(ev);
        } else if (status == 0xF0 || status == 0xF7) {
            running = 0;
            uint32_t len;
            if (!ReadVarLen(p, end, pos, len) || len > end - pos) break;
            pos += len;  // sysex: not sent to the synthesizer
        } else if (status == 0xFF) {
            running = 0;
            if (pos >= end) break;
            const unsigned char type = p[pos++];
            uint32_t len;
            if (!ReadVarLen(p, end, pos, len) || len > end - pos) break;
            if (type == 0x51 && len >= 3) {
                ev.kind = RAW_TEMPO;
                ev.tempo = (uint32_t(p[pos]) << 16) | (uint32_t(p[pos + 1]) << 8) | p[pos + 2];
                if (ev.tempo) out.push_back(ev);
            } else if (type == 0x2F) {
                ev.kind = RAW_END;
                out.push_back(ev);
                return;
            }
            pos += len;
        } else {
            break;  // system common and real-time bytes do not belong in a file
        }
    }
    // A track without its end-of-track event ends at its last tick.
    out.push_back(RawEvent{tick, uint32_t(out.size()), RAW_END, 0, 0, 0, 0});
}

}  // namespace

bool ParseMidiFile(const unsigned char* p, size_t size, int sampleRate, MidiSong* song)
{
    if (!p || !song || sampleRate <= 0 || size < 14 || std::equal(p, p + 4, "MThd") == false) return false;
    const uint32_t headLen = Be32(p + 4);
    if (headLen < 6 || headLen > size - 8) return false;
    const unsigned format = (p[8] << 8) | p[9];
    const unsigned division = (p[12] << 8) | p[13];
    if (format > 2) return false;

    // Ticks to seconds: either ticks per quarter note (scaled by the tempo) or SMPTE frames.
    double ticksPerQuarter = 0, ticksPerSecond = 0;
    if (division & 0x8000) {
        const int fps = -int(int8_t(division >> 8));
        const int perFrame = division & 0xFF;
        ticksPerSecond = (fps == 29 ? 29.97 : fps) * perFrame;
        if (ticksPerSecond <= 0) return false;
    } else {
        ticksPerQuarter = division;
        if (division == 0) return false;
    }

    std::vector<RawEvent> raw;
    size_t pos = 8 + size_t(headLen);
    int tracks = 0;
    while (size - pos >= 8 && raw.size() < maxEvents) {
        const uint32_t len = Be32(p + pos + 4);
        const size_t start = pos + 8;
        const size_t end = len > size - start ? size : start + len;  // a cut-off chunk ends with the file
        if (std::equal(p + pos, p + pos + 4, "MTrk")) {
            ParseTrack(p, start, end, raw);
            tracks++;
        }
        pos = end;
    }
    if (tracks == 0) return false;

    std::stable_sort(raw.begin(), raw.end(), [](const RawEvent& a, const RawEvent& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });

    song->events.clear();
    song->length = 0;
    double tempo = 500000;  // microseconds per quarter note until the first tempo event
    double baseSeconds = 0;
    uint64_t baseTick = 0;
    auto seconds = [&](uint64_t tick) {
        const double dt = double(tick - baseTick);
        return baseSeconds + (ticksPerSecond > 0 ? dt / ticksPerSecond : dt * tempo / 1e6 / ticksPerQuarter);
    };
    for (const RawEvent& ev : raw) {
        const double s = seconds(ev.tick);
        const double f = s * sampleRate;
        const uint64_t frame = f < 1e18 ? uint64_t(f) : uint64_t(1e18);  // absurd times saturate
        if (ev.kind == RAW_TEMPO) {
            baseSeconds = s;
            baseTick = ev.tick;
            tempo = ev.tempo;
        } else if (ev.kind == RAW_CHANNEL) {
            song->events.push_back(MidiEvent{frame, ev.status, ev.data1, ev.data2});
        }
        song->length = std::max(song->length, frame);
    }
    return true;
}
