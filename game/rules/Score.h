// Score.h -- the score rule: points for every group of balls that burst together.
#pragma once

// Points for n balls removed together: 10 + 2 (n - 5)^2 for n >= 5, none for fewer.
int LinePoints(int n);

// Scores the explosion that is about to start into game.score: every field marked for it,
// counted once.
void ScoreMarkedFields();
