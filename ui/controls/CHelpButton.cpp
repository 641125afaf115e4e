/*
 * Draws one stretched image and turns pointer moves into requests to the window's balloon. It
 * remembers nothing between moves, so each move inside sets and shows the balloon again and each
 * move outside asks to hide it, with the control's id telling the manager who asks.
 */
#include "CHelpButton.h"

#include "ControlFactory.h"
#include "AirBladderTypes.h"
#include "PaintManager.h"

namespace Pelk {
namespace {

// The balloon points at the button's left edge, this far below its top.
constexpr int kAnchorDrop = 25;

} // namespace

CHelpButton::CHelpButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible,
                         int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {
    m_imageStates = 1;
}

CHelpButton::~CHelpButton() = default;

void CHelpButton::DrawControl(HDC& hdc, CRect) {
    m_strip.Paint(hdc, 1, 0, [this](Gdiplus::Graphics& graphics, int, const CRect& sliceRect) {
        if (!m_image) return;
        const int width = static_cast<int>(m_image->GetWidth());
        const int height = static_cast<int>(m_image->GetHeight());
        graphics.DrawImage(m_image,
                           Gdiplus::Rect(sliceRect.left, sliceRect.top, sliceRect.Width(),
                                         sliceRect.Height()),
                           0, 0, width, height, Gdiplus::UnitPixel);
    });
}

int CHelpButton::OnControlMouseMove(UINT, CPoint point) {
    // Without a title the button neither shows nor hides the balloon.
    if (!m_enabled || m_title.IsEmpty() || !m_manager) return 0;
    if (!m_rect.PtInRect(point)) {
        m_manager->ShowAirBladder(SW_HIDE, static_cast<int>(m_id));
        return 0;
    }
    // Client coordinates at first: a button with top 100 points at y = 125, which the next line
    // turns into a screen position.
    POINT anchor{m_rect.left, m_rect.top + kAnchorDrop};
    if (HWND window = m_manager->GetPaintWnd()) ::ClientToScreen(window, &anchor);
    // Text and position go in before the balloon is shown, so it appears with this button's help.
    m_manager->SetAirBladderMsg(m_title.GetString(), anchor, AIRBLADDER_TYPE_BUTTON,
                                AIRBLADDER_MODE_LEFT);
    m_manager->ShowAirBladder(SW_SHOW, static_cast<int>(m_id));
    return 1;
}

} // namespace Pelk

PELK_REGISTER_CONTROL(CHelpButton, TitleVisibleEnabled)
