// WavReader.h -- the game's own reader of RIFF WAVE files (PCM), from a file or from a file image.
// Both readers stay inside the file or the image and the buffer they return, whatever the input.
#pragma once

#include <AL/al.h>

#include <cstddef>

// Reads a WAV file. Outputs start at their defaults (AL_FORMAT_MONO16, null, 0, 22050, AL_FALSE) and
// keep them when the file is missing, unreadable or not a regular file. On success *data holds
// *size bytes of samples (a whole number of sample frames) followed by 31 zero bytes, allocated
// with malloc: the caller frees it (free or alutUnloadWAV). A size is never returned without data.
void alutLoadWAVFile(const char* fileName, ALenum* format, void** data, ALsizei* size, ALsizei* frequency,
                     ALboolean* loop);

// The same reader over a complete file image of imageSize bytes in memory; the image stays the
// caller's, *data is a copy.
void alutLoadWAVMemory(const void* image, size_t imageSize, ALenum* format, void** data, ALsizei* size,
                       ALsizei* frequency, ALboolean* loop);

// Frees data returned by the readers (null is fine).
void alutUnloadWAV(ALenum format, void* data);
