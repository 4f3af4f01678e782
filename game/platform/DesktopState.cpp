// DesktopState.cpp -- the desktop's display through XRandR (read, checked, put back, read back),
// its state file in the game folder shared by the games of one desktop, and the recovery from a
// file or an image a dead game left.
#include "platform/DesktopState.h"

#include "core/ByteOrder.h"
#include "core/WriteAll.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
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

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

void Say(std::string* why, const std::string& text)
{
    if (why) *why = text;
}

// The size a CRTC covers on the screen: its mode's, turned a quarter for 90 and 270 degrees.
void Extent(const DesktopCrtc& c, uint32_t* w, uint32_t* h)
{
    const bool quarter = (c.rotation & (RR_Rotate_90 | RR_Rotate_270)) != 0;
    *w = quarter ? c.modeHeight : c.modeWidth;
    *h = quarter ? c.modeWidth : c.modeHeight;
}

bool HasOutput(const DesktopCrtc& c, RROutput o)
{
    return std::find(c.outputs.begin(), c.outputs.end(), (uint32_t)o) != c.outputs.end();
}

bool SameConfig(const XRRCrtcInfo* now, const DesktopCrtc& c)
{
    if (now->mode != c.mode || now->x != c.x || now->y != c.y || now->rotation != c.rotation) return false;
    if ((size_t)now->noutput != c.outputs.size()) return false;
    for (int i = 0; i < now->noutput; i++)
        if (!HasOutput(c, now->outputs[i])) return false;
    return true;
}

template <class T, class U> bool Contains(const T* list, int n, U value)
{
    return std::find(list, list + n, (T)value) != list + n;
}

const XRRModeInfo* FindMode(const XRRScreenResources* res, uint32_t id)
{
    for (int i = 0; i < res->nmode; i++)
        if (res->modes[i].id == id) return &res->modes[i];
    return nullptr;
}

// The display as it is, for the checks and the putting back.
struct Now {
    XRRScreenResources* res = nullptr;
    unsigned width = 0, height = 0;
    ~Now()
    {
        if (res) XRRFreeScreenResources(res);
    }
};

bool ReadNow(Display* display, Window root, Now* now)
{
    Window r;
    int x, y;
    unsigned border, depth;
    if (!XGetGeometry(display, root, &r, &x, &y, &now->width, &now->height, &border, &depth)) return false;
    now->res = XRRGetScreenResourcesCurrent(display, root);
    return now->res != nullptr;
}

// Each CRTC the state has lit, against what the display offers: the CRTC, its rotation, the mode
// of the same size, the outputs, each able to show this CRTC and this mode.
bool CheckCrtc(Display* display, const XRRScreenResources* res, const DesktopCrtc& c, std::string* why)
{
    if (!Contains(res->crtcs, res->ncrtc, c.crtc)) {
        Say(why, Format("the display has no CRTC 0x%x", c.crtc));
        return false;
    }
    if (c.mode == 0) return true;
    const XRRModeInfo* mode = FindMode(res, c.mode);
    if (!mode || mode->width != c.modeWidth || mode->height != c.modeHeight) {
        Say(why, Format("the display has no %u x %u mode 0x%x for CRTC 0x%x", c.modeWidth, c.modeHeight, c.mode,
                        c.crtc));
        return false;
    }
    XRRCrtcInfo* info = XRRGetCrtcInfo(display, const_cast<XRRScreenResources*>(res), c.crtc);
    const bool turns = info && (info->rotations & c.rotation) == c.rotation;
    if (info) XRRFreeCrtcInfo(info);
    if (!turns) {
        Say(why, Format("CRTC 0x%x cannot be turned as the state says (0x%x)", c.crtc, c.rotation));
        return false;
    }
    for (uint32_t o : c.outputs) {
        XRROutputInfo* out = Contains(res->outputs, res->noutput, o)
                                 ? XRRGetOutputInfo(display, const_cast<XRRScreenResources*>(res), o)
                                 : nullptr;
        const bool fits = out && Contains(out->crtcs, out->ncrtc, c.crtc) && Contains(out->modes, out->nmode, c.mode);
        if (out) XRRFreeOutputInfo(out);
        if (!fits) {
            Say(why, Format("output 0x%x is not there to show mode 0x%x on CRTC 0x%x", o, c.mode, c.crtc));
            return false;
        }
    }
    return true;
}

