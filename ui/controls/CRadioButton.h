#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "CString.h"
#include "CheckBoxInput.h"
#include "MControlFont.h"
#include "PelkApi.h"
#include "StateStrip.h"

namespace Pelk {

// The radio button: the check box's eight-frame look with a measured,
// aligned title, in a group of radio buttons of the same group name (exact,
// case-sensitive) among its parent's controls. A click checks it (a click
// never unchecks), unchecks the other members and reports NOTIFY_CLICKED;
// the space bar selects it as it toggles a check box and reports
// NOTIFY_TOGGLED, also while disabled.
//
// UI thread only.
class PELK_API CRadioButton : public MControlFont {
public:
    CRadioButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible,
                 int enabled);
    ~CRadioButton() override;
    CRadioButton(const CRadioButton&) = delete;
    CRadioButton& operator=(const CRadioButton&) = delete;

    const wchar_t* GetClassNameW() const override;
    void DrawControl(HDC& hdc, CRect clip) override;
    int SetControlFocus(int focus) override;
    void SetControlEnabled(int enabled) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    int OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) override;
    int SetImage(UINT resourceId, CString type, int states) override;
    int SetImage(const wchar_t* file, int states) override;

    int GetCheck() const { return m_input.Check(); }
    // Refused while disabled; on a change the group is reset first, then
    // the button repaints. Returns the check.
    int SetCheck(int check);
    // Stores the check whether enabled or not; leaves the group alone.
    void SetControlCheck(int check);
    // Unchecks every other member of the group (hidden and disabled ones
    // too, which show the normal frame afterwards). 0 when the parent offers
    // no list to search, else 1.
    int ResetGroupCheck();
    void SetGroupName(const wchar_t* name) { m_groupName = name ? name : L""; }
    CString GetGroupName() const { return m_groupName; }
    int GetState() const { return m_input.State(); }
    int GetKeyboardToggle() const { return m_input.KeyboardToggle(); }

private:
    void DrawSlice(Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect);
    // What the group reset does to another member.
    void ClearByGroup();

    CheckBoxInput m_input{*this};
    CString m_groupName;
    StateStrip m_strip{*this};
};

} // namespace Pelk
