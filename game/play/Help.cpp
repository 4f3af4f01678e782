// Help.cpp -- the help page: its texts, its showing over the paused game and its input; the
// first start's hint.
#include "play/Help.h"

#include "core/Globals.h"
#include "core/Text.h"
#include "effects/HelpView.h"
#include "platform/Platform.h"
#include "play/GameOver.h"
#include "rules/Table.h"

bool helpShown = false;
float helpHintTime = 0;
bool helpHintAllowed = true;

// The player's texts of the page and the hint. The title is upper case as the overlay's other
// words; the rules and the keys are sentences, in mixed case, which reads faster.
const char* const kHelpHintText = N_("PRESS F1 FOR HELP");

namespace {

const char* const kRules[] = {
    N_("Click a ball, then a free field: the ball rolls there if a free path leads to it."),
    N_("Five or more of a colour in a row, column or diagonal burst and score."),
    // TRANSLATORS: INCOMING is the overlay's label over the next three balls, as translated there.
    N_("Otherwise three new balls arrive, in the colours INCOMING shows."),
    N_("The rainbow joker counts as every colour."),
    N_("Once a game, a launch flies a ball over the table to any free field."),
    N_("A full table ends the game."),
};

// The keys' own letters stay as the keyboard has them; the names of keys are translated.
const char* const kKeys[][2] = {
    // TRANSLATORS: the keys as the keyboards of the language label them (Ctrl is Strg in German).
    {N_("Arrows, keypad"), N_("move the cursor over the table")},
    {N_("Space, Enter"), N_("act on the cursor's field")},
    {N_("Right button"), N_("hold and move to turn the table")},
    {"L", N_("arm or disarm the launch")},
    {N_("U, Ctrl+Z"), N_("take the last move back")},
    {"N", N_("start a new game")},
    {"H", N_("show the high scores")},
    {"S, M", N_("sound effects, music on or off")},
    {"C", N_("a symbol on every ball")},
    {"+, -", N_("brighter, darker")},
    {N_("Escape"), N_("mute and minimise")},
    {"F1, ?", N_("this page")},
};

}  // namespace

const HelpPage kHelpPage = {
    N_("HOW TO PLAY"), kRules, (int)(sizeof kRules / sizeof kRules[0]), kKeys, (int)(sizeof kKeys / sizeof kKeys[0]),
    N_("Any key or click goes back to the game"),
};

const HelpPage& ShownHelpPage()
{
    static const char* rules[sizeof kRules / sizeof kRules[0]];
    static const char* keys[sizeof kKeys / sizeof kKeys[0]][2];
    static HelpPage page;
    for (int i = 0; i < kHelpPage.ruleCount; i++) rules[i] = _(kRules[i]);
    for (int i = 0; i < kHelpPage.keyCount; i++) {
        keys[i][0] = _(kKeys[i][0]);
        keys[i][1] = _(kKeys[i][1]);
    }
    page = {_(kHelpPage.title), rules, kHelpPage.ruleCount, keys, kHelpPage.keyCount, _(kHelpPage.footer)};
    return page;
}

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
    DrawHelpHint(_(kHelpHintText), helpHintTime < kHelpHintFading ? helpHintTime / kHelpHintFading : 1.0f);
    // The fade from black is not yet the game; a paused game's time step is 0.
    if (t.state != GS_FADE_IN) helpHintTime -= matrixDelta;
    if (helpHintTime < 0) helpHintTime = 0;
}
