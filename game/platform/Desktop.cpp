// Desktop.cpp -- the desktop's display as the game found it: kept before the game first changes
// the display mode or the gamma ramps, in memory (a memory file the crash handler hands to the
// restorer as it is) and in the state file the games of one desktop share in the game folder;
// put back by the last of those games to end; and recovered at start from a file a game left
// when it died without restoring.
#include "platform/PlatformState.h"

#include "platform/DesktopState.h"

#include <SDL_syswm.h>

#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

static DesktopState kept;  // what the display showed; kept.what: what the games have changed since
static bool keptValid;     // kept holds a state (from the first change to the end)
static DesktopOrigin keptOrigin;  // read from the display here, or taken from another game's file
static int lastToEnd = -1;  // 1: this game puts the desktop back, 0: another game of it still runs; -1: not asked yet
int desktopFileFd = -1;     // the shared state file, held shared (LOCK_SH) while the game runs; -1 without one
int desktopImageFd = -1;    // a memory file holding the image of `kept`, -1 without one; both read by the crash handler

Display* XDisplayOf(SDL_Window* window)
{
    if (!window) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        SDL_ClearError();
        return nullptr;
    }
    return info.info.x11.display;
}

const DesktopState* KeptDesktop() { return keptValid ? &kept : nullptr; }

DesktopOrigin KeptDesktopOrigin() { return keptOrigin; }

namespace {

// A file that lives in memory only, readable from its start by a child that inherits it.
int MemoryFile()
{
    const int fd = memfd_create("quillmoor-desktop", MFD_CLOEXEC);
    if (fd >= 0) return fd;
    for (const char* folder : {"/dev/shm", "/tmp"}) {
        const int tmp = open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (tmp >= 0) return tmp;
    }
    return -1;
}

// The image of `kept` in the memory file, made before the change it answers for.
void KeepImage()
{
    if (desktopImageFd < 0) desktopImageFd = MemoryFile();
    if (desktopImageFd < 0) return;
    const std::vector<unsigned char> image = DesktopEncode(kept);
    // Written at offset 0 and never read through the file offset: the restorer reads from the start.
    if (ftruncate(desktopImageFd, (off_t)image.size()) != 0 ||
        pwrite(desktopImageFd, image.data(), image.size(), 0) != (ssize_t)image.size()) {
        close(desktopImageFd);
        desktopImageFd = -1;
    }
}

void Forget()
{
    if (desktopImageFd >= 0) close(desktopImageFd);
    desktopImageFd = -1;
    if (desktopFileFd >= 0) close(desktopFileFd);
    desktopFileFd = -1;
    kept = DesktopState();
    keptValid = false;
    lastToEnd = -1;
}

// Whether this game is the last of its desktop's to end, and so the one to put it back; asked
// once, at the end. Without a shared file the game answers for what it changed itself. The last
// holds the file alone (LOCK_EX) from here on: a start meanwhile waits for the putting back.
bool LastToEnd()
{
    if (lastToEnd < 0) {
        lastToEnd = desktopFileFd < 0 || flock(desktopFileFd, LOCK_EX | LOCK_NB) == 0;
        if (!lastToEnd) {
            // Another game of this desktop still runs; it puts the desktop back when it ends.
            // Nothing is left for this one to answer for, not even in a crash.
            close(desktopFileFd);
            desktopFileFd = -1;
            if (desktopImageFd >= 0) close(desktopImageFd);
            desktopImageFd = -1;
        } else if (desktopFileFd >= 0) {
            kept.what |= DesktopReadWhat(desktopFileFd);  // what the other games changed too
        }
    }
    return lastToEnd == 1;
}

}  // namespace

bool KeepDesktop(SDL_Window* window, uint32_t what)
{
    if (keptValid && (kept.what & what) == what) return true;
    Display* game = XDisplayOf(window);
    if (!game) return false;
    std::string why;
    if (!keptValid) {
        // A connection of its own, so that Xlib's idea of the screen (its size in millimetres
        // too) is today's and not the one the game's connection started with.
        Display* fresh = XOpenDisplay(DisplayString(game));
        int fd = -1;
        const DesktopShare share = fresh ? DesktopShareFile(DESKTOP_STATE_FILE, fresh, DisplayString(game), what,
                                                            &kept, &fd, &why)
                                         : DESKTOP_SHARE_NO_DISPLAY;
        if (fresh) XCloseDisplay(fresh);
        if (share == DESKTOP_SHARE_NO_DISPLAY) return false;
        if (share == DESKTOP_SHARE_UNWRITABLE) why += ": what the display shows is kept in memory only";
        keptValid = true;
        keptOrigin = share == DESKTOP_SHARE_JOINED ? DESKTOP_FROM_FILE : DESKTOP_CAPTURED_HERE;
        lastToEnd = -1;
        desktopFileFd = fd;
    } else {
        // The file first, the change after: a game that dies in between leaves a file that says
        // a little more than it changed, which putting back takes in its stride.
        if (desktopFileFd >= 0 && !DesktopAddWhat(desktopFileFd, what))
            why = std::string(DESKTOP_STATE_FILE) + " cannot be written: it does not say all the game changes";
    }
    kept.what |= what;
    KeepImage();
    if (!why.empty()) std::fprintf(stderr, "Quillmoor: %s\n", why.c_str());
    return true;
}

bool DesktopOursToRestore() { return keptValid && LastToEnd(); }

void ReleaseDesktop()
{
    if (!keptValid) return;
    if (LastToEnd()) {
        // A connection of its own again: the game's may hold a stale idea of the screen's size.
        std::string why;
        DesktopApplyResult result = DESKTOP_FAILED;
        if (Display* display = XOpenDisplay(kept.display.c_str())) {
            result = DesktopApply(display, kept, kept.what, &why, keptOrigin);
            XCloseDisplay(display);
        } else {
            why = "the display " + kept.display + " cannot be opened";
        }
        if (result == DESKTOP_APPLIED) {
            DesktopRemoveFile(DESKTOP_STATE_FILE, desktopFileFd);
            desktopFileFd = -1;
        } else {
            // The file stays for the next start and the restorer.
            std::fprintf(stderr, "Quillmoor: the display is not back as it was before the game: %s\n", why.c_str());
        }
    }
    Forget();
}

void PlatformRecoverDesktop()
{
    std::string why;
    const DesktopRecovery result = DesktopRecover(DESKTOP_STATE_FILE, &why);
    // A file of a game that still runs is that game's: this one shares it when it changes the
    // display. Everything else is said.
    if (result != DESKTOP_NOTHING && result != DESKTOP_STILL_RUNNING)
        std::fprintf(stderr, "Quillmoor: %s: %s\n", DESKTOP_STATE_FILE, why.c_str());
}
