// Platform.h -- the game's non-portable system services: window, GL context, messages,
// display modes, pointer, message box, outside files, gamma ramp, signals and clocks. The only
// door to SDL; nothing outside game/platform/ includes an SDL header.
//
// Everything here runs on the one thread that owns the window and the GL context.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/Text.h"

struct PlatformWindow;     // a top-level window with a GL-capable surface
struct PlatformGLContext;  // an OpenGL rendering context

// ---- program and window class ------------------------------------------------------

// The running program; one instance for the whole run, never null.
struct PlatformInstance;
PlatformInstance* PlatformCurrentInstance();

// Registers the game's window class: its name and the icon file shown for its windows
// (a 24- or 32-bit BMP, alpha in the fourth byte; a missing or unreadable file just leaves no icon).
void PlatformRegisterClass(PlatformInstance* instance, const char* className, const char* iconFile);
// The size of the registered class's icon; false when it has none.
bool PlatformClassIcon(PlatformInstance* instance, int* width, int* height);
// Forgets the class and its icon. Harmless when it was never registered.
void PlatformUnregisterClass(PlatformInstance* instance, const char* className);

// ---- display modes -----------------------------------------------------------------

struct PlatformDisplayMode {
    int width, height;  // pixels
    int bitsPerPixel;   // colour depth
    int refreshRate;    // Hz, 0 when unknown
};

// Reads the primary display's current mode; false when it cannot be read (no display).
bool PlatformGetCurrentDisplayMode(PlatformDisplayMode* mode);
// Asks for a full-screen display mode of exactly width x height at bitsPerPixel (15, 16, 24
// or 32); the next popup window switches the display to it. false, with nothing changed,
// when the display offers no such mode.
bool PlatformChangeDisplayMode(int width, int height, int bitsPerPixel);
// Asks for full screen at the desktop's own resolution: the next popup window covers the whole
// display in the mode it shows, whatever size it is given. Nothing of the display changes, so
// nothing has to be put back; Wayland desktops, which let no program change the mode, take it.
// false when there is no display.
bool PlatformUseDesktopMode();
// Puts the display back into the mode it had before PlatformChangeDisplayMode; harmless when
// the mode was never changed.
void PlatformRestoreDisplayMode();
// true while a full-screen display mode asked for by PlatformChangeDisplayMode is in force.
// Meanwhile a mode another program sets becomes the full-screen window's: the window covers
// it and a PM_SIZE with the new size follows. (A window over the desktop's own mode follows
// another program's mode alike.)
bool PlatformDisplayModeChanged();
// Device pixels per unit of the desktop's sizes, as the desktop sets it for its programs: on
// X11 its font resolution (the Xft.dpi resource) over 96, rounded to a whole number (a half
// down), 1 without one; 1 on Wayland, whose compositor scales windows itself (the GL surface
// then has the device's pixels, PlatformGetDrawableSize). Needs the video subsystem; 1 without.
int PlatformDesktopScale();

// ---- the window system --------------------------------------------------------------

// Whether there is a window system to try: SDL_VIDEODRIVER names a driver (SDL's offscreen and
// dummy drivers are used only so), or a Wayland or an X display is set in the environment
// (WAYLAND_DISPLAY, WAYLAND_SOCKET, a Wayland socket in XDG_RUNTIME_DIR, DISPLAY). Looks at the
// environment only, connects to nothing. Without a driver named, the video subsystem tries
// Wayland first and X11 after, where no compositor answers.
bool PlatformDisplayNamed();
// What the player is told, on one line, when no window system can be reached.
#define PLATFORM_NO_DISPLAY_TEXT N_("there is no display to open a window on (no Wayland or X display answers)")

// ---- window and GL context ---------------------------------------------------------

// Sets up what must be ready before the program starts threads of its own: the windows' class
// and the sound library's log level in the environment (which must not change while another
// thread reads it: the GL driver's warm-up reads it as the video starts), and SDL's events,
// which may start a D-Bus helper process where no session bus runs (a fork, which in a process
// with other threads running can leave the child waiting on a lock forever). A program that
// starts threads before its first window calls it before them; a second call does nothing.
void PlatformPrepareEnvironment();
// Creates and shows a window whose client area is exactly width x height with its outer
// top-left corner at the screen's top-left corner; decorated unless popup, with a sizing
// frame and a maximise box, down to 640 x 480 (or its own size when smaller); a popup covers
// the display mode asked for by PlatformChangeDisplayMode, or the whole desktop after
// PlatformUseDesktopMode, when there is one; other windows larger than the display are cut to
// the display's size (the client size then tells). A decorated window's size is in the
// desktop's units (PlatformDesktopScale), so that it looks as large on a HiDPI desktop as on
// another; on X11, where the window system knows device pixels only, every later size and
// position of it is in device pixels. Its windows carry the application id as their class. Its
// surface has a double-buffered RGBA pixel format of at least colorBits (16: 5-6-5, else
// 8-8-8) and depthBits of depth, no alpha, stencil or accumulation. null on failure (no
// display, no GL).
PlatformWindow* PlatformCreateWindow(const char* className, const char* title, int width, int height, bool popup,
                                     int colorBits, int depthBits);
