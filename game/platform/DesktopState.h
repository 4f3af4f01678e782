// DesktopState.h -- the desktop's display as the game found it before changing it (the screen's
// size, what every CRTC showed, the outputs' gamma ramps), checked, put back and read back through
// XRandR, and the small file in the game folder that keeps it while games run, so that a game
// that dies without restoring can be put right afterwards. X11 only, no SDL: the game's platform
// and the restorer program (RestoreDesktop.cpp) share it. Included only inside game/platform/.
#pragma once
#include <X11/Xlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The state file, by its bare name in the game folder (the working directory).
#define DESKTOP_STATE_FILE "desktop.qm"
// The restorer program, installed beside the game.
#define DESKTOP_RESTORER "desktoprestore"
// The restorer's one option: the state comes on standard input (a game's crash handler hands
// over the state it keeps in memory) and the state file is left alone.
#define DESKTOP_RESTORER_STDIN "--stdin"

// What the game changes of the display, and so what must be put back.
enum : uint32_t {
    DESKTOP_MODE = 1,   // the display mode (the screen's size and its CRTCs)
    DESKTOP_GAMMA = 2,  // the gamma ramps of the active CRTCs
};

// One CRTC as it was. A CRTC that was off has mode 0 and no outputs.
struct DesktopCrtc {
    uint32_t crtc = 0;                       // its XID
    uint32_t mode = 0;                       // the RandR mode's XID, 0 when off
    uint32_t modeWidth = 0, modeHeight = 0;  // that mode's size, checked before the mode is set again
    int32_t x = 0, y = 0;                    // its place on the screen
    uint32_t rotation = 1;                   // RR_Rotate_0 and friends
    std::vector<uint32_t> outputs;           // the outputs it drove
    std::vector<uint16_t> gamma;             // red, green, blue ramps one after the other; empty: none kept
};

// What always holds of a decoded state: at most kDesktopMaxCrtcs CRTCs, each with at most
// kDesktopMaxOutputs outputs and a gamma ramp of 0 or 3 x n entries, 2 <= n <= kDesktopMaxGamma.
// Nothing more: whether it can be shown is for DesktopCheck to say.
struct DesktopState {
    std::string display;  // the X display's name as the game had it (DisplayString)
    uint32_t what = 0;    // DESKTOP_MODE | DESKTOP_GAMMA: what the games have changed
    uint32_t width = 0, height = 0, widthMM = 0, heightMM = 0;  // the screen
    std::vector<DesktopCrtc> crtcs;
};

enum {
    kDesktopMaxCrtcs = 64,
    kDesktopMaxOutputs = 32,
    kDesktopMaxGamma = 16384,
    kDesktopMaxFile = 1 << 20,  // bytes: far above what 64 CRTCs with 4096-step ramps take
    kDesktopWhatOffset = 8,     // where the file image keeps `what` (after the magic and version)
    kDesktopDarkest = 0x1000,   // a ramp whose top stays below this (1/16 of full) shows nothing
};

// ---- reading, checking and putting back the display (XRandR 1.2 or later) ----------------

// true when the display has RandR 1.2 or later, which names CRTCs and their gamma.
bool DesktopHasRandR(Display* display);
// Reads the screen's size and every CRTC, with the gamma ramps of the active ones. The size in
// millimetres is Xlib's view: current on a connection opened for the purpose. false without
// RandR 1.2.
bool DesktopCapture(Display* display, DesktopState* state);

// Where a state comes from: a file or another process (it may be damaged: it is checked whole),
// or read from this display by this very process (the display's own truth, even a ramp an
// untouched virtual server leaves all dark: only what the display offers now is checked).
enum DesktopOrigin : int {
    DESKTOP_FROM_FILE,
    DESKTOP_CAPTURED_HERE,
};

// A ramp of n steps a display can be left with: it never falls, its top is above its bottom and
// it reaches at least kDesktopDarkest (an all-dark ramp blacks the output).
bool DesktopPlausibleRamp(const uint16_t* ramp, size_t n);
// What the state says of itself, without a display: for DESKTOP_MODE a screen of at least 1 x 1
// with at least one lit CRTC, every lit CRTC (turned as it is) inside the screen and driving an
// output; for DESKTOP_GAMMA every kept ramp plausible. false with the reason in *why.
bool DesktopConsistent(const DesktopState& state, uint32_t what, std::string* why);
// DesktopConsistent (for a state from a file), then against the display: the size inside the
// server's range, every CRTC, mode (of the same size) and output there, each output able to show
// its CRTC and that mode, every ramp of the size its CRTC takes. false with the reason in *why.
bool DesktopCheck(Display* display, const DesktopState& state, uint32_t what, std::string* why,
                  DesktopOrigin origin = DESKTOP_FROM_FILE);

