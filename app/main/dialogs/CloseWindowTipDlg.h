#pragma once

#include <windows.h>

#include "CRect.h"
#include "MDialog.h"

namespace Pelk {
class CRadioButton;
class MButton;
class MText;
} // namespace Pelk

// Asks what the main window's close button should do: hide the window to
// the notification area or exit the program. The choice is kept in the
// setting "exit_mode" ("1" hide, "2" exit), written only when the user
// applies it; a dialog closed any other way leaves the setting as it was.
//
// UI thread only.
class CloseWindowTipDlg : public Pelk::MDialog {
public:
    static constexpr int kWidth = 360;
    static constexpr int kHeight = 200;
    static constexpr UINT kHeadingId = 30;
    static constexpr UINT kHideRadioId = 31;
    static constexpr UINT kExitRadioId = 32;
    static constexpr UINT kApplyId = 33;

    CloseWindowTipDlg();
    ~CloseWindowTipDlg() override;
    CloseWindowTipDlg(const CloseWindowTipDlg&) = delete;
    CloseWindowTipDlg& operator=(const CloseWindowTipDlg&) = delete;

    // Shows the dialog centred and returns when it is closed: 1 when the
    // choice was applied, the closing WM_CLOSE's wParam otherwise.
    UINT DoModal(HWND parent);

    int OnInitDialog() override;
    void InitUI(CRect client) override;
    void UISize(CRect client) override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;

private:
    Pelk::CRadioButton* CreateRadio(UINT id, CRect rect, int textId);

    Pelk::MText* m_heading = nullptr;
    Pelk::CRadioButton* m_hideRadio = nullptr;
    Pelk::CRadioButton* m_exitRadio = nullptr;
    Pelk::MButton* m_applyButton = nullptr;
};
