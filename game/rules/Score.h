// Score.h -- the player's score: points for every group of balls that burst together.
#pragma once

extern int score;  // points of the running game; 0 at every new game
// Turns of the running game, 0 at every new game: one for every ball the player moved or
// launched, counted when it reaches its field.
extern int turns;

// Points for n balls removed together: 10 + 2 (n - 5)^2 for n >= 5, none for fewer.
int LinePoints(int n);

// Scores the explosion that is about to start: every field marked for it, counted once.
void ScoreMarkedFields();
