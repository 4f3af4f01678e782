// DesktopState.cpp -- the desktop's display through XRandR (read, put back), its state file in the
// game folder, and the recovery from a file a dead game left.
#include "platform/DesktopState.h"

#include "core/ByteOrder.h"
#include "core/WriteAll.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// ---- reading and putting back the display ------------------------------------------

namespace {

// X errors of our own requests are counted, not fatal: the display may have changed under us.
int xErrors;
// Replaces Xlib's default handler, which would end the process on the first error.
int CountXError(Display*, XErrorEvent*)
{
    xErrors++;
    return 0;
}

// Catches the errors of the requests made while it lives; XSync at the end collects them.
struct XErrorTrap {
    Display* display;
    // The handler to put back; null once Done has put it back.
    int (*previous)(Display*, XErrorEvent*);
    explicit XErrorTrap(Display* d) : display(d)
    {
        // Errors of earlier requests are flushed out to the earlier handler before counting
        // starts. The counter is shared, so a trap opened inside another would reset the outer
        // one's count.
        XSync(display, False);
        xErrors = 0;
        previous = XSetErrorHandler(CountXError);
    }
    // true when no request failed.
    bool Done()
    {
        // Requests are only queued by Xlib; this round trip brings in their errors while
        // CountXError is still installed.
        XSync(display, False);
        XSetErrorHandler(previous);
        previous = nullptr;
        return xErrors == 0;
    }
    ~XErrorTrap()
    {
        // Covers the early returns of functions that never reached Done.
        if (previous) Done();
    }
};

// Outputs are compared as a set: with equal counts, finding each current output among the saved
// ones is enough, and their order doesn't matter.
bool SameConfig(const XRRCrtcInfo* now, const DesktopCrtc& c)
{
    if (now->mode != c.mode || now->x != c.x || now->y != c.y || now->rotation != c.rotation) return false;
    if ((size_t)now->noutput != c.outputs.size()) return false;
    for (int i = 0; i < now->noutput; i++)
        if (std::find(c.outputs.begin(), c.outputs.end(), (uint32_t)now->outputs[i]) == c.outputs.end()) return false;
    return true;
}

// The saved configuration still fits this display: its mode (of the same size) and outputs exist.
bool Settable(const XRRScreenResources* res, const DesktopCrtc& c)
{
    // Mode 0 is a CRTC that was off, so there is no mode to look for. Otherwise the size is
    // compared along with the id, because an id can later stand for a different mode.
    if (c.mode != 0) {
        bool found = false;
        for (int i = 0; i < res->nmode && !found; i++)
            found = res->modes[i].id == c.mode && res->modes[i].width == c.modeWidth &&
                    res->modes[i].height == c.modeHeight;
        if (!found || c.outputs.empty()) return false;
    }
    for (uint32_t o : c.outputs)
        if (std::find(res->outputs, res->outputs + res->noutput, (RROutput)o) == res->outputs + res->noutput)
            return false;
    return true;
}

bool HasCrtc(const XRRScreenResources* res, uint32_t crtc)
{
    return std::find(res->crtcs, res->crtcs + res->ncrtc, (RRCrtc)crtc) != res->crtcs + res->ncrtc;
}

// Puts the layout back in three steps whose order matters: switch off what would stick out, resize
// the screen, then set the CRTCs. The server refuses a screen size that cuts off an active CRTC,
// and a CRTC that reaches beyond the screen. The result only says whether the resources could be
// read; failed requests show up in the caller's trap.
bool ApplyMode(Display* display, Window root, const DesktopState& s)
{
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(display, root);
    if (!res) return false;
    std::vector<const DesktopCrtc*> change;
    for (const DesktopCrtc& c : s.crtcs) {
        // A CRTC whose saved mode or outputs are gone is left as it is, and the others are still
        // restored.
        if (!HasCrtc(res, c.crtc) || !Settable(res, c)) continue;
        XRRCrtcInfo* now = XRRGetCrtcInfo(display, res, c.crtc);
        if (!now) continue;
        if (!SameConfig(now, c)) {
            // For example, with a saved screen 1920 wide, a CRTC now at x 1920 and 1280 wide
            // reaches 3200 and has to go off first.
            change.push_back(&c);
            // A CRTC that would not fit the screen's saved size is switched off before the screen shrinks.
            if (now->mode != None &&
                ((unsigned)now->x + now->width > s.width || (unsigned)now->y + now->height > s.height))
                XRRSetCrtcConfig(display, res, c.crtc, CurrentTime, 0, 0, None, RR_Rotate_0, nullptr, 0);
        }
        XRRFreeCrtcInfo(now);
    }
    Window r;
    int x, y;
    // Width and height start at 0, so a failed XGetGeometry leaves values that the divisions below
    // test for.
    unsigned w = 0, h = 0, border, depth;
    XGetGeometry(display, root, &r, &x, &y, &w, &h, &border, &depth);
    int screen = DefaultScreen(display);
    bool sizeDiffers = w != s.width || h != s.height || (unsigned)DisplayWidthMM(display, screen) != s.widthMM ||
                       (unsigned)DisplayHeightMM(display, screen) != s.heightMM;
    if (sizeDiffers && s.width > 0 && s.height > 0) {
        // A size in millimetres the state lacks is kept in proportion, as the server itself would.
        int mmW = (int)s.widthMM, mmH = (int)s.heightMM;
        if (mmW <= 0 || mmH <= 0) {
            // Keeps the present dots per millimetre: 340 mm at 1280 pixels gives 510 mm at 1920.
            mmW = w ? (int)((double)DisplayWidthMM(display, screen) * s.width / w) : 1;
            mmH = h ? (int)((double)DisplayHeightMM(display, screen) * s.height / h) : 1;
        }
        XRRSetScreenSize(display, root, (int)s.width, (int)s.height, mmW > 0 ? mmW : 1, mmH > 0 ? mmH : 1);
    }
    for (const DesktopCrtc* c : change) {
        // Saved ids are 32 bits wide while RROutput is an unsigned long, so they are copied one by
        // one instead of passing the saved array.
        std::vector<RROutput> outputs(c->outputs.begin(), c->outputs.end());
        XRRSetCrtcConfig(display, res, c->crtc, CurrentTime, c->x, c->y, c->mode, (Rotation)c->rotation,
                         outputs.empty() ? nullptr : outputs.data(), (int)outputs.size());
    }
    XRRFreeScreenResources(res);
    return true;
}

// The saved table holds all red values, then green, then blue. With n = 256 it has 768 entries,
// green starting at 256 and blue at 512.
void ApplyGamma(Display* display, const DesktopState& s)
{
    for (const DesktopCrtc& c : s.crtcs) {
        const int n = (int)c.gamma.size() / 3;
        // Skips a CRTC saved without a table, and one whose table size has changed, since the
        // values would no longer line up.
        if (n < 2 || XRRGetCrtcGammaSize(display, c.crtc) != n) continue;
        XRRCrtcGamma* g = XRRAllocGamma(n);
        if (!g) continue;
        std::copy(c.gamma.begin(), c.gamma.begin() + n, g->red);
        std::copy(c.gamma.begin() + n, c.gamma.begin() + 2 * n, g->green);
        std::copy(c.gamma.begin() + 2 * n, c.gamma.end(), g->blue);
        XRRSetCrtcGamma(display, c.crtc, g);
        XRRFreeGamma(g);
    }
}

}  // namespace

