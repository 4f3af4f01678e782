// MidiPlayerDetail.h -- the player's inner pieces, for its own tests and its benchmark: starting
// on a given device and soundfont, the song clock, the sequencer step, and the shutdown that the
// end of the process performs.
#pragma once

#include "audio/MidiFile.h"

#include <AL/alc.h>
#include <fluidsynth.h>

// The standard soundfont paths in the order they are tried.
extern const char* const midiSoundfontPaths[];
// The first readable soundfont of midiSoundfontPaths, or null.
const char* FindMidiSoundfont();

// Qmidi_Dmusic_Init on the given device (owned from here on; null is a failed open) with its
// context attributes (null: none) and soundfont file.
int QmidiInitOn(ALCdevice* device, const ALCint* attrs, const char* soundfont);

// Stops the feeding thread, releases synthesizer, songs and output. The player is not ready after.
void QmidiShutdown();

// The frames of the sounding song synthesized since its start; -1 when no song sounds.
long long QmidiSongFrame();

// The sequencer: one song's playback position and the end of song phase.
struct MidiPlayback {
    const MidiSong* song = nullptr;
    size_t next = 0;        // the next event to send
    uint64_t frame = 0;     // frames synthesized since the start
    bool released = false;  // the song's end was reached and its notes were let go
    uint64_t releasedAt = 0;
};

// Synthesizes frames of interleaved 16-bit stereo into out, sending each event at its own frame.
void RenderMidi(fluid_synth_t* synth, MidiPlayback& pb, short* out, int frames);

// After RenderMidi: true once the song has ended, that is its last event is played and every
// voice has died away (or the release has rung for 3 seconds). Lets notes go at the song's end.
bool MidiSongEnded(fluid_synth_t* synth, MidiPlayback& pb, int sampleRate);
