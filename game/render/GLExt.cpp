// GLExt.cpp -- storage of the multitexture entry points.
#include "render/GLExt.h"

PFNGLACTIVETEXTUREARBPROC qglActiveTextureARB = nullptr;
PFNGLMULTITEXCOORD2FARBPROC qglMultiTexCoord2fARB = nullptr;
