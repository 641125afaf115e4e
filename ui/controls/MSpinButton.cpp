/*
 * Holds an integer that two child buttons, the arrow keys and typed digits can change. Button
 * clicks arrive in OnMessage and keys in OnControlKeyDown; both end in a step or edit method that
 * stores the result through TakeValue and then notifies the parent. SetCurValue stores without
 * notifying, so code can set the number without hearing back from it. InitControl must run before
 * the buttons exist, and placement passes over them until then. The number on screen is formatted
 * from the value at each draw.
 */
#include "MSpinButton.h"

#include <climits>
#include <cwchar>
#include <memory>

#include "ButtonDrawing.h"
#include "ControlFactory.h"
#include "MControlFont.h"
#include "MRender.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

constexpr int kSkinCorner = 6;
constexpr int kButtonInset = 4;
constexpr int kHighlightHeight = 14;

bool IsUpKey(UINT vk) { return vk == VK_UP || vk == VK_ADD; }
bool IsDownKey(UINT vk) { return vk == VK_DOWN || vk == VK_SUBTRACT; }

// The digit of a main-row or numeric-pad digit key, -1 for any other key.
int DigitOfKey(UINT vk) {
    // The virtual-key codes of the main-row digits equal their character codes, so a subtraction
    // yields the digit.
    if (vk >= '0' && vk <= '9') return static_cast<int>(vk - '0');
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<int>(vk - VK_NUMPAD0);
    return -1;
}

// A decimal text read as an int; a number past the int range saturates
// instead of wrapping into an unrelated value.
int ReadNumber(const wchar_t* text) {
    // Reads in 64 bits first: 2147483647 with a 5 appended is 21474836475, which still fits there
    // and is then cut to INT_MAX.
    const long long number = std::wcstoll(text, nullptr, 10);
    if (number > INT_MAX) return INT_MAX;
    if (number < INT_MIN) return INT_MIN;
    return static_cast<int>(number);
}

} // namespace

MSpinButton::MSpinButton(MObject* parent, UINT id, CRect rect, int visible, int)
    : MPanel(parent, id, rect, visible) {
    SetTextColor(Gdiplus::Color(0xFE050505));
}

MSpinButton::~MSpinButton() = default;

void MSpinButton::InitControl(PaintManager* manager) {
    // Marks the panel so that a button's repaint also renews what overlaps it.
    MPanel::InitControl(manager);
    // Created with empty rectangles, because their size comes from images that are not loaded yet.
    m_upButton = CreateControl(L"CImageButton", kUpButtonId, CRect(), L"", 1, 1);
    m_downButton = CreateControl(L"CImageButton", kDownButtonId, CRect(), L"", 1, 1);
    if (auto* up = dynamic_cast<MControlFont*>(m_upButton)) up->SetImage(L"img_spin_up.png", 4);
    if (auto* down = dynamic_cast<MControlFont*>(m_downButton)) down->SetImage(L"img_spin_down.png", 4);
    // Must follow the image loading: the placement reads each button's image size.
    SetControlRect(m_rect);
}

// --- value ---------------------------------------------------------------------------

void MSpinButton::SetCurValue(int value) {
    // Takes the value as given, without checking it against the minimum and maximum.
    if (value == m_value) return;
    m_value = value;
    UpdateControl(1, 0);
}

void MSpinButton::TakeValue(int value) {
    if (value == m_value) return;
    m_value = value;
    UpdateControl(1, 0);
}

void MSpinButton::Notify() { SendMessageW(NOTIFY_SPIN_CHANGED, 0, 0); }

void MSpinButton::StepUp() {
    int value = m_value + 1;
    // Stepping past the maximum wraps round to the minimum: in a range of 0 to 10, 10 is followed
    // by 0. StepDown mirrors this, so 0 is followed by 10. Both notify even when the range holds a
    // single value and nothing changes.
    if (value > m_maximum || m_value == INT_MAX) value = m_minimum;
    TakeValue(value);
    Notify();
}

