// PlayerName.h -- the name the player's games enter the high-score table under: the full name
// the system's user database gives the user running the game, else the login name.
#pragma once
#include "rules/HiScore.h"

// The name from a user's database entry: the first comma-separated field of its GECOS field (the
// full name; the fields after it are office, telephones and the like), or the login name where
// that is empty; either may be null. Made of the table's form (HiScoreCleanName).
void PlayerNameFrom(const char* gecos, const char* login, char (&name)[kHiScoreNameBytes]);

// The name of the user running the game (getuid) by PlayerNameFrom; empty when the database has
// no entry for it. Looked up once, at the first call.
const char* PlayerName();
