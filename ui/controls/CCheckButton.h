#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "CheckBoxInput.h"
#include "MControlFont.h"
#include "PelkApi.h"
#include "StateStrip.h"

namespace Pelk {

// The check box: an eight-frame strip (four unchecked states, then the four
// checked ones) with its title to the right of the box. A click toggles it
// and reports NOTIFY_CLICKED; once it has the focus, or after a press on it
// while checked, the space bar without modifiers toggles it and reports
// NOTIFY_TOGGLED with the new check in lParam.
//
// UI thread only.
class PELK_API CCheckButton : public MControlFont {
public:
    CCheckButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible,
                 int enabled);
    ~CCheckButton() override;
    CCheckButton(const CCheckButton&) = delete;
    CCheckButton& operator=(const CCheckButton&) = delete;

    void DrawControl(HDC& hdc, CRect clip) override;
    int SetControlFocus(int focus) override;
    void SetControlEnabled(int enabled) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    int OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) override;
    // From the window's image cache, as the base takes it, without a
    // repaint; 0 without a paint manager or image.
    int SetImage(UINT resourceId, CString type, int states) override;
    int SetImage(const wchar_t* file, int states) override;

    int GetCheck() const { return m_input.Check(); }
    // Refused while disabled; otherwise stores the check, shows the checked
    // or unchecked normal frame and repaints on a change. Returns the check.
    int SetCheck(int check);
    int GetState() const { return m_input.State(); }
    // Whether the space bar toggles the box.
    int GetKeyboardToggle() const { return m_input.KeyboardToggle(); }

private:
    void DrawSlice(Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect);

    CheckBoxInput m_input{*this};
    StateStrip m_strip{*this};
};

} // namespace Pelk
