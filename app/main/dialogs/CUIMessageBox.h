#pragma once

#include <windows.h>

#include "CRect.h"
#include "CString.h"
#include "MDialog.h"

// The program's own prompt: a title, a message and one or two buttons on the
// prompt skin, as a layered tool window run modally over its parent. Handlers
// all over the program ask the user through it (ShowMessageBox); the popup
// clean-up of the main window closes it from outside with the Cancel result.
//
// UI thread only.
class CUIMessageBox : public Pelk::MDialog {
public:
    static constexpr int kWidth = 380;
    static constexpr int kHeight = 200;
    static constexpr UINT kTitleId = 31;
    static constexpr UINT kMessageId = 32;
    static constexpr UINT kFirstButtonId = 33;
    static constexpr UINT kSecondButtonId = 34;
    // Styles: one button, two buttons; any other value shows no button at
    // all, so that only a close from outside ends the box.
    static constexpr int kStyleOneButton = 0;
    static constexpr int kStyleTwoButtons = 4;

    CUIMessageBox(const wchar_t* title, const wchar_t* message, int style);
    ~CUIMessageBox() override;
    CUIMessageBox(const CUIMessageBox&) = delete;
    CUIMessageBox& operator=(const CUIMessageBox&) = delete;

    int OnInitDialog() override;
    void InitUI(CRect client) override;
    void UISize(CRect client) override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
    int OnDestroy() override;

private:
    void CreateLabel(UINT id, CRect rect, const CString& text);
    void CreateButton(UINT id, CRect rect, int textId);

    CString m_title;
    CString m_message;
    int m_style = kStyleOneButton;
};

// Shows the box modally over parent and returns 1 for the first button, 2 for
// the second one or a close from outside.
int ShowMessageBox(HWND parent, const wchar_t* title, const wchar_t* text, int style);
