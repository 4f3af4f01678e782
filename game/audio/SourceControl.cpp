// SourceControl.cpp -- direct source settings that bypass the recorded gain.
#include "audio/SourceControl.h"

#include "audio/3DSound.h"

#include <AL/al.h>

void SetSourcePitch(int source, float pitch)
{
    if (sound && sound->sources[source].id) alSourcef(sound->sources[source].id, AL_PITCH, pitch);
}

void SetSourceGainDirect(int source, float gain)
{
    if (sound && sound->sources[source].id) alSourcef(sound->sources[source].id, AL_GAIN, gain);
}
