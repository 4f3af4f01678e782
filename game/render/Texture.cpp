// Texture.cpp -- textures from BMP files, the extension check, the display gamma ramp, and the
// frame's own brightness where the display has no ramp.
#include "render/Texture.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/Platform.h"
#include "render/Bitmap.h"
#include "render/GLExt.h"

float displayGamma = 1.0f;
float frameGamma = 1.0f;
uint16_t oldGamma[3 * 256];

void CreateTexture(unsigned int* textures, const char* fileName, int slot)
{
    if (!fileName || !textures) return;
    MY_BITMAP bitmap;
    const char* why = nullptr;
    if (!bitmap.Load(fileName, &why)) {
        PlatformSayRefused(fileName, why);  // the slot stays without a texture
        return;
    }
    CreateTextureFrom(textures, bitmap, slot);
}

void CreateTextureFrom(unsigned int* textures, MY_BITMAP& bitmap, int slot, const MipmapChain* chain)
{
    if (!textures || !bitmap.store) return;
    // A picture GLU scales first is left to GLU: one larger than the renderer's largest texture,
    // and one with a side that is not a power of two (no chain builds for it).
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    MipmapChain made;
    if (bitmap.width > largest || bitmap.height > largest)
        chain = nullptr;
    else if (!chain || !chain->BuiltFor(bitmap))
        chain = made.Build(bitmap) ? &made : nullptr;

    glGenTextures(1, &textures[slot]);
    glBindTexture(GL_TEXTURE_2D, textures[slot]);
    // Rows in the store are padded to 4 bytes; make sure the unpacking agrees.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    GLenum format = bitmap.bytesPerPixel == 3 ? GL_BGR_EXT : GL_BGRA_EXT;
    if (chain) {
        glTexImage2D(GL_TEXTURE_2D, 0, bitmap.bytesPerPixel, bitmap.width, bitmap.height, 0, format, GL_UNSIGNED_BYTE,
                     bitmap.GetLinePtr(0));
        for (int i = 0; i < chain->count; i++) {
            const MipmapChain::Level& l = chain->levels[i];
            glTexImage2D(GL_TEXTURE_2D, i + 1, bitmap.bytesPerPixel, l.width, l.height, 0, format, GL_UNSIGNED_BYTE,
                         l.texels);
        }
    } else {
        gluBuild2DMipmaps(GL_TEXTURE_2D, bitmap.bytesPerPixel, bitmap.width, bitmap.height, format, GL_UNSIGNED_BYTE,
                          bitmap.GetLinePtr(0));
    }
    glPopClientAttrib();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
}

bool CheckExtensionIn(const char* extensions, const char* name)
{
    if (!extensions || !name) return false;
    size_t n = std::strlen(name);
    if (n == 0) return false;
    const char* p = extensions;
    const char* end = extensions + std::strlen(extensions);
    while (p < end) {
        size_t len = std::strcspn(p, " ");
        if (len == n && std::strncmp(p, name, n) == 0) return true;
        p += len + 1;
    }
    return false;
}

bool CheckExtension(const char* name) { return CheckExtensionIn((const char*)glGetString(GL_EXTENSIONS), name); }

void BuildGammaRamp(float gamma, uint16_t ramp[3 * 256])
{
    for (int k = 0; k < 256; k++) {
        double v = std::pow(k * 0.00390625, (double)gamma) * 65536.0;
        uint16_t e = (uint16_t)(int)v;  // below 65536: k / 256 < 1
        ramp[k] = ramp[256 + k] = ramp[512 + k] = e;
    }
}

bool SetGamma(float value)
{
    if (value >= 1.4f) value = 1.4f;
    if (value <= 0.6f) value = 0.6f;
    displayGamma = value;
    uint16_t ramp[3 * 256];
    BuildGammaRamp(value, ramp);
    const bool set = PlatformSetGammaRamp(ramp);
    // A display without a ramp (no RandR gamma, a Wayland desktop, no display at all): the
    // frame itself is brightened or darkened by the same ramp, so the keys still do their work.
    frameGamma = set ? 1.0f : value;
    return set;
}

bool SaveGammaRamp() { return PlatformGetGammaRamp(oldGamma); }

bool RestoreGammaRamp()
{
    frameGamma = 1.0f;
    // The platform kept the outputs' own ramps, each at its own size, before it changed them.
    return PlatformRestoreGammaRamp();
}

void ApplyFrameGamma()
{
    if (frameGamma == 1.0f) return;
    GLint mode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &mode);
    if (mode != GL_RENDER) return;
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const int w = viewport[2], h = viewport[3];
    if (w <= 0 || h <= 0) return;
    // The display's way: each colour channel looked up in the ramp, its top 8 bits as an 8-bit
    // channel takes them. The frame is read, looked up and drawn back, exactly.
    static uint16_t rampFor[3 * 256];
    static float builtFor = 0;
    static unsigned char lut[3][256];
    if (builtFor != frameGamma) {
        BuildGammaRamp(frameGamma, rampFor);
        for (int c = 0; c < 3; c++)
            for (int k = 0; k < 256; k++) lut[c][k] = (unsigned char)(rampFor[256 * c + k] >> 8);
        builtFor = frameGamma;
    }
    static std::vector<unsigned char> frame;  // kept from frame to frame: no allocation per frame
    frame.resize((size_t)w * h * 4);

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(viewport[0], viewport[1], w, h, GL_BGRA_EXT, GL_UNSIGNED_BYTE, frame.data());
    for (size_t i = 0; i < frame.size(); i += 4) {
        frame[i] = lut[2][frame[i]];
        frame[i + 1] = lut[1][frame[i + 1]];
        frame[i + 2] = lut[0][frame[i + 2]];
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_ALPHA_TEST);
    // Drawn pixels are textured like any fragment: every unit the frame used is switched off.
    if (qglActiveTextureARB) {
        for (GLenum unit = GL_TEXTURE1_ARB; unit >= GL_TEXTURE0_ARB; unit--) {
            qglActiveTextureARB(unit);
            glDisable(GL_TEXTURE_2D);
        }
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    glPixelZoom(1, 1);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, w, 0, h, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glRasterPos2i(0, 0);
    glDrawBuffer(GL_BACK);
    glDrawPixels(w, h, GL_BGRA_EXT, GL_UNSIGNED_BYTE, frame.data());
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopClientAttrib();
    glPopAttrib();
}
