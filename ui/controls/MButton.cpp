/*
 * Draws a skinned push button and turns mouse input into its states. Mouse events and enabling go
 * to m_push, whose state picks the slice that m_strip paints; the strip calls back into DrawSlice
 * for the look, so a derived class can change the look by overriding that one method. The icon
 * strip is loaded and owned here.
 */
#include "MButton.h"

#include "ButtonDrawing.h"
#include "ControlFactory.h"
#include "IconStrip.h"

namespace Pelk {
namespace {

constexpr int kSlices = 4;

} // namespace

MButton::MButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible,
                 int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {
    m_alignment = 1;
    // SetControlEnabled returns early on an unchanged flag, so a button made disabled takes its
    // state here.
    if (!enabled) m_push.SetState(ButtonDrawing::kDisabled);
}

MButton::~MButton() { delete m_icon; }

void MButton::DrawControl(HDC& hdc, CRect) {
    m_strip.Paint(hdc, kSlices, m_push.State(),
                  [this](Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect) {
                      DrawSlice(graphics, slice, sliceRect);
                  });
}

void MButton::DrawSlice(Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect) {
    ButtonDrawing::DrawFrameNineGrid(graphics, *this, slice, sliceRect, m_corner);
    CRect layout = sliceRect;
    if (!m_textRect.IsRectEmpty()) {
        layout = m_textRect;
        // The text rectangle is relative to the button: with left 8, a slice that starts at 200
        // gets its title from 208.
        layout.OffsetRect(sliceRect.left, 0);
    }
    ButtonDrawing::DrawCentredTitle(graphics, *this, m_title, layout, slice);
}

void MButton::SetControlEnabled(int enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    m_push.EnabledChanged(enabled);
}

int MButton::OnControlMouseMove(UINT, CPoint point) { return m_push.MouseMove(point); }

int MButton::OnControlLButtonDown(UINT, CPoint point) { return m_push.LButtonDown(point); }

int MButton::OnControlLButtonUp(UINT, CPoint point) { return m_push.LButtonUp(point); }

int MButton::OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) {
    return MControlFont::OnControlKeyDown(vk, repeat, modifiers);
}

int MButton::SetIconImage(const wchar_t* file, int frames) {
    IconStrip loaded = IconStrip::Load(file, frames);
    // The old icon goes even when the load failed, so a pointer from GetIconImage is good only
    // until the next call.
    delete m_icon;
    m_icon = loaded.image;
    m_iconWidth = loaded.frameWidth;
    m_iconHeight = loaded.height;
    if (m_icon) m_iconFrames = frames;
    return m_icon ? 1 : 0;
}

} // namespace Pelk

PELK_REGISTER_CONTROL(MButton, TitleVisibleEnabled)
