// DesktopState.h -- the desktop's display as the game found it before changing it (the screen's
// size, what every CRTC showed, the outputs' gamma ramps), read and put back through XRandR, and
// the small file in the game folder that keeps it while the game runs, so that a game that dies
// without restoring can be put right afterwards. X11 only, no SDL: the game's platform and the
// restorer program (RestoreDesktop.cpp) share it. Included only inside game/platform/.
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
struct DesktopState {
    std::string display;  // the X display's name as the game had it (DisplayString)
    uint32_t what = 0;    // DESKTOP_MODE | DESKTOP_GAMMA: what the game changes
    uint32_t width = 0, height = 0, widthMM = 0, heightMM = 0;  // the screen
    std::vector<DesktopCrtc> crtcs;
};

enum {
    kDesktopMaxCrtcs = 64,
    kDesktopMaxOutputs = 32,
    kDesktopMaxGamma = 16384,
    kDesktopMaxFile = 1 << 20,  // bytes: far above what 64 CRTCs with 4096-step ramps take
};

// ---- reading and putting back the display (XRandR 1.2 or later) ---------------------

// true when the display has RandR 1.2 or later, which names CRTCs and their gamma.
bool DesktopHasRandR(Display* display);
// Reads the screen's size and every CRTC, with the gamma ramps of the active ones. The size in
// millimetres is Xlib's view: current on a connection opened for the purpose. false without
// RandR 1.2.
bool DesktopCapture(Display* display, DesktopState* state);
// Puts back the parts `what` of the state that differ from what the display shows now: the
// screen size and the CRTCs for DESKTOP_MODE, the ramps for DESKTOP_GAMMA. A CRTC, mode or
// output the display no longer has (another server, another monitor) is left alone. false
// when nothing could be done or the display reported an error.
bool DesktopApply(Display* display, const DesktopState& state, uint32_t what);
// Display names compared without the screen number (":0" and ":0.0" are one display).
bool DesktopSameDisplay(const std::string& a, const std::string& b);

// ---- the state file ----------------------------------------------------------------

// The file image: "QMDS", version 1, then the fields little-endian.
std::vector<unsigned char> DesktopEncode(const DesktopState& state);
// Reads a file image; false for anything but one whole, well-formed state.
bool DesktopDecode(const unsigned char* bytes, size_t size, DesktopState* state);

// Writes the state to path under a private name and renames it over path, so that a link of
// that name is replaced, never followed. The new file stays open and locked (flock) for as long
// as the game runs: another start then knows it is no dead game's. Returns that descriptor
// (close-on-exec), -1 when the file could not be written.
int DesktopWriteFile(const char* path, const DesktopState& state);

enum DesktopFileResult {
    DESKTOP_FILE_NONE,   // no such file
    DESKTOP_FILE_OTHER,  // something that is not a regular file (a link, a folder, a FIFO): not ours
    DESKTOP_FILE_BUSY,   // locked: the game that wrote it still runs
    DESKTOP_FILE_BAD,    // a regular file that holds no state (torn, foreign, too large)
    DESKTOP_FILE_OK,
};
// Opens path without following a link and without blocking, takes its lock without waiting and
// reads it. With DESKTOP_FILE_OK or DESKTOP_FILE_BAD *fd holds the open, locked file; -1 otherwise.
DesktopFileResult DesktopReadFile(const char* path, DesktopState* state, int* fd);
// Removes path if it is still the file open at fd, then closes fd.
void DesktopRemoveFile(const char* path, int fd);

enum DesktopRecovery {
    DESKTOP_NOTHING,        // no file: nothing was left to put right
    DESKTOP_RESTORED,       // the display is back as the file says; the file is gone
    DESKTOP_STILL_RUNNING,  // the game that wrote the file still runs; left alone
    DESKTOP_BAD_FILE,       // the file held no state; removed (or left, when not a regular file)
    DESKTOP_NO_DISPLAY,     // the file's display cannot be reached from here; the file stays
};
// Puts the display back from the file a game left when it ended without restoring (killed,
// crashed), on the display of the environment ($DISPLAY) when it is the file's, and removes the
// file. What the game's next start and the restorer program do.
DesktopRecovery DesktopRecover(const char* path);
