// MessageBox.cpp -- a modal box with one OK button (a polite signal answers it too), or a line on
// standard error without a display.
//
// On X the box is drawn here, on a connection of its own, in the calling thread. SDL 2's own X
// box forks a child that draws it; when a box comes up while the program's other threads run
// (the sound, the pictures, the GL driver's loading), that child can inherit a lock one of
// them held at the fork and wait on it forever, and the game with it. Other window systems
// (Wayland) keep SDL's box.
#include "platform/PlatformState.h"

#include "core/AppId.h"
#include "core/GlyphSheet.h"
#include "core/Text.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum {
    PADDING = 14,  // around the text and the button
    LINE_GAP = 3,  // between the text's lines
    BUTTON_MIN_WIDTH = 80,
    BUTTON_PADDING = 10  // around the button's label
};

// The first of these the server has; "fixed" every X server has built in. A text beyond Latin-1
// (Polish) looks for a Unicode font first, helvetica's where the server has it.
const char* const kFonts[] = {
    "-*-helvetica-medium-r-normal--*-120-*-*-*-*-iso8859-1",
    "-*-*-medium-r-normal--*-120-*-*-*-*-iso8859-1",
    "fixed",
};
const char* const kUnicodeFonts[] = {
    "-*-helvetica-medium-r-normal--*-120-*-*-*-*-iso10646-1",
    "-*-*-medium-r-normal--*-120-*-*-*-*-iso10646-1",
};

// Whether a UTF-8 text holds a character beyond Latin-1.
bool BeyondLatin1(const char* text)
{
    for (const char* p = text; *p;)
        if (NextCharacter(p) > 0xFF) return true;
    return false;
}

struct XBox {
    Display* d = nullptr;
    Window w = 0;
    XFontStruct* font = nullptr;
    GC gc = nullptr;
    unsigned long face = 0, text = 0, buttonFace = 0, buttonPressed = 0, edge = 0;
    std::vector<std::vector<XChar2b>> lines;  // the characters as the font indexes them
    int width = 0, height = 0;
    std::vector<XChar2b> button;         // the OK button's label
    int bx = 0, by = 0, bw = 0, bh = 0;  // the OK button
    bool armed = false;                  // button 1 went down on the button and is still held
    bool pressed = false;                // armed, and the pointer is on the button: drawn pressed in

    bool OnButton(int x, int y) const { return x >= bx && x < bx + bw && y >= by && y < by + bh; }
};

unsigned long Colour(Display* d, unsigned short r, unsigned short g, unsigned short b, unsigned long fallback)
{
    XColor c{};
    c.red = r * 257;
    c.green = g * 257;
    c.blue = b * 257;
    c.flags = DoRed | DoGreen | DoBlue;
    return XAllocColor(d, DefaultColormap(d, DefaultScreen(d)), &c) ? c.pixel : fallback;
}

// A line of UTF-8 as the font's characters: two bytes each for a Unicode font; a font of one byte
// (Latin-1) takes the first 256 code points, and '?' stands for the others.
std::vector<XChar2b> FontCharacters(XFontStruct* font, const std::string& line)
{
    const bool wide = font->max_byte1 > 0;
    std::vector<XChar2b> out;
    for (const char* p = line.c_str(); *p;) {
        char32_t c = NextCharacter(p);
        if (c > 0xFFFF || (!wide && c > 0xFF)) c = '?';
        out.push_back(XChar2b{(unsigned char)(c >> 8), (unsigned char)(c & 0xFF)});
    }
    return out;
}

int TextWidth(XFontStruct* font, const std::vector<XChar2b>& s) { return XTextWidth16(font, s.data(), (int)s.size()); }