bool DesktopHasRandR(Display* display)
{
    int opcode = 0, event = 0, error = 0, major = 0, minor = 0;
    // Asked of the server first: Xlib complains on standard error of an extension it lacks.
    if (!display || !XQueryExtension(display, "RANDR", &opcode, &event, &error)) return false;
    if (!XRRQueryExtension(display, &event, &error)) return false;
    if (!XRRQueryVersion(display, &major, &minor)) return false;
    // CRTCs and their gamma tables came with RandR 1.2.
    return major > 1 || (major == 1 && minor >= 2);
}

// Collects everything in a local state and hands it over only when no request failed, so *state is
// untouched on false.
bool DesktopCapture(Display* display, DesktopState* state)
{
    if (!state || !DesktopHasRandR(display)) return false;
    XErrorTrap trap(display);
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    DesktopState s;
    s.display = DisplayString(display);
    Window r;
    int x, y;
    unsigned w = 0, h = 0, border, depth;
    if (!XGetGeometry(display, root, &r, &x, &y, &w, &h, &border, &depth)) return false;
    s.width = w;
    s.height = h;
    s.widthMM = (uint32_t)DisplayWidthMM(display, screen);
    s.heightMM = (uint32_t)DisplayHeightMM(display, screen);
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(display, root);
    if (!res) return false;
    for (int i = 0; i < res->ncrtc && (int)s.crtcs.size() < kDesktopMaxCrtcs; i++) {
        XRRCrtcInfo* info = XRRGetCrtcInfo(display, res, res->crtcs[i]);
        if (!info) continue;
        DesktopCrtc c;
        c.crtc = (uint32_t)res->crtcs[i];
        c.mode = (uint32_t)info->mode;
        // The size is kept beside the id for Settable to compare. A CRTC that is off matches no
        // mode here.
        for (int m = 0; m < res->nmode; m++)
            if (res->modes[m].id == info->mode) {
                c.modeWidth = res->modes[m].width;
                c.modeHeight = res->modes[m].height;
            }
        c.x = info->x;
        c.y = info->y;
        c.rotation = info->rotation;
        for (int o = 0; o < info->noutput && o < kDesktopMaxOutputs; o++)
            c.outputs.push_back((uint32_t)info->outputs[o]);
        XRRFreeCrtcInfo(info);
        // A CRTC that is off is saved without gamma, and so is one whose table is outside the
        // limits; ApplyGamma then passes over it.
        const int n = c.mode ? XRRGetCrtcGammaSize(display, c.crtc) : 0;
        if (n >= 2 && n <= kDesktopMaxGamma) {
            if (XRRCrtcGamma* g = XRRGetCrtcGamma(display, c.crtc)) {
                // The size was asked for in a separate request, so the table itself is checked
                // against it before copying.
                if (g->size == n) {
                    c.gamma.assign(g->red, g->red + n);
                    c.gamma.insert(c.gamma.end(), g->green, g->green + n);
                    c.gamma.insert(c.gamma.end(), g->blue, g->blue + n);
                }
                XRRFreeGamma(g);
            }
        }
        s.crtcs.push_back(std::move(c));
    }
    XRRFreeScreenResources(res);
    if (!trap.Done()) return false;
    *state = std::move(s);
    return true;
}

