// HelpView.cpp -- the help page on its panel and the first start's hint, drawn with the
// overlay's font.
#include "effects/HelpView.h"

#include "core/Globals.h"
#include "core/GlyphSheet.h"
#include "effects/Overlay.h"
#include "render/OverlayLayout.h"

#include <cstring>

void DrawHelpPage(const HelpPage& page)
{
    const int w = g_rRect.right - g_rRect.left, h = g_rRect.bottom - g_rRect.top;
    DarkenFrame(0.75f);
    const HelpLayout l = LayOutHelp(page, w, h);
    DrawPanel(l.panelLeft, l.panelTop, l.panelRight, l.panelBottom);
    for (int i = 0; i < l.count; i++) {
        const HelpPiece& p = l.pieces[i];
        char text[kHelpPieceBytes + 1];
        std::memcpy(text, p.text, (size_t)p.length);
        text[p.length] = 0;
        DrawTextA(text, p.x, p.y, p.size, p.role == HELP_KEY ? kOverlayHover : kOverlayGrey);
    }
}

void DrawHelpHint(const char* text, float alpha)
{
    const int w = g_rRect.right - g_rRect.left, h = g_rRect.bottom - g_rRect.top;
    const HelpHintLayout l = LayOutHelpHint(w, h, GlyphCount(text));
    // The font's blend adds the colour by its brightness: a darker colour is a fainter text.
    const float a = alpha < 0 ? 0 : alpha > 1 ? 1 : alpha;
    const float colour[4] = {kOverlayHover[0] * a, kOverlayHover[1] * a, kOverlayHover[2] * a, 1};
    DrawTextA(text, l.x, l.y, l.size, colour);
}
