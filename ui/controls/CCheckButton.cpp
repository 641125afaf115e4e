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

constexpr UINT kSpace = VK_SPACE;

} // namespace

CCheckButton::CCheckButton(MObject* parent, UINT id, CRect rect, const wchar_t* title,
                           int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {
    m_tabStop = 1;
    m_vAlignment = 4;
    m_imageStates = Look::kSlices;
    m_state = Look::Resting(0, enabled);
}

CCheckButton::~CCheckButton() = default;

int CCheckButton::SetImage(UINT resourceId, CString type, int states) {
    if (!m_manager) return 0;
    const ImgResInfo* record = m_manager->AddImgResInfo(resourceId, type, states, 1);
    if (!record) return 0;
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

bool CCheckButton::ShowState(int state) {
    if (state == m_state) return false;
    m_state = state;
    UpdateControl(0, 0);
    return true;
}

int CCheckButton::SetCheck(int check) {
    if (!m_enabled) return m_check;
    const bool changed = check != m_check;
    m_check = check;
    m_state = Look::Resting(check, 1);
    if (changed) UpdateControl(0, 0);
    return m_check;
}

void CCheckButton::DrawControl(HDC& hdc, CRect) {
    m_strip.Paint(hdc, Look::kSlices, m_state,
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
    if (!m_visible || !m_enabled) return 0;
    m_keyboardToggle = focus;
    UpdateControl(1, 0);
    return 1;
}

void CCheckButton::SetControlEnabled(int enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    m_state = Look::Resting(m_check, enabled);
    UpdateControl(0, 0);
}

int CCheckButton::OnControlMouseMove(UINT, CPoint point) {
    if (!m_enabled || m_pressing) return 0;
    const bool inside = m_rect.PtInRect(point) != FALSE;
    return ShowState(inside ? Look::Hover(m_check) : Look::Resting(m_check, 1)) ? 1 : 0;
}

int CCheckButton::OnControlLButtonDown(UINT, CPoint point) {
    if (!m_enabled || !m_rect.PtInRect(point)) return 0;
    m_pressing = 1;
    // A press on a checked box hands the space bar to it.
    if (m_check) m_keyboardToggle = 1;
    return ShowState(Look::Pressed(m_check)) ? 1 : 0;
}

int CCheckButton::OnControlLButtonUp(UINT, CPoint point) {
    const int wasPressing = m_pressing;
    m_pressing = 0;
    if (!m_enabled) return 0;
    int state = Look::Resting(m_check, 1);
    if (m_rect.PtInRect(point)) {
        if (wasPressing) {
            m_check = m_check ? 0 : 1;
            SendMessageW(NOTIFY_CLICKED, 0, 0);
        }
        state = Look::Hover(m_check);
    }
    return ShowState(state) ? 1 : 0;
}

int CCheckButton::OnControlKeyDown(UINT vk, UINT, UINT modifiers) {
    if (!m_keyboardToggle || vk != kSpace || modifiers != 0) return 0;
    SetCheck(!m_check);
    SendMessageW(NOTIFY_TOGGLED, 0, m_check);
    return 1;
}

} // namespace Pelk

PELK_REGISTER_CONTROL(CCheckButton, TitleVisibleEnabled)
