/*
 * Draws a push button's skin frame and icon at their own pixel size and steers the window's
 * balloon from mouse moves. A move goes to MButton first; when that answers nonzero,
 * SetAirBladderInfo reads the push state and shows or hides the balloon, which belongs to the
 * manager.
 */
#include "CImageButton.h"

#include "ButtonDrawing.h"
#include "ControlFactory.h"
#include "MAirBladder.h"
#include "PaintManager.h"

namespace Pelk {

CImageButton::CImageButton(MObject* parent, UINT id, CRect rect, const wchar_t* title,
                           int visible, int enabled)
    : MButton(parent, id, rect, title, visible, enabled) {}

CImageButton::~CImageButton() = default;

void CImageButton::DrawSlice(Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect) {
    const CSize frame = GetImageSize();
    ButtonDrawing::DrawFrameAtOwnSize(graphics, m_image, slice, frame.cx, frame.cy,
                                      sliceRect.left, sliceRect.top);
    if (!m_icon) return;
    const int x = sliceRect.left + (sliceRect.Width() - m_iconWidth) / 2 + 2;
    // With a slice 40 high and an icon 16 high, y is (40 - 16) / 2 - 4 = 8.
    const int y = (sliceRect.Height() - m_iconHeight) / 2 - 4;
    ButtonDrawing::DrawFrameAtOwnSize(graphics, m_icon, 0, m_iconWidth, m_iconHeight, x, y);
}

int CImageButton::OnControlMouseMove(UINT flags, CPoint point) {
    if (!MButton::OnControlMouseMove(flags, point)) return 0;
    SetAirBladderInfo();
    return 1;
}

void CImageButton::SetAirBladderInfo() {
    if (m_balloonMode == 0 || m_title.IsEmpty() || !m_manager) return;
    if (m_push.State() != ButtonDrawing::kHover) {
        if (MAirBladder* balloon = m_manager->GetAirBladder()) balloon->ShowWindow(SW_HIDE);
        return;
    }
    // The anchor is the middle of the button's side edge: top 10 and bottom 40 give y 25. It
    // starts in client coordinates and must become screen coordinates before the balloon gets it.
    POINT anchor{0, m_rect.top + (m_rect.bottom - m_rect.top) / 2};
    if (m_balloonMode == AIRBLADDER_MODE_RIGHT) anchor.x = m_rect.right;
    if (m_balloonMode == AIRBLADDER_MODE_LEFT) anchor.x = m_rect.left;
    if (HWND window = m_manager->GetPaintWnd()) ::ClientToScreen(window, &anchor);
    m_manager->SetAirBladderMsg(m_title.GetString(), anchor, AIRBLADDER_TYPE_BUTTON, m_balloonMode);
    if (MAirBladder* balloon = m_manager->GetAirBladder()) balloon->ShowWindow(SW_SHOW);
}

} // namespace Pelk

PELK_REGISTER_CONTROL(CImageButton, TitleVisibleEnabled)
