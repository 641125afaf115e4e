/*
 * Joins an input helper to a picture strip to make a check box. Mouse, focus and enable events go
 * to m_input, which holds the check and the state number; that number is also the index of the
 * slice DrawControl shows. DrawSlice paints the box and title for each slice the strip asks for.
 * Check changes come from SetCheck, from a mouse release or from the toggle key, which itself goes
 * through SetCheck.
 */
#include "CCheckButton.h"

#include <memory>

#include "ButtonDrawing.h"
#include "CheckBoxLook.h"
#include "ControlFactory.h"
#include "ImgResInfo.h"
#include "PaintManager.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

using Look = CheckBoxLook;

} // namespace

CCheckButton::CCheckButton(MObject* parent, UINT id, CRect rect, const wchar_t* title,
                           int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {
    m_tabStop = 1;
    m_vAlignment = 4;
    m_imageStates = Look::kSlices;
    // Starts unchecked, in the resting state that fits enabled, so a box created disabled does not
    // first show an enabled frame.
    m_input.Store(0, Look::Resting(0, enabled));
}

CCheckButton::~CCheckButton() = default;

int CCheckButton::SetImage(UINT resourceId, CString type, int states) {
    if (!m_manager) return 0;
    const ImgResInfo* record = m_manager->AddImgResInfo(resourceId, type, states, 1);
    if (!record) return 0;
    // The picture belongs to the manager's record and is only borrowed. The fields change only
    // after a successful lookup, so a failed call keeps the earlier picture and its sizes.
    m_image = record->image;
    m_imageWidth = record->width;
    m_imageHeight = record->height;
    m_imageStates = states;
    return 1;
}

int CCheckButton::SetImage(const wchar_t* file, int states) {
    if (!m_manager) return 0;
    const ImgResInfo* record = m_manager->AddImgResInfo(file, states);
    if (!record) return 0;
    m_image = record->image;
    m_imageWidth = record->width;
    m_imageHeight = record->height;
    m_imageStates = states;
    return 1;
}

int CCheckButton::SetCheck(int check) {
    // A refused call returns the check still in force, so callers should use the result and not
    // assume that their value was taken.
    if (!m_enabled) return m_input.Check();
    if (m_input.Assign(check)) UpdateControl(0, 0);
    return m_input.Check();
}

void CCheckButton::DrawControl(HDC& hdc, CRect) {
    m_strip.Paint(hdc, Look::kSlices, m_input.State(),
                  [this](Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect) {
                      DrawSlice(graphics, slice, sliceRect);
                  });
}

void CCheckButton::DrawSlice(Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect) {
    Look::DrawBox(graphics, *this, slice, sliceRect);
    if (m_title.IsEmpty()) return;
    std::unique_ptr<Gdiplus::Font> font(ButtonDrawing::CreateFont(*this));
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetFormatFlags(ButtonDrawing::kTextFlags);
    graphics.SetTextRenderingHint(m_renderingHint);
    Gdiplus::SolidBrush brush(Look::TitleColour(*this, slice));
    const int width = sliceRect.Width();
    const int height = sliceRect.Height();
    // The text box starts after the picture and the gap, and its width shrinks by the same amount,
    // so it ends at the slice's right edge. It has the picture's height and is centred like it:
    // height 24 and picture 16 give a top of 4, which puts the text's middle at 12.
    const Gdiplus::RectF layout(
        static_cast<Gdiplus::REAL>(sliceRect.left + m_imageWidth + Look::kTextGap),
        static_cast<Gdiplus::REAL>((height - m_imageHeight) * 0.5),
        static_cast<Gdiplus::REAL>(width - m_imageWidth - Look::kTextGap),
        static_cast<Gdiplus::REAL>(m_imageHeight));
    graphics.DrawString(m_title.GetString(), m_title.GetLength(), font.get(), layout, &format,
                        &brush);
}

int CCheckButton::SetControlFocus(int focus) {
    MControlFont::SetControlFocus(focus);
    return m_input.OnFocus(focus);
}

void CCheckButton::SetControlEnabled(int enabled) {
    if (m_enabled == enabled) return;
    // Stored directly and then passed on, because SetCheck tests m_enabled while the frame shown
    // comes from m_input.
    m_enabled = enabled;
    m_input.OnEnabled(enabled);
}

int CCheckButton::OnControlMouseMove(UINT, CPoint point) { return m_input.OnMouseMove(point); }

int CCheckButton::OnControlLButtonDown(UINT, CPoint point) { return m_input.OnLButtonDown(point); }

int CCheckButton::OnControlLButtonUp(UINT, CPoint point) {
    // The flip is handed over as a callback, so m_input decides whether this release counts as a
    // click.
    return m_input.OnLButtonUp(point, [this] { m_input.SetCheckOnly(m_input.Check() ? 0 : 1); });
}

int CCheckButton::OnControlKeyDown(UINT vk, UINT, UINT modifiers) {
    if (!m_input.IsToggleKey(vk, modifiers)) return 0;
    SetCheck(!m_input.Check());
    // Sent after SetCheck, with the check read back from m_input, so the receiver gets the stored
    // value and not the requested one.
    SendMessageW(NOTIFY_TOGGLED, 0, m_input.Check());
    return 1;
}

} // namespace Pelk

PELK_REGISTER_CONTROL(CCheckButton, TitleVisibleEnabled)