// Restores the parts named in what; false if neither bit is set, RandR is lacking, or a request
// failed. The display is treated as changeable throughout, so a partial restore is possible.
bool DesktopApply(Display* display, const DesktopState& state, uint32_t what)
{
    if (!DesktopHasRandR(display) || !(what & (DESKTOP_MODE | DESKTOP_GAMMA))) return false;
    XErrorTrap trap(display);
    const Window root = DefaultRootWindow(display);
    bool ok = true;
    // One grab: no other client sees the screen half put back.
    XGrabServer(display);
    if (what & DESKTOP_MODE) ok = ApplyMode(display, root, state);
    // Gamma last: some drivers load a fresh table when a CRTC's mode is set.
    if (what & DESKTOP_GAMMA) ApplyGamma(display, state);
    XUngrabServer(display);
    // Done stands first so that it runs even when ok is false. Its XSync also sends the ungrab on
    // its way.
    return trap.Done() && ok;
}

bool DesktopSameDisplay(const std::string& a, const std::string& b)
{
    // ":0.0" is screen 0 of ":0": drop a ".N" after the last colon.
    auto base = [](const std::string& name) {
        size_t colon = name.rfind(':');
        // The search starts at the colon, so dots in a host name don't count: "a.b:0.1" becomes
        // "a.b:0".
        size_t dot = name.find('.', colon == std::string::npos ? 0 : colon);
        return colon != std::string::npos && dot != std::string::npos ? name.substr(0, dot) : name;
    };
    // An empty saved name matches nothing, not even another empty one.
    return !a.empty() && base(a) == base(b);
}

// ---- the state file ----------------------------------------------------------------

static const unsigned char kMagic[4] = {'Q', 'M', 'D', 'S'};
enum {
    kVersion = 1
};

