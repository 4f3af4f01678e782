// TurnState.h -- what the turn's record says at a glance: whether it waits for the player,
// which ball is still arriving, and the launched ball's frame along its flight.
#pragma once

// The turn waits for the player: GS_WAIT, GS_SELECTED or GS_AIMING.
bool Waiting();

// False exactly while (row, col) holds a ball that is still arriving.
bool NotCreatingOn(int row, int col);

// The launched ball's local frame at flight parameter `angle` (column-major), from `r` and `v0`.
void FlightFrame(float angle, float* m);
