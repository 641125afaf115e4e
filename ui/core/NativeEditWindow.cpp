/*
 * Lays an edit window over an owner control and carries typed text back to it. CreateEdit builds
 * and configures the window, and only its last step makes it active. From then on a reflected
 * EN_CHANGE reaches UpdateText, which hands a changed text to the subclass, notifies the owner's
 * parent and repaints the owner. Reflected colour requests are answered with a brush kept until
 * the window is destroyed, when the subclass decides the fate of the object.
 */
#include "NativeEditWindow.h"

#include <cwchar>

#include "MControlFont.h"
#include "PaintManager.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

constexpr wchar_t kClassName[] = L"ZdEditWindow";
constexpr wchar_t kSuperClassName[] = L"Edit";
// LOGFONT holds 31 face characters and the terminator.
constexpr std::size_t kMaxFaceLength = LF_FACESIZE - 1;
constexpr COLORREF kNoColours = 0xFFFFFFFF;

} // namespace

NativeEditWindow::NativeEditWindow() = default;

// OnDestroyMessage may already have released the brush and cleared its handle; the font is
// released only here.
NativeEditWindow::~NativeEditWindow() {
    if (m_backgroundBrush) ::DeleteObject(m_backgroundBrush);
    if (m_font) ::DeleteObject(m_font);
}

const wchar_t* NativeEditWindow::GetWindowClassName() const { return kClassName; }
const wchar_t* NativeEditWindow::GetSuperClassName() const { return kSuperClassName; }

bool NativeEditWindow::OwnerOnLayeredWindow() const {
    return m_owner && m_owner->GetManager() && m_owner->GetManager()->IsLayered();
}

void NativeEditWindow::CreateEdit(MControlFont* owner, CRect rect, DWORD scrollStyle, const CString& text) {
    m_owner = owner;
    PaintManager* manager = owner ? owner->GetManager() : nullptr;
    HWND window = manager ? manager->GetPaintWnd() : nullptr;

    DWORD style = scrollStyle;
    if (OwnerOnLayeredWindow()) {
        // A layered window draws itself as one bitmap and shows no child
        // windows: the edit floats over it as a popup instead.
        style |= WS_POPUP | WS_VISIBLE;
        // A popup is placed in screen coordinates: with the client origin at (200, 100), a rect
        // starting at (10, 5) moves to (210, 105).
        POINT origin{0, 0};
        if (window) ::ClientToScreen(window, &origin);
        rect.OffsetRect(origin.x, origin.y);
    } else {
        style |= WS_CHILD;
    }
    UINT horizontal = 0;
    UINT vertical = 0;
    if (owner) owner->GetAlignment(horizontal, vertical);
    // The centre bit is tested first, so a value of 3 centres the text.
    if (horizontal & 1)
        style |= ES_CENTER;
    else if (horizontal & 2)
        style |= ES_RIGHT;
    if (m_password) style |= ES_PASSWORD;

    // On failure m_active stays 0, which keeps UpdateText from running.
    if (!Create(window, L"", style, 0, rect)) return;

    SendMessageW(WM_SETFONT, reinterpret_cast<WPARAM>(GetEditFont()), TRUE);
    // The limit governs what the user enters, not WM_SETTEXT: with a limit of 10, an initial text
    // of 12 characters still goes in whole.
    SendMessageW(EM_LIMITTEXT, static_cast<WPARAM>(m_textLimit), 0);
    if (m_password) SendMessageW(EM_SETPASSWORDCHAR, m_passwordChar, 0);
    SetWindowTextW(text);
    SendMessageW(EM_SETMODIFY, FALSE, 0);
    SendMessageW(EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELONG(0, 0));
    EnableWindow(owner && owner->IsEnabled() ? TRUE : FALSE);
    SendMessageW(EM_SETREADONLY, m_readOnly == 1 ? TRUE : FALSE, 0);
    if (m_numberOnly) ModifyStyle(0, ES_NUMBER, 0);
    ShowWindow(SW_SHOWNOACTIVATE);
    SetFocus();
    SendMessageW(EM_SETSEL, 0, -1);
    // Set last, so a change notice raised by filling in the initial text is not passed to the
    // owner as an edit.
    m_active = 1;
}

