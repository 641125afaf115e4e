/*
 * Paints a two-colour gradient by drawing it opaque and, when the colours are translucent,
 * blending that result onto the target. Paint picks the route by the mean alpha: an opaque
 * gradient goes straight to the target DC, and a translucent one goes through a temporary canvas.
 * On both routes drawOpaque chooses between the system's smooth fill and colour bands, depending
 * on whether a GradientFill routine was supplied.
 */
#include "GradientPainter.h"

#include "MemoryCanvas.h"
#include "SoftAlphaBlend.h"

namespace Pelk {

namespace {

inline int red(Gdiplus::ARGB c) { return (c >> 16) & 0xFF; }
inline int green(Gdiplus::ARGB c) { return (c >> 8) & 0xFF; }
inline int blue(Gdiplus::ARGB c) { return c & 0xFF; }
inline int alpha(Gdiplus::ARGB c) { return (c >> 24) & 0xFF; }

// The band count for a requested number of steps, as a power of two.
int bandShift(int steps) {
    // Rounds down to a power of two between 2 and 64 bands: 20 steps give shift 4, so 16 bands.
    // Fewer than 4 steps, zero and negative included, give 2.
    if (steps >= 64) return 6;
    if (steps >= 32) return 5;
    if (steps >= 16) return 4;
    if (steps >= 8) return 3;
    if (steps >= 4) return 2;
    return 1;
}

// TRIVERTEX channels have 16 bits, with the 8-bit value in the high byte, so 0x80 becomes 0x8000.
// The colour's own alpha is dropped here because Paint applies it to the gradient as a whole.
TRIVERTEX vertex(LONG x, LONG y, Gdiplus::ARGB color) {
    TRIVERTEX v = {};
    v.x = x;
    v.y = y;
    v.Red = static_cast<COLOR16>(red(color) << 8);
    v.Green = static_cast<COLOR16>(green(color) << 8);
    v.Blue = static_cast<COLOR16>(blue(color) << 8);
    v.Alpha = 0xFF00;
    return v;
}

template <typename Proc>
Proc systemProc(const char* name) {
    // Finds the library only if the process has already loaded it. Otherwise the result is null
    // and the constructor's fallbacks apply.
    HMODULE module = GetModuleHandleW(L"msimg32.dll");
    return module ? reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

} // namespace

GradientPainter::GradientPainter(AlphaBlendProc alphaBlend, GradientFillProc gradientFill)
    : m_alphaBlend(alphaBlend ? alphaBlend : &SoftAlphaBlend), m_gradientFill(gradientFill) {}

const GradientPainter& GradientPainter::System() {
    // Built once, so the routines found, or their absence, hold for the rest of the process.
    static const GradientPainter painter(systemProc<AlphaBlendProc>("AlphaBlend"),
                                         systemProc<GradientFillProc>("GradientFill"));
    return painter;
}

void GradientPainter::Paint(HDC dc, const RECT& rect, Gdiplus::ARGB first, Gdiplus::ARGB second,
                            bool vertical, int steps) const {
    // The mean is rounded down: alphas 0 and 1 give 0 and draw nothing, while 255 and 254 give 254
    // and take the blended route.
    const int opacity = (alpha(first) + alpha(second)) / 2;
    if (opacity == 0) return;
    if (opacity == 255) {
        drawOpaque(dc, rect, first, second, vertical, steps);
        return;
    }

    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    MemoryCanvas canvas(dc, width, height);
    if (!canvas.IsValid()) return;
    drawOpaque(canvas.Dc(), RECT{0, 0, width, height}, first, second, vertical, steps);
    // The gradient itself is opaque; its transparency is the constant alpha
    // below. GDI leaves the alpha bytes of what it fills at 0.
    DWORD* pixels = canvas.Pixels();
    // The blend below reads these alpha bytes and expects premultiplied colours. At 255 the
    // colours already count as premultiplied, and opacity alone scales them.
    for (int i = 0, count = canvas.PixelCount(); i < count; ++i) pixels[i] |= 0xFF000000;

    BLENDFUNCTION blend = {AC_SRC_OVER, 0, static_cast<BYTE>(opacity), AC_SRC_ALPHA};
    m_alphaBlend(dc, rect.left, rect.top, width, height, canvas.Dc(), 0, 0, width, height, blend);
}

void GradientPainter::drawOpaque(HDC dc, const RECT& area, Gdiplus::ARGB first,
                                 Gdiplus::ARGB second, bool vertical, int steps) const {
    // steps matters only to the bands; the smooth fill ignores it.
    if (m_gradientFill)
        fillSmooth(dc, area, first, second, vertical);
    else
        fillBands(dc, area, first, second, vertical, steps);
}

void GradientPainter::fillSmooth(HDC dc, const RECT& area, Gdiplus::ARGB first,
                                 Gdiplus::ARGB second, bool vertical) const {
    TRIVERTEX vertices[2] = {vertex(area.left, area.top, first), vertex(area.right, area.bottom, second)};
    // The mesh names its corners by index into vertices: 0 is the upper left and 1 the lower
    // right.
    GRADIENT_RECT mesh = {0, 1};
    m_gradientFill(dc, vertices, 2, &mesh, 1, vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
}

// Band 0 lies at the bottom (or right) edge in the second colour; each band
// further in moves one step toward the first colour.
void GradientPainter::fillBands(HDC dc, const RECT& area, Gdiplus::ARGB first, Gdiplus::ARGB second,
                                bool vertical, int steps) {
    const int shift = bandShift(steps);
    const int bands = 1 << shift;
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    Gdiplus::Graphics graphics(dc);
    for (int i = 0; i < bands; ++i) {
        // Weights the two colours in proportion to i. With 4 bands, a = 255 and b = 0, the bands
        // get 0, 63, 127 and 191: the second colour appears unmixed, the first does not.
        auto mix = [&](int a, int b) { return static_cast<BYTE>((b * (bands - i) + a * i) >> shift); };
        Gdiplus::SolidBrush brush(Gdiplus::Color(255, mix(red(first), red(second)),
                                                 mix(green(first), green(second)),
                                                 mix(blue(first), blue(second))));
        Gdiplus::Rect band;
        if (vertical) {
            // Both edges use the same rounding, so neighbouring bands share an edge without gap or
            // overlap. A height of 10 in 4 bands puts the edges 0, 2, 5, 7 and 10 pixels above the
            // bottom.
            int top = area.bottom - (((i + 1) * height) >> shift);
            int bottom = area.bottom - ((i * height) >> shift);
            band = Gdiplus::Rect(area.left, top, width, bottom - top);
        } else {
            int left = area.right - (((i + 1) * width) >> shift);
            int right = area.right - ((i * width) >> shift);
            band = Gdiplus::Rect(left, area.top, right - left, height);
        }
        // An area with fewer pixels than bands leaves some bands empty, and these are skipped.
        if (band.Width > 0 && band.Height > 0) graphics.FillRectangle(&brush, band);
    }
}

} // namespace Pelk