// Destroys the window (and leaves the display mode alone). Harmless with null.
void PlatformDestroyWindow(PlatformWindow* window);
// Destroys every window left, puts the display mode back and closes the window system.
// Harmless when nothing was opened; the platform opens again on the next use.
void PlatformShutdown();
// The window's client size in the desktop's pixels (the unit of mouse positions and PM_SIZE).
void PlatformGetClientSize(PlatformWindow* window, int* width, int* height);
// The size of the window's GL surface in real pixels: the client size, or larger on a HiDPI
// desktop that scales windows.
void PlatformGetDrawableSize(PlatformWindow* window, int* width, int* height);
// The screen position of the window's outer top-left corner (frame included).
void PlatformGetWindowOrigin(PlatformWindow* window, int* x, int* y);
// Gives the window the keyboard focus and raises it.
void PlatformFocusWindow(PlatformWindow* window);

// true when the window's surface got the pixel format it was created with; false when no
// format matched and the window fell back to the display's default GL format.
bool PlatformChoosePixelFormat(PlatformWindow* window);
// true when the window's surface can take a GL context at all.
bool PlatformSetPixelFormat(PlatformWindow* window);
// Creates a legacy (compatibility, no profile mask) GL context for the window's surface;
// null on failure.
PlatformGLContext* PlatformCreateContext(PlatformWindow* window);
// Makes the context current on the window; both null releases the current context.
bool PlatformMakeCurrent(PlatformWindow* window, PlatformGLContext* context);
// Deletes a context (releasing it first if current). Harmless with null.
void PlatformDeleteContext(PlatformGLContext* context);
// Presents the back buffer, at most once per refresh of the window's display. The context asks
// for vertical sync (interval 1); where the swap does not wait for the refresh (no vertical
// sync: software rendering, some servers and drivers), it first waits itself until one refresh
// interval has passed since the previous presentation, by the platform's clocks, the tests'
// virtual clock included. The wait happens inside the call, so a frame timed around it includes it.
void PlatformSwapBuffers(PlatformWindow* window);
// true when the window's current context can present a rectangle of its back buffer and keep
// the back buffer as it is (X11 with GLX_MESA_copy_sub_buffer). A caller that presents every
// frame through PlatformSwapRect, whole frames included, always finds the last picture it drew
// in the back buffer.
bool PlatformCanSwapRect(PlatformWindow* window);
// Presents the rectangle (x, y from the lower left, in the GL surface's pixels) of the back
// buffer, paced as PlatformSwapBuffers; true when the back buffer keeps its contents. The first
// presentation, and the first after the surface changed its size, swap the whole back buffer
// instead, so that the driver takes the new size: false, the back buffer's contents unknown.
// Nothing, and false, where PlatformCanSwapRect is false.
bool PlatformSwapRect(PlatformWindow* window, int x, int y, int width, int height);
// true when the window can also take a rectangle of pixels the caller kept, put in by the window
// system without the renderer (X11, where PlatformCanSwapRect is true and the window's pixels are
// 32-bit words 0xAARRGGBB in this machine's byte order, as glReadPixels gives GL_BGRA).
bool PlatformCanPutRect(PlatformWindow* window);
// Puts `pixels` (width x height words, rows from the top down) into the window at the rectangle
// (x, y from the lower left, in the GL surface's pixels), paced as PlatformSwapBuffers. The back
// buffer is not touched. false, and nothing shown, where PlatformCanPutRect is false, before the
// first presentation at the surface's present size, or for a rectangle outside the surface.
bool PlatformPutRect(PlatformWindow* window, int x, int y, int width, int height, const uint32_t* pixels);
// Seconds from one refresh of the window's display to the next; 1/60 when the display does not say.
double PlatformRefreshInterval(PlatformWindow* window);
// Test and benchmark seam, never used by the game: false presents at once, without pacing;
// true (the start) paces again.
void PlatformSetPacingForTests(bool on);
// The address of a GL entry point by name, or null; needs a current context.
void* PlatformGetProcAddress(const char* name);
// The depth-buffer bits of the current context's surface, 0 without one.
int PlatformGetDepthBits();

// ---- messages ----------------------------------------------------------------------