// Writes a little-endian image: magic, version, the screen's fields, the name with its length,
// then the CRTCs with a count before each list. Lists are cut to the limits DesktopDecode
// enforces, so a count written here isn't refused there.
std::vector<unsigned char> DesktopEncode(const DesktopState& s)
{
    std::vector<unsigned char> b(kMagic, kMagic + 4);
    AppendLE32(b, kVersion);
    AppendLE32(b, s.what);
    AppendLE32(b, s.width);
    AppendLE32(b, s.height);
    AppendLE32(b, s.widthMM);
    AppendLE32(b, s.heightMM);
    const size_t nameLength = std::min<size_t>(s.display.size(), 255);
    AppendLE16(b, (uint32_t)nameLength);
    b.insert(b.end(), s.display.begin(), s.display.begin() + (long)nameLength);
    const size_t n = std::min<size_t>(s.crtcs.size(), kDesktopMaxCrtcs);
    AppendLE32(b, (uint32_t)n);
    for (size_t i = 0; i < n; i++) {
        const DesktopCrtc& c = s.crtcs[i];
        // Positions can be negative; -1 goes out as 0xFFFFFFFF, and the cast to int32_t in
        // DesktopDecode brings it back.
        for (uint32_t v : {c.crtc, c.mode, c.modeWidth, c.modeHeight, (uint32_t)c.x, (uint32_t)c.y, c.rotation})
            AppendLE32(b, v);
        const size_t outputs = std::min<size_t>(c.outputs.size(), kDesktopMaxOutputs);
        AppendLE32(b, (uint32_t)outputs);
        for (size_t o = 0; o < outputs; o++) AppendLE32(b, c.outputs[o]);
        // A table that can't be split into three equal channels, or is too long, is written as 0
        // steps, meaning no gamma.
        const size_t steps = c.gamma.size() % 3 == 0 && c.gamma.size() / 3 <= kDesktopMaxGamma ? c.gamma.size() / 3 : 0;
        AppendLE32(b, (uint32_t)steps);
        for (size_t k = 0; k < 3 * steps; k++) AppendLE16(b, c.gamma[k]);
    }
    return b;
}

namespace {

// Reads fields off a file image, never past its end.
struct Reader {
    const unsigned char* p;
    size_t left;
    // Stays false after the first failed read. Later reads then return 0, so a caller can read
    // several fields and test ok once.
    bool ok = true;
    // Checks that n bytes are left but doesn't move p; whoever reads the bytes advances p and
    // left.
    bool Take(size_t n)
    {
        if (!ok || left < n) return ok = false;
        return true;
    }
    uint32_t U32()
    {
        if (!Take(4)) return 0;
        uint32_t v = ReadLE32(p);
        p += 4;
        left -= 4;
        return v;
    }
    uint16_t U16()
    {
        if (!Take(2)) return 0;
        uint16_t v = ReadLE16(p);
        p += 2;
        left -= 2;
        return v;
    }
};

}  // namespace

// Accepts an image only if every count is within its limit and the bytes come out exactly; *state
// is written at the very end, so a refused image leaves it alone.
bool DesktopDecode(const unsigned char* bytes, size_t size, DesktopState* state)
{
    if (!bytes || !state || size < 8 || size > kDesktopMaxFile || std::memcmp(bytes, kMagic, 4) != 0) return false;
    Reader r{bytes + 4, size - 4};
    if (r.U32() != kVersion) return false;
    DesktopState s;
    s.what = r.U32();
    s.width = r.U32();
    s.height = r.U32();
    s.widthMM = r.U32();
    s.heightMM = r.U32();
    const uint32_t nameLength = r.U16();
    if (nameLength > 255 || !r.Take(nameLength)) return false;
    s.display.assign((const char*)r.p, nameLength);
    r.p += nameLength;
    r.left -= nameLength;
    const uint32_t n = r.U32();
    // Unknown bits in what are refused as well.
    if (!r.ok || n > kDesktopMaxCrtcs || (s.what & ~(uint32_t)(DESKTOP_MODE | DESKTOP_GAMMA)) != 0) return false;
    for (uint32_t i = 0; i < n; i++) {
        DesktopCrtc c;
        c.crtc = r.U32();
        c.mode = r.U32();
        c.modeWidth = r.U32();
        c.modeHeight = r.U32();
        c.x = (int32_t)r.U32();
        c.y = (int32_t)r.U32();
        c.rotation = r.U32();
        const uint32_t outputs = r.U32();
        // The bytes for the whole list are checked before the loop, so a wrong count is caught
        // before anything is appended.
        if (!r.ok || outputs > kDesktopMaxOutputs || !r.Take(4 * (size_t)outputs)) return false;
        for (uint32_t o = 0; o < outputs; o++) c.outputs.push_back(r.U32());
        const uint32_t steps = r.U32();
        // One step is 6 bytes, three 16-bit values: 256 steps need 1536 bytes. A single step is
        // refused; 0 stands for no table.
        if (!r.ok || steps == 1 || steps > kDesktopMaxGamma || !r.Take(6 * (size_t)steps)) return false;
        c.gamma.resize(3 * (size_t)steps);
        for (uint16_t& v : c.gamma) v = r.U16();
        s.crtcs.push_back(std::move(c));
    }
    if (!r.ok || r.left != 0) return false;
    *state = std::move(s);
    return true;
}

