// audio_wav_fuzz.cpp -- libFuzzer target: the WAV reader over arbitrary file images.
#include "audio/WavReader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

// Loads the input as a WAV and aborts, which libFuzzer records as a crash, if the returned size or
// buffer breaks a rule checked here.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ALenum format;
    void* samples;
    ALsizei n, frequency;
    ALboolean loop;
    alutLoadWAVMemory(data, size, &format, &samples, &n, &frequency, &loop);
    if (n < 0 || size_t(n) > size || (n > 0 && !samples)) abort();
    if (samples) {
        static const unsigned char zeros[31] = {};
        // The buffer must extend 31 zero bytes past the samples: with n = 4, bytes 4 to 34 are
        // compared.
        if (memcmp(static_cast<unsigned char*>(samples) + n, zeros, 31) != 0) abort();
    }
    free(samples);
    return 0;
}
