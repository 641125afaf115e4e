#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "MControlFont.h"
#include "PelkApi.h"

namespace Pelk {

class CEditWnd;

// The library's plain text field. It draws itself (a four-frame skin strip,
// its text or a grey tip, an optional icon strip at its right end) and lays
// a native editor (CEditWnd) over its text only while the user edits. The
// editor is made at the first edit, hidden between edits and destroyed with
// the field or its window. Text flows from the title into the editor when
// editing starts and back while and when it ends.
//
// Notifications (wParam and lParam 0): NOTIFY_PRESSED and NOTIFY_CLICKED for
// a press and release (and Space), NOTIFY_TAB / NOTIFY_ICON_RELEASED for the
// icon, NOTIFY_TEXT_CHANGED, NOTIFY_EDIT_OPENED and NOTIFY_EDIT_CLOSED.
//
// UI thread only.
class PELK_API MEdit : public MControlFont {
public:
    // U+25CF BLACK CIRCLE.
    static constexpr wchar_t kDefaultPasswordChar = 0x25CF;
    static constexpr COLORREF kDefaultEditBackColor = 0x00351806;
    static constexpr COLORREF kNoEditBackColor = 0xFFFFFFFF;
    static constexpr COLORREF kTipColor = 0x808080;

    MEdit(MObject* parent, UINT id, CRect rect, const wchar_t* text, int visible, int enabled);
    ~MEdit() override;
    MEdit(const MEdit&) = delete;
    MEdit& operator=(const MEdit&) = delete;

    void DrawControl(HDC& hdc, CRect clip) override;
    int SetControlFocus(int focus) override;
    void SetControlRect(CRect rect) override;
    void SetControlEnabled(int enabled) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    int OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) override;
    void SetControlTitle(const wchar_t* title) override;
    // Closes an open editor first, so that the title holds what was typed.
    CString GetControlTitle() override;

    void EnablePassWord(int enable) { m_passwordMode = enable; }
    int IsPassWordMode() const { return m_passwordMode; }
    void EnableMultLine(int enable) { m_multiLine = enable; }
    int IsMultLineMode() const { return m_multiLine; }
    void SetReadOnly(int readOnly) { m_readOnly = readOnly; }
    int IsReadOnly() const { return m_readOnly; }
    void SetNumberOnly(int numberOnly) { m_numberOnly = numberOnly; }
    int IsNumberOnly() const { return m_numberOnly; }
    void EnableCharMessage(int enable) { m_charMessage = enable; }
    int GetCharMessage() const { return m_charMessage; }
    void SetLimitText(int limit) { m_limitText = limit; }
    int GetLimitText() const { return m_limitText; }
    void SetPassWordChar(wchar_t ch) { m_passwordChar = ch; }
    wchar_t GetPassWordChar() const { return m_passwordChar; }
    void SetEditBKColor(COLORREF colour) { m_editBackColor = colour; }
    COLORREF GetEditBKColor() const { return m_editBackColor; }
    // The ARGB text colour as a COLORREF.
    COLORREF GetEditTextColor() const;

    HFONT GetDefaultFont();
    void SetEditFont();
    void SetEditFont(const wchar_t* face, int size, int bold, int underline, int italic);

    void SetTextRect(CRect rect);
    CRect GetTextRect();
    // The icon strip from the skin folder; 0 (and no icon) when it does not load.
    int SetIconImage(const wchar_t* file, int frames);
    CRect GetIconRect() const { return m_iconRect; }
    int GetIconState() const { return m_iconState; }
    void SetTipInfo(const wchar_t* text) { m_tipText = text ? text : L""; }
    CString GetTipInfo() const { return m_tipText; }
    // Silent: no repaint, the editor is not touched.
    void SetEditText(const wchar_t* text);
    // What the open editor holds, else the title.
    CString GetEditText();
    CString GetTitleEx() const { return m_title; }
    int IsEditFocused();
    void SetEditWindow(CEditWnd* editor) { m_editWnd = editor; }
    CEditWnd* GetEditWindow() const { return m_editWnd; }
    int GetState() const { return m_state; }
    int GetBorderSize() const { return m_borderSize; }
    void SetBorderSize(int size) { m_borderSize = size; }

protected:
    void ShowEdit();
    void HideEdit();
    CRect CalcTextRect(int recalc);

private:
    HFONT MakeFont(const wchar_t* face, int size, int bold, int underline, int italic) const;
    void PlaceIcon();
    // The editor's place: the text rectangle, in screen coordinates on a
    // layered window.
    CRect EditorRect();
    bool EditorShown() const;
    // Closes an open editor and takes the keyboard from it (the field is
    // disabled); it reports the close, nothing more.
    void DropEdit();
    void RenderFrames(HDC& hdc, int width, int height);
    void DrawIcon(HDC& hdc);
    // 1 when state or icon state changed (and a repaint was asked for).
    int SetStates(int state, int iconState);

    CString m_tipText;
    int m_passwordMode = 0;
    int m_multiLine = 0;
    int m_readOnly = 0;
    int m_numberOnly = 0;
    int m_charMessage = 1;
    int m_limitText = 120;
    wchar_t m_passwordChar = kDefaultPasswordChar;
    COLORREF m_editBackColor = kDefaultEditBackColor;
    HFONT m_editFont = nullptr;
    int m_state = 0;
    int m_borderSize = 4;
    Gdiplus::Image* m_iconImage = nullptr;
    int m_iconFrameWidth = 0;
    int m_iconHeight = 0;
    int m_iconFrames = 4;
    CRect m_iconRect;
    CRect m_textRect;
    int m_fixedTextRect = 0;
    int m_iconState = 0;
    CEditWnd* m_editWnd = nullptr;
};

} // namespace Pelk