void Layout(XBox& box, const char* text)
{
    for (const char* p = text;;) {
        const char* end = std::strchr(p, '\n');
        box.lines.push_back(FontCharacters(box.font, std::string(p, end ? (size_t)(end - p) : std::strlen(p))));
        if (!end) break;
        p = end + 1;
    }
    int lineHeight = box.font->ascent + box.font->descent;
    int textWidth = 0;
    for (const auto& line : box.lines) textWidth = std::max(textWidth, TextWidth(box.font, line));
    box.button = FontCharacters(box.font, _("OK"));
    box.bw = std::max<int>(BUTTON_MIN_WIDTH, TextWidth(box.font, box.button) + 2 * BUTTON_PADDING);
    box.bh = lineHeight + BUTTON_PADDING;
    box.width = std::max(textWidth, box.bw) + 2 * PADDING;
    int textHeight = (int)box.lines.size() * lineHeight + ((int)box.lines.size() - 1) * LINE_GAP;
    box.height = PADDING + textHeight + PADDING + box.bh + PADDING;
    box.bx = (box.width - box.bw) / 2;
    box.by = box.height - PADDING - box.bh;
}

void Draw(const XBox& box)
{
    Display* d = box.d;
    XSetForeground(d, box.gc, box.face);
    XFillRectangle(d, box.w, box.gc, 0, 0, (unsigned)box.width, (unsigned)box.height);
    int lineHeight = box.font->ascent + box.font->descent;
    XSetForeground(d, box.gc, box.text);
    int y = PADDING + box.font->ascent;
    for (const auto& line : box.lines) {
        XDrawString16(d, box.w, box.gc, (box.width - TextWidth(box.font, line)) / 2, y, line.data(), (int)line.size());
        y += lineHeight + LINE_GAP;
    }
    XSetForeground(d, box.gc, box.pressed ? box.buttonPressed : box.buttonFace);
    XFillRectangle(d, box.w, box.gc, box.bx, box.by, (unsigned)box.bw, (unsigned)box.bh);
    XSetForeground(d, box.gc, box.edge);
    XDrawRectangle(d, box.w, box.gc, box.bx, box.by, (unsigned)box.bw - 1, (unsigned)box.bh - 1);
    XSetForeground(d, box.gc, box.text);
    int shift = box.pressed ? 1 : 0;
    XDrawString16(d, box.w, box.gc, box.bx + (box.bw - TextWidth(box.font, box.button)) / 2 + shift,
                  box.by + (box.bh - lineHeight) / 2 + box.font->ascent + shift, box.button.data(),
                  (int)box.button.size());
    XFlush(d);
}

void Name(Display* d, Window w, const char* title)
{
    XStoreName(d, w, title);
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), utf8, 8, PropModeReplace, (const unsigned char*)title,
                    (int)std::strlen(title));
    XClassHint cls{};
    cls.res_name = (char*)QUILL_APPLICATION_ID;
    cls.res_class = (char*)QUILL_APPLICATION_ID;
    XSetClassHint(d, w, &cls);
    Atom type = XInternAtom(d, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32, PropModeReplace,
                    (const unsigned char*)&type, 1);
    long pid = (long)getpid();
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    (const unsigned char*)&pid, 1);
}