// Message kinds, in the form the window procedure takes them.
enum PlatformMessageKind : unsigned {
    PM_NONE = 0,
    PM_KEYDOWN,      // wParam: a PK_ key code; held keys repeat, with PLATFORM_KEY_REPEAT in lParam
    PM_PAINT,        // the window needs its picture again
    PM_SIZE,         // lParam: client width (low 16 bits), height (high 16 bits), unsigned
    PM_CLOSE,        // the player asked to close the window
    PM_MOUSEMOVE,    // lParam: client x (low 16 bits), y (high 16 bits), signed
    PM_LBUTTONDOWN,  // lParam as PM_MOUSEMOVE
    PM_LBUTTONUP,
    PM_RBUTTONDOWN,
    PM_RBUTTONUP,
    PM_SYSCOMMAND,  // wParam: a PSC_ command; PlatformDefaultMessage carries it out
    PM_QUIT,        // wParam: the exit code given to PlatformPostQuit; window is null
    PM_OTHER,       // anything else the window receives
};

// Flags in lParam of a PM_KEYDOWN: the key repeats a held key (it was down before the
// message); a Ctrl key is held.
enum : intptr_t {
    PLATFORM_KEY_REPEAT = (intptr_t)1 << 30,
    PLATFORM_KEY_CTRL = (intptr_t)1 << 29
};

// Key codes of PM_KEYDOWN. The main-keyboard plus is the key that types '+' or '=' (the
// same key on most layouts), the keypad ones are the keypad's own keys. The arrows come from
// the arrow keys and from the keypad's 8, 2, 4 and 6; Return from both Enter keys. Letters
// are the keys that type them on the player's layout. The question mark is the key that types
// '?' where the layout gives it a key of its own, else the slash key with Shift held (as on the
// US, UK and many other layouts).
enum PlatformKey : unsigned {
    PK_OTHER = 0,
    PK_ESCAPE,
    PK_PLUS,   // main keyboard
    PK_MINUS,  // main keyboard
    PK_KEYPAD_PLUS,
    PK_KEYPAD_MINUS,
    PK_UP,
    PK_DOWN,
    PK_LEFT,
    PK_RIGHT,
    PK_SPACE,
    PK_RETURN,
    PK_A,  // PK_A + n is the n-th letter of the alphabet, up to PK_Z
    PK_Z = PK_A + 25,
    PK_F1,
    PK_QUESTION,
};

// System commands of PM_SYSCOMMAND.
enum PlatformSysCommand : unsigned {
    PSC_MINIMIZE = 1,
};

struct PlatformMessage {
    PlatformWindow* window;  // the game window; null for PM_QUIT
    unsigned kind;           // a PlatformMessageKind
    uintptr_t wParam;
    intptr_t lParam;
};

// Packing of the two 16-bit halves of lParam.
inline intptr_t PlatformPackParam(int low, int high)
{
    return (intptr_t)(((uint32_t)(uint16_t)low) | ((uint32_t)(uint16_t)high << 16));
}
inline int PlatformLowSigned(intptr_t p) { return (int16_t)(uint16_t)(p & 0xFFFF); }
inline int PlatformHighSigned(intptr_t p) { return (int16_t)(uint16_t)((p >> 16) & 0xFFFF); }
inline unsigned PlatformLowUnsigned(intptr_t p) { return (unsigned)(p & 0xFFFF); }
inline unsigned PlatformHighUnsigned(intptr_t p) { return (unsigned)((p >> 16) & 0xFFFF); }

// Takes the next message without waiting: first messages posted by the game (in order), then a
// PM_CLOSE for a polite signal caught (PlatformCatchSignals), then what the window system
// delivered, then a posted quit. false when there is none.
bool PlatformPeekMessage(PlatformMessage* message);
// Waits up to timeoutMs for the window system to deliver something, then takes the next message
// as PlatformPeekMessage does; false when none came (also when what woke it was no message, such
// as a change of the window's visibility). With the tests' virtual clock it does not block: the
// clock moves on by the time it would have waited.
bool PlatformWaitMessage(PlatformMessage* message, int timeoutMs);
// false while nobody can see the window: minimised, hidden, or fully covered by other windows (an
// X screen locker covers it too), as the window system last said. true for null.
bool PlatformWindowVisible(PlatformWindow* window);
// Posts the quit message carrying exitCode; PlatformPeekMessage hands it out once the
// queue is otherwise empty. Later calls before it is taken replace the code.
void PlatformPostQuit(int exitCode);
// Posts PM_SYSCOMMAND with PSC_MINIMIZE to the window.
void PlatformPostMinimize(PlatformWindow* window);
// What happens to a message the window procedure does not handle: PSC_MINIMIZE minimises the
// window, everything else is dropped. Returns 0.
long PlatformDefaultMessage(const PlatformMessage* message);
// Throws away every message the window system has queued and any posted ones, quit included.
void PlatformFlushMessages();

