// Resume.h -- a game that runs when the program ends is kept in the game folder and goes on at
// the next start; one that cannot be kept enters the high-score table as the program ends.
#pragma once

// At the start, after the first game is set up: takes up the game kept last time, if there is
// one, with the angle the table was seen at. true when it did.
bool TakeUpKeptGame();

// As the program ends: the running game is kept (a move under way is kept from where it began);
// where it cannot be kept (another copy of the game kept its own, the folder cannot be written)
// it enters the table. A game that has ended already is neither.
void KeepRunningGameAtExit();
