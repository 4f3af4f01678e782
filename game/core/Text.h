// Text.h -- the texts a player reads, through gettext: the English text is the message id, and
// the catalogue of the player's language (core/Language.h sets it up) gives its translation.
#pragma once

#include <libintl.h>

#include <cstdarg>
#include <cstdio>

// A text the player reads, in the player's language.
#define _(text) gettext(text)
// A text marked for translation where it is defined, translated with _() where it is shown.
#define N_(text) text

// One line on standard error, "<program>: " and the text formatted as printf formats it, written
// in one piece so that lines of other threads do not cut into it.
__attribute__((format(printf, 2, 3))) inline void SayLine(const char* program, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::fprintf(stderr, "%s: %s\n", program, text);
}
