// GLExt.cpp -- storage of the extension entry points.
#include "render/GLExt.h"

// Defines the single copy of each pointer the header declares extern, so a call through one before
// it is fetched jumps to null.
PFNGLACTIVETEXTUREARBPROC qglActiveTextureARB = nullptr;
PFNGLMULTITEXCOORD2FARBPROC qglMultiTexCoord2fARB = nullptr;
PFNGLMULTITEXCOORD4FARBPROC qglMultiTexCoord4fARB = nullptr;

// These can stay null for the whole run on a driver without fragment programs, so callers need a
// check first.
PFNGLGENPROGRAMSARBPROC qglGenProgramsARB = nullptr;
PFNGLDELETEPROGRAMSARBPROC qglDeleteProgramsARB = nullptr;
PFNGLBINDPROGRAMARBPROC qglBindProgramARB = nullptr;
PFNGLPROGRAMSTRINGARBPROC qglProgramStringARB = nullptr;
PFNGLPROGRAMLOCALPARAMETER4FVARBPROC qglProgramLocalParameter4fvARB = nullptr;
