#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "CString.h"
#include "MControlFont.h"
#include "PelkApi.h"

namespace Pelk {

class MenuWnd;

// One entry of the popup menu: an optional icon centred in a left column
// and a title after it, four pre-drawn looks (normal, under the pointer with
// the highlight, pressed or checked, disabled with grey text); a separator
// is one look, its line image. A release on the entry after a press on it
// reports (its id, 2, 0, 0) to the menu.
//
// The checkable behaviour is kept inert: nothing makes an entry checkable.
// Window's thread only.
class PELK_API MenuItem : public MControlFont {
public:
    MenuItem(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible, int enabled);
    // Closes a sub-menu's window when one is set.
    ~MenuItem() override;
    MenuItem(const MenuItem&) = delete;
    MenuItem& operator=(const MenuItem&) = delete;

    const wchar_t* GetClassNameW() const override;
    void DrawControl(HDC& hdc, CRect clip) override;
    void SetControlEnabled(int enabled) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;

    int GetCheck() const { return m_check; }
    void SetControlCheck(int check);
    int SetCheck(int) { return 0; }
    int ResetGroupCheck() { return 1; }
    CString GetGroupValue() { return CString(); }
    MenuWnd* GetParentMenu() { return nullptr; }
    void ShowPopupMenu() {}
    int IsHover() const { return m_state == 1 ? 1 : 0; }
    int IsPopup() const { return 0; }
    int GetState() const { return m_state; }

    CString GetGroupName() const { return m_groupName; }
    void SetGroupName(const wchar_t* name) { m_groupName = name ? name : L""; }
    CString GetValue() const { return m_value; }
    void SetSeparator(int separator) { m_separator = separator; }
    int IsSeparator() const { return m_separator; }
    MenuWnd* GetPopupMenu() const { return m_popupMenu; }
    void SetPopupMenu(MenuWnd* menu) { m_popupMenu = menu; }
    void SetFrameWidth(int width) { m_frameWidth = width; }
    int GetFrameWidth() const { return m_frameWidth; }
    void SetTextIndent(int indent) { m_textIndent = indent; }
    int GetTextIndent() const { return m_textIndent; }
    void SetHighlightColor(Gdiplus::ARGB colour) { m_highlightColour = colour; }
    Gdiplus::ARGB GetHighlightColor() const { return m_highlightColour; }
    // Lent by the menu; stretched over the highlight instead of the colour.
    void SetHighlightImage(Gdiplus::Image* image);
    Gdiplus::Image* GetHighlightImage() const { return m_highlightImage; }
    void SetCheckable(int checkable) { m_checkable = checkable; }
    int IsCheckable() const { return m_checkable; }

private:
    void RenderFrames(HDC cache, HDC target, int width, int height);
    void DrawIcon(Gdiplus::Graphics& graphics, int frame, int x, int width, int height);
    void DrawSeparatorLine(Gdiplus::Graphics& graphics, int width, int height);
    void DrawTitle(Gdiplus::Graphics& graphics, int frame, int x, int width, int height);
    void Repaint(int flag);

    int m_state = 0;
    int m_check = 0;
    int m_pressed = 0;
    int m_separator = 0;
    MenuWnd* m_popupMenu = nullptr;
    int m_textIndent = 30;
    int m_frameWidth = 0;
    CString m_groupName = L"Menu Group";
    CString m_value;
    Gdiplus::ARGB m_highlightColour = 0xFFC95100;
    Gdiplus::Image* m_highlightImage = nullptr;
    int m_highlightWidth = 0;
    int m_highlightHeight = 0;
    int m_checkable = 0;
};

} // namespace Pelk
