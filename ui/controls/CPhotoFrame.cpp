/*
 * Paints a picture with a border over it from a cache of four columns, and turns mouse input into
 * the index of the column to show. The border and the picture are held by separate OwnedImage
 * members; the border is also mirrored into the base class's image fields, which DrawControl
 * reads. Mouse handlers change m_state and ask for a repaint, which copies another column without
 * composing the looks again while the cache is valid.
 */
#include "CPhotoFrame.h"

#include "ControlFactory.h"
#include "MRender.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

constexpr int kNormal = 0;
constexpr int kHover = 1;
constexpr int kPressed = 2;
constexpr int kColumns = 4;

} // namespace

CPhotoFrame::CPhotoFrame(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {
    m_imageStates = 1;
}

// The base fields point at the image m_border owns. m_border is destroyed before the base class,
// so the pointer is cleared first and the base destructor never sees a dangling one.
CPhotoFrame::~CPhotoFrame() { m_image = nullptr; }

void CPhotoFrame::MirrorBorder() {
    m_border.Mirror(m_image, m_imageWidth, m_imageHeight, m_imageStates);
}

int CPhotoFrame::SetImage(const wchar_t* file, int states) {
    const bool loaded = m_border.LoadFile(file, states);
    // Runs after a failed load too, so the base fields keep matching whatever m_border now holds.
    MirrorBorder();
    return loaded ? 1 : 0;
}

int CPhotoFrame::SetImage(UINT resourceId, CString type, int states) {
    const bool loaded = m_border.LoadResource(resourceId, type, states);
    MirrorBorder();
    return loaded ? 1 : 0;
}

int CPhotoFrame::SetPhotoFrame(const wchar_t* file, int states) {
    return m_picture.LoadFile(file, states) ? 1 : 0;
}

int CPhotoFrame::SetPhotoFrame(UINT resourceId, CString type, int states) {
    return m_picture.LoadResource(resourceId, type, states) ? 1 : 0;
}

int CPhotoFrame::SetShowMode(enumShowMode mode, int corner) {
    // The frame has no source-rectangle mode.
    if (mode == SHOW_MODE_SOURCE_RECT) return 0;
    if (!m_painter.ChangeMode(mode, corner)) return 0;
    UpdateControl(1, 0);
    return 1;
}

int CPhotoFrame::SetShowModeMID(int left, int top, int right, int bottom) {
    m_painter.SetMargins(left, top, right, bottom);
    UpdateControl(1, 0);
    return 1;
}

// The state picks the column: at width 80, pressed (2) copies from x 160. An empty rectangle, or a
// cache DC that cannot be made, draws nothing.
void CPhotoFrame::DrawControl(HDC& hdc, CRect) {
    const int width = m_rect.Width();
    const int height = m_rect.Height();
    if (width <= 0 || height <= 0) return;
    if (!m_update || !m_memDC) {
        UpdateMemDC(hdc, width * kColumns, height);
        if (!m_memDC) return;
        ::BitBlt(m_memDC, 0, 0, width, height, hdc, m_rect.left, m_rect.top, SRCCOPY);
        {
            Gdiplus::Graphics graphics(m_memDC);
            m_painter.DrawAligned(graphics, m_picture.Image(), m_picture.FrameWidth(),
                                  m_picture.Height(), width, height, m_alignment, m_vAlignment);
        }
        // Without a border the hovered and pressed looks are the picture
        // itself, never an undrawn column.
        for (int column = 1; column < kColumns; ++column) {
            ::BitBlt(m_memDC, column * width, 0, width, height, m_memDC, 0, 0, SRCCOPY);
        }
        if (m_image && m_imageWidth > 0 && m_imageHeight > 0) {
            Gdiplus::Graphics graphics(m_memDC);
            // Stops one column short: at width 80 the border goes to x 0, 80 and 160, and the
            // column at 240 stays the bare picture.
            for (int column = 0; column < kColumns - 1; ++column) {
                MRender::DrawImageFrame(graphics, m_image,
                                        CRect(column * width, 0, (column + 1) * width, height),
                                        m_imageWidth, 0, m_imageWidth, m_imageHeight,
                                        kBorderCorner);
            }
        }
    }
    ::BitBlt(hdc, m_rect.left, m_rect.top, width, height, m_memDC, m_state * width, 0, SRCCOPY);
}

int CPhotoFrame::ShowStateChange(int before) {
    if (m_state == before) return 0;
    UpdateControl(0, 0);
    return 1;
}

int CPhotoFrame::OnControlMouseMove(UINT, CPoint point) {
    // While pressed, moves are ignored, so dragging off the frame keeps the pressed look until the
    // release decides.
    if (!m_enabled || m_state == kPressed) return 0;
    const int before = m_state;
    m_state = m_rect.PtInRect(point) ? kHover : kNormal;
    return ShowStateChange(before);
}

int CPhotoFrame::OnControlLButtonDown(UINT, CPoint point) {
    if (!m_enabled || !m_rect.PtInRect(point)) return 0;
    const int before = m_state;
    m_state = kPressed;
    // Sent after the state is stored, so a handler asking GetState gets pressed. A second press
    // without a release reports again, though the method then answers 0.
    SendMessageW(NOTIFY_PRESSED, 0, 0);
    return ShowStateChange(before);
}

int CPhotoFrame::OnControlLButtonUp(UINT, CPoint point) {
    if (!m_enabled) return 0;
    const int before = m_state;
    bool clicked = false;
    if (m_rect.PtInRect(point)) {
        clicked = before == kPressed;
        m_state = kHover;
    } else {
        m_state = kNormal;
    }
    // A release after a press always passes this test, because the new state is hover or normal. A
    // release inside with no press before it can turn normal into hover but is no click.
    if (m_state == before) return 0;
    UpdateControl(0, 0);
    // The click goes out last, when the state and the repaint request are already done.
    if (clicked) SendMessageW(NOTIFY_CLICKED, 0, 0);
    return 1;
}

} // namespace Pelk

PELK_REGISTER_CONTROL(CPhotoFrame, VisibleEnabled)
