/*
 * Renders an AreaFill as a one-slice control: the setters change the fill's fields and ask for a
 * new rendering, and DrawControl lets the fill draw with GDI into the strip's cache.
 */
#include "CArea.h"

#include "ControlFactory.h"

namespace Pelk {

CArea::CArea(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControl(parent, id, rect, visible, enabled, 1) {}

CArea::~CArea() = default;

void CArea::SetTransparent(int start, int end, COLORREF fill) {
    m_fill.startTransparency = start;
    m_fill.endTransparency = end;
    m_fill.fill = fill;
    UpdateControl(1, 0);
}

void CArea::SetFrame(int frame, Gdiplus::Color colour, int) {
    m_fill.frame = frame;
    m_fill.frameColour = colour;
    UpdateControl(1, 0);
}

void CArea::DrawControl(HDC& hdc, CRect) {
    m_strip.Paint(hdc, 1, 0, [this](Gdiplus::Graphics& graphics, int, const CRect& rect) {
        // The fade blends with GDI: hand the cache over from GDI+.
        graphics.Flush(Gdiplus::FlushIntentionSync);
        // Between GetHDC and ReleaseHDC the Graphics object must not be used, so all drawing here
        // goes through the HDC, and the release has to follow on every path.
        HDC cache = graphics.GetHDC();
        m_fill.Draw(cache, rect);
        graphics.ReleaseHDC(cache);
    });
}

} // namespace Pelk

PELK_REGISTER_CONTROL(CArea, VisibleEnabled)
