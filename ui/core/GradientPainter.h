#pragma once

#include <windows.h>
#include <gdiplus.h>

namespace Pelk {

using AlphaBlendProc = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, BLENDFUNCTION);
using GradientFillProc = BOOL(WINAPI*)(HDC, PTRIVERTEX, ULONG, PVOID, ULONG, ULONG);

// Draws the two-colour gradients of MRender::DrawGradient. It uses the
// system's GradientFill and AlphaBlend when it is given them; without
// GradientFill it fills colour bands, without AlphaBlend it blends in software.
class GradientPainter {
public:
    GradientPainter(AlphaBlendProc alphaBlend, GradientFillProc gradientFill);

    // The painter over msimg32's routines, looked up by name on first use.
    static const GradientPainter& System();

    // First colour at the top (vertical) or left, second at the other edge,
    // blended onto dc at the mean of the two alphas.
    void Paint(HDC dc, const RECT& rect, Gdiplus::ARGB first, Gdiplus::ARGB second, bool vertical,
               int steps) const;

private:
    void drawOpaque(HDC dc, const RECT& area, Gdiplus::ARGB first, Gdiplus::ARGB second,
                    bool vertical, int steps) const;
    void fillSmooth(HDC dc, const RECT& area, Gdiplus::ARGB first, Gdiplus::ARGB second,
                    bool vertical) const;
    static void fillBands(HDC dc, const RECT& area, Gdiplus::ARGB first, Gdiplus::ARGB second,
                          bool vertical, int steps);

    AlphaBlendProc m_alphaBlend;
    GradientFillProc m_gradientFill;
};

} // namespace Pelk
