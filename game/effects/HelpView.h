// HelpView.h -- the help page over the paused game and the first start's hint that F1 shows it,
// drawn as they are given, in the overlay's font.
#pragma once
#include "render/HelpLayout.h"

// The frame darkened, and the page over it on a dark panel: the title, the rules, the keys in
// the hover colour beside what they do, and the last line. Drawn last, over the fades too.
void DrawHelpPage(const HelpPage& page);

// The hint, one line in the hover colour at `alpha` of its brightness (it fades out).
void DrawHelpHint(const char* text, float alpha);