void MSpinButton::StepDown() {
    int value = m_value - 1;
    if (value < m_minimum || m_value == INT_MIN) value = m_maximum;
    TakeValue(value);
    Notify();
}

void MSpinButton::CalcValue(int digit) {
    CString text;
    text.Format(L"%d%d", m_value, digit);
    // Typing appends to the number: 12 and 3 make 123. If the text would exceed the length limit,
    // the digit starts a new number instead, so with a limit of 2 the result is 3. A leading zero
    // or a minus sign counts towards the length.
    int value = text.GetLength() > m_limitLength ? digit : ReadNumber(text.GetString());
    // An entry outside the range wraps like a step does rather than stopping at the nearer end:
    // with a range of 0 to 100, typing 123 gives 0.
    if (value > m_maximum) {
        value = m_minimum;
    } else if (value < m_minimum) {
        value = m_maximum;
    }
    TakeValue(value);
    Notify();
}

void MSpinButton::RemoveLastDigit() {
    int value = 0;
    // 123 becomes 12. A single digit or a negative number becomes 0, and a value that is already 0
    // sends no notification.
    if (m_value >= 10) {
        CString text;
        text.Format(L"%d", m_value);
        value = ReadNumber(text.Left(text.GetLength() - 1).GetString());
    }
    if (value == m_value) return;
    TakeValue(value);
    Notify();
}

// --- input ---------------------------------------------------------------------------

LRESULT MSpinButton::OnMessage(UINT id, UINT code, WPARAM, LPARAM) {
    // Only clicks from the two buttons are handled, and 1 tells the caller so; anything else
    // returns 0.
    if (code != NOTIFY_CLICKED) return 0;
    if (id == kUpButtonId) {
        StepUp();
        return 1;
    }
    if (id == kDownButtonId) {
        StepDown();
        return 1;
    }
    return 0;
}

int MSpinButton::OnControlKeyDown(UINT vk, UINT, UINT) {
    if (!m_focused) return 0;
    if (IsUpKey(vk)) {
        StepUp();
        return 1;
    }
    if (IsDownKey(vk)) {
        StepDown();
        return 1;
    }
    // Reported as handled although they change nothing, unlike unknown keys, which return 0.
    if (vk == VK_LEFT || vk == VK_RIGHT) return 1;
    if (vk == VK_BACK) {
        RemoveLastDigit();
        return 1;
    }
    const int digit = DigitOfKey(vk);
    if (digit < 0) return 0;
    CalcValue(digit);
    return 1;
}

int MSpinButton::SetState(int state) {
    if (state == m_state) return 0;
    m_state = state;
    UpdateControl(0, 0);
    return 1;
}

int MSpinButton::OnControlMouseMove(UINT, CPoint point) {
    // A pressed control keeps its state until the release, whatever the pointer passes over.
    if (!m_enabled || m_state == 2) return 0;
    return SetState(m_rect.PtInRect(point) ? 1 : 0);
}

int MSpinButton::OnControlLButtonDown(UINT, CPoint point) {
    if (!m_enabled || !m_rect.PtInRect(point)) return 0;
    return SetState(2);
}

int MSpinButton::OnControlLButtonUp(UINT, CPoint point) {
    if (!m_enabled) return 0;
    return SetState(m_rect.PtInRect(point) ? 1 : 0);
}

int MSpinButton::SetControlFocus(int focus) {
    if (!m_enabled) return 0;
    // Reduced to 0 or 1 so that the comparison with the stored focus holds for any nonzero
    // argument.
    focus = focus ? 1 : 0;
    if (focus == m_focused) return 1;
    m_focused = focus;
    UpdateControl(1, 0);
    return 1;
}

