/*
 * Paints a title with GDI+ into a memory bitmap and copies that bitmap to the control's place on
 * the target. DrawControl clears the background and calls PaintText, which needs both a font
 * family and a text brush and can also be called alone on another graphics.
 */
#include "LabelControl.h"

namespace {
// A value that is neither centre nor farEnd gives the near edge, so 0 means left or top here.
Gdiplus::StringAlignment AlignmentOf(UINT value, UINT centre, UINT farEnd) {
    if (value == centre) return Gdiplus::StringAlignmentCenter;
    if (value == farEnd) return Gdiplus::StringAlignmentFar;
    return Gdiplus::StringAlignmentNear;
}
} // namespace

LabelControl::LabelControl(Pelk::MObject* parent, UINT id, CRect rect, const wchar_t* title,
                           int visible)
    : MControlFont(parent, id, rect, title, visible, 1, 1) {
    m_textColor = Gdiplus::Color(255, 20, 20, 20);
    SetTextColor(m_textColor);
}

void LabelControl::PaintText(Gdiplus::Graphics& graphics, const Gdiplus::RectF& box) {
    Gdiplus::FontFamily* family = GetFontFamily(m_fontName);
    // Noted before the early return, so HadFont answers false after a draw that found no family.
    m_hadFont = family != nullptr;
    if (!family || !m_textBrush) return;
    Gdiplus::Font font(family, static_cast<Gdiplus::REAL>(m_fontSize), m_fontStyle, Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    format.SetAlignment(AlignmentOf(m_alignment, 1, 2));
    format.SetLineAlignment(AlignmentOf(m_vAlignment, 4, 8));
    graphics.SetTextRenderingHint(m_renderingHint);
    graphics.DrawString(m_title.GetString(), -1, &font, box, &format, m_textBrush);
}

void LabelControl::DrawControl(HDC& hdc, CRect) {
    const int width = m_rect.Width();
    const int height = m_rect.Height();
    // With m_update set, the bitmap from an earlier draw is copied again without repainting.
    if (!m_update) {
        UpdateMemDC(hdc, width, height);
        Gdiplus::Graphics graphics(m_memDC);
        graphics.Clear(m_background);
        PaintText(graphics, Gdiplus::RectF(0, 0, static_cast<Gdiplus::REAL>(width),
                                          static_cast<Gdiplus::REAL>(height)));
    }
    BitBlt(hdc, m_rect.left, m_rect.top, width, height, m_memDC, 0, 0, SRCCOPY);
}
