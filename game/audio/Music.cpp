// Music.cpp -- the music switch and its three globals.
#include "audio/Music.h"

bool isMusicEnabled = false;
bool playMusic = true;
int midi_song1 = 0;

void EnableMusic()
{
    playMusic = true;
    if (isMusicEnabled) Qmidi_Dmusic_Play(midi_song1);
}

void DisableMusic()
{
    playMusic = false;
    Qmidi_Dmusic_Stop(midi_song1);
}