void MSpinButton::SetControlEnabled(int enabled) {
    // The buttons come before the early return below, so one that is out of step with the panel is
    // corrected even when the panel itself already has the wanted state.
    for (MControl* button : {m_upButton, m_downButton}) {
        if (!button || button->IsEnabled() == enabled) continue;
        button->SetControlEnabled(enabled);
        if (button->IsVisible()) button->UpdateControl(1, 0);
    }
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    // State 3 selects the disabled slice. Enabling returns to 0, and the next mouse move restores
    // the hover state if it applies.
    m_state = enabled ? 0 : 3;
    UpdateControl(0, 0);
}

// --- placement and drawing -------------------------------------------------------------

void MSpinButton::PlaceButton(MControl* button, CRect place) {
    if (!button) return;
    CRect touched = button->GetRect();
    button->SetControlRect(place);
    if (!button->IsVisible()) return;
    // The repaint covers the old and the new place together, otherwise the button's former image
    // would remain: a move from 10..20 to 30..40 repaints 10..40.
    touched.UnionRect(&touched, &place);
    button->UpdateControl(touched, 0, 1);
}

void MSpinButton::SetControlRect(CRect rect) {
    MPanel::SetControlRect(rect);
    // The buttons meet at the vertical middle, up above and down below. With top 0, height 40 and
    // images 16 high, they cover 4..20 and 20..36, both ending 4 pixels short of the right edge.
    const int mid = m_rect.top + m_rect.Height() / 2;
    const int right = m_rect.right - kButtonInset;
    if (auto* up = dynamic_cast<MControlFont*>(m_upButton)) {
        const CSize size = up->GetImageSize();
        PlaceButton(up, CRect(right - size.cx, mid - size.cy, right, mid));
    }
    if (auto* down = dynamic_cast<MControlFont*>(m_downButton)) {
        const CSize size = down->GetImageSize();
        PlaceButton(down, CRect(right - size.cx, mid, right, mid + size.cy));
    }
}

void MSpinButton::DrawSlice(Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect) {
    ButtonDrawing::DrawFrameNineGrid(graphics, *this, slice, sliceRect, kSkinCorner);
    const int width = sliceRect.Width();
    const int height = sliceRect.Height();
    // Drawn before the text so that the number stays readable on top of it. The bar is centred
    // vertically: at height 30 it runs from 8 to 22.
    if (m_focused) {
        Gdiplus::SolidBrush highlight{Gdiplus::Color(kHighlight)};
        graphics.FillRectangle(&highlight, sliceRect.left + 5, height / 2 - kHighlightHeight / 2,
                               width - 28, kHighlightHeight);
    }
    std::unique_ptr<Gdiplus::Font> font(ButtonDrawing::CreateFont(*this));
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetFormatFlags(ButtonDrawing::kTextFlags);
    graphics.SetTextRenderingHint(m_renderingHint);
    // The text colour follows the slice being drawn, not the current state, so each slice's
    // picture stays right for its own state.
    Gdiplus::SolidBrush brush(slice == ButtonDrawing::kDisabled
                                  ? Gdiplus::Color(ButtonDrawing::kDisabledText)
                                  : m_textColor);
    const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(sliceRect.left + 4), 0.0f,
                                static_cast<Gdiplus::REAL>(width - 18),
                                static_cast<Gdiplus::REAL>(height));
    graphics.DrawString(m_title.GetString(), m_title.GetLength(), font.get(), layout, &format, &brush);
}

void MSpinButton::DrawControl(HDC& hdc, CRect) {
    // Must come before the painting, because DrawSlice takes its text from the title. A title set
    // from elsewhere is overwritten here.
    m_title.Format(L"%d", m_value);
    m_strip.Paint(hdc, 4, m_state, [this](Gdiplus::Graphics& graphics, int slice, const CRect& rect) {
        DrawSlice(graphics, slice, rect);
    });
}

} // namespace Pelk

PELK_REGISTER_CONTROL(MSpinButton, VisibleEnabled)
