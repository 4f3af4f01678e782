// Rest.cpp -- the audio's rest: the sound object's device paused, the music player ahead.
#include "audio/Rest.h"

#include "audio/3DSound.h"
#include "audio/MidiPlayer.h"

void RestAudio()
{
    PauseSoundDevice();
    Qmidi_Dmusic_Rest(1);
}

void WakeAudio()
{
    ResumeSoundDevice();
    Qmidi_Dmusic_Rest(0);
}
