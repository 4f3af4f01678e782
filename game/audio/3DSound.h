// 3DSound.h -- the positional sound effects: OpenAL device, a buffer per sound, eight sources, the WAV reader.
#pragma once
#include "core/Files.h"

typedef unsigned int ALuintQ;  // same size as OpenAL's ALuint; keeps OpenAL out of this header

// The one listener; each field holds the value last sent to OpenAL.
class Listener {
public:
    float position[3];
    float velocity[3];
    float orientation[6];  // the "at" vector, then the "up" vector

    void SetPosition(float x, float y, float z);
    void SetVelocity(float x, float y, float z);
    void SetOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ);
};

// One of the eight sound slots. Every call is harmless when OpenAL did not start.
class Source {
public:
    float position[3];
    float velocity[3];
    ALuintQ id;   // OpenAL source name, 0 when none was made
    float gain;   // the gain last set through Sound::Setup or SetGain
    bool fading;  // set by the main loop late in a table spin

    void SetPosition(float x, float y, float z);
    void SetVelocity(float x, float y, float z);
    void SetGain(float g);
    void Play();
    void Stop();
};

// The sound object: allocated zeroed by the scene set-up, then Init; KillData at exit.
class Sound {
public:
    ALuintQ buffers[SOUND_FILES];  // by SoundBuffer: firex, Explosion, heartbeat, chain, fire, refused
    bool enabled;
    Listener listener;
    Source sources[8];

    int Init();
    bool LoadData();
    void Setup(unsigned int source, unsigned int buffer, char loop, char positional);
    void KillData();
};

extern Sound* sound;    // null until the scene set-up makes it; deleted at exit
extern bool playSound;  // the player's sound switch

void EnableSound();
void DisableSound();

// While the game rests (nobody can see it, its time stands still, no effect can start) the
// effects' device stops mixing; resumed, every effect that was sounding goes on from where it
// was. Harmless without a sound object, or on a device that cannot pause (ALC_SOFT_pause_device).
void PauseSoundDevice();
void ResumeSoundDevice();
