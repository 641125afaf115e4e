/*
 * Three values decide the button's look: m_state follows the pointer, m_selected marks the chosen
 * member of a group and m_check overrides both; ShownSlice reduces them to one of four slices for
 * drawing. The pointer handlers change these values and notify the parent, once on the press and
 * once on a release that completes a click. The keyboard tip is a separate window, made when first
 * needed and owned by the button.
 */
#include "CIconButton.h"

#include <memory>
#include <new>

#include "ButtonDrawing.h"
#include "ButtonGroup.h"
#include "CKeyboardTips.h"
#include "ControlFactory.h"
#include "IconStrip.h"
#include "PaintManager.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

constexpr int kSlices = 4;
constexpr int kNormal = ButtonDrawing::kNormal;
constexpr int kHover = ButtonDrawing::kHover;
constexpr int kPressed = ButtonDrawing::kPressed;
constexpr int kDisabled = ButtonDrawing::kDisabled;
constexpr int kSkinCorner = 20;
constexpr int kLargerFont = 2;
constexpr Gdiplus::ARGB kQuietText = 0xFEC8C8C8;
constexpr DWORD kTipsStyle = 0x96000080;
constexpr int kTipsBelowTop = 10;

} // namespace

CIconButton::CIconButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible,
                         int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {
    m_alignment = 1;
    m_state = enabled ? kNormal : kDisabled;
}

CIconButton::~CIconButton() {
    if (m_tips) {
        // The window may already be gone, so it is tested before being destroyed; the object is
        // deleted in either case.
        if (m_tips->GetSafeHwnd() && ::IsWindow(m_tips->GetSafeHwnd())) m_tips->DestroyWindow();
        delete m_tips;
    }
    delete m_icon;
}

const wchar_t* CIconButton::GetClassNameW() const { return L"IconButton"; }

// The loaded image passes to this object, which deletes it. The old icon goes even when the new
// one fails to load; the button then has none and the answer is 0.
int CIconButton::SetIconImage(const wchar_t* file, int frames) {
    IconStrip loaded = IconStrip::Load(file, frames);
    delete m_icon;
    m_icon = loaded.image;
    m_iconWidth = loaded.frameWidth;
    m_iconHeight = loaded.height;
    if (m_icon) m_iconFrames = frames;
    return m_icon ? 1 : 0;
}

// Tells whether the state changed; the pointer handlers build their own answers on it.
bool CIconButton::ShowState(int state) {
    if (state == m_state) return false;
    m_state = state;
    UpdateControl(0, 0);
    return true;
}

// Any value, 0 included, also clears the selection and the pointer state.
int CIconButton::SetCheck(int check) {
    m_check = check;
    m_state = kNormal;
    m_selected = 0;
    UpdateControl(1, 0);
    return 1;
}

// Changes this button alone: no notification is sent and the rest of the group keeps its
// selection.
void CIconButton::SetControlCheck(int selected) {
    m_selected = selected;
    m_state = selected ? kPressed : kNormal;
    UpdateControl(0, 0);
}

// The argument is ignored: the call always releases the button.
int CIconButton::SetDownState(int) {
    m_state = kNormal;
    m_selected = 0;
    UpdateControl(1, 0);
    return 1;
}

void CIconButton::ClearByGroup() {
    m_selected = 0;
    m_state = kNormal;
    UpdateControl(0, 0);
}

// Hidden or disabled members are passed over and keep their selection.
int CIconButton::ResetGroupCheck() {
    if (!m_parent) return 0;
    return ButtonGroup::ForEachOtherMember(*this, ButtonGroup::Scope::DialogOrParentControl,
                                           [](CIconButton& member) {
                                               if (member.IsVisible() && member.IsEnabled()) {
                                                   member.ClearByGroup();
                                               }
                                           });
}

// The order is the rule: check, then selection, then pointer state. After a click m_selected is 1
// and m_state is kPressed, so the hover slice is shown; a non-zero m_check would show the disabled
// slice instead.
int CIconButton::ShownSlice() const {
    if (m_check) return kDisabled;
    if (m_selected) return kHover;
    return m_state;
}

void CIconButton::DrawControl(HDC& hdc, CRect) {
    m_strip.Paint(hdc, kSlices, ShownSlice(),
                  [this](Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect) {
                      DrawSlice(graphics, slice, sliceRect);
                  });
}

void CIconButton::DrawSlice(Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect) {
    ButtonDrawing::DrawFrameNineGrid(graphics, *this, slice, sliceRect, kSkinCorner);
    DrawTitle(graphics, slice, sliceRect);
}

