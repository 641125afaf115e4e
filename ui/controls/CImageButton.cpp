#include "CImageButton.h"

#include "ButtonDrawing.h"
#include "ControlFactory.h"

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
    const int y = (sliceRect.Height() - m_iconHeight) / 2 - 4;
    ButtonDrawing::DrawFrameAtOwnSize(graphics, m_icon, 0, m_iconWidth, m_iconHeight, x, y);
}

} // namespace Pelk

PELK_REGISTER_CONTROL(CImageButton, TitleVisibleEnabled)