LOGFONTW NativeEditWindow::OwnerLogFont(int height) const {
    LOGFONTW font{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(font), &font);
    if (m_owner) {
        const CString face = m_owner->GetTextFont();
        // wcsncpy adds no terminator when the face fills all 31 characters; the zeroed array
        // supplies it.
        std::wmemset(font.lfFaceName, 0, LF_FACESIZE);
        std::wcsncpy(font.lfFaceName, face.GetString(), kMaxFaceLength);
        const int style = static_cast<int>(m_owner->GetFontStyle());
        if (style & Gdiplus::FontStyleBold) font.lfWeight += FW_BOLD;
        if (style & Gdiplus::FontStyleItalic) font.lfItalic = TRUE;
        if (style & Gdiplus::FontStyleUnderline) font.lfUnderline = TRUE;
    }
    font.lfCharSet = DEFAULT_CHARSET;
    font.lfHeight = height;
    return font;
}

int NativeEditWindow::UpdateText() {
    if (!m_active || !m_owner) return 0;
    CString text;
    GetWindowTextW(text);
    if (text.Compare(OwnerText()) != 0) {
        // The text is handed over before the parent is notified, so a handler that asks for it
        // finds the new one.
        TakeText(text);
        if (MObject* parent = m_owner->GetParantObject()) {
            parent->OnBaseMessage(m_owner->GetControlID(), NOTIFY_TEXT_CHANGED, 0, 0);
        }
        RepaintOwner();
    }
    return 1;
}

void NativeEditWindow::RepaintOwner() {
    if (!m_owner || !m_owner->IsVisible()) return;
    if (MObject* parent = m_owner->GetParantObject()) parent->OnControlUpdate(m_owner->GetRect(), 1, m_owner);
}

LRESULT NativeEditWindow::SystemProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return MWindow::OnWindowMessage(message, wParam, lParam);
}

LRESULT NativeEditWindow::AnswerColour(HDC dc) {
    if (m_backgroundColor == kNoColours) return 0;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, m_textColor & 0xFFFFFF);
    // Made on the first request and then reused, so a later change of m_backgroundColor does not
    // reach an existing brush.
    if (!m_backgroundBrush) m_backgroundBrush = ::CreateSolidBrush(m_backgroundColor);
    return reinterpret_cast<LRESULT>(m_backgroundBrush);
}

LRESULT NativeEditWindow::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case PELK_WM_REFLECTED_COMMAND:
        if (HIWORD(wParam) == EN_CHANGE) {
            UpdateText();
        } else if (HIWORD(wParam) == EN_UPDATE) {
            InvalidateRect(static_cast<const RECT*>(nullptr), FALSE);
        }
        break;
    case PELK_WM_REFLECTED_CTLCOLOREDIT:
    // A read-only or disabled edit asks for its colours with the static message instead of the
    // edit one.
    case PELK_WM_REFLECTED_CTLCOLORSTATIC:
        return AnswerColour(reinterpret_cast<HDC>(wParam));
    case WM_PRINT:
        // Over a layered window the edit shows itself; it must not be
        // printed into the window's bitmap as well.
        if (OwnerOnLayeredWindow()) return 0;
        break;
    default:
        break;
    }
    return SystemProc(message, wParam, lParam);
}

void NativeEditWindow::OnDestroyMessage(HWND) {
    RepaintOwner();
    if (m_backgroundBrush) ::DeleteObject(m_backgroundBrush);
    m_backgroundBrush = nullptr;
    // Must stay last: the subclass may delete this object here, so no member may be touched
    // afterwards.
    OnEditGone();
}

} // namespace Pelk
