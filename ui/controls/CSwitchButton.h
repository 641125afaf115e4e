#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "MControlFont.h"
#include "PelkApi.h"
#include "StateStrip.h"

namespace Pelk {

// An on/off switch drawn from one of two strips of its own, the on strip
// while it is on and the off strip while it is off. A click (press and
// release inside) flips it and reports NOTIFY_CLICKED with the new check in
// lParam. States: 0 normal, 1 under the pointer or pressed, 3 disabled.
//
// UI thread only.
class PELK_API CSwitchButton : public MControlFont {
public:
    CSwitchButton(MObject* parent, UINT id, CRect rect, int visible, int enabled);
    ~CSwitchButton() override;
    CSwitchButton(const CSwitchButton&) = delete;
    CSwitchButton& operator=(const CSwitchButton&) = delete;

    void DrawControl(HDC& hdc, CRect clip) override;
    void SetControlEnabled(int enabled) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    int OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) override;

    // Both strips from the skin folder, replacing the ones it had; a file
    // that does not load leaves that strip empty. 0 (nothing loaded) when
    // states is below 1, else 1. No repaint.
    int SetImage(const wchar_t* onFile, const wchar_t* offFile, int states);
    int GetCheck() const { return m_check; }
    // Silent: no notification, whatever the enabled flag; re-renders on a
    // change. Returns the check.
    int SetCheck(int check);
    int GetState() const { return m_state; }

private:
    void DrawSlice(Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect);
    // The state the switch rests in when the pointer is not over it.
    int RestingState() const;

    int m_state = 0;
    Gdiplus::Image* m_onImage = nullptr;
    Gdiplus::Image* m_offImage = nullptr;
    int m_onWidth = 0;
    int m_onHeight = 0;
    int m_offWidth = 0;
    int m_offHeight = 0;
    int m_check = 0;
    int m_pressing = 0;
    StateStrip m_strip{*this};
};

} // namespace Pelk
