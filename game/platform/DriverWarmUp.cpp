// DriverWarmUp.cpp -- the GL driver loaded while SDL starts its video subsystem. On X11 the
// window's first GLX call loads the driver (with Mesa's software renderer, all of LLVM: tens of
// milliseconds of the start-up). A thread of its own initialises an EGL display on Mesa's
// surfaceless platform, which loads the same driver file without asking the X server anything,
// so that SDL's GLX finds the driver in memory and set up. The EGL display ends once the game's
// context holds the driver; its own screen goes with it, the driver stays.
#include "platform/PlatformState.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <dlfcn.h>
#include <pthread.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {

std::mutex mutex;
std::condition_variable released;
bool done = false;              // the warm-up may end its display
bool started = false;           // once per process: a later start finds the driver in use anyway
std::thread* worker = nullptr;  // joined by EndDriverWarmUp; never left joinable to a destructor

// Whether SDL's video subsystem will run on X11, with GLX. Where SDL itself runs on EGL (Wayland,
// or X11 forced onto EGL) the warm-up keeps out of its way: an EGL display of the same platform
// would be SDL's own.
bool SdlWillUseX11() { return SdlVideoWillBeX11() && !SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE); }

void WarmUp()
{
    pthread_setname_np(pthread_self(), "quill-glwarmup");
    void* egl = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    auto getProc = egl ? (PFNEGLGETPROCADDRESSPROC)dlsym(egl, "eglGetProcAddress") : nullptr;
    auto queryString = egl ? (PFNEGLQUERYSTRINGPROC)dlsym(egl, "eglQueryString") : nullptr;
    auto initialize = egl ? (PFNEGLINITIALIZEPROC)dlsym(egl, "eglInitialize") : nullptr;
    auto terminate = egl ? (PFNEGLTERMINATEPROC)dlsym(egl, "eglTerminate") : nullptr;
    EGLDisplay display = EGL_NO_DISPLAY;
    const char* platforms = queryString ? queryString(EGL_NO_DISPLAY, EGL_EXTENSIONS) : nullptr;
    if (getProc && initialize && terminate && platforms && std::strstr(platforms, "EGL_MESA_platform_surfaceless")) {
        auto getDisplay = (PFNEGLGETPLATFORMDISPLAYEXTPROC)getProc("eglGetPlatformDisplayEXT");
        if (getDisplay) display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        if (display != EGL_NO_DISPLAY && !initialize(display, &major, &minor)) display = EGL_NO_DISPLAY;
    }
    // The display is kept until SDL's context holds the driver: ending it earlier could unload
    // the driver just before SDL loads it again.
    std::unique_lock<std::mutex> lock(mutex);
    released.wait(lock, [] { return done; });
    lock.unlock();
    if (display != EGL_NO_DISPLAY) terminate(display);
    if (egl) dlclose(egl);
}

}  // namespace

void StartDriverWarmUp()
{
    if (started || !SdlWillUseX11()) return;
    started = true;
    done = false;
    worker = new std::thread(WarmUp);
    // A program that ends without shutting the platform down still ends the thread first.
    std::atexit(EndDriverWarmUp);
}

void ReleaseDriverWarmUp()
{
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
    released.notify_all();
}

void EndDriverWarmUp()
{
    if (!worker) return;
    ReleaseDriverWarmUp();
    worker->join();
    delete worker;
    worker = nullptr;
}
