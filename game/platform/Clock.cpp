// Clock.cpp -- the high-resolution counter, the millisecond clock and the tests' virtual clock.
#include "platform/PlatformState.h"

#include <cerrno>
#include <ctime>

// ---- clocks ------------------------------------------------------------------------

static double clockStep;     // seconds per read of the virtual clock; 0: the real clock
// Both counters read and advance this one value, so a read of either moves the other on too.
static double virtualClock;  // seconds of the virtual clock

static double StepVirtualClock()
{
    virtualClock += clockStep;
    return virtualClock;
}

bool PlatformCounterFrequency(uint64_t* ticksPerSecond)
{
    uint64_t f = SDL_GetPerformanceFrequency();
    if (ticksPerSecond) *ticksPerSecond = f;
    return f != 0;
}

// Virtual seconds are scaled by the real frequency, so dividing by PlatformCounterFrequency's
// result gives seconds in both modes.
uint64_t PlatformCounter()
{
    if (clockStep > 0) return (uint64_t)(StepVirtualClock() * (double)SDL_GetPerformanceFrequency());
    return SDL_GetPerformanceCounter();
}

// Wraps to 0 after about 49.7 days; differences taken in uint32_t still come out right across the
// wrap.
uint32_t PlatformMilliseconds()
{
    if (clockStep > 0) return (uint32_t)(uint64_t)(StepVirtualClock() * 1000.0);
    return (uint32_t)SDL_GetTicks64();
}

void PlatformSetClockStepForTests(double secondsPerRead)
{
    clockStep = secondsPerRead > 0 ? secondsPerRead : 0;
    virtualClock = 0;
    ResetPacing();
}

bool VirtualClockRunning() { return clockStep > 0; }

void SleepSeconds(double seconds)
{
    if (seconds <= 0) return;
    // Virtual sleep takes no real time; it only moves the clock on.
    if (clockStep > 0) {
        virtualClock += seconds;
        return;
    }
    // 1.25 becomes 1 s and 250000000 ns. nanosleep stores the remainder back in ts, so a signal
    // doesn't lengthen or cut the sleep.
    timespec ts{(time_t)seconds, (long)((seconds - (double)(time_t)seconds) * 1e9)};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void SleepUntilCounter(uint64_t counter)
{
    const double f = (double)SDL_GetPerformanceFrequency();
    if (clockStep > 0) {
        if (counter / f > virtualClock) virtualClock = counter / f;
        return;
    }
    const uint64_t now = SDL_GetPerformanceCounter();
    // Unsigned subtraction would wrap for a moment already past, hence the test.
    if (counter > now) SleepSeconds((double)(counter - now) / f);
}