// The mode: the screen grows to hold what is shown and what will be, the CRTCs are set, the
// screen takes its size. false when it cannot be read.
bool ApplyMode(Display* display, Window root, const DesktopState& s)
{
    Now now;
    if (!ReadNow(display, root, &now)) return false;
    const int screen = DefaultScreen(display);
    // The screen while the CRTCs change: large enough for every CRTC before and after.
    uint32_t growW = std::max<uint32_t>(now.width, s.width), growH = std::max<uint32_t>(now.height, s.height);
    std::vector<const DesktopCrtc*> change;
    for (const DesktopCrtc& c : s.crtcs) {
        XRRCrtcInfo* info = XRRGetCrtcInfo(display, now.res, c.crtc);
        if (!info) continue;
        if (!SameConfig(info, c)) change.push_back(&c);
        if (info->mode != None) {
            growW = std::max<uint32_t>(growW, (uint32_t)(info->x + (int)info->width));
            growH = std::max<uint32_t>(growH, (uint32_t)(info->y + (int)info->height));
        }
        XRRFreeCrtcInfo(info);
    }
    // Millimetres in proportion to the pixels, as the server itself would keep them.
    auto mm = [&](uint32_t px, uint32_t nowPx, int nowMM) {
        const int v = nowPx ? (int)((double)nowMM * px / nowPx + 0.5) : 0;
        return v > 0 ? v : 1;
    };
    const int nowMMW = DisplayWidthMM(display, screen), nowMMH = DisplayHeightMM(display, screen);
    if (growW != now.width || growH != now.height)
        XRRSetScreenSize(display, root, (int)growW, (int)growH, mm(growW, now.width, nowMMW),
                         mm(growH, now.height, nowMMH));
    for (const DesktopCrtc* c : change) {
        std::vector<RROutput> outputs(c->outputs.begin(), c->outputs.end());
        XRRSetCrtcConfig(display, now.res, c->crtc, CurrentTime, c->x, c->y, c->mode, (Rotation)c->rotation,
                         outputs.empty() ? nullptr : outputs.data(), (int)outputs.size());
    }
    const int mmW = s.widthMM > 0 ? (int)s.widthMM : mm(s.width, now.width, nowMMW);
    const int mmH = s.heightMM > 0 ? (int)s.heightMM : mm(s.height, now.height, nowMMH);
    if (growW != s.width || growH != s.height || mmW != nowMMW || mmH != nowMMH)
        XRRSetScreenSize(display, root, (int)s.width, (int)s.height, mmW, mmH);
    return true;
}

void ApplyGamma(Display* display, const DesktopState& s)
{
    for (const DesktopCrtc& c : s.crtcs) {
        const int n = (int)c.gamma.size() / 3;
        if (n < 2) continue;
        XRRCrtcGamma* g = XRRAllocGamma(n);
        if (!g) continue;
        std::copy(c.gamma.begin(), c.gamma.begin() + n, g->red);
        std::copy(c.gamma.begin() + n, c.gamma.begin() + 2 * n, g->green);
        std::copy(c.gamma.begin() + 2 * n, c.gamma.end(), g->blue);
        XRRSetCrtcGamma(display, c.crtc, g);
        XRRFreeGamma(g);
    }
}

