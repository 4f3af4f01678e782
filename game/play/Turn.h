// Turn.h -- the turn and animation state advanced once per frame, and the set-ups the clicks
// start: where the game's record meets the picture, the lights and the sound.
#pragma once
#include "rules/TurnState.h"

// A move the selected ball cannot make: the field it was aimed at flashes red for a moment.
extern int refusedField;              // that field; -1: none
extern float refusedTime;             // what is left of the flash, in units of delta
const float kRefusalFlash = 16.0f;    // half a second

// The frame's updates, in the order the frame function reaches them. The updates of a state
// do nothing in the other states; those that draw expect the table transform to be current.
float TurnTableSpin();        // the launch's table spin; returns this frame's view angle
void DrawBoardBalls();        // every resting ball
void UpdateArriving();        // new balls grow, then their lines are checked
void UpdateBounce();          // the selected ball bounces
void UpdateMove();            // the moving ball hops along its path
void UpdateBurn(float* eye);  // the aimed ball burns (normal frames only)
void UpdateLaunch(float* eye);      // the fireball flies, lands and its trail dies out
void UpdateExplosions(float* eye);  // found lines burst wave by wave
void UpdatePreview();               // the preview balls turn
void UpdateRefusal();               // a refused move's flash fades (normal frames only)
void UpdateFadeIn();                // draws the black square and lowers its alpha (normal frames only)
void StepFadeIn();                  // lowers it without drawing: a frame the square hides whole
void UpdateFadeOut();               // raises it; then a new game, or the end (normal frames only)

// The turn comes to wait for the player (a move's arrivals or bursts are over, a game has faded
// in): GS_WAIT, unless no field is free: then the game is over (StartGameOver), there and then,
// so that no click or key can come between a full table and its end.
void StartWaiting();

// The launch button as game.rrr says: blinking while a launch is armed, still otherwise.
void ShowLaunchMode();

// What the player's clicks start (the input handler decides when a click counts as one).
// Nothing of the game moves but the preview balls (and a blinking button): the board waits with
// no ball selected, no effect runs, the table stands still, the game is not paused under the
// high-score table or the help page, and the first start's hint does not fade.
bool TurnAtRest();
void ClickBall(int cell);    // select in move mode, aim when a launch is armed
void ClickField(int field);  // move or launch to an empty field
bool ClickLaunchButton();    // arm or disarm; false when it did nothing
void ClickNewGame();
void ClickClose();
// Takes back the last move or launch, once, while the turn waits; false when it did nothing.
bool ClickUndo();
// A left click on an object, by its picking name: 100 + field a ball, 0-80 a field, anything
// else nothing; only while the turn waits. The mouse's picking and the keyboard's cursor both
// end here, so that a click and a key follow the same rules.
void ClickObject(int id);
