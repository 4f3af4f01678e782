// Messages.cpp -- the message queue: SDL events in the window procedure's form, and the
// messages the game posts to itself (minimise, quit).
#include "platform/PlatformState.h"

// ---- messages ----------------------------------------------------------------------

enum {
    MAX_POSTED = 32
};
static PlatformMessage posted[MAX_POSTED];  // ring of messages posted by the game
// postedHead is the index of the oldest message and postedCount how many wait, so the next free
// slot is (postedHead + postedCount) % MAX_POSTED.
static int postedHead, postedCount;
// Kept outside the ring, so a full ring cannot drop a quit and the quit can be held back until
// everything else is read.
static bool quitPosted;
static int quitCode;

static unsigned KeyCode(const SDL_Keysym& k)
{
    switch (k.scancode) {
    case SDL_SCANCODE_KP_PLUS: return PK_KEYPAD_PLUS;
    case SDL_SCANCODE_KP_MINUS: return PK_KEYPAD_MINUS;
    case SDL_SCANCODE_KP_8: return PK_UP;
    case SDL_SCANCODE_KP_2: return PK_DOWN;
    case SDL_SCANCODE_KP_4: return PK_LEFT;
    case SDL_SCANCODE_KP_6: return PK_RIGHT;
    case SDL_SCANCODE_KP_ENTER: return PK_RETURN;
    default: break;
    }
    if (k.sym >= SDLK_a && k.sym <= SDLK_z) return PK_A + (unsigned)(k.sym - SDLK_a);
    switch (k.sym) {
    case SDLK_ESCAPE: return PK_ESCAPE;
    case SDLK_PLUS:
    case SDLK_EQUALS: return PK_PLUS;
    case SDLK_MINUS: return PK_MINUS;
    case SDLK_KP_PLUS: return PK_KEYPAD_PLUS;
    case SDLK_KP_MINUS: return PK_KEYPAD_MINUS;
    case SDLK_UP: return PK_UP;
    case SDLK_DOWN: return PK_DOWN;
    case SDLK_LEFT: return PK_LEFT;
    case SDLK_RIGHT: return PK_RIGHT;
    case SDLK_SPACE: return PK_SPACE;
    case SDLK_RETURN: return PK_RETURN;
    case SDLK_F1: return PK_F1;
    case SDLK_QUESTION: return PK_QUESTION;
    case SDLK_SLASH: return (k.mod & KMOD_SHIFT) ? PK_QUESTION : PK_OTHER;
    default: return PK_OTHER;
    }
}

// One SDL event in the window procedure's form; false for events the game has no use for.
static bool Translate(const SDL_Event& e, PlatformMessage* m)
{
    *m = PlatformMessage{nullptr, PM_NONE, 0, 0};
    switch (e.type) {
    case SDL_KEYDOWN:
        m->window = WindowFromId(e.key.windowID);
        m->kind = PM_KEYDOWN;
        m->wParam = KeyCode(e.key.keysym);
        m->lParam = (e.key.repeat ? (intptr_t)PLATFORM_KEY_REPEAT : 0) |
                    ((e.key.keysym.mod & KMOD_CTRL) ? (intptr_t)PLATFORM_KEY_CTRL : 0);
        return true;
    case SDL_MOUSEMOTION:
        m->window = WindowFromId(e.motion.windowID);
        m->kind = PM_MOUSEMOVE;
        m->lParam = PlatformPackParam(e.motion.x, e.motion.y);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        m->window = WindowFromId(e.button.windowID);
        if (e.button.button == SDL_BUTTON_LEFT)
            m->kind = down ? PM_LBUTTONDOWN : PM_LBUTTONUP;
        else if (e.button.button == SDL_BUTTON_RIGHT)
            m->kind = down ? PM_RBUTTONDOWN : PM_RBUTTONUP;
        else
            m->kind = PM_OTHER;
        m->lParam = PlatformPackParam(e.button.x, e.button.y);
        return true;
    }
    case SDL_WINDOWEVENT:
        m->window = WindowFromId(e.window.windowID);
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            m->kind = PM_SIZE;
            m->lParam = PlatformPackParam(e.window.data1, e.window.data2);
            return true;
        case SDL_WINDOWEVENT_EXPOSED: m->kind = PM_PAINT; return true;
        case SDL_WINDOWEVENT_CLOSE: m->kind = PM_CLOSE; return true;
        default: return false;
        }
    case SDL_SYSWMEVENT:
        // Raw window-system events: a display mode changed by another program, the window's visibility.
        FollowDisplayMode(e);
        NoteVisibility(e);
        return false;
    case SDL_QUIT:
        // The session or a signal asks the program to end: the same as closing the window.
        m->window = windows[0];
        m->kind = PM_CLOSE;
        return true;
    default: return false;
    }
}

