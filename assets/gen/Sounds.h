// Sounds.h -- the effect sounds of "snd/", one per sound buffer, synthesised, as 16-bit mono PCM.
#pragma once

#include <string>
#include <vector>

namespace gen {

struct Sound {
    std::string file;  // e.g. "snd/chain.wav"
    std::string what;
    std::vector<float> samples;  // -1..1
    bool loops = false;
};

const int kSampleRate = 44100;

std::vector<Sound> MakeSounds();
bool WriteWav(const std::string& path, const std::vector<float>& samples, int rate);

}  // namespace gen
