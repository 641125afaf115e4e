/*
 * Shows one frame of a skin strip, chosen by the state, from a cached image that holds all the
 * states side by side.
 */
#include "StripControl.h"

StripControl::StripControl(Pelk::MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, nullptr, visible, enabled, 1) {}

void StripControl::SetState(int state) {
    if (state == m_state) return;
    m_state = state;
    // Every state is in the cached image already: only the copy changes.
    UpdateControl(0, 0);
}

void StripControl::DrawControl(HDC& hdc, CRect) {
    DrawCachedFrame(hdc, m_state, m_imageStates, [this](HDC cache, int width, int height) {
        ++m_cacheRenders;
        if (!m_image) return;
        Gdiplus::Graphics graphics(cache);
        for (int state = 0; state < m_imageStates; ++state) {
            // Each state is scaled by itself: with 20-pixel frames shown 30 wide, state 2 goes
            // from x = 40 to x = 60.
            graphics.DrawImage(m_image, Gdiplus::Rect(state * width, 0, width, height),
                               state * m_imageWidth, 0, m_imageWidth, m_imageHeight,
                               Gdiplus::UnitPixel);
        }
    });
}
