// Help.h -- the help page shown over a paused game, and the first start's hint that F1 shows it.
#pragma once
#include "render/HelpLayout.h"

// The page: the rules in a few lines and every key. While it is shown the game underneath is
// paused, as under the high-score table (GamePaused). Opened by F1 or '?', closed by any key or
// click.
extern bool helpShown;
extern const HelpPage kHelpPage;  // in English, the texts' message ids
// The page in the player's language, as it is drawn.
const HelpPage& ShownHelpPage();

void OpenHelp();  // closes the high-score table if it is shown; not while the screen fades out
void CloseHelp();

// Input for the page, before anything else sees it; true when it was the page's. A key: closes
// the shown page (any key), opens it (F1, '?'). A left or right click: closes the shown page.
bool HelpKey(unsigned key);
bool HelpClick();

// The hint of a player's first start, "PRESS F1 FOR HELP" under the board for a few seconds,
// fading out at the end; the time runs while the screen is not fading in and the game is not
// paused, and the page ends it.
extern const char* const kHelpHintText;
extern float helpHintTime;             // what is left of it, in units of delta; 0: not shown
const float kHelpHintShown = 192.0f;   // six seconds
const float kHelpHintFading = 32.0f;   // the last of them

void StartHelpHint();
bool HelpHintShowing();
// One frame of the hint: draws it and runs its time down (normal frames only).
void UpdateHelpHint();

// Test and benchmark seam, never changed by the game: false keeps the start from showing the
// hint (and from noting in the player's options that it was shown), so that the frames the
// tests and the benchmarks look at are those of the game itself.
extern bool helpHintAllowed;
