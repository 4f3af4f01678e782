// Music.h -- the game's music state and switch; the MIDI player's operations come with it.
#pragma once

#include "audio/MidiPlayer.h"

extern bool isMusicEnabled;  // the MIDI player started; set once by the scene set-up, never changed
extern bool playMusic;       // the player's music switch; true at start
extern int midi_song1;       // the handle of "snd/No 1.mid" (-1 when it could not be loaded)

void EnableMusic();   // switch on; starts the song from its beginning when the player is ready
void DisableMusic();  // switch off; stops the song
