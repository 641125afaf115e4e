// The close button, the tray icon's clicks and menu, and the close-behaviour
// choice.
#include "window/KeyboardDlg.h"

#include "CImageButton.h"
#include "LanguageTexts.h"
#include "Settings.h"
#include "dialogs/CloseWindowTipDlg.h"
#include "window/HidePopupWindows.h"

namespace {

constexpr int kHideToTray = 1;
constexpr int kExitText = 11;
constexpr int kCloseBehaviourText = 10;
constexpr int kHideTooltip = 171;
constexpr int kExitTooltip = 172;

CString Text(int id) {
    CString text;
    return GetLangString(text, id, L"KB.DIALOG");
}

int ExitMode() { return GetRegInt(L"exit_mode"); }

} // namespace

int KeyboardDlg::OnCloseButton() {
    int mode = ExitMode();
    if (mode == 0) {
        // The choice is stored only when applied: a dialog closed from
        // outside leaves 0, and the program exits.
        CloseWindowTipDlg dialog;
        dialog.DoModal(m_hWnd);
        mode = ExitMode();
    }
    if (mode == kHideToTray) {
        ShowWindow(SW_HIDE);
        return 1;
    }
    ExitProgram();
    return 0;
}

int KeyboardDlg::OnTrayNotify(LPARAM mouseMessage) {
    // The download's progress comes with the same message, 0 to 100: none
    // of these.
    switch (mouseMessage) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        SetForegroundWindow(m_hWnd);
        ShowWindow(SW_SHOWNORMAL);
        UpdateWindow(m_hWnd);
        BringWindowToTop(m_hWnd);
        break;
    case WM_RBUTTONUP: {
        HMENU menu = CreatePopupMenu();
        if (!menu) break;
        AppendMenuW(menu, MF_STRING, kTrayCloseBehaviourItem, Text(kCloseBehaviourText));
        AppendMenuW(menu, MF_STRING, kTrayExitItem, Text(kExitText));
        POINT cursor{};
        GetCursorPos(&cursor);
        // Without the foreground the menu would not close on a click elsewhere.
        SetForegroundWindow(m_hWnd);
        TrackPopupMenu(menu, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, m_hWnd, nullptr);
        DestroyMenu(menu);
        break;
    }
    default:
        break;
    }
    return 0;
}

void KeyboardDlg::OnCloseBehaviourCommand() {
    HidePopupWindows();
    {
        CloseWindowTipDlg dialog;
        dialog.DoModal(m_hWnd);
    }
    closeButton->SetTooltip(Text(ExitMode() == 2 ? kExitTooltip : kHideTooltip));
}
