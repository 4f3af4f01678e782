// GLExt.h -- the multitexture entry points, fetched once the context exists; null until then.
#pragma once
#include <GL/gl.h>
#include <GL/glext.h>

// Mesa's gl.h already declares functions with the plain names, so ours carry a q prefix.
extern PFNGLACTIVETEXTUREARBPROC qglActiveTextureARB;
extern PFNGLMULTITEXCOORD2FARBPROC qglMultiTexCoord2fARB;
