// DisplayRecord.h -- what the game, the setup dialog and the launcher agree on about the record
// of "video.qm" beyond its layout: the desktop's own resolution and which records a start can
// use. Header only: the dialog shares it without linking the game. docs/settings.md describes
// the file.
#pragma once
#include <cstdint>

// The record's size in the file.
enum {
    DISPLAY_RECORD_BYTES = 16
};

// The sizes a record may ask for: the smallest client area the game lays its table, buttons and
// text out in, and the largest surface it opens.
enum {
    RECORD_MIN_WIDTH = 320,
    RECORD_MIN_HEIGHT = 240,
    RECORD_MAX_SIDE = 16384
};

// Full screen at the desktop's own resolution: the game covers the whole display in the mode it
// already shows, and nothing of the display changes. Written as a width and a height of 0 with
// the full-screen byte set. No record before it could mean anything playable: a size below
// 320 x 240 was always refused with "Display mode too small", so every earlier record keeps its
// meaning.
inline bool IsDesktopRecord(int32_t width, int32_t height, uint8_t fullScreen)
{
    return width == 0 && height == 0 && fullScreen != 0;
}

// Whether a record's size is one a start can use: the desktop's, or from 320 x 240 up. A size
// above the largest surface is cut to the display, so the game takes it; the launcher and the
// dialog, which judge a file before the game sees it, also ask RecordSizeWithinSurface.
inline bool RecordSizeUsable(int32_t width, int32_t height, uint8_t fullScreen)
{
    return IsDesktopRecord(width, height, fullScreen) || (width >= RECORD_MIN_WIDTH && height >= RECORD_MIN_HEIGHT);
}
inline bool RecordSizeWithinSurface(int32_t width, int32_t height)
{
    return width <= RECORD_MAX_SIDE && height <= RECORD_MAX_SIDE;
}

// The colour depths a full-screen record may ask for: those a display mode has.
inline bool RecordColorBitsUsable(int32_t bits) { return bits == 15 || bits == 16 || bits == 24 || bits == 32; }

// Device pixels per unit of a desktop's window sizes, from the font resolution an X desktop sets
// (Xft.dpi): 96 dots per inch is one pixel; the nearest whole number, a half rounding down, and
// never below 1. The game opens its windows, and the dialog offers their sizes, in these units.
inline int DesktopScaleFromDpi(double dpi)
{
    const double ratio = dpi / 96.0;
    if (!(ratio >= 1.5)) return 1;  // also for a resource that is no number
    int scale = (int)ratio;
    if (ratio - scale > 0.5) scale++;
    return scale > 16 ? 16 : scale;
}
