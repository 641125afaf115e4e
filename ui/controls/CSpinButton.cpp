/*
 * Keeps a number in step with the text of a rich edit and with two image buttons. Button clicks
 * arrive in OnMessage and typed text in OnTxNotify; both work out a value within the limits and
 * pass it to SetCurValue, which stores it and rewrites the text. InitControl creates the buttons,
 * and SetControlRect lays out the text and the buttons together.
 */
#include "CSpinButton.h"

#include <cwchar>
#include <string>

#include "CTxtWinHost.h"
#include "ControlFactory.h"
#include "MControlFont.h"

namespace Pelk {
namespace {

constexpr DWORD kNumberStyle = WS_HSCROLL | ES_NUMBER | ES_AUTOHSCROLL;
constexpr Gdiplus::ARGB kBaseTextColour = 0xFE050505;
constexpr UINT kClicked = 2;
constexpr int kButtonStrip = 15;
constexpr int kButtonRightGap = 4;
constexpr int kHalfBand = 8;
constexpr int kButtonStates = 4;

// A button that is null or not an MControlFont counts as 0 by 0, so PlaceButtons gives it an empty
// rectangle.
CSize FrameOf(MControl* button) {
    auto* skinned = dynamic_cast<MControlFont*>(button);
    return skinned ? skinned->GetImageSize() : CSize(0, 0);
}

} // namespace

CSpinButton::CSpinButton(MObject* parent, UINT id, CRect rect, int visible, int)
    : MRichEdit(parent, id, rect, L"", visible, 1) {
    MControlFont::SetTextColor(Gdiplus::Color(kBaseTextColour));
    m_winStyle = kNumberStyle;
}

CSpinButton::~CSpinButton() = default;

void CSpinButton::InitControl(PaintManager* manager) {
    // A second call would create a second pair of buttons under the same ids.
    if (m_richInitialised) return;
    MRichEdit::InitControl(manager);
    m_up = CreateControl(L"CImageButton", kUpButtonId, CRect(), L"", 1, 1);
    m_down = CreateControl(L"CImageButton", kDownButtonId, CRect(), L"", 1, 1);
    if (auto* up = dynamic_cast<MControlFont*>(m_up)) up->SetImage(L"img_spin_up.png", kButtonStates);
    if (auto* down = dynamic_cast<MControlFont*>(m_down)) down->SetImage(L"img_spin_down.png", kButtonStates);
    // Comes after the images are set, because PlaceButtons takes the button sizes from them.
    SetControlRect(m_rect);
}

void CSpinButton::SetControlRect(CRect rect) {
    m_rect = rect;
    // Without a text host only the rectangle is kept; InitControl applies it again later.
    if (!m_host) return;
    // Leaves a text band about 16 pixels high in the middle: a height of 30 gives an inset of 7
    // above and below.
    const int inset = rect.Height() / 2 - kHalfBand;
    m_textPadding.top = inset;
    m_textPadding.bottom = inset;
    m_host->SetTextRect(CRect(rect.left + m_textPadding.left, rect.top + inset,
                              rect.right - m_textPadding.right - kButtonStrip, rect.bottom - inset));
    PlaceButtons();
}

void CSpinButton::PlaceButtons() {
    // The buttons sit on either side of the middle with two pixels between them. With the middle
    // at 115 and images 6 high, the upper one spans 108 to 114 and the lower one 116 to 122.
    const int mid = m_rect.top + m_rect.Height() / 2;
    const int right = m_rect.right;
    if (m_up) {
        const CSize up = FrameOf(m_up);
        m_up->SetRect(CRect(right - up.cx - kButtonRightGap, mid - up.cy - 1, right - kButtonRightGap, mid - 1));
    }
    if (m_down) {
        const CSize down = FrameOf(m_down);
        m_down->SetRect(CRect(right - down.cx - kButtonRightGap, mid + 1, right - kButtonRightGap, mid + 1 + down.cy));
    }
}

void CSpinButton::DrawControl(HDC& hdc, CRect clip) {
    DrawSkin(hdc, m_rect.Width() - kButtonStrip, false, false);
    DrawText(hdc, clip);
}

LRESULT CSpinButton::OnMessage(UINT id, UINT code, WPARAM, LPARAM) {
    if (code != kClicked || (id != kUpButtonId && id != kDownButtonId)) return 0;
    int value = m_value;
    if (id == kUpButtonId) {
        value = m_value + 1;
        if (value > m_maximum) value = m_minimum;
    } else {
        value = m_value - 1;
        if (value < m_minimum) value = m_maximum;
    }
    SetCurValue(value);
    // Sent after the value is stored, so a parent that calls GetCurValue in its handler gets the
    // new one.
    if (m_parent) m_parent->OnBaseMessage(m_id, kValueStepped, 0, 0);
    return 1;
}

void CSpinButton::SetControlEnabled(int enabled) {
    m_enabled = enabled;
    for (MControl* button : {m_up, m_down}) {
        if (!button) continue;
        button->SetControlEnabled(enabled);
        if (button->IsVisible()) button->UpdateControl(1, 0);
    }
}

void CSpinButton::OnTxNotify(DWORD code, void* data) {
    if (code != EN_CHANGE) return;
    MRichEdit::OnTxNotify(code, data);
    CString text = ReadText();
    if (text.IsEmpty()) text = L"0";
    // A number too long for a long comes back as the largest long, so it ends at the maximum like
    // any other large entry.
    long typed = std::wcstol(text.GetString(), nullptr, 10);
    if (typed > m_maximum) typed = m_maximum;
    if (typed < m_minimum) typed = m_minimum;
    SetCurValue(static_cast<int>(typed));
}

void CSpinButton::SetRange(int minimum, int maximum) {
    m_minimum = minimum;
    m_maximum = maximum;
}

void CSpinButton::SetCurValue(int value) {
    if (value == m_value) return;
    // Stored before the text is written: if that write raises a change notification with the same
    // number, the test above ends the round.
    m_value = value;
    const std::wstring digits = std::to_wstring(value);
    ClearGDIFont();
    SetControlTitle(digits.c_str());
    UpdateControl(1, 0);
}

} // namespace Pelk

PELK_REGISTER_CONTROL(CSpinButton, VisibleEnabled)
