// MidiFile.h -- the reader of Standard MIDI Files: every track merged into one list of channel
// messages, timed in sample frames through the file's tempo map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One channel message at its frame: status (0x80-0xEF, channel in the low nibble) and data bytes.
struct MidiEvent {
    uint64_t frame;
    unsigned char status, data1, data2;
};

// A song ready to play. Events are in time order; length is the frame of the song's end
// (the latest end-of-track or event of any track), never before the last event.
struct MidiSong {
    std::vector<MidiEvent> events;
    uint64_t length = 0;
};

// Reads a Standard MIDI File image (formats 0, 1 and 2; tracks are all played together) at the
// given sample rate. Returns false when the image is not a Standard MIDI File: no "MThd" header of
// at least 6 bytes, a format above 2, a division of 0 ticks, or no track at all. A track that is
// cut short or malformed ends where its last whole event ends. Sysex and meta events other than
// the tempo and the end of track are skipped.
bool ParseMidiFile(const unsigned char* image, size_t size, int sampleRate, MidiSong* song);