enum DesktopApplyResult {
    DESKTOP_APPLIED,  // the display shows the parts asked for (read back on a fresh connection)
    DESKTOP_REFUSED,  // DesktopCheck refused the state: nothing was changed
    DESKTOP_FAILED,   // the display refused a change, or reads back otherwise
};
// Puts back the parts `what` of the state, after DesktopCheck: for DESKTOP_MODE the screen grows
// first to hold both what the CRTCs show and what they will show, then the CRTCs that differ are
// set, then the screen takes its size (no output is turned off on the way); for DESKTOP_GAMMA the
// ramps, last. Then reads the display back. What is not DESKTOP_APPLIED comes with *why.
DesktopApplyResult DesktopApply(Display* display, const DesktopState& state, uint32_t what, std::string* why,
                                DesktopOrigin origin = DESKTOP_FROM_FILE);

// Display names compared without the screen number (":0" and ":0.0" are one display).
bool DesktopSameDisplay(const std::string& a, const std::string& b);
// Whether the display `name` is the very X server `display` is connected to, however the two
// names are spelt (":62", "unix:62", "/tmp/.X11-unix/X62"): asked of the servers themselves.
// false when `name` cannot be reached.
bool DesktopSameServer(Display* display, const std::string& name);

// ---- the state file ----------------------------------------------------------------

// The file image: "QMDS", version 1, `what` at kDesktopWhatOffset, then the fields, little-endian.
std::vector<unsigned char> DesktopEncode(const DesktopState& state);
// Reads a file image; false for anything but one whole, well-formed state.
bool DesktopDecode(const unsigned char* bytes, size_t size, DesktopState* state);

// Writes the state to path under a private name, flushes it to the disk, takes the game's shared
// lock on it (flock LOCK_SH: every game of this desktop holds one while it runs) and moves it to
// path, then flushes the folder. A regular file already at path is never replaced (errno EEXIST);
// anything else there (a link, a FIFO) is replaced, never followed. Returns the open, locked file
// (read-write, close-on-exec); -1 with errno telling why.
int DesktopWriteFile(const char* path, const DesktopState& state);
// Adds `what` to the `what` of the open state file in place (the other games hold locks on this
// very file) and flushes it; false when it cannot be written.
bool DesktopAddWhat(int fd, uint32_t what);
// The `what` of the open state file (or of a file image in a memory file); 0 when unreadable.
uint32_t DesktopReadWhat(int fd);

enum DesktopFileResult {
    DESKTOP_FILE_NONE,   // no such file
    DESKTOP_FILE_OTHER,  // something that is not a regular file (a link, a folder, a FIFO): not ours
    DESKTOP_FILE_BUSY,   // locked: a game that uses it still runs
    DESKTOP_FILE_BAD,    // a regular file that holds no state (torn, foreign, too large)
    DESKTOP_FILE_OK,
};
// Opens path without following a link and without blocking, takes its lock without waiting and
// reads it. With DESKTOP_FILE_OK or DESKTOP_FILE_BAD *fd holds the open, locked file; -1 otherwise.
DesktopFileResult DesktopReadFile(const char* path, DesktopState* state, int* fd);
// Removes path if it is still the file open at fd, then closes fd.
void DesktopRemoveFile(const char* path, int fd);

enum DesktopShare {
    DESKTOP_SHARE_CREATED,     // no game held the desktop: captured now, the file written
    DESKTOP_SHARE_JOINED,      // a game of this display holds it: its file's state taken
    DESKTOP_SHARE_NOT_OURS,    // a file stays that another display or a dead game wrote: left as it is
    DESKTOP_SHARE_UNWRITABLE,  // captured now, but the file cannot be written (*why)
    DESKTOP_SHARE_NO_DISPLAY,  // the display could not be read: nothing kept
};
// The desktop's state for a game about to change `what` of the display (`display`, named
// `name`): the state a running game of the same X server keeps in the file at path, when there
// is one (the desktop as it was before the first game changed it), `what` added to the file;
// otherwise the display as it is now, written to a new file. *fd: the file, held shared while the
// game runs, -1 when there is none. *why: what went wrong, for the player.
DesktopShare DesktopShareFile(const char* path, Display* display, const std::string& name, uint32_t what,
                              DesktopState* state, int* fd, std::string* why);

enum DesktopRecovery {
    DESKTOP_NOTHING,        // no file: nothing was left to put right
    DESKTOP_RESTORED,       // the display is back as the state says; the file is gone
    DESKTOP_STILL_RUNNING,  // a game that uses the file still runs; left alone
    DESKTOP_BAD_FILE,       // the file held no state; removed (or left, when not a regular file)
    DESKTOP_NO_DISPLAY,     // the state's display is not this session's or cannot be reached; the file stays
    DESKTOP_NOT_APPLIED,    // the state was refused before anything changed; the file stays
    DESKTOP_NOT_RESTORED,   // the display could not be put back as the state says; the file stays
};
// Puts the display back from the file a game left when it ended without restoring (killed,
// crashed), on the display of the environment ($DISPLAY) when it is the file's X server, and
// removes the file once the display reads back as the file says. *why: what happened, for
// anything but DESKTOP_NOTHING. What the game's next start and the restorer program do.
DesktopRecovery DesktopRecover(const char* path, std::string* why);
// The same from a file image (the state a crashing game kept in memory); no file is touched.
DesktopRecovery DesktopRecoverImage(const unsigned char* bytes, size_t size, std::string* why);
