#pragma once

#include <windows.h>

#include "CRect.h"
#include "CString.h"
#include "MWindow.h"
#include "PelkApi.h"

namespace Pelk {

class MControlFont;

// What the library's native text editors share: a window of the class
// "ZdEditWindow", a superclass of the system "Edit", laid over a control of
// a library window. On a layered window (which cannot show child windows)
// it is a popup in screen coordinates, otherwise a child in the window's
// client coordinates. Its text changes arrive as the reflected EN_CHANGE
// (0x2111) that the owner's paint manager sends back; its colours are
// answered from the reflected colour requests (0x2133, 0x2138).
//
// The subclasses decide where the text goes (TakeText), which font the edit
// gets (GetEditFont) and what becomes of the object when its window is gone
// (OnEditGone). Window's thread only.
class PELK_API NativeEditWindow : public MWindow {
public:
    NativeEditWindow();
    // Deletes the brush and the font.
    ~NativeEditWindow() override;
    NativeEditWindow(const NativeEditWindow&) = delete;
    NativeEditWindow& operator=(const NativeEditWindow&) = delete;

    const wchar_t* GetWindowClassName() const override;
    const wchar_t* GetSuperClassName() const override;
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDestroyMessage(HWND hwnd) override;

    virtual HFONT GetEditFont() = 0;
    // Passes the edit's text on when it differs from what the owner holds;
    // 1 when it ran (active, with an owner), else 0.
    int UpdateText();

    // --- settings, read when the edit is made -------------------------------------------
    int m_password = 0;
    int m_readOnly = 0;
    int m_numberOnly = 0;
    int m_textLimit = 10;
    wchar_t m_passwordChar = 0xA1F1;
    // 0xFFFFFFFF: the edit answers the colour requests with 0 (system colours).
    COLORREF m_backgroundColor = 0xFDA810;
    COLORREF m_textColor = 0xFFFFFF;

protected:
    // The shared creation: style (child or screen popup, alignment,
    // password, with `scrollStyle`), the window over rect (client
    // coordinates of the owner's window), font, limit, text, margins,
    // enabled and read-only state, number-only input; shown without
    // activation, focused, all selected, active.
    void CreateEdit(MControlFont* owner, CRect rect, DWORD scrollStyle, const CString& text);
    // The text the owner holds now, and where a changed text goes.
    virtual CString OwnerText() = 0;
    virtual void TakeText(const CString& text) = 0;
    // The window is gone: clear the owner's pointer, delete the object...
    virtual void OnEditGone() = 0;
    // A LOGFONT of the stock GUI font with the owner's face (at most 31
    // characters), style bits and the given height.
    LOGFONTW OwnerLogFont(int height) const;
    bool OwnerOnLayeredWindow() const;
    void RepaintOwner();
    LRESULT SystemProc(UINT message, WPARAM wParam, LPARAM lParam);

    MControlFont* m_owner = nullptr;
    int m_active = 0;
    HBRUSH m_backgroundBrush = nullptr;
    HFONT m_font = nullptr;

private:
    LRESULT AnswerColour(HDC dc);
};

} // namespace Pelk
