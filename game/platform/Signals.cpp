// Signals.cpp -- the terminating signals: the polite ones end the game as its close box does; a
// crash has the restorer program put the display back before the process dies of it.
#include "platform/PlatformState.h"

#include "platform/DesktopState.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

volatile sig_atomic_t politeSignal;  // a polite signal arrived and no PM_CLOSE has been handed out for it

namespace {

// Faults and aborts: the process cannot go on, only give the display back and die.
const int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};
// Everything else whose default is to end the process.
const int kPoliteSignals[] = {SIGTERM,   SIGINT,  SIGHUP,  SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2,  SIGALRM,
                              SIGVTALRM, SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};

char restorer[4096];  // the restorer beside this program; empty when it cannot be named
volatile sig_atomic_t crashing;
// A stack of its own for the crash handler: a stack overflow is a crash too.
alignas(16) char crashStack[64 * 1024];

void OnPolite(int) { politeSignal = 1; }

// Runs the restorer in the game folder (the working directory), where it finds the state file,
// and waits for it a few seconds at most. Only async-signal-safe calls.
void RunRestorer()
{
    // The game's own lock on the file would keep the restorer off it.
    const int fd = desktopFileFd;
    if (fd < 0 || !restorer[0]) return;
    desktopFileFd = -1;
    close(fd);
    pid_t pid = _Fork();  // no atfork handlers: nothing here may take a lock the crash holds
    if (pid == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        char* argv[] = {restorer, nullptr};
        execve(restorer, argv, environ);
        _exit(127);
    }
    if (pid < 0) return;
    for (int i = 0; i < 500; i++) {  // up to five seconds: an X server that hangs must not hang us
        int status;
        if (waitpid(pid, &status, WNOHANG) != 0) return;
        const timespec tick = {0, 10 * 1000 * 1000};
        nanosleep(&tick, nullptr);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

void OnCrash(int sig)
{
    const int savedErrno = errno;
    if (!crashing) {
        crashing = 1;
        RunRestorer();
    }
    // The handler went back to the default with SA_RESETHAND: the signal, raised again, ends
    // the process once the handler returns (a fault also recurs at the faulting instruction).
    signal(sig, SIG_DFL);
    raise(sig);
    errno = savedErrno;
}

void Catch(int sig, void (*handler)(int), int flags)
{
    struct sigaction now = {};
    sigaction(sig, nullptr, &now);
    // A polite signal ignored from the start (nohup, a background job) stays ignored.
    if (handler == OnPolite && now.sa_handler == SIG_IGN) return;
    struct sigaction a = {};
    a.sa_handler = handler;
    sigfillset(&a.sa_mask);
    a.sa_flags = flags;
    sigaction(sig, &a, nullptr);
}

void NameRestorer()
{
    char self[sizeof restorer];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return;
    self[n] = 0;
    char* slash = std::strrchr(self, '/');
    if (!slash) return;
    slash[1] = 0;
    if (std::strlen(self) + std::strlen(DESKTOP_RESTORER) + 1 > sizeof restorer) return;
    std::strcpy(restorer, self);
    std::strcat(restorer, DESKTOP_RESTORER);
}

}  // namespace

void PlatformCatchSignals()
{
    NameRestorer();
    stack_t now = {};
    if (sigaltstack(nullptr, &now) == 0 && (now.ss_flags & SS_DISABLE)) {
        stack_t own = {};
        own.ss_sp = crashStack;
        own.ss_size = sizeof crashStack;
        sigaltstack(&own, nullptr);
    }
    for (int sig : kCrashSignals) Catch(sig, OnCrash, SA_RESETHAND | SA_ONSTACK);
    for (int sig : kPoliteSignals) Catch(sig, OnPolite, SA_RESTART);
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; sig++) Catch(sig, OnPolite, SA_RESTART);
    // SDL must not put handlers of its own over these.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}
