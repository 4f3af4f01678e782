/* swap_probe.h -- the record the swap probe keeps for the benchmark beside the peers, in a file
 * both map (CLOCK_MONOTONIC nanoseconds): the presentations, and the moments the program's start
 * reached its steps. */
#pragma once

/* The steps of the start-up the probe sees from outside the program, by the library calls that
 * mark them. */
enum ProbeStep {
    PROBE_LOADED,          /* the probe's constructor ran: the program and its libraries are loaded */
    PROBE_VIDEO,           /* SDL's video subsystem is up */
    PROBE_WINDOW,          /* SDL_CreateWindow returned */
    PROBE_CONTEXT_ASKED,   /* SDL_GL_CreateContext was called */
    PROBE_CONTEXT,         /* SDL_GL_CreateContext returned */
    PROBE_FIRST_TEXTURE,   /* the first glTexImage2D was called */
    PROBE_TEXTURES_BEFORE, /* the last glTexImage2D before the first presentation returned */
    PROBE_FIRST_CLEAR,     /* the first glClear: the first frame's drawing begins */
    PROBE_SOUND_DEVICE,    /* the first alcOpenDevice returned */
    PROBE_SOUNDFONT,       /* fluid_synth_sfload returned: the music's soundfont is loaded */
    PROBE_FIRST_NOTE,      /* the first fluid_synth_noteon: the tune sounds */
    PROBE_STEPS
};

#define PROBE_SWAPS 32

struct SwapProbe {
    unsigned long long firstSwapNs;  /* when the first swap returned; 0 before */
    unsigned long long swaps;        /* swaps so far */
    unsigned long long longestGapNs; /* longest time between two swaps since the last reset */
    unsigned long long lastSwapNs;   /* when the last swap returned */
    unsigned resetRequest;           /* the benchmark bumps it to start a new longest gap */
    unsigned pad;
    unsigned long long stepNs[PROBE_STEPS];         /* when each step was first reached; 0 before */
    unsigned long long swapCalledNs[PROBE_SWAPS];   /* the first swaps: called (the frame is drawn) */
    unsigned long long swapReturnedNs[PROBE_SWAPS]; /* and returned (the frame is presented) */
    unsigned long long texturesBeforeSwap;          /* glTexImage2D calls before the first swap */
    /* The renderer's shader compiling (Mesa's llvmpipe compiles each new state's shaders with
     * LLVM): modules optimised (LLVMRunPasses) and the time in LLVM's optimising and code
     * generation (LLVMRunPasses, LLVMGetPointerToGlobal), in all and by each of the first swaps. */
    unsigned long long compiles, compileNs;
    unsigned long long compilesBySwap[PROBE_SWAPS], compileNsBySwap[PROBE_SWAPS];
};
