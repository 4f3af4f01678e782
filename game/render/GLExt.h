// GLExt.h -- the extension entry points, fetched once the context exists; null until then: the
// multitexture ones (required) and the fragment program's (where offered).
#pragma once
#include <GL/gl.h>
#include <GL/glext.h>

// Mesa's gl.h already declares functions with the plain names, so ours carry a q prefix.
extern PFNGLACTIVETEXTUREARBPROC qglActiveTextureARB;
extern PFNGLMULTITEXCOORD2FARBPROC qglMultiTexCoord2fARB;
extern PFNGLMULTITEXCOORD4FARBPROC qglMultiTexCoord4fARB;

extern PFNGLGENPROGRAMSARBPROC qglGenProgramsARB;
extern PFNGLDELETEPROGRAMSARBPROC qglDeleteProgramsARB;
extern PFNGLBINDPROGRAMARBPROC qglBindProgramARB;
extern PFNGLPROGRAMSTRINGARBPROC qglProgramStringARB;
extern PFNGLPROGRAMLOCALPARAMETER4FVARBPROC qglProgramLocalParameter4fvARB;
