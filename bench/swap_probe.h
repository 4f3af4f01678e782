/* swap_probe.h -- the record the swap probe keeps for the benchmark beside the peers, in a file
 * both map (CLOCK_MONOTONIC nanoseconds). */
#pragma once

struct SwapProbe {
    unsigned long long firstSwapNs;  /* when the first swap returned; 0 before */
    unsigned long long swaps;        /* swaps so far */
    unsigned long long longestGapNs; /* longest time between two swaps since the last reset */
    unsigned long long lastSwapNs;   /* when the last swap returned */
    unsigned resetRequest;           /* the benchmark bumps it to start a new longest gap */
};
