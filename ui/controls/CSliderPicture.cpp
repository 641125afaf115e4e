/*
 * Plays a timed wipe that slides a picture into its rectangle and then hides the control. SetRun
 * sets the start and end positions, OnControlTimer moves m_position towards m_end and invalidates
 * the rectangle, and DrawControl composes the picture and copies the part revealed so far. The
 * tick clears m_running at the end, and the paint that follows reads this as the signal to hide.
 * The picture must be visible for the ticks to move the wipe.
 */
#include "CSliderPicture.h"

#include <algorithm>

#include "ControlFactory.h"
#include "MRender.h"
#include "PictureBackdrop.h"

namespace Pelk {

CSliderPicture::CSliderPicture(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {
    m_runTimer = 1;
    m_imageStates = 1;
    m_running = 0;
}

// Cleared before m_owned is destroyed, so that the base destructor, which runs last, finds no
// image pointer.
CSliderPicture::~CSliderPicture() { m_image = nullptr; }

// The base would take the window's defaults; the wipe keeps its own.
void CSliderPicture::InitControl(PaintManager*) {}

void CSliderPicture::MirrorImage() {
    m_owned.Mirror(m_image, m_imageWidth, m_imageHeight, m_imageStates);
}

int CSliderPicture::SetImage(const wchar_t* file, int states) {
    const bool loaded = m_owned.LoadFile(file, states);
    // Done after a failed load too, so that the base's image fields follow whatever m_owned holds
    // now.
    MirrorImage();
    return loaded ? 1 : 0;
}

int CSliderPicture::SetImage(UINT resourceId, CString type, int states) {
    const bool loaded = m_owned.LoadResource(resourceId, type, states);
    MirrorImage();
    return loaded ? 1 : 0;
}

int CSliderPicture::SetShowMode(enumShowMode mode, int corner) {
    if (mode == SHOW_MODE_SOURCE_RECT) return 0;
    if (!m_painter.ChangeMode(mode, corner)) return 0;
    UpdateControl(1, 0);
    return 1;
}

int CSliderPicture::SetShowModeMID(int left, int top, int right, int bottom) {
    m_painter.SetMargins(left, top, right, bottom);
    UpdateControl(1, 0);
    return 1;
}

int CSliderPicture::SetRun(int run, SLIDER_MODE mode) {
    if (!m_enabled) return m_running;
    const int before = m_running;
    m_running = run;
    m_wipeMode = mode;
    // A call during a running wipe starts it over from the first position. The running flag is
    // then unchanged, so no repaint is asked for here and the next tick shows the restart.
    m_tickCount = 0;
    switch (mode) {
    case SLIDER_LEFT_TO_RIGHT:
        // This direction counts from 0 within the picture, while the other two use window
        // coordinates. For a rectangle from x 20 to 220 it runs from 0 to 200, and right to left
        // runs from 220 down to 20. PaintRevealed relies on the same difference.
        m_position = 0;
        m_end = m_rect.Width();
        break;
    case SLIDER_TOP_TO_BOTTOM:
        m_position = m_rect.top;
        m_end = m_rect.bottom;
        break;
    case SLIDER_RIGHT_TO_LEFT:
        m_position = m_rect.right;
        m_end = m_rect.left;
        break;
    }
    if (m_visible && m_running != before) UpdateControl(1, 0);
    return m_running;
}

int CSliderPicture::Step() const {
    const int size = m_wipeMode == SLIDER_TOP_TO_BOTTOM ? m_rect.Height() : m_rect.Width();
    return std::max(1, size / 100);
}

int CSliderPicture::OnControlTimer() {
    if (!m_running || !m_visible) return 0;
    if (++m_tickCount < m_ticksPerStep) return 0;
    bool finished = false;
    switch (m_wipeMode) {
    case SLIDER_LEFT_TO_RIGHT:
    case SLIDER_TOP_TO_BOTTOM:
        m_position += Step();
        finished = m_position >= m_end;
        break;
    case SLIDER_RIGHT_TO_LEFT:
        m_position -= Step();
        finished = m_position <= m_end;
        break;
    }
    m_tickCount = 0;
    // Must come before the invalidation, so that the paint it causes sees the wipe as over and
    // hides the picture.
    if (finished) m_running = 0;
    // Only the window is invalidated: the tick thread touches no list.
    InvalidateRect(&m_rect, 0);
    return 1;
}

void CSliderPicture::PaintRevealed(HDC& hdc) const {
    const int left = m_rect.left;
    const int top = m_rect.top;
    const int width = m_rect.Width();
    const int height = m_rect.Height();
    // Read once, because the timer thread may move it during the paint; the copied part and the
    // filled rest must meet at the same edge.
    const int position = m_position;
    HDC target = hdc;
    switch (m_wipeMode) {
    case SLIDER_LEFT_TO_RIGHT: {
        // The last step can overshoot: a width of 350 steps by 3 and ends at 351, which is cut to
        // 350 here. With width 200 and position 50, source columns 150 to 199 land at the left
        // edge, so the picture slides in with its right side leading.
        const int shown = std::clamp(position, 0, width);
        ::BitBlt(target, left, top, shown, height, m_memDC, width - shown, 0, SRCCOPY);
        const RECT rest{left + shown, top, left + width, top + height};
        ::SetBkColor(target, kUncovered);
        ::ExtTextOutW(target, 0, 0, ETO_OPAQUE, &rest, L"", 0, nullptr);
        break;
    }
    case SLIDER_TOP_TO_BOTTOM: {
        const int shown = std::clamp(position - top, 0, height);
        ::BitBlt(target, left, top, width, shown, m_memDC, 0, height - shown, SRCCOPY);
        const RECT rest{left, top + shown, left + width, top + height};
        ::SetBkColor(target, kUncovered);
        ::ExtTextOutW(target, 0, 0, ETO_OPAQUE, &rest, L"", 0, nullptr);
        break;
    }
    case SLIDER_RIGHT_TO_LEFT: {
        // Here the picture's left side leads: its first column is drawn at the wipe position and
        // the area before it is filled.
        const int from = std::clamp(position, left, left + width);
        ::BitBlt(target, from, top, left + width - from, height, m_memDC, 0, 0, SRCCOPY);
        MRender::FillSolidRect(target, left, top, from - left, height, kUncovered);
        break;
    }
    }
}

void CSliderPicture::DrawControl(HDC& hdc, CRect) {
    const int width = m_rect.Width();
    const int height = m_rect.Height();
    if (width <= 0 || height <= 0) return;
    // Without a backdrop DC nothing is composed, and the copy below uses what m_memDC already
    // holds. The Graphics ends with this block, before that copy.
    if (const HDC backdrop = PictureBackdrop(*this, hdc, width, height)) {
        Gdiplus::Graphics graphics(backdrop);
        m_painter.DrawAligned(graphics, m_image, m_imageWidth, m_imageHeight, width, height,
                              m_alignment, m_vAlignment);
    }
    if (!m_memDC) return;
    PaintRevealed(hdc);
    // Shown only while a wipe runs: the last step's paint is its last.
    if (!m_running && m_visible) {
        SetControlVisible(0);
        UpdateControl(1, 1);
    }
}

} // namespace Pelk

PELK_REGISTER_CONTROL(CSliderPicture, VisibleEnabled)
