// 3DSound.cpp -- the sound object on OpenAL Soft.
#include "audio/3DSound.h"

#include <AL/al.h>

Sound* sound = nullptr;
bool playSound = true;

void Source::Play() { if (id) alSourcePlay(id); }
void Source::Stop() { if (id) alSourceStop(id); }