void CIconButton::DrawTitle(Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect) {
    if (m_title.IsEmpty()) return;
    const int baseSize = m_fontSize;
    // CreateFont is handed only the control, so the larger size travels through m_fontSize and is
    // put back at once; otherwise the title would grow with every drawing. A size of 14 gives 16
    // on all slices but the normal one, then returns to 14.
    if (slice != kNormal) m_fontSize = baseSize + kLargerFont;
    std::unique_ptr<Gdiplus::Font> font(ButtonDrawing::CreateFont(*this));
    m_fontSize = baseSize;
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetFormatFlags(ButtonDrawing::kTextFlags);
    graphics.SetTextRenderingHint(m_renderingHint);
    CRect layout = sliceRect;
    Gdiplus::Color colour = m_textColor;
    if (!m_textRect.IsRectEmpty()) {
        layout = m_textRect;
        // m_textRect is relative to one slice: a left of 10 in a slice starting at 240 becomes
        // 250. Only the horizontal offset is added, as the slices differ in their left edge.
        layout.OffsetRect(sliceRect.left, 0);
        if (slice == kPressed) layout.OffsetRect(1, 1);
        // Applies only with a text rectangle set; without one m_textColor serves all slices.
        if (slice != kHover) colour = Gdiplus::Color(kQuietText);
    }
    Gdiplus::SolidBrush brush(colour);
    const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(layout.left),
                             static_cast<Gdiplus::REAL>(layout.top),
                             static_cast<Gdiplus::REAL>(layout.Width()),
                             static_cast<Gdiplus::REAL>(layout.Height()));
    graphics.DrawString(m_title.GetString(), m_title.GetLength(), font.get(), box, &format,
                        &brush);
}

void CIconButton::ShowCursor(bool hand) {
    SetCursorEx(hand ? L"hand" : L"arrow");
    ::SetCursor(GetCursor());
}

// m_selected is not touched, so a selected button is still selected when enabled again.
void CIconButton::SetControlEnabled(int enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    m_state = enabled ? kNormal : kDisabled;
    UpdateControl(0, 0);
}

int CIconButton::OnControlMouseMove(UINT, CPoint point) {
    if (!m_enabled) return 0;
    const bool inside = m_rect.PtInRect(point) != FALSE;
    ShowCursor(inside);
    if (!ShowState(inside ? kHover : kNormal)) return 0;
    // Only on a change: showing the tip again at every move would raise it
    // again each time.
    SetTips(inside);
    return 1;
}

int CIconButton::OnControlLButtonDown(UINT, CPoint point) {
    if (!m_enabled || !m_rect.PtInRect(point)) return 0;
    m_pressing = 1;
    // Selected from the press on, before the click is complete; the other members are cleared only
    // on the release.
    m_selected = 1;
    const int before = m_state;
    m_state = kPressed;
    SendMessageW(NOTIFY_PRESSED, 0, 0);
    // m_state is read again after the notification, since the parent's handler may have changed
    // it.
    if (before == m_state) return 0;
    UpdateControl(0, 0);
    return 1;
}

int CIconButton::OnControlLButtonUp(UINT, CPoint point) {
    const int wasPressing = m_pressing;
    // Cleared before the enabled test, so a press on a button that is then disabled cannot turn a
    // later release into a click.
    m_pressing = 0;
    if (!m_enabled) return 0;
    int state = m_state;
    if (!m_rect.PtInRect(point)) {
        state = kNormal;
    } else if (wasPressing) {
        m_selected = 1;
        // The others are cleared before the report, so the parent's handler finds the group
        // already settled.
        ResetGroupCheck();
        SendMessageW(NOTIFY_CLICKED, 0, 0);
        // Read after the notification: if the handler released the button, for example through
        // SetDownState, it falls back to hover, as the pointer is still inside.
        state = m_selected ? kPressed : kHover;
    }
    return ShowState(state) ? 1 : 0;
}

int CIconButton::OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) {
    return MControlFont::OnControlKeyDown(vk, repeat, modifiers);
}

// Only stores the texts; a tip already on screen keeps its old ones until it is shown again.
void CIconButton::SetTips(const wchar_t* first, const wchar_t* second, const wchar_t* third) {
    m_tipTexts[0] = first ? first : L"";
    m_tipTexts[1] = second ? second : L"";
    m_tipTexts[2] = third ? third : L"";
}

// m_tips is set only once the window exists, so after a failure the next call simply tries again.
bool CIconButton::EnsureTips() {
    if (m_tips) return true;
    if (!m_manager) return false;
    auto* tips = new (std::nothrow) CKeyboardTips();
    if (!tips) return false;
    if (!tips->Create(m_manager->GetPaintWnd(), L"KeyboardTip Window", kTipsStyle, 0, CRect())) {
        delete tips;
        return false;
    }
    tips->LoadBKImage(L"img_tip_bk.png");
    m_tips = tips;
    return true;
}

void CIconButton::SetTips(bool show) {
    // With tips switched off, the hide request is ignored too.
    if (!m_showTips) return;
    if (!show) {
        if (m_tips) m_tips->ShowWindow(SW_HIDE);
        return;
    }
    if (!EnsureTips()) return;
    // Points at the middle of the button, 10 pixels below its top: left 100, right 180 and top 40
    // give (140, 50), which is then converted to screen coordinates.
    POINT anchor{m_rect.left + (m_rect.right - m_rect.left) / 2, m_rect.top + kTipsBelowTop};
    if (m_manager && m_manager->GetPaintWnd()) ::ClientToScreen(m_manager->GetPaintWnd(), &anchor);
    m_tips->SetAirBladderMsg(m_tipTexts[0].GetString(), m_tipTexts[1].GetString(),
                             m_tipTexts[2].GetString(), anchor);
    m_tips->ShowWindow(SW_SHOW);
}

} // namespace Pelk

PELK_REGISTER_CONTROL(CIconButton, TitleVisibleEnabled)
