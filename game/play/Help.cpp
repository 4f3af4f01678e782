// Help.cpp -- the help page: its texts, its showing over the paused game and its input; the
// first start's hint.
#include "play/Help.h"

#include "core/Globals.h"
#include "effects/HelpView.h"
#include "platform/Platform.h"
#include "play/GameOver.h"
#include "rules/Table.h"

bool helpShown = false;
float helpHintTime = 0;
bool helpHintAllowed = true;

// The player's texts of the page and the hint. The title is upper case as the overlay's other
// words; the rules and the keys are sentences, in mixed case, which reads faster.
const char* const kHelpHintText = "PRESS F1 FOR HELP";

namespace {

const char* const kRules[] = {
    "Click a ball, then a free field: the ball rolls there if a free path leads to it.",
    "Five or more of a colour in a row, column or diagonal burst and score.",
    "Otherwise three new balls arrive, in the colours INCOMING shows.",
    "The rainbow joker counts as every colour.",
    "Once a game, a launch flies a ball over the table to any free field.",
    "A full table ends the game.",
};

const char* const kKeys[][2] = {
    {"Arrows, keypad", "move the cursor over the table"},
    {"Space, Enter", "act on the cursor's field"},
    {"Right button", "hold and move to turn the table"},
    {"L", "arm or disarm the launch"},
    {"U, Ctrl+Z", "take the last move back"},
    {"N", "start a new game"},
    {"H", "show the high scores"},
    {"S, M", "sound effects, music on or off"},
    {"C", "a symbol on every ball"},
    {"+, -", "brighter, darker"},
    {"Escape", "mute and minimise"},
    {"F1, ?", "this page"},
};

}  // namespace

const HelpPage kHelpPage = {
    "HOW TO PLAY", kRules, (int)(sizeof kRules / sizeof kRules[0]), kKeys, (int)(sizeof kKeys / sizeof kKeys[0]),
    "Any key or click goes back to the game",
};

void OpenHelp()
{
    if (t.state == GS_FADE_OUT) return;
    if (hiScoresShown) CloseHiScores();
    helpShown = true;
    helpHintTime = 0;  // the player found it
    // The frame drawn next is paused already, not one step later.
    delta = matrixDelta = 0;
}

void CloseHelp() { helpShown = false; }

bool HelpKey(unsigned key)
{
    if (helpShown) {
        CloseHelp();
        return true;
    }
    if (key != PK_F1 && key != PK_QUESTION) return false;
    OpenHelp();
    return true;
}

bool HelpClick()
{
    if (!helpShown) return false;
    CloseHelp();
    return true;
}

void StartHelpHint() { helpHintTime = kHelpHintShown; }

bool HelpHintShowing() { return helpHintTime > 0; }

void UpdateHelpHint()
{
    if (helpHintTime <= 0) return;
    DrawHelpHint(kHelpHintText, helpHintTime < kHelpHintFading ? helpHintTime / kHelpHintFading : 1.0f);
    // The fade from black is not yet the game; a paused game's time step is 0.
    if (t.state != GS_FADE_IN) helpHintTime -= matrixDelta;
    if (helpHintTime < 0) helpHintTime = 0;
}
