// MidiPlayer.h -- the MIDI player: six operations on plain ints. FluidSynth synthesizes, an
// OpenAL stream of the player's own device plays, a thread of the player feeds it.
//
// Song handles are small non-negative ints; any operation on a handle that names no loaded song
// (-1 included, and every handle while the player is not ready) does nothing and returns 0.
#pragma once

// Starts the player: a General MIDI soundfont from the system and the default audio output.
// Non-zero when ready; 0 (silently) without a soundfont or an audio output.
int Qmidi_Dmusic_Init();

// The largest tune file loaded: the game's tune is under 10 KiB.
const unsigned long kMaxMidiFileBytes = 1ul << 20;

// Loads a Standard MIDI File (path relative to the working directory), ready to play at once.
// Returns its handle, or -1 on any failure (player not ready, missing, unreadable, not a regular
// file, larger than kMaxMidiFileBytes, or not a Standard MIDI File). A FIFO or a device is refused
// without waiting for it.
int Qmidi_Dmusic_Load_MIDI(const char* fileName);

// Starts the song from its beginning, asynchronously, stopping any other song first. 1 when started.
int Qmidi_Dmusic_Play(int handle);

// Stops the song at once (nothing to do when it is not sounding). 1 for a loaded song.
int Qmidi_Dmusic_Stop(int handle);

// 2 while the song is sounding; 3 when loaded but not sounding (never started, stopped, or ended:
// its last event played and its notes died away).
int Qmidi_Dmusic_Status_MIDI(int handle);

// Non-zero while nobody can see the game: the same music is made about a second ahead, in runs
// that wake the player a few times a second; 0 goes back to the short queue. Play and Stop are
// heard at once either way. Harmless while the player is not ready.
void Qmidi_Dmusic_Rest(int resting);