bool PlatformPeekMessage(PlatformMessage* message)
{
    if (!message) return false;
    if (postedCount > 0) {
        *message = posted[postedHead];
        postedHead = (postedHead + 1) % MAX_POSTED;
        postedCount--;
        return true;
    }
    if (WindowGoneMessage(message)) return true;  // destroyed by another program: as if closed
    if (politeSignal && !quitPosted) {
        // A polite signal ends the game as the close box does; a quit already posted (a box's
        // failure, its OK perhaps given by that very signal) ends it with its own code.
        politeSignal = 0;
        *message = PlatformMessage{windows[0], PM_CLOSE, 0, 0};
        return true;
    }
    if (videoUp) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (Translate(e, message)) return true;
    }
    if (quitPosted) {
        quitPosted = false;
        *message = PlatformMessage{nullptr, PM_QUIT, (uintptr_t)(unsigned)quitCode, 0};
        return true;
    }
    return false;
}

bool PlatformWaitMessage(PlatformMessage* message, int timeoutMs)
{
    if (!message) return false;
    if (PlatformPeekMessage(message)) return true;
    // SDL's event wait is not used in these cases; the whole timeout is slept, 250 ms as 0.25 s,
    // and anything arriving meanwhile is left for the next call.
    if (!videoUp || VirtualClockRunning()) {
        SleepSeconds(timeoutMs / 1000.0);
        return false;
    }
    SDL_Event e;
    // SDL takes a negative timeout as waiting forever, hence the guard. A rejected event also ends
    // the wait, so false can come back before the timeout has passed.
    if (timeoutMs > 0 && SDL_WaitEventTimeout(&e, timeoutMs) && Translate(e, message)) return true;
    return PlatformPeekMessage(message);
}

void PlatformPostQuit(int exitCode)
{
    // Only records the request; PlatformPeekMessage delivers it. A second call before that
    // replaces the exit code.
    quitPosted = true;
    quitCode = exitCode;
}

void PlatformPostMinimize(PlatformWindow* window)
{
    if (postedCount == MAX_POSTED) return;  // a full queue drops the command, as a system queue does
    // With postedHead at 30 and three messages waiting, the new one goes to slot 33 % 32 = 1.
    posted[(postedHead + postedCount) % MAX_POSTED] = PlatformMessage{window, PM_SYSCOMMAND, PSC_MINIMIZE, 0};
    postedCount++;
}

long PlatformDefaultMessage(const PlatformMessage* message)
{
    // The window is used when the message is handled, not when it is posted, so it must still
    // exist then.
    if (message && message->kind == PM_SYSCOMMAND && message->wParam == PSC_MINIMIZE && message->window)
        SDL_MinimizeWindow(message->window->sdl);
    return 0;
}

void PlatformFlushMessages()
{
    if (videoUp) {
        // Pumping first brings events still held by the window system into SDL's queue, so the
        // flush removes those too.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    // Old entries stay in the array, but a zero count keeps them from being read.
    postedHead = postedCount = 0;
    politeSignal = 0;
    quitPosted = false;
    quitCode = 0;
}
