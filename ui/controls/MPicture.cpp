#include "MPicture.h"

#include "ControlFactory.h"

namespace Pelk {

MPicture::MPicture(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {
    m_imageStates = 1;
}

MPicture::~MPicture() { m_image = nullptr; }

void MPicture::MirrorImage() {
    m_image = m_owned.Image();
    m_imageWidth = m_owned.FrameWidth();
    m_imageHeight = m_owned.Height();
    if (m_image) m_imageStates = m_owned.States();
}

int MPicture::SetImage(const wchar_t* file, int states) {
    const bool loaded = m_owned.LoadFile(file, states);
    MirrorImage();
    UpdateControl(1, 0);
    return loaded ? 1 : 0;
}

int MPicture::SetImage(UINT resourceId, CString type, int states) {
    const bool loaded = m_owned.LoadResource(resourceId, type, states);
    MirrorImage();
    if (!loaded) return 0;
    UpdateControl(1, 0);
    return 1;
}

int MPicture::SetShowMode(enumShowMode mode, int corner) {
    if (mode == m_painter.mode && (mode != SHOW_MODE_NINE_GRID || corner == m_painter.corner)) {
        return 0;
    }
    m_painter.corner = corner;
    m_painter.mode = mode;
    UpdateControl(1, 0);
    return 1;
}

int MPicture::SetShowModeMID(int left, int top, int right, int bottom) {
    m_painter.marginLeft = left;
    m_painter.marginTop = top;
    m_painter.marginRight = right;
    m_painter.marginBottom = bottom;
    m_painter.mode = SHOW_MODE_NINE_GRID_MID;
    UpdateControl(1, 0);
    return 1;
}

void MPicture::DrawControl(HDC& hdc, CRect) {
    const int width = m_rect.Width();
    const int height = m_rect.Height();
    if (width <= 0 || height <= 0) return;
    if (!m_update || !m_memDC) {
        UpdateMemDC(hdc, width, height);
        if (!m_memDC) return;
        // The picture lies over what the window holds beneath it.
        ::BitBlt(m_memDC, 0, 0, width, height, hdc, m_rect.left, m_rect.top, SRCCOPY);
        Gdiplus::Graphics graphics(m_memDC);
        ShowModePainter painter = m_painter;
        painter.alignment = m_alignment;
        painter.vAlignment = m_vAlignment;
        painter.Draw(graphics, m_image, m_imageWidth, m_imageHeight, width, height);
    }
    ::BitBlt(hdc, m_rect.left, m_rect.top, width, height, m_memDC, 0, 0, SRCCOPY);
}

} // namespace Pelk

PELK_REGISTER_CONTROL(MPicture, VisibleEnabled)