// Writes a temporary file and renames it over path, so a reader finds the old content or the new,
// not half of it. The returned descriptor carries the lock that marks the game as running; the
// caller has to keep it open that long.
int DesktopWriteFile(const char* path, const DesktopState& state)
{
    if (!path) return -1;
    const std::vector<unsigned char> image = DesktopEncode(state);
    char tmp[4096];
    // A result of sizeof tmp or more means the name was cut short.
    if (std::snprintf(tmp, sizeof tmp, "%s.%ld.new", path, (long)getpid()) >= (int)sizeof tmp) return -1;
    unlink(tmp);  // a leftover of an earlier run with our process id
    int fd = open(tmp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    // The lock is taken before the rename, so the file doesn't appear under its final name
    // unlocked.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !WriteAll(fd, image.data(), image.size()) || rename(tmp, path) != 0) {
        unlink(tmp);
        close(fd);
        return -1;
    }
    return fd;
}

// On OK and BAD, *fd holds the open, locked file, which the caller must close or pass to
// DesktopRemoveFile. In the other cases it is -1.
DesktopFileResult DesktopReadFile(const char* path, DesktopState* state, int* fd)
{
    if (fd) *fd = -1;
    if (!path || !state || !fd) return DESKTOP_FILE_NONE;
    // O_NONBLOCK: a FIFO in its place never holds the start; O_NOCTTY: nor does a terminal become ours.
    int f = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    // A symbolic link fails here through O_NOFOLLOW and counts as OTHER.
    if (f < 0) return errno == ENOENT ? DESKTOP_FILE_NONE : DESKTOP_FILE_OTHER;
    struct stat st;
    if (fstat(f, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(f);
        return DESKTOP_FILE_OTHER;
    }
    // The kernel drops the lock when its holder exits, crashes included, so a lock still held
    // means a live process.
    if (flock(f, LOCK_EX | LOCK_NB) != 0) {
        close(f);
        return DESKTOP_FILE_BUSY;
    }
    *fd = f;
    // Tested before the buffer is allocated, so an oversized file costs no memory.
    if (st.st_size > kDesktopMaxFile) return DESKTOP_FILE_BAD;
    std::vector<unsigned char> image((size_t)st.st_size);
    size_t got = 0;
    while (got < image.size()) {
        ssize_t n = read(f, image.data() + got, image.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += (size_t)n;
    }
    if (got != image.size() || !DesktopDecode(image.data(), image.size(), state)) return DESKTOP_FILE_BAD;
    return DESKTOP_FILE_OK;
}

void DesktopRemoveFile(const char* path, int fd)
{
    if (fd < 0) return;
    struct stat opened, named;
    // Device and inode must match: if another file has meanwhile been renamed to path, that one
    // stays. The name goes while the lock is still held.
    if (path && fstat(fd, &opened) == 0 && lstat(path, &named) == 0 && opened.st_dev == named.st_dev &&
        opened.st_ino == named.st_ino)
        unlink(path);
    close(fd);
}

DesktopRecovery DesktopRecover(const char* path)
{
    DesktopState s;
    int fd = -1;
    switch (DesktopReadFile(path, &s, &fd)) {
    case DESKTOP_FILE_NONE: return DESKTOP_NOTHING;
    case DESKTOP_FILE_OTHER: return DESKTOP_BAD_FILE;
    case DESKTOP_FILE_BUSY: return DESKTOP_STILL_RUNNING;
    case DESKTOP_FILE_BAD: DesktopRemoveFile(path, fd); return DESKTOP_BAD_FILE;
    case DESKTOP_FILE_OK: break;
    }
    // Only the display of this session: the file names the one it belongs to.
    const char* env = std::getenv("DISPLAY");
    Display* display = env && DesktopSameDisplay(s.display, env) ? XOpenDisplay(nullptr) : nullptr;
    if (!display) {
        // The file stays in place for a later start on the display it names; closing only gives up
        // the lock.
        close(fd);
        return DESKTOP_NO_DISPLAY;
    }
    // The file is removed whatever this returns, so a layout that can no longer be set isn't tried
    // again at every start.
    DesktopApply(display, s, s.what);
    XCloseDisplay(display);
    DesktopRemoveFile(path, fd);
    return DESKTOP_RESTORED;
}
