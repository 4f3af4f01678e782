// MidiPlayerDetail.h -- the player's inner pieces, for its own tests and its benchmark: starting
// on a given device and soundfont, the song clock, the sequencer step, and the shutdown that the
// end of the process performs.
#pragma once

#include "audio/MidiFile.h"

#include <AL/alc.h>
#include <fluidsynth.h>

#include <string>
#include <vector>

// The standard soundfont paths in the order they are tried, null-terminated.
extern const char* const midiSoundfontPaths[];
// The soundfonts the player tries, in order: the one FluidSynth's own "synth.default-soundfont"
// setting names (where the library's build points; skipped when it names none), then
// midiSoundfontPaths.
std::vector<std::string> MidiSoundfontCandidates();
// The first of candidates that is a readable regular file holding a soundfont (a RIFF "sfbk"
// file, SoundFont 2 or 3); "" when none is. A FIFO or a folder is passed over, never waited on.
std::string FirstMidiSoundfont(const std::vector<std::string>& candidates);
// The soundfont the player loads: the first of MidiSoundfontCandidates() that is one; "" for none.
std::string FindMidiSoundfont();

// The synthesizer's settings of the player (rate, gain, sample loading), new for the caller to delete.
fluid_settings_t* NewMidiSettings();

// Qmidi_Dmusic_Init on the given device (owned from here on; null is a failed open) with its
// context attributes (null: none) and soundfont file.
int QmidiInitOn(ALCdevice* device, const ALCint* attrs, const char* soundfont);

// Stops the feeding thread, releases synthesizer, songs and output. The player is not ready after.
void QmidiShutdown();

// The frames of the sounding song synthesized since its start; -1 when no song sounds.
long long QmidiSongFrame();

// How often the feeding thread has woken to work, how many blocks of music it has made, and how
// often the output ran dry before a block was ready, since the process started.
void QmidiFeederCounts(long long* wakes, long long* blocks, long long* dry = nullptr);

// Whether the player makes its music ahead for a resting game (Qmidi_Dmusic_Rest).
bool QmidiResting();

// Whether the player's device is paused: nothing streams and the device can pause (not a loopback).
bool QmidiOutputPaused();

// The sequencer: one song's playback position and the end of song phase.
struct MidiPlayback {
    const MidiSong* song = nullptr;
    size_t next = 0;        // the next event to send
    uint64_t frame = 0;     // frames synthesized since the start
    bool released = false;  // the song's end was reached and its notes were let go
    uint64_t releasedAt = 0;
};

// Events the sequencer sends in one block at most: a dense stretch of a song (a file may hold
// millions of events at one tick) is spread over the following blocks, its clock waiting, so
// that no block takes longer to make than it lasts. A real song sends a few dozen a block.
const size_t kMidiEventsPerBlock = 512;

// Synthesizes frames of interleaved 16-bit stereo into out, sending each event at its own frame,
// at most maxEvents of them: the song's clock stops at the first event left over.
void RenderMidi(fluid_synth_t* synth, MidiPlayback& pb, short* out, int frames, size_t maxEvents = kMidiEventsPerBlock);

// After RenderMidi: true once the song has ended, that is its last event is played and every
// voice has died away (or the release has rung for 3 seconds). Lets notes go at the song's end.
bool MidiSongEnded(fluid_synth_t* synth, MidiPlayback& pb, int sampleRate);