// What the display shows now, on a connection of its own (Xlib keeps each connection's idea of
// the screen's size), against the parts `what` of the state; false with the first difference.
bool ReadsBack(Display* display, const DesktopState& s, uint32_t what, std::string* why)
{
    Display* fresh = XOpenDisplay(DisplayString(display));
    DesktopState now;
    const bool read = fresh && DesktopCapture(fresh, &now);
    if (fresh) XCloseDisplay(fresh);
    if (!read) {
        Say(why, "the display cannot be read back");
        return false;
    }
    if (what & DESKTOP_MODE) {
        if (now.width != s.width || now.height != s.height || (s.widthMM && now.widthMM != s.widthMM) ||
            (s.heightMM && now.heightMM != s.heightMM)) {
            Say(why, Format("the screen is %u x %u (%u x %u mm), not %u x %u (%u x %u mm)", now.width, now.height,
                            now.widthMM, now.heightMM, s.width, s.height, s.widthMM, s.heightMM));
            return false;
        }
    }
    for (const DesktopCrtc& c : s.crtcs) {
        const DesktopCrtc* n = nullptr;
        for (const DesktopCrtc& k : now.crtcs)
            if (k.crtc == c.crtc) n = &k;
        if (!n) {
            Say(why, Format("CRTC 0x%x is gone", c.crtc));
            return false;
        }
        std::vector<uint32_t> a = c.outputs, b = n->outputs;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        if ((what & DESKTOP_MODE) &&
            (n->mode != c.mode || n->x != c.x || n->y != c.y || n->rotation != c.rotation || a != b)) {
            Say(why, Format("CRTC 0x%x shows mode 0x%x at %d,%d, not mode 0x%x at %d,%d", c.crtc, n->mode, n->x, n->y,
                            c.mode, c.x, c.y));
            return false;
        }
        if ((what & DESKTOP_GAMMA) && !c.gamma.empty() && n->gamma != c.gamma) {
            Say(why, Format("CRTC 0x%x has another gamma ramp", c.crtc));
            return false;
        }
    }
    return true;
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
        if (const XRRModeInfo* m = FindMode(res, c.mode)) {
            c.modeWidth = m->width;
            c.modeHeight = m->height;
        }
        c.x = info->x;
        c.y = info->y;
        c.rotation = info->rotation;
        for (int o = 0; o < info->noutput && o < kDesktopMaxOutputs; o++)
            c.outputs.push_back((uint32_t)info->outputs[o]);
        XRRFreeCrtcInfo(info);
        const int n = c.mode ? XRRGetCrtcGammaSize(display, c.crtc) : 0;
        if (n >= 2 && n <= kDesktopMaxGamma) {
            if (XRRCrtcGamma* g = XRRGetCrtcGamma(display, c.crtc)) {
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

bool DesktopPlausibleRamp(const uint16_t* ramp, size_t n)
{
    if (!ramp || n < 2) return false;
    for (size_t i = 1; i < n; i++)
        if (ramp[i] < ramp[i - 1]) return false;
    return ramp[n - 1] > ramp[0] && ramp[n - 1] >= kDesktopDarkest;
}

bool DesktopConsistent(const DesktopState& s, uint32_t what, std::string* why)
{
    if (what & DESKTOP_MODE) {
        if (s.width == 0 || s.height == 0) {
            Say(why, Format("a screen of %u x %u", s.width, s.height));
            return false;
        }
        bool lit = false;
        for (const DesktopCrtc& c : s.crtcs) {
            if (c.mode == 0) continue;
            lit = true;
            uint32_t w, h;
            Extent(c, &w, &h);
            if (c.outputs.empty() || w == 0 || h == 0) {
                Say(why, Format("CRTC 0x%x shows a %u x %u mode on no output", c.crtc, c.modeWidth, c.modeHeight));
                return false;
            }
            if (c.x < 0 || c.y < 0 || (uint64_t)(uint32_t)c.x + w > s.width || (uint64_t)(uint32_t)c.y + h > s.height) {
                Say(why, Format("CRTC 0x%x (%u x %u at %d,%d) does not fit a screen of %u x %u", c.crtc, w, h, c.x, c.y,
                                s.width, s.height));
                return false;
            }
        }
        if (!lit) {
            Say(why, "every output off");
            return false;
        }
    }
    if (what & DESKTOP_GAMMA) {
        for (const DesktopCrtc& c : s.crtcs) {
            const size_t n = c.gamma.size() / 3;
            if (c.gamma.empty()) continue;
            for (int k = 0; k < 3; k++)
                if (!DesktopPlausibleRamp(c.gamma.data() + k * n, n)) {
                    Say(why, Format("the %s ramp of CRTC 0x%x falls or stays dark", k == 0 ? "red" : k == 1 ? "green" : "blue",
                                    c.crtc));
                    return false;
                }
        }
    }
    return true;
}

bool DesktopCheck(Display* display, const DesktopState& s, uint32_t what, std::string* why, DesktopOrigin origin)
{
    if (origin == DESKTOP_FROM_FILE && !DesktopConsistent(s, what, why)) return false;
    if (!DesktopHasRandR(display)) {
        Say(why, "the display has no RandR 1.2");
        return false;
    }
    XErrorTrap trap(display);
    const Window root = DefaultRootWindow(display);
    Now now;
    if (!ReadNow(display, root, &now)) {
        Say(why, "the display cannot be read");
        return false;
    }
    if (what & DESKTOP_MODE) {
        int minW = 0, minH = 0, maxW = 0, maxH = 0;
        if (!XRRGetScreenSizeRange(display, root, &minW, &minH, &maxW, &maxH) || s.width < (uint32_t)minW ||
            s.height < (uint32_t)minH || s.width > (uint32_t)maxW || s.height > (uint32_t)maxH) {
            Say(why, Format("a screen of %u x %u is outside the display's range (%d x %d to %d x %d)", s.width, s.height,
                            minW, minH, maxW, maxH));
            return false;
        }
        for (const DesktopCrtc& c : s.crtcs)
            if (!CheckCrtc(display, now.res, c, why)) return false;
    }
    if (what & DESKTOP_GAMMA) {
        for (const DesktopCrtc& c : s.crtcs) {
            if (c.gamma.empty()) continue;
            const int n = Contains(now.res->crtcs, now.res->ncrtc, c.crtc) ? XRRGetCrtcGammaSize(display, c.crtc) : 0;
            if ((size_t)n * 3 != c.gamma.size()) {
                Say(why, Format("CRTC 0x%x takes a ramp of %d steps, not %zu", c.crtc, n, c.gamma.size() / 3));
                return false;
            }
        }
    }
    if (!trap.Done()) {
        Say(why, "the display could not be read");
        return false;
    }
    return true;
}

DesktopApplyResult DesktopApply(Display* display, const DesktopState& state, uint32_t what, std::string* why,
                                DesktopOrigin origin)
{
    what &= DESKTOP_MODE | DESKTOP_GAMMA;
    if (!what) return DESKTOP_APPLIED;  // nothing was changed, nothing to put back
    if (!DesktopCheck(display, state, what, why, origin)) return DESKTOP_REFUSED;
    XErrorTrap trap(display);
    const Window root = DefaultRootWindow(display);
    bool ok = true;
    // One grab: no other client sees the screen half put back.
    XGrabServer(display);
    if (what & DESKTOP_MODE) ok = ApplyMode(display, root, state);
    // Gamma last: some drivers load a fresh table when a CRTC's mode is set.
    if (what & DESKTOP_GAMMA) ApplyGamma(display, state);
    XUngrabServer(display);
    const int errors = trap.Done() ? 0 : xErrors;
    if (!ok || errors) {
        Say(why, ok ? Format("the display refused %d of the changes", errors) : "the display cannot be read");
        return DESKTOP_FAILED;
    }
    return ReadsBack(display, state, what, why) ? DESKTOP_APPLIED : DESKTOP_FAILED;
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

bool DesktopSameServer(Display* display, const std::string& name)
{
    if (!display || name.empty()) return false;
    if (DesktopSameDisplay(DisplayString(display), name)) return true;
    Display* other = XOpenDisplay(name.c_str());
    if (!other) return false;
    // A value nobody else writes, set on one server's first root window and looked for on the
    // other's: only one and the same server shows it.
    unsigned char mark[16] = {};
    const long pid = (long)getpid();
    const long now = (long)time(nullptr);
    std::memcpy(mark, &pid, sizeof pid < 8 ? sizeof pid : 8);
    if (getrandom(mark + 8, 8, GRND_NONBLOCK) != 8) std::memcpy(mark + 8, &now, sizeof now < 8 ? sizeof now : 8);
    bool same = false;
    {
        XErrorTrap trap(display);
        const Atom probe = XInternAtom(display, "_QUILLMOOR_SERVER_PROBE", False);
        const Window root = RootWindow(display, 0);
        XChangeProperty(display, root, probe, XA_INTEGER, 8, PropModeReplace, mark, (int)sizeof mark);
        XSync(display, False);
        {
            XErrorTrap otherTrap(other);
            const Atom seen = XInternAtom(other, "_QUILLMOOR_SERVER_PROBE", True);
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (seen != None &&
                XGetWindowProperty(other, RootWindow(other, 0), seen, 0, 4, False, XA_INTEGER, &type, &format, &count,
                                   &after, &data) == Success &&
                data && format == 8 && count == sizeof mark)
                same = std::memcmp(data, mark, sizeof mark) == 0;
            if (data) XFree(data);
            otherTrap.Done();
        }
        XDeleteProperty(display, root, probe);
        trap.Done();
    }
    XCloseDisplay(other);
    return same;
}

// ---- the state file ----------------------------------------------------------------

static const unsigned char kMagic[4] = {'Q', 'M', 'D', 'S'};
enum {
    kVersion = 1
};

std::vector<unsigned char> DesktopEncode(const DesktopState& s)
{
    std::vector<unsigned char> b(kMagic, kMagic + 4);
    AppendLE32(b, kVersion);
    AppendLE32(b, s.what);  // at kDesktopWhatOffset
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
        for (uint32_t v : {c.crtc, c.mode, c.modeWidth, c.modeHeight, (uint32_t)c.x, (uint32_t)c.y, c.rotation})
            AppendLE32(b, v);
        const size_t outputs = std::min<size_t>(c.outputs.size(), kDesktopMaxOutputs);
        AppendLE32(b, (uint32_t)outputs);
        for (size_t o = 0; o < outputs; o++) AppendLE32(b, c.outputs[o]);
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

namespace {

// The folder that holds path, for flushing a rename to the disk.
std::string FolderOf(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    if (!slash) return ".";
    if (slash == path) return "/";
    return std::string(path, (size_t)(slash - path));
}

// Moves tmp to path unless a regular file stands there (EEXIST); replaces anything else.
bool MoveInto(const char* tmp, const char* path)
{
    if (renameat2(AT_FDCWD, tmp, AT_FDCWD, path, RENAME_NOREPLACE) == 0) return true;
    if (errno != EEXIST && errno != EINVAL && errno != ENOSYS) return false;
    // Either something stands there, or the file system cannot rename without replacing.
    struct stat st;
    if (lstat(path, &st) == 0) {
        if (S_ISREG(st.st_mode)) {
            errno = EEXIST;
            return false;
        }
    } else if (errno != ENOENT) {
        return false;
    }
    return rename(tmp, path) == 0;
}

}  // namespace

int DesktopWriteFile(const char* path, const DesktopState& state)
{
    if (!path) {
        errno = EINVAL;
        return -1;
    }
    const std::vector<unsigned char> image = DesktopEncode(state);
    char tmp[4096];
    if (std::snprintf(tmp, sizeof tmp, "%s.%ld.new", path, (long)getpid()) >= (int)sizeof tmp) {
        errno = ENAMETOOLONG;
        return -1;
    }
    unlink(tmp);  // a leftover of an earlier run with our process id
    int fd = open(tmp, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    // Locked before it has its name: no other game ever sees it unlocked while we run.
    if (flock(fd, LOCK_SH | LOCK_NB) != 0 || !WriteAll(fd, image.data(), image.size()) || fsync(fd) != 0 ||
        !MoveInto(tmp, path)) {
        const int e = errno;
        unlink(tmp);
        close(fd);
        errno = e;
        return -1;
    }
    // The new name itself reaches the disk with the folder.
    const int dir = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return fd;
}

bool DesktopAddWhat(int fd, uint32_t what)
{
    unsigned char b[4];
    if (fd < 0 || pread(fd, b, 4, kDesktopWhatOffset) != 4) return false;
    const uint32_t now = ReadLE32(b);
    if ((now & what) == what) return true;
    WriteLE32(b, now | what);
    return pwrite(fd, b, 4, kDesktopWhatOffset) == 4 && fdatasync(fd) == 0;
}

uint32_t DesktopReadWhat(int fd)
{
    unsigned char b[4];
    if (fd < 0 || pread(fd, b, 4, kDesktopWhatOffset) != 4) return 0;
    return ReadLE32(b) & (DESKTOP_MODE | DESKTOP_GAMMA);
}

namespace {

// The whole open file, up to kDesktopMaxFile bytes; false when it is larger or cannot be read.
bool ReadWhole(int fd, std::vector<unsigned char>* image)
{
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size > kDesktopMaxFile) return false;
    image->resize((size_t)st.st_size);
    size_t got = 0;
    while (got < image->size()) {
        ssize_t n = pread(fd, image->data() + got, image->size() - got, (off_t)got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += (size_t)n;
    }
    return got == image->size();
}

// path still names the file open at fd (nobody removed or replaced it since it was opened).
bool StillNamed(const char* path, int fd)
{
    struct stat opened, named;
    return fstat(fd, &opened) == 0 && lstat(path, &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// O_NONBLOCK: a FIFO in its place never holds the start; O_NOCTTY: nor does a terminal become ours.
int OpenStateFile(const char* path, int access)
{
    return open(path, access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

}  // namespace

DesktopFileResult DesktopReadFile(const char* path, DesktopState* state, int* fd)
{
    if (fd) *fd = -1;
    if (!path || !state || !fd) return DESKTOP_FILE_NONE;
    int f = OpenStateFile(path, O_RDONLY);
    if (f < 0) return errno == ENOENT ? DESKTOP_FILE_NONE : DESKTOP_FILE_OTHER;
    struct stat st;
    if (fstat(f, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(f);
        return DESKTOP_FILE_OTHER;
    }
    // Every game that uses the file holds it shared: only without any is it a dead game's.
    if (flock(f, LOCK_EX | LOCK_NB) != 0) {
        close(f);
        return DESKTOP_FILE_BUSY;
    }
    *fd = f;
    std::vector<unsigned char> image;
    if (!ReadWhole(f, &image) || !DesktopDecode(image.data(), image.size(), state)) return DESKTOP_FILE_BAD;
    return DESKTOP_FILE_OK;
}

void DesktopRemoveFile(const char* path, int fd)
{
    if (fd < 0) return;
    if (path && StillNamed(path, fd)) unlink(path);
    close(fd);
}

DesktopShare DesktopShareFile(const char* path, Display* display, const std::string& name, uint32_t what,
                              DesktopState* state, int* fd, std::string* why)
{
    *fd = -1;
    auto captureNow = [&]() {
        DesktopState s;
        if (!DesktopCapture(display, &s)) return false;
        s.display = name;
        s.what = what;
        *state = std::move(s);
        return true;
    };
    // A game that ends holds the file alone for the moment it puts the display back; a start
    // meanwhile waits for that (up to two seconds), then takes the desktop as it is.
    for (int attempt = 0; attempt < 40; attempt++) {
        if (attempt > 0) {
            const timespec pause = {0, 50 * 1000 * 1000};
            nanosleep(&pause, nullptr);
        }
        int f = OpenStateFile(path, O_RDWR);
        if (f < 0 && (errno == EACCES || errno == EROFS)) f = OpenStateFile(path, O_RDONLY);
        struct stat st;
        if (f >= 0 && (fstat(f, &st) != 0 || !S_ISREG(st.st_mode))) {
            close(f);
            f = -1;
            errno = ELOOP;  // not a file of ours: written over below
        }
        if (f < 0 && errno != ENOENT && errno != ELOOP && errno != ENXIO) {
            if (!captureNow()) return DESKTOP_SHARE_NO_DISPLAY;
            Say(why, Format("%s cannot be opened (%s)", path, std::strerror(errno)));
            return DESKTOP_SHARE_UNWRITABLE;
        }
        if (f >= 0) {
            // Nobody holds it: a dead game's file. The start-up put right what it could; one
            // that is still here is taken only when its state can be shown on this display.
            const bool dead = flock(f, LOCK_EX | LOCK_NB) == 0;
            if ((!dead && flock(f, LOCK_SH | LOCK_NB) != 0) || !StillNamed(path, f)) {
                close(f);  // being put back and removed right now
                continue;
            }
            std::vector<unsigned char> image;
            DesktopState s;
            if (!ReadWhole(f, &image) || !DesktopDecode(image.data(), image.size(), &s) ||
                !DesktopSameServer(display, s.display) ||
                (dead && !DesktopCheck(display, s, DESKTOP_MODE | DESKTOP_GAMMA, nullptr))) {
                close(f);
                if (!captureNow()) return DESKTOP_SHARE_NO_DISPLAY;
                Say(why, Format("%s belongs to another display or cannot be put back; it stays", path));
                return DESKTOP_SHARE_NOT_OURS;
            }
            if (dead && flock(f, LOCK_SH | LOCK_NB) != 0) {
                close(f);
                continue;
            }
            // The desktop as the first game found it; what this game changes is added.
            if (!DesktopAddWhat(f, what))
                Say(why, Format("%s cannot be written (%s)", path, std::strerror(errno)));
            s.what |= what;
            *state = std::move(s);
            *fd = f;
            return DESKTOP_SHARE_JOINED;
        }
        if (!captureNow()) return DESKTOP_SHARE_NO_DISPLAY;
        const int written = DesktopWriteFile(path, *state);
        if (written >= 0) {
            *fd = written;
            return DESKTOP_SHARE_CREATED;
        }
        if (errno == EEXIST) continue;  // another game wrote it first: take that one
        Say(why, Format("%s cannot be written (%s)", path, std::strerror(errno)));
        return DESKTOP_SHARE_UNWRITABLE;
    }
    if (!captureNow()) return DESKTOP_SHARE_NO_DISPLAY;
    Say(why, Format("%s stayed locked by a game that ends", path));
    return DESKTOP_SHARE_NOT_OURS;
}

// ---- recovery ----------------------------------------------------------------------

namespace {

// Puts the state back on the session's display ($DISPLAY) when that is the state's X server.
DesktopRecovery RestoreHere(const DesktopState& s, std::string* why)
{
    const char* env = std::getenv("DISPLAY");
    if (!env || !*env) {
        Say(why, Format("the display %s is not this session's (no DISPLAY)", s.display.c_str()));
        return DESKTOP_NO_DISPLAY;
    }
    Display* display = XOpenDisplay(env);
    if (!display) {
        Say(why, Format("the display %s cannot be opened", env));
        return DESKTOP_NO_DISPLAY;
    }
    DesktopRecovery result = DESKTOP_RESTORED;
    if (!DesktopSameServer(display, s.display)) {
        Say(why, Format("the state belongs to the display %s, not to this session's %s", s.display.c_str(), env));
        result = DESKTOP_NO_DISPLAY;
    } else {
        std::string reason;
        switch (DesktopApply(display, s, s.what, &reason)) {
        case DESKTOP_APPLIED: Say(why, "the display is back as it was before the game"); break;
        case DESKTOP_REFUSED:
            Say(why, "the state cannot be shown (" + reason + "); nothing was changed");
            result = DESKTOP_NOT_APPLIED;
            break;
        case DESKTOP_FAILED:
            Say(why, "the display could not be put back (" + reason + ")");
            result = DESKTOP_NOT_RESTORED;
            break;
        }
    }
    XCloseDisplay(display);
    return result;
}

}  // namespace

DesktopRecovery DesktopRecover(const char* path, std::string* why)
{
    DesktopState s;
    int fd = -1;
    switch (DesktopReadFile(path, &s, &fd)) {
    case DESKTOP_FILE_NONE: return DESKTOP_NOTHING;
    case DESKTOP_FILE_OTHER: Say(why, Format("%s is not a file; it is left alone", path)); return DESKTOP_BAD_FILE;
    case DESKTOP_FILE_BUSY:
        Say(why, Format("the game that changed the display still runs (it holds %s)", path));
        return DESKTOP_STILL_RUNNING;
    case DESKTOP_FILE_BAD:
        DesktopRemoveFile(path, fd);
        Say(why, Format("%s holds no display state; it is removed", path));
        return DESKTOP_BAD_FILE;
    case DESKTOP_FILE_OK: break;
    }
    const DesktopRecovery result = RestoreHere(s, why);
    if (result == DESKTOP_RESTORED)
        DesktopRemoveFile(path, fd);
    else
        close(fd);  // the file stays for a start that can put it back
    return result;
}

DesktopRecovery DesktopRecoverImage(const unsigned char* bytes, size_t size, std::string* why)
{
    DesktopState s;
    if (!DesktopDecode(bytes, size, &s)) {
        Say(why, "the state handed over is no display state");
        return DESKTOP_BAD_FILE;
    }
    return RestoreHere(s, why);
}
