// SoundDevice.h -- starting the sound object on a given OpenAL device (the default device in the
// game; a loopback device in tests, to read back what is mixed).
#pragma once

#include "audio/3DSound.h"

#include <AL/alc.h>

// Takes ownership of device (closed by Sound::KillData, or at once on failure; null is a failed
// open), creates a context with attrs (null: none) and makes it current, then loads as Sound::Init.
int SoundInitOnDevice(Sound* s, ALCdevice* device, const ALCint* attrs);

// Whether a context of the sound object is open (between a successful start and KillData).
bool SoundIsOpen();

// Whether PauseSoundDevice has stopped the device's mixing (until ResumeSoundDevice or KillData).
bool SoundDevicePaused();
