// WavReader.h -- the game's own reader of RIFF WAVE files (PCM), from a file or from a file image.
// Both readers stay inside the file or the image and the buffer they return, whatever the input.
#pragma once

#include <AL/al.h>

#include <cstddef>
#include <cstdint>

// The largest WAV file or image read: the game's sounds are each under 256 KiB.
const size_t kMaxWavFileBytes = 4u << 20;
// The highest sample rate taken, that of studio recordings.
const uint32_t kMaxWavRate = 192000;

// Reads a WAV file. Outputs start at their defaults (AL_FORMAT_MONO16, null, 0, 22050, AL_FALSE) and
// keep them when the file is missing, unreadable, not a regular file (a FIFO or a device is refused
// without waiting for it) or larger than kMaxWavFileBytes, and when a PCM "fmt " chunk gives a
// layout OpenAL cannot take: channels other than 1 or 2, bits other than 8 or 16, a rate of 0 or
// above kMaxWavRate, or a block align other than one sample frame. Such a file stays silent
// alone; every other sound still loads. On success *data holds *size bytes of samples (a whole
// number of sample frames) followed by 31 zero bytes, allocated with malloc: the caller frees it
// (free or alutUnloadWAV). A size is never returned without data. *why, when given, gets why the
// file gives no sound (static text: "missing", "a FIFO, not a file", "no PCM sound in it"...),
// null when it gives some.
void alutLoadWAVFile(const char* fileName, ALenum* format, void** data, ALsizei* size, ALsizei* frequency,
                     ALboolean* loop, const char** why = nullptr);

// The same reader over a complete file image of imageSize bytes in memory (refused, like a file,
// beyond kMaxWavFileBytes); the image stays the caller's, *data is a copy.
void alutLoadWAVMemory(const void* image, size_t imageSize, ALenum* format, void** data, ALsizei* size,
                       ALsizei* frequency, ALboolean* loop);

// Frees data returned by the readers (null is fine).
void alutUnloadWAV(ALenum format, void* data);
