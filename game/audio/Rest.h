// Rest.h -- the audio while the main loop rests (nobody can see the game, its time stands still):
// the effects' device stops mixing, and the music, which the player goes on hearing, is made
// further ahead in longer runs. What is heard does not change.
#pragma once

void RestAudio();  // the loop begins to rest
void WakeAudio();  // the loop draws again; every effect that was sounding goes on where it was
