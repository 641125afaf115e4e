/*
 * Puts a title, a message and up to two buttons in a modal window and hands back how it ended.
 * ShowMessageBox makes the box, loads its skin, creates the window and enters the modal loop.
 * InitUI places the labels and buttons by style, and OnMessage turns a click into DoOK or
 * DoCancel, whose result ShowModal returns to the caller.
 */
#include "dialogs/CUIMessageBox.h"

#include <memory>

#include "LanguageTexts.h"
#include "MButton.h"
#include "MText.h"
#include "PelkMessages.h"

namespace {

constexpr DWORD kBoxStyle = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr Gdiplus::ARGB kTextColour = 0xFFFFFFFF;
constexpr int kTextSize = 16;
constexpr int kButtonTextSize = 14;
constexpr int kButtonCorner = 8;
constexpr int kOkText = 20;
constexpr int kFirstOfTwoText = 23;
constexpr int kSecondOfTwoText = 25;

CString Text(int id) {
    CString text;
    return GetLangString(text, id, L"KB.DIALOG");
}

} // namespace

// A null title or message becomes an empty text, so callers may leave either out.
CUIMessageBox::CUIMessageBox(const wchar_t* title, const wchar_t* message, int style)
    : m_title(title ? title : L""), m_message(message ? message : L""), m_style(style) {}

CUIMessageBox::~CUIMessageBox() = default;

int CUIMessageBox::OnInitDialog() {
    MDialog::OnInitDialog();
    // A box raised from a handler of a topmost or busy window must not open
    // behind it.
    SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return 1;
}

void CUIMessageBox::InitUI(CRect client) {
    SetLayeredWindow(1);
    CreateLabel(kTitleId, CRect(20, 15, client.right - 20, 40), m_title);
    // With a client height of 200 the middle is 100, so the message takes the band from 70 to 130,
    // clear of the title above and of the buttons, which start at 160.
    const int middle = (client.bottom - client.top) / 2;
    CreateLabel(kMessageId, CRect(20, middle - 30, client.right - 20, middle + 30), m_message);
    // CreateLabel returns nothing, so the message is looked up again by its id for the settings
    // the title does not get.
    if (auto* message = dynamic_cast<Pelk::MText*>(GetControl(kMessageId))) {
        message->SetVAlignment(4);
        message->EnableMultiLine(1);
        message->EnableVCenter(1);
    }

    const int buttonTop = client.bottom - 40;
    const int buttonBottom = client.bottom - 10;
    if (m_style == kStyleOneButton) {
        CreateButton(kFirstButtonId, CRect(60, buttonTop, client.right - 60, buttonBottom), kOkText);
    } else if (m_style == kStyleTwoButtons) {
        // A client width of 380 gives centre 190: the buttons span 70 to 170 and 210 to 310, with
        // 40 between them.
        const int centre = (client.right - client.left) / 2;
        CreateButton(kFirstButtonId, CRect(centre - 120, buttonTop, centre - 20, buttonBottom), kFirstOfTwoText);
        CreateButton(kSecondButtonId, CRect(centre + 20, buttonTop, centre + 120, buttonBottom), kSecondOfTwoText);
    }
}

void CUIMessageBox::UISize(CRect) {}

LRESULT CUIMessageBox::OnMessage(UINT id, UINT code, WPARAM, LPARAM) {
    if (code != Pelk::NOTIFY_CLICKED) return 0;
    if (id == kFirstButtonId) {
        DoOK();
        return 1;
    }
    if (id == kSecondButtonId) {
        DoCancel();
        return 1;
    }
    return 0;
}

int CUIMessageBox::OnDestroy() { return 0; }

void CUIMessageBox::CreateLabel(UINT id, CRect rect, const CString& text) {
    auto* label = dynamic_cast<Pelk::MText*>(CreateArea(L"MText", id, rect, text.GetString(), 1, 1));
    if (!label) return;
    label->SetFontWidth(kTextSize);
    label->SetAlignment(1);
    label->SetTextColor(Gdiplus::Color(kTextColour));
}

void CUIMessageBox::CreateButton(UINT id, CRect rect, int textId) {
    // The temporary from Text lives until the whole call ends, so its raw pointer stays valid
    // while CreateControl runs.
    auto* button = dynamic_cast<Pelk::MButton*>(CreateControl(L"MButton", id, rect, Text(textId).GetString(), 1, 1));
    if (!button) return;
    button->SetFrameSize(kButtonCorner);
    button->SetFontWidth(kButtonTextSize);
    button->SetImage(L"btn_apply.png", 4);
    button->SetTextColor(Gdiplus::Color(kTextColour));
}

int ShowMessageBox(HWND parent, const wchar_t* title, const wchar_t* text, int style) {
    auto box = std::make_unique<CUIMessageBox>(title, text, style);
    box->LoadBKImage(CString(L"bk_prompt.png"));
    box->SetBackMode(Pelk::BACK_MODE_FRAME, 30);
    // HidePopupWindows finds the box by the title MessageBox, so the two strings must stay the
    // same.
    if (!box->Create(parent, L"MessageBox", kBoxStyle, WS_EX_TOOLWINDOW,
                     CRect(0, 0, CUIMessageBox::kWidth, CUIMessageBox::kHeight))) {
        // A failed creation gives 2, the same as the second button, so callers cannot tell the two
        // apart.
        return IDCANCEL;
    }
    box->CenterWindow();
    const UINT result = box->ShowModal(SW_SHOWNORMAL);
    return static_cast<int>(result);
}
