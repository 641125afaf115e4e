#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "CString.h"
#include "MControlFont.h"
#include "PelkApi.h"
#include "StateStrip.h"

namespace Pelk {

class CKeyboardTips;

// A selectable button: a four-frame skin drawn as a nine-grid with corner
// 20 and its title centred, one size larger under the pointer, pressed and
// disabled. A press selects it and reports NOTIFY_PRESSED; the release
// inside unselects the other visible, enabled icon buttons of its group and
// reports NOTIFY_CLICKED. A checked button shows the disabled-looking slice
// 3, a selected one the hover slice. With tips on, a three-line key tip
// ("KeyboardTip Window") shows above it while the pointer is over it.
//
// UI thread only.
class PELK_API CIconButton : public MControlFont {
public:
    CIconButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible,
                int enabled);
    ~CIconButton() override;
    CIconButton(const CIconButton&) = delete;
    CIconButton& operator=(const CIconButton&) = delete;

    const wchar_t* GetClassNameW() const override;
    void DrawControl(HDC& hdc, CRect clip) override;
    void SetControlEnabled(int enabled) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    int OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) override;

    // The icon strip from the skin folder, owned by the button (it draws
    // no icon itself); 0 when it does not load or frames is below 1.
    int SetIconImage(const wchar_t* file, int frames);
    // Stored only: the skin is always drawn with corner 20.
    void SetFrameSize(int corner) { m_corner = corner; }
    int GetFrameSize() const { return m_corner; }
    void SetTextRect(CRect rect) { m_textRect = rect; }

    int GetCheck() const { return m_check; }
    // Stores the check, clears the state and the selection, re-renders; 1.
    int SetCheck(int check);
    // Selects or unselects it (pressed look), leaving the group alone.
    void SetControlCheck(int selected);
    // Normal and unselected, whatever the argument; re-renders; 1.
    int SetDownState(int unused);
    int GetSelected() const { return m_selected; }
    int GetState() const { return m_state; }
    // The slice shown: 3 while checked, else 1 while selected, else the state's.
    int ShownSlice() const;
    // Unselects the other visible, enabled members. 0 when the parent offers
    // no list to search, else 1.
    int ResetGroupCheck();
    void SetGroupName(const wchar_t* name) { m_groupName = name ? name : L""; }
    CString GetGroupName() const { return m_groupName; }

    void SetShowTips(bool show) { m_showTips = show; }
    void SetTips(const wchar_t* first, const wchar_t* second, const wchar_t* third);
    // Shows the key tip above the button or hides it; nothing with tips off.
    void SetTips(bool show);
    // The key tip window, null until it was first shown.
    CKeyboardTips* GetTipsWindow() const { return m_tips; }

private:
    void DrawSlice(Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect);
    void DrawTitle(Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect);
    void ShowCursor(bool hand);
    bool ShowState(int state);
    void ClearByGroup();
    // Makes the key tip window on first use; false when it cannot be made.
    bool EnsureTips();

    int m_state = 0;
    int m_corner = 4;
    Gdiplus::Image* m_icon = nullptr;
    int m_iconWidth = 0;
    int m_iconHeight = 0;
    int m_iconFrames = 4;
    CRect m_textRect;
    int m_check = 0;
    int m_selected = 0;
    int m_pressing = 0;
    CString m_groupName;
    bool m_showTips = false;
    CString m_tipTexts[3];
    CKeyboardTips* m_tips = nullptr;
    StateStrip m_strip{*this};
};

} // namespace Pelk
