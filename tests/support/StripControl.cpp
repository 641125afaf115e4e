#include "StripControl.h"

StripControl::StripControl(Pelk::MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, nullptr, visible, enabled, 1) {}

void StripControl::SetState(int state) {
    if (state == m_state) return;
    m_state = state;
    UpdateControl(1, 0);
}

void StripControl::DrawControl(HDC& hdc, CRect) {
    const int width = m_rect.Width();
    const int height = m_rect.Height();
    if (!m_update) {
        UpdateMemDC(hdc, width, height);
        Gdiplus::Graphics graphics(m_memDC);
        graphics.Clear(Gdiplus::Color(255, 0, 0, 0));
        if (m_image) {
            graphics.DrawImage(m_image, Gdiplus::Rect(0, 0, width, height), m_state * m_imageWidth, 0,
                               m_imageWidth, m_imageHeight, Gdiplus::UnitPixel);
        }
    }
    BitBlt(hdc, m_rect.left, m_rect.top, width, height, m_memDC, 0, 0, SRCCOPY);
}
