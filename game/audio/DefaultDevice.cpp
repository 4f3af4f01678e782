// DefaultDevice.cpp -- the default OpenAL device opened with ALSA, OpenAL Soft and FluidSynth
// quiet, and the game's one line when sound is off.
#include "audio/DefaultDevice.h"
#include "core/Text.h"

#include <alsa/asoundlib.h>
#include <fluidsynth.h>

#include <cstdio>
#include <cstdlib>

namespace {

bool saidSoundIsOff = false;  // the one line was printed; kept for the whole run

// ALSA's error handler: the messages of a missing card or configuration are dropped, the
// caller (OpenAL Soft) reports the failure by its result.
void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void QuietSoundLibraries()
{
    snd_lib_error_set_handler(DropAlsaMessage);
    // OpenAL Soft reads its log level when it first starts; a level the player chose stays.
    // The game has set it before its first thread (PlatformPrepareEnvironment), so this changes
    // the environment only in programs without the game's window, which start no GL driver.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    for (int level = FLUID_PANIC; level <= FLUID_DBG; level++) fluid_set_log_function(level, nullptr, nullptr);
}

ALCdevice* OpenDefaultSoundDevice()
{
    QuietSoundLibraries();
    ALCdevice* device = alcOpenDevice(nullptr);
    if (!device) SaySoundIsOff(N_("no sound device could be opened; the game plays without sound"));
    return device;
}

void SaySoundIsOff(const char* sentence)
{
    if (saidSoundIsOff) return;
    saidSoundIsOff = true;
    SayLine("Quillmoor", "%s", _(sentence));
    std::fflush(stderr);
}
