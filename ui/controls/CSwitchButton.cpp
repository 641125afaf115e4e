/*
 * Draws a two-way switch from two picture strips and flips it on a full click. m_check chooses the
 * strip and m_state the frame in it, so the mouse handlers change the look without touching the
 * value until the button is released. A click reports the new value through NOTIFY_CLICKED, while
 * SetCheck changes it silently.
 */
#include "CSwitchButton.h"

#include "ButtonDrawing.h"
#include "ControlFactory.h"
#include "IconStrip.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

constexpr int kSlices = 4;
constexpr int kNormal = 0;
constexpr int kHover = 1;
constexpr int kDisabled = 3;

} // namespace

CSwitchButton::CSwitchButton(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {
    m_tabStop = 1;
    m_vAlignment = 4;
    m_image = nullptr;
    m_state = RestingState();
}

CSwitchButton::~CSwitchButton() {
    delete m_onImage;
    delete m_offImage;
}

int CSwitchButton::RestingState() const { return m_enabled ? kNormal : kDisabled; }

int CSwitchButton::SetImage(const wchar_t* onFile, const wchar_t* offFile, int states) {
    // Refused before anything is loaded or freed, so the present pictures stay in use.
    if (states < 1) return 0;
    const IconStrip on = IconStrip::Load(onFile, states);
    const IconStrip off = IconStrip::Load(offFile, states);
    // Both strips are this object's own: the old ones are freed here and the last ones in the
    // destructor. No repaint is requested.
    delete m_onImage;
    delete m_offImage;
    m_onImage = on.image;
    m_onWidth = on.frameWidth;
    m_onHeight = on.height;
    m_offImage = off.image;
    m_offWidth = off.frameWidth;
    m_offHeight = off.height;
    m_imageStates = states;
    return 1;
}

int CSwitchButton::SetCheck(int check) {
    const bool changed = check != m_check;
    m_check = check;
    // A disabled switch keeps its disabled look.
    m_state = RestingState();
    if (changed) UpdateControl(1, 0);
    return m_check;
}

void CSwitchButton::DrawControl(HDC& hdc, CRect) {
    m_strip.Paint(hdc, kSlices, m_state,
                  [this](Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect) {
                      DrawSlice(graphics, slice, sliceRect);
                  });
}

void CSwitchButton::DrawSlice(Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect) {
    Gdiplus::Image* image = m_check ? m_onImage : m_offImage;
    const int width = m_check ? m_onWidth : m_offWidth;
    const int height = m_check ? m_onHeight : m_offHeight;
    // Centres the picture vertically: one 24 high in a slice of 40 starts at y 8. A picture taller
    // than the slice gets a negative y and sticks out equally at both ends.
    const int y = (sliceRect.Height() - height) / 2;
    ButtonDrawing::DrawFrameAtOwnSize(graphics, image, slice, width, height, sliceRect.left, y);
}

void CSwitchButton::SetControlEnabled(int enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    m_state = RestingState();
    UpdateControl(0, 0);
}

int CSwitchButton::OnControlMouseMove(UINT, CPoint point) {
    // While the button is held, moves are ignored and the pressed look stays even outside the
    // switch; the release settles it.
    if (!m_enabled || m_pressing) return 0;
    const int state = m_rect.PtInRect(point) ? kHover : kNormal;
    if (state == m_state) return 0;
    m_state = state;
    UpdateControl(0, 0);
    return 1;
}

int CSwitchButton::OnControlLButtonDown(UINT, CPoint point) {
    if (!m_enabled || !m_rect.PtInRect(point)) return 0;
    // Set before the early return below, because the pointer is usually over the switch already
    // and the hover frame needs no change. The release flips only when this flag is set.
    m_pressing = 1;
    if (m_state == kHover) return 0;
    m_state = kHover;
    UpdateControl(1, 0);
    return 1;
}

int CSwitchButton::OnControlLButtonUp(UINT, CPoint point) {
    const int wasPressing = m_pressing;
    // Cleared even when the switch was disabled during the press, so that a later release cannot
    // count as the end of an old click.
    m_pressing = 0;
    if (!m_enabled) return 0;
    const int before = m_state;
    bool flipped = false;
    if (!m_rect.PtInRect(point)) {
        m_state = kNormal;
    } else if (wasPressing) {
        // A release inside flips only if the press began inside too; dragging in from elsewhere
        // changes nothing. The new value is stored before it is sent.
        m_check = m_check ? 0 : 1;
        flipped = true;
        SendMessageW(NOTIFY_CLICKED, 0, m_check);
    }
    if (flipped) {
        UpdateControl(1, 0);
        return 1;
    }
    if (m_state != before) {
        UpdateControl(0, 0);
        return 1;
    }
    return 0;
}

// Keys do not flip the switch, although it is a tab stop.
int CSwitchButton::OnControlKeyDown(UINT, UINT, UINT) { return 0; }

} // namespace Pelk

PELK_REGISTER_CONTROL(CSwitchButton, VisibleEnabled)
