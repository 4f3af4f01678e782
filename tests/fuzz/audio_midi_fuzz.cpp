// audio_midi_fuzz.cpp -- libFuzzer target: the Standard MIDI File reader over arbitrary images.
#include "audio/MidiFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MidiSong song;
    if (!ParseMidiFile(data, size, 44100, &song)) return 0;
    uint64_t last = 0;
    for (const MidiEvent& ev : song.events) {
        if (ev.status < 0x80 || ev.status >= 0xF0 || ev.data1 >= 0x80 || ev.data2 >= 0x80 || ev.frame < last) abort();
        last = ev.frame;
    }
    if (song.length < last) abort();
    return 0;
}
