// Texture.cpp -- textures from BMP files, the extension check and the display gamma ramp.
#include "render/Texture.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>

#include <cmath>
#include <cstring>

#include "platform/Platform.h"
#include "render/Bitmap.h"

float displayGamma = 1.0f;
uint16_t oldGamma[3 * 256];
static bool oldGammaRead;  // oldGamma holds the display's ramp (never restore an unread one)

void CreateTexture(unsigned int* textures, const char* fileName, int slot)
{
    if (!fileName || !textures) return;
    MY_BITMAP bitmap;
    if (!bitmap.Load(fileName)) return;
    glGenTextures(1, &textures[slot]);
    glBindTexture(GL_TEXTURE_2D, textures[slot]);
    // Rows in the store are padded to 4 bytes; make sure the unpacking agrees.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    GLenum format = bitmap.bytesPerPixel == 3 ? GL_BGR_EXT : GL_BGRA_EXT;
    gluBuild2DMipmaps(GL_TEXTURE_2D, bitmap.bytesPerPixel, bitmap.width, bitmap.height, format, GL_UNSIGNED_BYTE,
                      bitmap.GetLinePtr(0));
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
    return PlatformSetGammaRamp(ramp);
}

bool SaveGammaRamp()
{
    oldGammaRead = PlatformGetGammaRamp(oldGamma);
    return oldGammaRead;
}

bool RestoreGammaRamp()
{
    if (!oldGammaRead) return false;
    return PlatformSetGammaRamp(oldGamma);
}
