// DefaultDevice.h -- opening the default OpenAL device quietly: the sound libraries' own
// messages are switched off through their own settings, and the game says in one line of its
// own when it plays without sound or music.
#pragma once

#include <AL/alc.h>

// Switches off what the sound libraries print by themselves: ALSA's error handler drops its
// messages, OpenAL Soft's log level is 0 unless the player set ALSOFT_LOGLEVEL, FluidSynth's
// log functions are removed. Harmless to call again; the first call belongs on the main thread
// before any other starts (it sets a variable of the environment).
void QuietSoundLibraries();

// The default output device with the libraries quiet, or null when there is none; the first
// failure says so in one line on standard error.
ALCdevice* OpenDefaultSoundDevice();

// Tells the player on standard error, as "Quillmoor: <sentence>", that the game goes on without
// sound or music; once per run: whatever fails first says it, the rest keep quiet.
void SaySoundIsOff(const char* sentence);
