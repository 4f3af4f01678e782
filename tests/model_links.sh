#!/usr/bin/env bash
# model_links.sh BINARY -- the model's test program stands on the standard library alone: it
# needs no OpenGL, OpenAL, SDL or FluidSynth library. Prints what it needs of them and exits 1.
set -u
needed=$(readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p') || exit 2
bad=$(printf '%s\n' "$needed" | grep -iE '^lib(GL|GLU|GLX|OpenGL|EGL|openal|SDL2|fluidsynth|X11)[.-]')
if [ -n "$bad" ]; then
    printf 'model_links: %s needs %s\n' "$1" "$bad"
    exit 1
fi
echo "model_links: $(basename "$1") needs none of OpenGL, OpenAL, SDL, FluidSynth or X"
