// Signals.cpp -- the terminating signals: the polite ones end the game as its close box does; a
// crash has the restorer program put the display back before the process dies of it.
#include "platform/PlatformState.h"

#include "platform/DesktopState.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

volatile sig_atomic_t politeSignal;  // a polite signal arrived and no PM_CLOSE has been handed out for it
int signalWakeFd = -1;               // read end of the pipe each polite signal writes a byte to; -1 without
static int signalWakeWrite = -1;     // its write end (non-blocking: a full pipe wakes as well)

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

void OnPolite(int)
{
    const int savedErrno = errno;
    politeSignal = 1;
    if (signalWakeWrite >= 0) {
        const char byte = 1;
        (void)!write(signalWakeWrite, &byte, 1);
    }
    errno = savedErrno;
}

// Runs the restorer in the game folder (the working directory) with `input` as its standard
// input and the extra argument `option` (null for none), and waits for it a few seconds at
// most; true when it said the display is back (exit code 0). Only async-signal-safe calls.
bool RunRestorerWith(int input, const char* option)
{
    pid_t pid = _Fork();  // no atfork handlers: nothing here may take a lock the crash holds
    if (pid == 0) {
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (input >= 0 && dup2(input, STDIN_FILENO) < 0) _exit(127);  // dup2 clears close-on-exec
        char* argv[] = {restorer, const_cast<char*>(option), nullptr};
        execve(restorer, argv, environ);
        _exit(127);
    }
    if (pid < 0) return false;
    for (int i = 0; i < 500; i++) {  // up to five seconds: an X server that hangs must not hang us
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (done < 0 && errno != EINTR) return false;
        const timespec tick = {0, 10 * 1000 * 1000};
        nanosleep(&tick, nullptr);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return false;
}

// The `what` the other games of this desktop wrote to the shared file, added to the image in
// memory: the crash puts back everything they changed, too.
void AddWhatOfFile(int file, int image)
{
    unsigned char a[4], b[4];
    if (pread(file, a, 4, kDesktopWhatOffset) != 4 || pread(image, b, 4, kDesktopWhatOffset) != 4) return;
    for (int i = 0; i < 4; i++) b[i] = (unsigned char)(b[i] | a[i]);
    pwrite(image, b, 4, kDesktopWhatOffset);
}

// Puts the display back from what the game keeps: the image in memory, handed to the restorer
// on its standard input, so that nothing need be written in the crash (a read-only folder, a
// full disk). Only when this is the last game of its desktop: another still running puts it
// back when it ends.
void RunRestorer()
{
    const int file = desktopFileFd, image = desktopImageFd;
    if ((file < 0 && image < 0) || !restorer[0]) return;
    if (file >= 0 && flock(file, LOCK_EX | LOCK_NB) != 0) return;
    if (image >= 0) {
        if (file >= 0) AddWhatOfFile(file, image);
        // Once the display is back the file has nothing left to say.
        if (RunRestorerWith(image, DESKTOP_RESTORER_STDIN) && file >= 0) {
            struct stat opened, named;
            if (fstat(file, &opened) == 0 && lstat(DESKTOP_STATE_FILE, &named) == 0 && opened.st_dev == named.st_dev &&
                opened.st_ino == named.st_ino)
                unlink(DESKTOP_STATE_FILE);
        }
        return;
    }
    // No memory file could be made: the restorer reads the state file, which the game's own
    // lock would keep it off.
    desktopFileFd = -1;
    close(file);
    RunRestorerWith(-1, nullptr);
}

// The crash said on standard error, with the call stack's addresses: a player's report then
// tells where it happened. Only async-signal-safe calls (backtrace was loaded at the start).
void SayCrash(int sig)
{
    const char* name = sig == SIGSEGV  ? "SIGSEGV"
                       : sig == SIGBUS ? "SIGBUS"
                       : sig == SIGFPE ? "SIGFPE"
                       : sig == SIGILL ? "SIGILL"
                       : sig == SIGABRT ? "SIGABRT"
                       : sig == SIGTRAP ? "SIGTRAP"
                                        : "SIGSYS";
    const char* parts[] = {"Quillmoor: crashed (", name, "); where:\n"};
    for (const char* part : parts) (void)!write(STDERR_FILENO, part, std::strlen(part));
    void* frames[48];
    backtrace_symbols_fd(frames, backtrace(frames, 48), STDERR_FILENO);
}

void OnCrash(int sig)
{
    const int savedErrno = errno;
    if (!crashing) {
        crashing = 1;
        SayCrash(sig);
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
    // The first backtrace loads the unwinder, which a crash must not have to do.
    void* frame[1];
    backtrace(frame, 1);
    // A wait that blocks (the message box) wakes on this pipe: a signal between its look at the
    // flag and its wait is not lost.
    int wake[2];
    if (signalWakeFd < 0 && pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
        signalWakeFd = wake[0];
        signalWakeWrite = wake[1];
    }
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
