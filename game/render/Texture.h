// Texture.h -- textures from the game's BMP files, the GL extension check and the display's
// gamma ramp.
#pragma once
#include <cstdint>

// The display gamma exponent; 1.0 at start, within [0.6, 1.4] after every SetGamma.
extern float displayGamma;
// The exponent the frame itself is drawn with where the display takes no ramp; 1 where it does
// (the display then does the work), and before the first SetGamma.
extern float frameGamma;
// The display ramp in force when the game started (red, green, blue ramps of 256 entries, of
// the first output); filled by SaveGammaRamp during start-up. The platform keeps every output's
// own ramps, at their own sizes, and RestoreGammaRamp puts back those.
extern uint16_t oldGamma[3 * 256];

class MY_BITMAP;
class MipmapChain;

// Loads a BMP file into a new mipmapped texture in textures[slot], left bound to
// GL_TEXTURE_2D. A missing or unreadable file leaves the slot as it was and makes no texture.
void CreateTexture(unsigned int* textures, const char* fileName, int slot);
// The same of a picture already read (MY_BITMAP::Load, which needs no context and may run on
// another thread); an empty picture leaves the slot as it was and makes no texture. The levels
// below the picture's own come from chain where it holds them (MipmapChain::Build, which may run
// on another thread too), else they are made here; the texels are GLU's gluBuild2DMipmaps' either
// way, and a picture that GLU would scale first (a side not a power of two, or beyond the
// renderer's largest texture) is left to GLU.
void CreateTextureFrom(unsigned int* textures, MY_BITMAP& picture, int slot, const MipmapChain* chain = nullptr);

// true when name is one whole space-separated entry of the current context's extensions.
bool CheckExtension(const char* name);
// The same test on a given extension string (null or empty: false for every name).
bool CheckExtensionIn(const char* extensions, const char* name);

// The ramp of an exponent: entry k = trunc(pow(k / 256, gamma) x 65536), all three colours equal.
void BuildGammaRamp(float gamma, uint16_t ramp[3 * 256]);
// Clamps the exponent to [0.6, 1.4], stores it in displayGamma and sets the display's ramp;
// false when the display refuses it, and the frame is then drawn with it (frameGamma).
bool SetGamma(float value);
// Reads the display's ramp into oldGamma; false when the display has none.
bool SaveGammaRamp();
// Puts the outputs' own ramps back, exactly as they were before the first SetGamma, and ends
// the frame's own brightness; false when no ramp of the display was changed.
bool RestoreGammaRamp();
// Where the display takes no ramp: looks every pixel of the finished frame (the viewport of the
// back buffer) up in the ramp of frameGamma. Nothing at 1, nor in the picking pass.
void ApplyFrameGamma();
