/*
 * Paints a rectangle either as a solid area, with a one-pixel frame if asked, or as a fade between
 * two transparencies. IsOpaque decides: the solid way fills directly into the device context,
 * while the fade builds a temporary image in the fill colour and passes it to MRender with the
 * transparencies.
 */
#include "AreaFill.h"

#include "MRender.h"

namespace Pelk {
namespace {

Gdiplus::Color Opaque(COLORREF colour) {
    return Gdiplus::Color(255, GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

void FillRect(Gdiplus::Graphics& graphics, const Gdiplus::Color& colour, const CRect& rect) {
    // Skips empty and inverted rectangles: a frame one pixel wide leaves an inner width of -1.
    if (rect.Width() <= 0 || rect.Height() <= 0) return;
    Gdiplus::SolidBrush brush(colour);
    graphics.FillRectangle(&brush, rect.left, rect.top, rect.Width(), rect.Height());
}

// A 32-bit image of width x height filled with colour at full alpha, so the
// blend keeps the window's picture opaque.
class SolidImage {
public:
    SolidImage(HDC like, int width, int height, const Gdiplus::Color& colour) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        // A negative height makes the rows run from top to bottom.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* pixels = nullptr;
        m_dc = ::CreateCompatibleDC(like);
        m_bitmap = ::CreateDIBSection(like, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        // Dc() then returns null, and the destructor frees whichever of the two exists.
        if (!m_dc || !m_bitmap) return;
        m_previous = ::SelectObject(m_dc, m_bitmap);
        Gdiplus::Graphics graphics(m_dc);
        FillRect(graphics, colour, CRect(0, 0, width, height));
    }
    ~SolidImage() {
        // The bitmap must be selected out of the context before it can be deleted.
        if (m_dc && m_previous) ::SelectObject(m_dc, m_previous);
        if (m_dc) ::DeleteDC(m_dc);
        if (m_bitmap) ::DeleteObject(m_bitmap);
    }
    SolidImage(const SolidImage&) = delete;
    SolidImage& operator=(const SolidImage&) = delete;

    HDC Dc() { return m_dc && m_bitmap ? m_dc : nullptr; }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
};

} // namespace

void AreaFill::Draw(HDC dc, const CRect& rect) const {
    if (IsOpaque()) {
        DrawOpaque(dc, rect);
    } else {
        DrawFade(dc, rect);
    }
}

void AreaFill::DrawOpaque(HDC dc, const CRect& rect) const {
    Gdiplus::Graphics graphics(dc);
    // Replaces the pixels instead of blending, whatever alpha frameColour has.
    graphics.SetCompositingMode(Gdiplus::CompositingModeSourceCopy);
    if (frame) {
        // The frame is what remains visible once the inner fill covers the rest.
        FillRect(graphics, frameColour, rect);
        CRect inner = rect;
        inner.DeflateRect(1, 1);
        FillRect(graphics, Opaque(fill), inner);
    } else {
        FillRect(graphics, Opaque(fill), rect);
    }
}

void AreaFill::DrawFade(HDC dc, const CRect& rect) const {
    // Any other direction draws nothing.
    if (direction != 0 && direction != 1) return;
    const int width = rect.Width();
    const int height = rect.Height();
    if (width <= 0 || height <= 0) return;
    // Owns the source context, so it must live until the transition is drawn.
    SolidImage tint(dc, width, height, Opaque(fill));
    HDC source = tint.Dc();
    if (!source) return;
    HDC target = dc;
    const CRect sourceRect(0, 0, width, height);
    if (direction == 1) {
        MRender::DrawVerticalTransition(target, source, rect, sourceRect, startTransparency,
                                        endTransparency);
    } else {
        MRender::DrawHorizontalTransition(target, source, rect, sourceRect, startTransparency,
                                          endTransparency);
    }
}

} // namespace Pelk
