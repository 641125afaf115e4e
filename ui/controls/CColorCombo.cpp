/*
 * Paints a filled, outlined swatch and turns mouse events into notifications for the parent.
 * DrawControl passes DrawFrame to the state strip as a callback, with m_state naming the frame
 * wanted out of four. The mouse handlers change m_state through SetState first and call the
 * parent's OnBaseMessage afterwards. Colour, state and enable changes ask for a repaint only while
 * the control is visible.
 */
#include "CColorCombo.h"

#include "ButtonDrawing.h"
#include "ImgResInfo.h"
#include "PaintManager.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

constexpr int kFrames = 4;
constexpr Gdiplus::ARGB kOutline = 0xFE050505;
constexpr Gdiplus::ARGB kDisabledOutline = 0xFE808080;
constexpr Gdiplus::ARGB kDisabledLine = 0xFEFF0000;

} // namespace

CColorCombo::CColorCombo(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {
    if (!enabled) m_state = ButtonDrawing::kDisabled;
}

CColorCombo::~CColorCombo() = default;

void CColorCombo::SetAreaColor(Gdiplus::Color colour) {
    m_areaColour = colour;
    if (m_visible) UpdateControl(1, 0);
}

int CColorCombo::SetImage(const wchar_t* file, int states) {
    if (!m_manager || !file) return 0;
    ImgResInfo* record = m_manager->AddImgResInfo(file, states);
    // Failure returns before any member is touched, so an earlier image keeps its matching sizes
    // and state count.
    if (!record || !record->image) return 0;
    m_image = record->image;
    m_imageWidth = record->width;
    m_imageHeight = record->height;
    m_imageStates = states;
    UpdateControl(1, 0);
    return 1;
}

// Stores the rectangle and asks for no repaint; whoever moves the control has to request one.
void CColorCombo::SetControlRect(CRect rect) { m_rect = rect; }

void CColorCombo::DrawControl(HDC& hdc, CRect) {
    m_strip.Paint(hdc, kFrames, m_state, [this](Gdiplus::Graphics& graphics, int frame, const CRect& frameRect) {
        DrawFrame(graphics, frame, frameRect);
    });
}

void CColorCombo::DrawFrame(Gdiplus::Graphics& graphics, int frame, const CRect& frameRect) {
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
    Gdiplus::SolidBrush fill(m_areaColour);
    graphics.FillRectangle(&fill, static_cast<INT>(frameRect.left), static_cast<INT>(frameRect.top), frameRect.Width(),
                           frameRect.Height());
    // The look follows the frame index passed in, not m_state, so a frame can be rendered whatever
    // the current state is.
    const bool disabled = frame == ButtonDrawing::kDisabled;
    Gdiplus::Pen outline(Gdiplus::Color(disabled ? kDisabledOutline : kOutline), 1.0f);
    // GDI+ strokes the far edges at left + width and top + height, hence the 1 taken off: a frame
    // 20 wide starting at 0 gets its right edge in column 19, not in column 20 outside it.
    graphics.DrawRectangle(&outline, static_cast<INT>(frameRect.left), static_cast<INT>(frameRect.top),
                           frameRect.Width() - 1, frameRect.Height() - 1);
    if (disabled) {
        Gdiplus::Pen red(Gdiplus::Color(kDisabledLine), 1.0f);
        graphics.DrawLine(&red, static_cast<INT>(frameRect.left), static_cast<INT>(frameRect.bottom - 1),
                          static_cast<INT>(frameRect.right - 1), static_cast<INT>(frameRect.top));
    }
}

void CColorCombo::SetState(int state) {
    if (state == m_state) return;
    m_state = state;
    if (m_visible) UpdateControl(0, 0);
}

void CColorCombo::SetControlEnabled(int enabled) {
    m_enabled = enabled;
    // Either way a pressed look is dropped. Enabling gives the normal look even under the pointer;
    // the next mouse move brings hover.
    m_state = enabled ? ButtonDrawing::kNormal : ButtonDrawing::kDisabled;
    if (m_visible) UpdateControl(1, 0);
}

int CColorCombo::OnControlMouseMove(UINT, CPoint point) {
    // While pressed, moves are ignored, so dragging out and back does not disturb the pressed
    // look.
    if (!m_enabled || m_state == ButtonDrawing::kPressed) return 0;
    SetState(m_rect.PtInRect(point) ? ButtonDrawing::kHover : ButtonDrawing::kNormal);
    return 1;
}

int CColorCombo::OnControlLButtonDown(UINT, CPoint point) {
    if (!m_enabled || !m_rect.PtInRect(point)) return 0;
    // The state changes before the parent is told, so a handler calling GetState already sees the
    // press.
    SetState(ButtonDrawing::kPressed);
    if (m_parent) m_parent->OnBaseMessage(m_id, NOTIFY_PRESSED, 0, 0);
    return 1;
}

int CColorCombo::OnControlLButtonUp(UINT, CPoint point) {
    // A release outside keeps the pressed look until a release inside.
    if (!m_enabled || !m_rect.PtInRect(point)) return 0;
    SetState(ButtonDrawing::kHover);
    if (m_parent) m_parent->OnBaseMessage(m_id, NOTIFY_CLICKED, 0, 0);
    return 1;
}

} // namespace Pelk
