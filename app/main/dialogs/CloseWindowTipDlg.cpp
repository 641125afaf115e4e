/*
 * Shows two radio buttons for the close behaviour and stores the picked one. DoModal creates and
 * centres the window and runs its loop; InitUI makes the controls and keeps their pointers, which
 * OnInitDialog uses to show the stored choice. The apply click in OnMessage writes the setting and
 * ends the loop.
 */
#include "dialogs/CloseWindowTipDlg.h"

#include "CRadioButton.h"
#include "LanguageTexts.h"
#include "MButton.h"
#include "MText.h"
#include "PelkMessages.h"
#include "Settings.h"

namespace {

constexpr DWORD kDialogStyle = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
constexpr int kHeadingText = 170;
constexpr int kHideText = 171;
constexpr int kExitText = 172;
constexpr int kApplyText = 22;
constexpr const wchar_t* kExitModeSetting = L"exit_mode";
constexpr int kExitModeExit = 2;

CString Text(int id) {
    CString text;
    return GetLangString(text, id, L"KB.DIALOG");
}

} // namespace

CloseWindowTipDlg::CloseWindowTipDlg() = default;

CloseWindowTipDlg::~CloseWindowTipDlg() = default;

UINT CloseWindowTipDlg::DoModal(HWND parent) {
    // HidePopupWindows looks for this title to close the dialog, so both must change together.
    if (!Create(parent, L"CloseWindowTipDlg", kDialogStyle, 0, CRect(0, 0, kWidth, kHeight))) {
        // Differs from 1, so a failed creation does not read as an applied choice.
        return 0xFFFFFFFF;
    }
    CenterWindow();
    return ShowModal(SW_SHOW);
}

int CloseWindowTipDlg::OnInitDialog() {
    MDialog::OnInitDialog();
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    // The stored choice is shown; anything but "exit" shows "hide", the
    // choice the dialog offers first.
    const bool exits = GetRegInt(kExitModeSetting) == kExitModeExit;
    // InitUI starts with hide checked, so both radios are set here: a stored 2 gives 0 for hide
    // and 1 for exit.
    if (m_hideRadio) m_hideRadio->SetCheck(exits ? 0 : 1);
    if (m_exitRadio) m_exitRadio->SetCheck(exits ? 1 : 0);
    return 1;
}

void CloseWindowTipDlg::InitUI(CRect client) {
    const int centre = (client.right - client.left) / 2;
    m_heading = dynamic_cast<Pelk::MText*>(
        CreateArea(L"MText", kHeadingId, CRect(centre - 130, 5, centre + 130, 35), Text(kHeadingText), 1, 1));
    if (m_heading) m_heading->SetAlignment(1);

    m_hideRadio = CreateRadio(kHideRadioId, CRect(30, 60, 355, 90), kHideText);
    if (m_hideRadio) m_hideRadio->SetCheck(1);
    m_exitRadio = CreateRadio(kExitRadioId, CRect(30, 95, 355, 125), kExitText);

    m_applyButton = dynamic_cast<Pelk::MButton*>(
        CreateControl(L"MButton", kApplyId, CRect(client.right - 120, client.bottom - 50, client.right - 20, client.bottom - 20),
                      Text(kApplyText), 1, 1));
    if (m_applyButton) m_applyButton->SetImage(L"btn_apply.png", 4);
}

void CloseWindowTipDlg::UISize(CRect) {}

LRESULT CloseWindowTipDlg::OnMessage(UINT id, UINT code, WPARAM, LPARAM) {
    if (code != Pelk::NOTIFY_CLICKED) return 0;
    if (id == kApplyId) {
        const bool hides = m_hideRadio && m_hideRadio->GetCheck();
        // Written before DoOK, so the new value is in place when DoModal returns. OnInitDialog
        // reads the text back as a number and compares it with kExitModeExit.
        SetRegString(kExitModeSetting, hides ? L"1" : L"2");
        DoOK();
    }
    // Every click counts as handled, the radios' too; picking one saves nothing until apply is
    // clicked.
    return 1;
}

Pelk::CRadioButton* CloseWindowTipDlg::CreateRadio(UINT id, CRect rect, int textId) {
    auto* radio = dynamic_cast<Pelk::CRadioButton*>(CreateControl(L"CRadioButton", id, rect, Text(textId), 1, 1));
    if (!radio) return nullptr;
    radio->SetImage(L"btn_radiobox.png", 8);
    radio->SetGroupName(kExitModeSetting);
    return radio;
}