// The box on the X display the environment names; false when none can be opened (nothing shown).
bool ShowXBox(const char* text, const char* title)
{
    XBox box;
    box.d = XOpenDisplay(nullptr);
    if (!box.d) return false;
    Display* d = box.d;
    if (BeyondLatin1(text) || BeyondLatin1(title) || BeyondLatin1(_("OK")))
        for (const char* name : kUnicodeFonts)
            if ((box.font = XLoadQueryFont(d, name))) break;
    for (const char* name : kFonts)
        if (!box.font && (box.font = XLoadQueryFont(d, name))) break;
    if (!box.font) {
        XCloseDisplay(d);
        return false;
    }
    Layout(box, text);
    int screen = DefaultScreen(d);
    box.face = Colour(d, 0xEC, 0xEC, 0xEC, WhitePixel(d, screen));
    box.text = BlackPixel(d, screen);
    box.buttonFace = Colour(d, 0xD6, 0xD6, 0xD6, WhitePixel(d, screen));
    box.buttonPressed = Colour(d, 0xB8, 0xB8, 0xB8, WhitePixel(d, screen));
    box.edge = Colour(d, 0x70, 0x70, 0x70, BlackPixel(d, screen));

    int x = (DisplayWidth(d, screen) - box.width) / 2, y = (DisplayHeight(d, screen) - box.height) / 2;
    box.w = XCreateSimpleWindow(d, RootWindow(d, screen), x, y, (unsigned)box.width, (unsigned)box.height, 0, box.edge,
                                box.face);
    Name(d, box.w, title);
    // One size, where the window manager is asked to put it.
    XSizeHints* size = XAllocSizeHints();
    if (size) {
        size->flags = USPosition | USSize | PMinSize | PMaxSize;
        size->x = x;
        size->y = y;
        size->width = size->min_width = size->max_width = box.width;
        size->height = size->min_height = size->max_height = box.height;
        XSetWMNormalHints(d, box.w, size);
        XFree(size);
    }
    XWMHints* hints = XAllocWMHints();
    if (hints) {
        hints->flags = InputHint | StateHint;
        hints->input = True;
        hints->initial_state = NormalState;
        XSetWMHints(d, box.w, hints);
        XFree(hints);
    }
    Atom deleteWindow = XInternAtom(d, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(d, box.w, &deleteWindow, 1);
    XSelectInput(d, box.w, ExposureMask | KeyPressMask | ButtonPressMask | ButtonReleaseMask | Button1MotionMask);
    box.gc = XCreateGC(d, box.w, 0, nullptr);
    XSetFont(d, box.gc, box.font->fid);
    XMapRaised(d, box.w);

    // OK is the click on the button (pressed and released on it), Return, Enter, Space or
    // Escape, the window manager's close, or a polite signal (a logout, kill): the program then
    // goes on as after OK, and the signal itself ends it as it ends the game.
    for (bool done = false; !done;) {
        if (politeSignal) break;
        if (!XPending(d)) {
            pollfd wait[2] = {{ConnectionNumber(d), POLLIN, 0}, {signalWakeFd, POLLIN, 0}};
            if (poll(wait, signalWakeFd >= 0 ? 2 : 1, -1) < 0 && errno != EINTR) break;
            char drain[64];
            if (signalWakeFd >= 0 && (wait[1].revents & POLLIN)) (void)!read(signalWakeFd, drain, sizeof drain);
            if (wait[0].revents & (POLLERR | POLLHUP)) break;  // the display went away
            continue;
        }
        XEvent e;
        XNextEvent(d, &e);
        switch (e.type) {
        case Expose:
            if (e.xexpose.count == 0) Draw(box);
            break;
        case KeyPress: {
            KeySym key = XLookupKeysym(&e.xkey, 0);
            done = key == XK_Return || key == XK_KP_Enter || key == XK_space || key == XK_Escape;
            break;
        }
        case ButtonPress:
            if (e.xbutton.button == Button1 && box.OnButton(e.xbutton.x, e.xbutton.y)) {
                box.armed = box.pressed = true;
                Draw(box);
            }
            break;
        case MotionNotify:
            if (box.armed && box.pressed != box.OnButton(e.xmotion.x, e.xmotion.y)) {
                box.pressed = !box.pressed;
                Draw(box);
            }
            break;
        case ButtonRelease:
            if (e.xbutton.button == Button1 && box.armed) {
                done = box.OnButton(e.xbutton.x, e.xbutton.y);
                box.armed = box.pressed = false;
                if (!done) Draw(box);
            }
            break;
        case ClientMessage: done = e.xclient.format == 32 && (Atom)e.xclient.data.l[0] == deleteWindow; break;
        default: break;
        }
    }
    XFreeGC(d, box.gc);
    XDestroyWindow(d, box.w);
    XFreeFont(d, box.font);
    XCloseDisplay(d);  // flushes the window's end
    return true;
}

// SDL is asked for Wayland (running, or named by the environment): its box, not an X one.
bool OnWayland()
{
    const char* driver = videoUp ? SDL_GetCurrentVideoDriver() : std::getenv("SDL_VIDEODRIVER");
    return driver && std::strcmp(driver, "wayland") == 0;
}

}  // namespace

// ---- message box -------------------------------------------------------------------

void PlatformMessageBox(const char* text, const char* title)
{
    if (!text) text = "";
    if (!title) title = "";
    if (!OnWayland() && ShowXBox(text, title)) return;
    const SDL_MessageBoxButtonData ok = {
        SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, _("OK")};
    const SDL_MessageBoxData box = {0, nullptr, title, text, 1, &ok, nullptr};
    int pressed = 0;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        std::fprintf(stderr, "%s: %s\n", title, text);
        std::fflush(stderr);
        SDL_ClearError();
    }
}
