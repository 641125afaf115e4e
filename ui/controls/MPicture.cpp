/*
 * Shows a single picture, loaded from a file or a resource. m_owned holds the image, MirrorImage
 * passes it on to the inherited fields that DrawControl reads, and m_painter decides how it fills
 * the rectangle.
 */
#include "MPicture.h"

#include "ControlFactory.h"
#include "PictureBackdrop.h"

namespace Pelk {

MPicture::MPicture(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {
    m_imageStates = 1;
}

// m_owned is destroyed after this body but before the base class, so the base is left no pointer
// to a deleted image.
MPicture::~MPicture() { m_image = nullptr; }

void MPicture::MirrorImage() {
    m_owned.Mirror(m_image, m_imageWidth, m_imageHeight, m_imageStates);
}

int MPicture::SetImage(const wchar_t* file, int states) {
    const bool loaded = m_owned.LoadFile(file, states);
    MirrorImage();
    UpdateControl(1, 0);
    return loaded ? 1 : 0;
}

int MPicture::SetImage(UINT resourceId, CString type, int states) {
    const bool loaded = m_owned.LoadResource(resourceId, type, states);
    // Runs after a failed load too, so the inherited fields keep matching m_owned.
    MirrorImage();
    if (!loaded) return 0;
    UpdateControl(1, 0);
    return 1;
}

int MPicture::SetShowMode(enumShowMode mode, int corner) {
    if (!m_painter.ChangeMode(mode, corner)) return 0;
    UpdateControl(1, 0);
    return 1;
}

int MPicture::SetShowModeMID(int left, int top, int right, int bottom) {
    m_painter.SetMargins(left, top, right, bottom);
    UpdateControl(1, 0);
    return 1;
}

void MPicture::DrawControl(HDC& hdc, CRect) {
    const int width = m_rect.Width();
    const int height = m_rect.Height();
    if (width <= 0 || height <= 0) return;
    // With a null backdrop nothing is drawn anew and m_memDC is copied as it stands. The Graphics
    // object ends with this block, before GDI reads the pixels.
    if (const HDC backdrop = PictureBackdrop(*this, hdc, width, height)) {
        Gdiplus::Graphics graphics(backdrop);
        m_painter.DrawAligned(graphics, m_image, m_imageWidth, m_imageHeight, width, height,
                              m_alignment, m_vAlignment);
    }
    if (!m_memDC) return;
    ::BitBlt(hdc, m_rect.left, m_rect.top, width, height, m_memDC, 0, 0, SRCCOPY);
}

} // namespace Pelk

PELK_REGISTER_CONTROL(MPicture, VisibleEnabled)
