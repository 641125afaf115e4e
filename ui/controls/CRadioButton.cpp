/*
 * Draws a box with a title beside it and keeps one button of a group checked. CheckBoxInput holds
 * the check and the visual state; mouse, focus and enabling calls are handed to it, and
 * DrawControl paints the slice its state names. A click, the space bar and SetCheck each end in
 * ResetGroupCheck, which visits the other members and clears them through ClearByGroup.
 * SetControlCheck stays outside that path, so its caller answers for the group.
 */
#include "CRadioButton.h"

#include <memory>

#include "ButtonDrawing.h"
#include "ButtonGroup.h"
#include "CheckBoxLook.h"
#include "ControlFactory.h"
#include "ImgResInfo.h"
#include "MRender.h"
#include "PaintManager.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

using Look = CheckBoxLook;

} // namespace

CRadioButton::CRadioButton(MObject* parent, UINT id, CRect rect, const wchar_t* title,
                           int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {
    m_tabStop = 1;
    // DrawSlice reads 4 as vertically centred and 8 as bottom; other values leave the title at the
    // top.
    m_vAlignment = 4;
    m_imageStates = Look::kSlices;
    m_input.Store(0, Look::Resting(0, enabled));
}

CRadioButton::~CRadioButton() = default;

const wchar_t* CRadioButton::GetClassNameW() const { return L"RadioButton"; }

int CRadioButton::SetImage(UINT resourceId, CString type, int states) {
    if (!m_manager) return 0;
    const ImgResInfo* record = m_manager->AddImgResInfo(resourceId, type, states, 1);
    if (!record) return 0;
    // The image pointer comes from the manager's record, and size and frame count must change
    // along with it. On failure the method has returned before this point, so the earlier image
    // stays whole.
    m_image = record->image;
    m_imageWidth = record->width;
    m_imageHeight = record->height;
    m_imageStates = states;
    return 1;
}

int CRadioButton::SetImage(const wchar_t* file, int states) {
    if (!m_manager) return 0;
    const ImgResInfo* record = m_manager->AddImgResInfo(file, states);
    if (!record) return 0;
    m_image = record->image;
    m_imageWidth = record->width;
    m_imageHeight = record->height;
    m_imageStates = states;
    return 1;
}

int CRadioButton::SetCheck(int check) {
    // A disabled button answers with the check it already has, so a caller can compare the result
    // with what it asked for.
    if (!m_enabled) return m_input.Check();
    if (m_input.Assign(check)) {
        ResetGroupCheck();
        UpdateControl(0, 0);
    }
    return m_input.Check();
}

void CRadioButton::SetControlCheck(int check) {
    m_input.Store(check, check ? Look::kChecked : Look::kNormal);
    UpdateControl(0, 0);
}

void CRadioButton::ClearByGroup() {
    m_input.Store(0, Look::kNormal);
    UpdateControl(0, 0);
}

// The button itself is not visited, so its own check survives whether it was set before or after
// the call.
int CRadioButton::ResetGroupCheck() {
    if (!m_parent) return 0;
    return ButtonGroup::ForEachOtherMember(*this, ButtonGroup::Scope::DialogOrParentControl,
                                           [](CRadioButton& member) { member.ClearByGroup(); });
}

void CRadioButton::DrawControl(HDC& hdc, CRect) {
    m_strip.Paint(hdc, Look::kSlices, m_input.State(),
                  [this](Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect) {
                      DrawSlice(graphics, slice, sliceRect);
                  });
}

void CRadioButton::DrawSlice(Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect) {
    Look::DrawBox(graphics, *this, slice, sliceRect);
    if (m_title.IsEmpty()) return;
    std::unique_ptr<Gdiplus::Font> font(ButtonDrawing::CreateFont(*this));
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetFormatFlags(ButtonDrawing::kTextFlags);
    // Measured with the same font and format that draw it, so the offsets below fit the drawn
    // text.
    const Gdiplus::Size text = MRender::GetTextBounds(*font, format, m_title);
    const int width = sliceRect.Width();
    const int height = sliceRect.Height();
    int dx = 0;
    if (m_alignment == 1) dx = (width - text.Width) / 2;
    if (m_alignment == 2) dx = width - text.Width;
    int dy = 0;
    // With height 30 and a text 14 high, dy is 8 and the layout starts at y 10 after the added 2.
    if (m_vAlignment == 4) dy = (height - text.Height) / 2;
    if (m_vAlignment == 8) dy = height - text.Height;
    graphics.SetTextRenderingHint(m_renderingHint);
    Gdiplus::SolidBrush brush(Look::TitleColour(*this, slice));
    const Gdiplus::RectF layout(
        static_cast<Gdiplus::REAL>(sliceRect.left + m_imageWidth + dx + Look::kTextGap),
        static_cast<Gdiplus::REAL>(dy + 2),
        static_cast<Gdiplus::REAL>(width - m_imageWidth - dx - 3),
        static_cast<Gdiplus::REAL>(text.Height));
    graphics.DrawString(m_title.GetString(), m_title.GetLength(), font.get(), layout, &format,
                        &brush);
}

int CRadioButton::SetControlFocus(int focus) {
    // The base class is told first, but the answer comes from m_input.
    MControlFont::SetControlFocus(focus);
    return m_input.OnFocus(focus);
}

void CRadioButton::SetControlEnabled(int enabled) {
    // Setting the same value again returns early, so m_input is told of real changes only and its
    // hover or checked look is not disturbed.
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    m_input.OnEnabled(enabled);
}

int CRadioButton::OnControlMouseMove(UINT, CPoint point) { return m_input.OnMouseMove(point); }

int CRadioButton::OnControlLButtonDown(UINT, CPoint point) { return m_input.OnLButtonDown(point); }

int CRadioButton::OnControlLButtonUp(UINT, CPoint point) {
    // A click selects; it never unchecks.
    return m_input.OnLButtonUp(point, [this] {
        // The check is stored before the group is cleared, and the callback leaves the rest of the
        // release to m_input.
        m_input.SetCheckOnly(1);
        ResetGroupCheck();
    });
}

int CRadioButton::OnControlKeyDown(UINT vk, UINT, UINT modifiers) {
    if (!m_input.IsToggleKey(vk, modifiers)) return 0;
    // Selecting goes through SetCheck, so a disabled button keeps its check
    // but still reports the key.
    SetCheck(1);
    // Sent even when SetCheck changed nothing. The last argument is the check as it stands now, so
    // a disabled, unchecked button reports 0.
    SendMessageW(NOTIFY_TOGGLED, 0, m_input.Check());
    return 1;
}

} // namespace Pelk

PELK_REGISTER_CONTROL(CRadioButton, TitleVisibleEnabled)
