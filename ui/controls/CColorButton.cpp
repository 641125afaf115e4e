/*
 * Implements a selectable colour swatch with two separate values: m_state follows the pointer and
 * the enabled flag, while m_check records the selection. ShownSlice merges them for DrawControl,
 * which has the strip render four slices through DrawSlice. A press sets both values, clears the
 * rest of the group through ButtonGroup and only then notifies; the release settles the pointer
 * state and may report a click. A new colour changes the rendered pixels and so asks for a new
 * rendering, while state changes only ask for another slice.
 */
#include "CColorButton.h"

#include "ButtonDrawing.h"
#include "ButtonGroup.h"
#include "ControlFactory.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

constexpr int kSlices = 4;
constexpr int kNormal = ButtonDrawing::kNormal;
constexpr int kHover = ButtonDrawing::kHover;
constexpr int kPressed = ButtonDrawing::kPressed;
constexpr int kDisabled = ButtonDrawing::kDisabled;

constexpr COLORREF kBorderOuter = 0x00EBEBEB;
constexpr COLORREF kBorderInner = 0x00050505;
constexpr Gdiplus::ARGB kOutline = 0xFFF5F5F5;
constexpr Gdiplus::ARGB kDisabledOutline = 0xFF808080;

// COLORREF keeps red in its low byte and Gdiplus::Color keeps blue there, so the channels are
// taken out one by one: 0x000000FF becomes 0xFFFF0000, opaque red.
Gdiplus::Color Opaque(COLORREF colour) {
    return Gdiplus::Color(255, GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

void Fill(Gdiplus::Graphics& graphics, COLORREF colour, const CRect& rect) {
    // An inset can use up a small swatch: a width of 5 inset by 3 on both sides is -1, and nothing
    // is drawn.
    if (rect.Width() <= 0 || rect.Height() <= 0) return;
    Gdiplus::SolidBrush brush(Opaque(colour));
    graphics.FillRectangle(&brush, rect.left, rect.top, rect.Width(), rect.Height());
}

CRect Inset(CRect rect, int by) {
    rect.DeflateRect(by, by);
    return rect;
}

} // namespace

CColorButton::CColorButton(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {
    m_state = enabled ? kNormal : kDisabled;
}

CColorButton::~CColorButton() = default;

// ResetGroupCheck looks for group members by this name, so changing it changes which controls
// count as one group.
const wchar_t* CColorButton::GetClassNameW() const { return L"ColorButton"; }

void CColorButton::SetColor(COLORREF colour) {
    if (colour == m_colour) return;
    m_colour = colour;
    UpdateControl(1, 0);
}

int CColorButton::SetCheck(int check) {
    if (!m_enabled) return m_check;
    const bool changed = check != m_check;
    m_check = check;
    m_state = check ? kPressed : kNormal;
    if (changed) {
        // Runs for a change in either direction, so unchecking this swatch also clears the other
        // members.
        ResetGroupCheck();
        UpdateControl(0, 0);
    }
    return m_check;
}

void CColorButton::SetControlCheck(int check) {
    m_check = check;
    m_state = check ? kPressed : kNormal;
    UpdateControl(0, 0);
}

// Writes the fields directly because SetCheck would reset the group again from this member, and so
// clear the swatch that has just been selected.
void CColorButton::ClearByGroup() {
    m_check = 0;
    m_state = kNormal;
    UpdateControl(0, 0);
}

int CColorButton::ResetGroupCheck() {
    if (!m_parent) return 0;
    return ButtonGroup::ForEachOtherMember(*this, ButtonGroup::Scope::ParentControl,
                                           [](CColorButton& member) {
                                               // Hidden and disabled members keep their check.
                                               // ClearByGroup also sets the normal state, which
                                               // would give a disabled member an enabled look.
                                               if (member.IsVisible() && member.IsEnabled()) {
                                                   member.ClearByGroup();
                                               }
                                           });
}

// The release moves m_state on to hover or normal, so the check has to win here for a selected
// swatch to stay in its pressed look.
int CColorButton::ShownSlice() const { return m_check ? kPressed : m_state; }

void CColorButton::DrawControl(HDC& hdc, CRect) {
    m_strip.Paint(hdc, kSlices, ShownSlice(),
                  [this](Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect) {
                      DrawSlice(graphics, slice, sliceRect);
                  });
}

void CColorButton::DrawSlice(Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect) {
    // The bordered look ignores the slice, so all four slices come out alike and the pointer
    // changes nothing visible.
    if (m_visibleBorder) {
        DrawBordered(graphics, sliceRect);
    } else {
        DrawFilled(graphics, slice, sliceRect);
    }
}

void CColorButton::DrawBordered(Gdiplus::Graphics& graphics, const CRect& sliceRect) {
    // Each fill covers the middle of the one before, leaving a one-pixel outer band and a
    // two-pixel inner one. A 20-pixel swatch is painted 20, 18 and then 14 pixels wide.
    Fill(graphics, kBorderOuter, sliceRect);
    Fill(graphics, kBorderInner, Inset(sliceRect, 1));
    Fill(graphics, m_colour, Inset(sliceRect, 3));
}

void CColorButton::DrawFilled(Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect) {
    if (m_image) {
        graphics.DrawImage(m_image,
                           Gdiplus::Rect(sliceRect.left, sliceRect.top, sliceRect.Width(),
                                         sliceRect.Height()),
                           0, 0, static_cast<INT>(m_image->GetWidth()),
                           static_cast<INT>(m_image->GetHeight()), Gdiplus::UnitPixel);
    } else {
        // The inset leaves two pixels free on each side, the room that the outline below takes up.
        Fill(graphics, m_colour, Inset(sliceRect, 2));
    }
    if (slice == kNormal) return;
    const Gdiplus::ARGB colour = slice == kDisabled ? kDisabledOutline : kOutline;
    Gdiplus::Pen pen(Gdiplus::Color(colour), 2.0f);
    // A GDI+ pen is centred on its line by default. Moving the rectangle in by one pixel keeps the
    // two-pixel stroke inside the slice; on the slice's edge, half of it would fall outside.
    graphics.DrawRectangle(&pen, sliceRect.left + 1, sliceRect.top + 1, sliceRect.Width() - 2,
                           sliceRect.Height() - 2);
}

void CColorButton::ShowCursor(bool hand) {
    // Sets the control's cursor first and then applies it at once, without waiting for the next
    // cursor message.
    SetCursorEx(hand ? L"hand" : L"arrow");
    ::SetCursor(GetCursor());
}

void CColorButton::SetControlEnabled(int enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    m_state = enabled ? kNormal : kDisabled;
    UpdateControl(0, 0);
}

int CColorButton::OnControlMouseMove(UINT, CPoint point) {
    // A pressed swatch ignores moves, so dragging off it keeps the pressed state until the release
    // decides between click and no click.
    if (!m_enabled || m_state == kPressed) return 0;
    const bool inside = m_rect.PtInRect(point) != FALSE;
    ShowCursor(inside);
    const int state = inside ? kHover : kNormal;
    // Moves that stay on the same side of the edge end here, so only entering or leaving repaints.
    if (state == m_state) return 0;
    m_state = state;
    // Repainted at once, as the other buttons are, so the outline follows
    // the pointer.
    UpdateControl(0, 0);
    return 1;
}

int CColorButton::OnControlLButtonDown(UINT, CPoint point) {
    if (!m_enabled || !m_rect.PtInRect(point)) return 0;
    ShowCursor(true);
    const int before = m_state;
    const int checkBefore = m_check;
    m_state = kPressed;
    m_check = 1;
    // The group is cleared before the notification, so a receiver that asks the members finds the
    // new selection already in place.
    ResetGroupCheck();
    SendMessageW(NOTIFY_PRESSED, 0, 0);
    // Pressing a swatch that is already selected and pressed has still sent NOTIFY_PRESSED, but
    // needs no repaint.
    if (before == m_state && checkBefore == m_check) return 0;
    UpdateControl(0, 0);
    return 1;
}

int CColorButton::OnControlLButtonUp(UINT, CPoint point) {
    if (!m_enabled) return 0;
    const bool inside = m_rect.PtInRect(point) != FALSE;
    const int before = m_state;
    // Only the pointer state is settled here. The check made by the press stays, even when the
    // button is released outside.
    m_state = inside ? kHover : kNormal;
    if (m_state == before) return 0;
    UpdateControl(0, 0);
    // A click needs a release inside that ends a pressed state. If the pointer was merely
    // hovering, the state is unchanged and the method has already returned.
    if (before == kPressed && inside) SendMessageW(NOTIFY_CLICKED, 0, 0);
    return 1;
}

int CColorButton::OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) {
    return MControlFont::OnControlKeyDown(vk, repeat, modifiers);
}

} // namespace Pelk

PELK_REGISTER_CONTROL(CColorButton, VisibleEnabled)
