// Music.h -- the game's tune, "snd/No 1.mid": an original piece written as a Standard MIDI File.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gen {

// The whole file image (format 1, a conductor track and one track per instrument).
std::vector<uint8_t> MakeTune();
// Length of the tune in seconds, from its notes and tempo changes (for the generator's report).
double TuneSeconds();

}  // namespace gen
