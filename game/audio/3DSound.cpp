// 3DSound.cpp -- the sound object on OpenAL Soft: device and context, a buffer per sound, eight sources,
// the listener, the sound switch.
//
// Every call is harmless when OpenAL could not start: no context means no AL call at all, and a
// source or buffer whose name is 0 was never made.
#include "audio/3DSound.h"

#include "core/Files.h"

#include "audio/DefaultDevice.h"
#include "audio/SoundDevice.h"
#include "audio/WavReader.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cstdlib>

Sound* sound = nullptr;
bool playSound = true;

namespace {

// The device and context of the one sound object; both null while sound is not running.
ALCdevice* soundDevice = nullptr;
ALCcontext* soundContext = nullptr;
bool devicePaused = false;  // PauseSoundDevice stopped the device's mixing

}  // namespace

bool SoundIsOpen() { return soundContext != nullptr; }

bool SoundDevicePaused() { return devicePaused; }

void Listener::SetPosition(float x, float y, float z)
{
    position[0] = x, position[1] = y, position[2] = z;
    if (soundContext) alListenerfv(AL_POSITION, position);
}

void Listener::SetVelocity(float x, float y, float z)
{
    velocity[0] = x, velocity[1] = y, velocity[2] = z;
    if (soundContext) alListenerfv(AL_VELOCITY, velocity);
}

void Listener::SetOrientation(float atX, float atY, float atZ, float upX, float upY, float upZ)
{
    orientation[0] = atX, orientation[1] = atY, orientation[2] = atZ;
    orientation[3] = upX, orientation[4] = upY, orientation[5] = upZ;
    if (soundContext) alListenerfv(AL_ORIENTATION, orientation);
}

void Source::SetPosition(float x, float y, float z)
{
    position[0] = x, position[1] = y, position[2] = z;
    if (soundContext && id) alSourcefv(id, AL_POSITION, position);
}

void Source::SetVelocity(float x, float y, float z)
{
    velocity[0] = x, velocity[1] = y, velocity[2] = z;
    if (soundContext && id) alSourcefv(id, AL_VELOCITY, velocity);
}

void Source::SetGain(float g)
{
    gain = g;
    if (soundContext && id) alSourcef(id, AL_GAIN, g);
}

void Source::Play()
{
    if (soundContext && id) alSourcePlay(id);
}
void Source::Stop()
{
    if (soundContext && id) alSourceStop(id);
}

int Sound::Init() { return SoundInitOnDevice(this, OpenDefaultSoundDevice(), nullptr); }

int SoundInitOnDevice(Sound* s, ALCdevice* device, const ALCint* attrs)
{
    s->enabled = false;
    if (soundContext || !device) {  // one sound object at a time
        if (device) alcCloseDevice(device);
        return 0;
    }
    ALCcontext* context = alcCreateContext(device, attrs);
    if (!context || !alcMakeContextCurrent(context)) {
        if (context) alcDestroyContext(context);
        alcCloseDevice(device);
        return 0;
    }
    soundDevice = device;
    soundContext = context;
    alGetError();  // start from a clear error state

    const bool loaded = s->LoadData();
    s->enabled = loaded && alGetError() == AL_NO_ERROR;
    if (s->enabled) {
        for (Source& src : s->sources) {
            alSourcef(src.id, AL_REFERENCE_DISTANCE, 6.2f);
            src.SetVelocity(0, 0, 0);
        }
    }
    return s->enabled;
}

bool Sound::LoadData()
{
    if (!soundContext) return false;
    alGenBuffers(SOUND_FILES, buffers);
    if (alGetError() != AL_NO_ERROR) {
        for (ALuintQ& b : buffers) b = 0;
        return false;
    }
    for (int i = 0; i < SOUND_FILES; i++) {
        ALenum format;
        void* data;
        ALsizei size, frequency;
        ALboolean loop;  // the file's loop flag is not used: Setup decides looping
        alutLoadWAVFile(kSoundFiles[i], &format, &data, &size, &frequency, &loop);
        alBufferData(buffers[i], format, data, size, frequency);
        free(data);
    }
    if (alGetError() != AL_NO_ERROR) return false;  // no sources are made: every later sound call is silent
    for (Source& src : sources) {
        alGenSources(1, &src.id);
        if (alGetError() != AL_NO_ERROR) {
            src.id = 0;
            return false;
        }
    }
    return true;
}

void Sound::Setup(unsigned int source, unsigned int buffer, char loop, char positional)
{
    if (source >= 8 || buffer >= SOUND_FILES) return;
    Source& src = sources[source];
    src.fading = false;
    src.gain = 1.0f;
    if (!soundContext || !src.id) return;
    alSourcei(src.id, AL_BUFFER, ALint(buffers[buffer]));
    alSourcei(src.id, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcef(src.id, AL_GAIN, 1.0f);
    alSourcef(src.id, AL_ROLLOFF_FACTOR, positional ? 1.0f : 0.0f);
    alSourcef(src.id, AL_PITCH, 1.0f);
}

void Sound::KillData()
{
    if (!soundContext) return;
    // Sources go first: OpenAL refuses to delete a buffer that a source still holds.
    for (Source& src : sources) {
        if (src.id) {
            alSourceStop(src.id);
            alDeleteSources(1, &src.id);
            src.id = 0;
        }
    }
    for (ALuintQ& b : buffers) {
        if (b) alDeleteBuffers(1, &b);
        b = 0;
    }
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(soundContext);
    alcCloseDevice(soundDevice);
    soundContext = nullptr;
    soundDevice = nullptr;
    devicePaused = false;
    enabled = false;
}

void EnableSound()
{
    playSound = true;
    if (sound && soundContext) alListenerf(AL_GAIN, 1.0f);
}

void DisableSound()
{
    playSound = false;
    if (sound && soundContext) alListenerf(AL_GAIN, 0.0f);
}

void PauseSoundDevice()
{
    if (!soundContext || devicePaused || !alcIsExtensionPresent(soundDevice, "ALC_SOFT_pause_device")) return;
    auto pause = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(soundDevice, "alcDevicePauseSOFT"));
    if (!pause) return;
    alcGetError(soundDevice);
    pause(soundDevice);
    devicePaused = alcGetError(soundDevice) == ALC_NO_ERROR;  // a loopback device refuses
}

void ResumeSoundDevice()
{
    if (!soundContext || !devicePaused) return;
    auto resume = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(soundDevice, "alcDeviceResumeSOFT"));
    if (resume) resume(soundDevice);
    devicePaused = false;
}
