/* swap_probe.c -- a preloaded probe for the benchmark beside the peers: it wraps the program's
 * presentations (SDL_GL_SwapWindow, and the rectangle copy glXCopySubBufferMESA that the program
 * asks SDL_GL_GetProcAddress for) and keeps, in a small file the benchmark maps too, the moment
 * the first swap returned, the number of swaps and the longest gap between two swaps. The game
 * knows nothing of it; only the benchmark sets QUILL_SWAP_PROBE (the file) and LD_PRELOAD. */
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
static void (*realSwap)(void*);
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
    probeTried = 1;
    const char* file = getenv("QUILL_SWAP_PROBE");
    if (!file || !*file) return;
    int fd = open(file, O_RDWR | O_CLOEXEC);
    if (fd < 0) return;
    void* p = mmap(NULL, sizeof(struct SwapProbe), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    close(fd);
    if (p != MAP_FAILED) probe = (struct SwapProbe*)p;
}

static void Presented(void)
{
    if (!probeTried) OpenProbe();
    if (!probe) return;
    unsigned long long now = NowNs();
    unsigned reset = __atomic_load_n(&probe->resetRequest, __ATOMIC_ACQUIRE);
    if (reset != seenReset) {
        seenReset = reset;
        __atomic_store_n(&probe->longestGapNs, 0, __ATOMIC_RELAXED);
        lastNs = 0;
    }
    if (lastNs) {
        unsigned long long gap = now - lastNs;
        if (gap > __atomic_load_n(&probe->longestGapNs, __ATOMIC_RELAXED))
            __atomic_store_n(&probe->longestGapNs, gap, __ATOMIC_RELAXED);
    }
    lastNs = now;
    __atomic_store_n(&probe->lastSwapNs, now, __ATOMIC_RELEASE);
    if (!__atomic_load_n(&probe->firstSwapNs, __ATOMIC_RELAXED))
        __atomic_store_n(&probe->firstSwapNs, now, __ATOMIC_RELEASE);
    __atomic_add_fetch(&probe->swaps, 1, __ATOMIC_RELEASE);
}

void SDL_GL_SwapWindow(void* window)
{
    if (!realSwap) realSwap = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    if (realSwap) realSwap(window);
    Presented();
}

typedef void (*CopySubBuffer)(void*, unsigned long, int, int, int, int);
static CopySubBuffer realCopy;

static void ProbedCopySubBuffer(void* display, unsigned long drawable, int x, int y, int width, int height)
{
    realCopy(display, drawable, x, y, width, height);
    Presented();
}

void* SDL_GL_GetProcAddress(const char* name)
{
    static void* (*realGet)(const char*);
    if (!realGet) realGet = (void* (*)(const char*))dlsym(RTLD_NEXT, "SDL_GL_GetProcAddress");
    void* f = realGet ? realGet(name) : NULL;
    if (f && name && strcmp(name, "glXCopySubBufferMESA") == 0) {
        realCopy = (CopySubBuffer)f;
        return (void*)ProbedCopySubBuffer;
    }
    return f;
}
