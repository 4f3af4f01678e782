/* swap_probe.c -- a preloaded probe for the benchmark beside the peers: it wraps the program's
 * presentations (SDL_GL_SwapWindow, the rectangle copy glXCopySubBufferMESA that the program
 * asks SDL_GL_GetProcAddress for, and the kept pixels the program puts into its window with
 * XPutImage, apart from the renderer's own puts inside a swap or a copy), a few library calls that mark the steps of its start (the
 * video subsystem, the window, the GL context, the textures, the first clear, the sound device,
 * the soundfont, the first note) and the renderer's shader compiling, and keeps, in a small file
 * the benchmark maps too, when each step was first reached, when the first swaps were called and
 * returned, the number of swaps, the longest gap between two swaps, and the shader modules
 * compiled and the time spent compiling. The game knows nothing of it; only the benchmark sets
 * QUILL_SWAP_PROBE (the file) and LD_PRELOAD. */
#define _GNU_SOURCE
#include "swap_probe.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

static struct SwapProbe* probe;
static int probeTried;
static unsigned long long lastNs;
static unsigned seenReset;

static unsigned long long NowNs(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (unsigned long long)ts.tv_sec * 1000000000ull + (unsigned long long)ts.tv_nsec;
}

static void OpenProbe(void)
{
    if (__atomic_exchange_n(&probeTried, 1, __ATOMIC_ACQ_REL)) return;
    const char* file = getenv("QUILL_SWAP_PROBE");
    if (!file || !*file) return;
    int fd = open(file, O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    void* p = mmap(NULL, sizeof(struct SwapProbe), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (p != MAP_FAILED) __atomic_store_n(&probe, (struct SwapProbe*)p, __ATOMIC_RELEASE);
}

static struct SwapProbe* Probe(void)
{
    if (!__atomic_load_n(&probeTried, __ATOMIC_ACQUIRE)) OpenProbe();
    return __atomic_load_n(&probe, __ATOMIC_ACQUIRE);
}

/* The first time a step is reached. */
static void Step(enum ProbeStep step)
{
    struct SwapProbe* p = Probe();
    if (!p) return;
    unsigned long long zero = 0;
    __atomic_compare_exchange_n(&p->stepNs[step], &zero, NowNs(), 0, __ATOMIC_RELEASE, __ATOMIC_RELAXED);
}

__attribute__((constructor)) static void Loaded(void) { Step(PROBE_LOADED); }

static void* Next(const char* name) { return dlsym(RTLD_NEXT, name); }

static unsigned long long calledNs;  /* the swap under way was called then */
static int presenting;               /* a presentation is under way (the main thread's alone) */

static void Presenting(void)
{
    calledNs = NowNs();
    presenting = 1;
}

static void Presented(void)
{
    presenting = 0;
    struct SwapProbe* p = Probe();
    if (!p) return;
    unsigned long long now = NowNs();
    unsigned reset = __atomic_load_n(&p->resetRequest, __ATOMIC_ACQUIRE);
    if (reset != seenReset) {
        seenReset = reset;
        __atomic_store_n(&p->longestGapNs, 0, __ATOMIC_RELAXED);
        lastNs = 0;
    }
    if (lastNs) {
        unsigned long long gap = now - lastNs;
        if (gap > __atomic_load_n(&p->longestGapNs, __ATOMIC_RELAXED))
            __atomic_store_n(&p->longestGapNs, gap, __ATOMIC_RELAXED);
    }
    lastNs = now;
    unsigned long long n = __atomic_load_n(&p->swaps, __ATOMIC_RELAXED);
    if (n < PROBE_SWAPS) {
        __atomic_store_n(&p->swapCalledNs[n], calledNs, __ATOMIC_RELAXED);
        __atomic_store_n(&p->swapReturnedNs[n], now, __ATOMIC_RELAXED);
        __atomic_store_n(&p->compilesBySwap[n], __atomic_load_n(&p->compiles, __ATOMIC_RELAXED), __ATOMIC_RELAXED);
        __atomic_store_n(&p->compileNsBySwap[n], __atomic_load_n(&p->compileNs, __ATOMIC_RELAXED), __ATOMIC_RELAXED);
    }
    __atomic_store_n(&p->lastSwapNs, now, __ATOMIC_RELEASE);
    if (!__atomic_load_n(&p->firstSwapNs, __ATOMIC_RELAXED)) __atomic_store_n(&p->firstSwapNs, now, __ATOMIC_RELEASE);
    __atomic_add_fetch(&p->swaps, 1, __ATOMIC_RELEASE);
}

void SDL_GL_SwapWindow(void* window)
{
    static void (*real)(void*);
    if (!real) real = (void (*)(void*))Next("SDL_GL_SwapWindow");
    Presenting();
    if (real) real(window);
    Presented();
}

typedef void (*CopySubBuffer)(void*, unsigned long, int, int, int, int);
static CopySubBuffer realCopy;

static void ProbedCopySubBuffer(void* display, unsigned long drawable, int x, int y, int width, int height)
{
    Presenting();
    realCopy(display, drawable, x, y, width, height);
    Presented();
}

/* A put outside a swap or a copy is the program's own presentation of pixels it kept; those inside
 * are the renderer presenting that swap or copy. */
int XPutImage(void* display, unsigned long drawable, void* gc, void* image, int srcX, int srcY, int x, int y,
              unsigned width, unsigned height)
{
    static int (*real)(void*, unsigned long, void*, void*, int, int, int, int, unsigned, unsigned);
    if (!real) real = (int (*)(void*, unsigned long, void*, void*, int, int, int, int, unsigned, unsigned))Next("XPutImage");
    if (!real) return 0;
    if (presenting) return real(display, drawable, gc, image, srcX, srcY, x, y, width, height);
    Presenting();
    int r = real(display, drawable, gc, image, srcX, srcY, x, y, width, height);
    Presented();
    return r;
}

void* SDL_GL_GetProcAddress(const char* name)
{
    static void* (*real)(const char*);
    if (!real) real = (void* (*)(const char*))Next("SDL_GL_GetProcAddress");
    void* f = real ? real(name) : NULL;
    if (f && name && strcmp(name, "glXCopySubBufferMESA") == 0) {
        realCopy = (CopySubBuffer)f;
        return (void*)ProbedCopySubBuffer;
    }
    return f;
}

/* ---- the renderer's compiling ---------------------------------------------------------- */

static void Compiled(unsigned long long since, int module)
{
    struct SwapProbe* p = Probe();
    if (!p) return;
    if (module) __atomic_add_fetch(&p->compiles, 1, __ATOMIC_RELAXED);
    __atomic_add_fetch(&p->compileNs, NowNs() - since, __ATOMIC_RELAXED);
}

void* LLVMRunPasses(void* module, const char* passes, void* machine, void* options)
{
    static void* (*real)(void*, const char*, void*, void*);
    if (!real) real = (void* (*)(void*, const char*, void*, void*))Next("LLVMRunPasses");
    unsigned long long t = NowNs();
    void* error = real ? real(module, passes, machine, options) : NULL;
    Compiled(t, 1);
    return error;
}

void* LLVMGetPointerToGlobal(void* engine, void* global)
{
    static void* (*real)(void*, void*);
    if (!real) real = (void* (*)(void*, void*))Next("LLVMGetPointerToGlobal");
    unsigned long long t = NowNs();
    void* f = real ? real(engine, global) : NULL;
    Compiled(t, 0);
    return f;
}

/* ---- the steps of the start ---------------------------------------------------------- */

#define SDL_INIT_VIDEO_FLAG 0x00000020u

int SDL_InitSubSystem(unsigned flags)
{
    static int (*real)(unsigned);
    if (!real) real = (int (*)(unsigned))Next("SDL_InitSubSystem");
    int result = real ? real(flags) : -1;
    if (result == 0 && (flags & SDL_INIT_VIDEO_FLAG)) Step(PROBE_VIDEO);
    return result;
}

int SDL_Init(unsigned flags)
{
    static int (*real)(unsigned);
    if (!real) real = (int (*)(unsigned))Next("SDL_Init");
    int result = real ? real(flags) : -1;
    if (result == 0 && (flags & SDL_INIT_VIDEO_FLAG)) Step(PROBE_VIDEO);
    return result;
}

void* SDL_CreateWindow(const char* title, int x, int y, int w, int h, unsigned flags)
{
    static void* (*real)(const char*, int, int, int, int, unsigned);
    if (!real) real = (void* (*)(const char*, int, int, int, int, unsigned))Next("SDL_CreateWindow");
    void* window = real ? real(title, x, y, w, h, flags) : NULL;
    if (window) Step(PROBE_WINDOW);
    return window;
}

void* SDL_GL_CreateContext(void* window)
{
    static void* (*real)(void*);
    if (!real) real = (void* (*)(void*))Next("SDL_GL_CreateContext");
    Step(PROBE_CONTEXT_ASKED);
    void* context = real ? real(window) : NULL;
    if (context) Step(PROBE_CONTEXT);
    return context;
}

void glTexImage2D(unsigned target, int level, int internalFormat, int width, int height, int border,
                  unsigned format, unsigned type, const void* pixels)
{
    static void (*real)(unsigned, int, int, int, int, int, unsigned, unsigned, const void*);
    if (!real) real = (void (*)(unsigned, int, int, int, int, int, unsigned, unsigned, const void*))Next("glTexImage2D");
    Step(PROBE_FIRST_TEXTURE);
    if (real) real(target, level, internalFormat, width, height, border, format, type, pixels);
    struct SwapProbe* p = Probe();
    if (p && !__atomic_load_n(&p->firstSwapNs, __ATOMIC_ACQUIRE) && !__atomic_load_n(&p->swaps, __ATOMIC_ACQUIRE)) {
        __atomic_store_n(&p->stepNs[PROBE_TEXTURES_BEFORE], NowNs(), __ATOMIC_RELEASE);
        __atomic_add_fetch(&p->texturesBeforeSwap, 1, __ATOMIC_RELEASE);
    }
}

void glClear(unsigned mask)
{
    static void (*real)(unsigned);
    if (!real) {
        real = (void (*)(unsigned))Next("glClear");
        Step(PROBE_FIRST_CLEAR);
    }
    if (real) real(mask);
}

void* alcOpenDevice(const char* name)
{
    static void* (*real)(const char*);
    if (!real) real = (void* (*)(const char*))Next("alcOpenDevice");
    void* device = real ? real(name) : NULL;
    Step(PROBE_SOUND_DEVICE);
    return device;
}

int fluid_synth_sfload(void* synth, const char* file, int reset)
{
    static int (*real)(void*, const char*, int);
    if (!real) real = (int (*)(void*, const char*, int))Next("fluid_synth_sfload");
    int id = real ? real(synth, file, reset) : -1;
    Step(PROBE_SOUNDFONT);
    return id;
}

int fluid_synth_noteon(void* synth, int channel, int key, int velocity)
{
    static int (*real)(void*, int, int, int);
    static int seen;
    if (!real) real = (int (*)(void*, int, int, int))Next("fluid_synth_noteon");
    if (!seen) {
        seen = 1;
        Step(PROBE_FIRST_NOTE);
    }
    return real ? real(synth, channel, key, velocity) : -1;
}
