/*
 * Paints a text control as one slice: an opaque fill with its optional frame, then the title over
 * it. The setters only change the stored fill and ask for an update; the next paint reads it.
 */
#include "CTextArea.h"

#include <memory>

#include "ButtonDrawing.h"

namespace Pelk {

CTextArea::CTextArea(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible,
                     int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {}

CTextArea::~CTextArea() = default;

void CTextArea::SetTransparent(int start, int end, COLORREF fill) {
    m_fill.startTransparency = start;
    m_fill.endTransparency = end;
    m_fill.fill = fill;
    UpdateControl(1, 0);
}

void CTextArea::SetFrame(int frame, Gdiplus::Color colour, int) {
    m_fill.frame = frame;
    m_fill.frameColour = colour;
    UpdateControl(1, 0);
}

void CTextArea::DrawControl(HDC& hdc, CRect) {
    m_strip.Paint(hdc, 1, 0, [this](Gdiplus::Graphics& graphics, int, const CRect& rect) {
        Render(graphics, rect);
    });
}

void CTextArea::Render(Gdiplus::Graphics& graphics, const CRect& rect) {
    // GDI+ may still hold queued drawing, so it is flushed before plain GDI draws on the same
    // surface. The graphics object is unusable until ReleaseHDC, so the title must wait.
    graphics.Flush(Gdiplus::FlushIntentionSync);
    HDC cache = graphics.GetHDC();
    m_fill.DrawOpaque(cache, rect);
    graphics.ReleaseHDC(cache);
    ButtonDrawing::DrawCentredTitle(graphics, *this, m_title, rect, ButtonDrawing::kNormal);
}

} // namespace Pelk