// ---- pointer and message box -------------------------------------------------------

// Shows or hides the system mouse pointer over the game's windows.
void PlatformShowPointer(bool show);
// Shows a modal box with the text, the title and one OK button, and waits for it; when no
// display can show one, writes "title: text" as one line on standard error instead.
void PlatformMessageBox(const char* text, const char* title);

// ---- outside files -----------------------------------------------------------------

// Opens a file for binary reading only when it is a regular file of at most maxBytes; null
// for anything else (missing, unreadable, a folder, a FIFO, a device, a socket, too large).
// The open never waits: a FIFO or a device is opened without blocking and refused by what the
// opened descriptor is, never judged by its name first. *size, when given, gets the file's
// size; a reader that reads no more than that cannot be fed without end. *why, when given, gets
// why a file was refused, in a player's words ("missing", "a FIFO, not a file"...; static text).
std::FILE* PlatformOpenRegularFile(const char* name, uint64_t maxBytes, uint64_t* size, const char** why = nullptr);
// Says on standard error, as one line "Quillmoor: <file> is not used: <why>", that the game goes
// without a picture, a sound or the tune it would load, and why. Safe from any thread.
void PlatformSayRefused(const char* file, const char* why);

// The largest window icon file read: the game's is a 256 x 256 32-bit BMP of 256 KiB.
enum : uint64_t {
    PLATFORM_MAX_ICON_BYTES = 4u << 20
};

// ---- gamma ramp --------------------------------------------------------------------

enum {
    PLATFORM_GAMMA_RAMP_SIZE = 3 * 256
};  // red, green, blue ramps of 256 entries each

// Reads the display's gamma ramp (on X11 that of the first active output, through RandR, in 256
// steps) through the game window's connection; false without a window or when the display has
// no gamma ramps (no X11, no RandR 1.2, a Wayland desktop).
bool PlatformGetGammaRamp(uint16_t ramp[PLATFORM_GAMMA_RAMP_SIZE]);
// Sets the ramp on every active output of the display, scaled to each output's own ramp size.
// Before the first change the outputs' own ramps are kept, and written to the state file of
// the desktop (see below). false when the display has no gamma ramps (the game goes on).
bool PlatformSetGammaRamp(const uint16_t ramp[PLATFORM_GAMMA_RAMP_SIZE]);
// Puts back exactly the ramps the outputs had before the first PlatformSetGammaRamp; false when
// none were changed.
bool PlatformRestoreGammaRamp();

// ---- signals and the desktop -------------------------------------------------------

// Before the game first changes the display mode or the gamma ramps, the platform keeps what
// the display showed in memory and in "desktop.qm" in the working directory (the game folder),
// flushed to the disk (a failure to write it is said on standard error). Every game of one X
// server in that folder shares the file: a second game takes the desktop from it rather than the
// first's mode, and the last game to end (PlatformShutdown) puts the desktop back and removes
// the file. A game killed outright leaves the file behind for the next start and for the
// restorer program, "desktoprestore", installed beside the game; a crash hands the restorer the
// state kept in memory, so that it needs no file at all.

// Catches every terminating signal the program can catch. The polite ones (SIGTERM, SIGINT,
// SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM, the timers', the limits', the real-time
// ones...) become a PM_CLOSE for the game window, as the close box does; one ignored when the
// program started stays ignored. A crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP,
// SIGSYS) has the restorer put the display mode and the gamma ramps back (unless another game of
// the desktop still runs), then ends the process by the same signal. A polite signal also ends a
// message box's wait, as its OK does. Call once, first thing.
void PlatformCatchSignals();
// Puts the display back from the state file a game left when it ended without restoring, and
// removes the file; harmless when there is none, or when its game still runs. What it did, or
// why it left the file, is said on standard error.
void PlatformRecoverDesktop();

// ---- clocks ------------------------------------------------------------------------

// Ticks per second of the high-resolution counter; false when there is no such counter.
bool PlatformCounterFrequency(uint64_t* ticksPerSecond);
// The high-resolution counter now.
uint64_t PlatformCounter();
// Milliseconds since the platform started, wrapping at 2^32.
uint32_t PlatformMilliseconds();

// Test seam, never used by the game: with a step above 0 every read of the counter or the
// millisecond clock advances a virtual clock by that many seconds and returns it, so frames
// measure exactly the step; 0 goes back to the real clock.
void PlatformSetClockStepForTests(double secondsPerRead);
