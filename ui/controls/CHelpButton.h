#pragma once

#include <windows.h>

#include "MControlFont.h"
#include "PelkApi.h"
#include "StateStrip.h"

namespace Pelk {

// A help mark: one image stretched over the control that shows its title in
// the window's balloon, to its left, while the pointer is over it. It has no
// states and reports nothing. The balloon belongs to the help button that
// showed it last: leaving one help button does not hide the balloon another
// has shown (a button with id 0 hides any).
//
// UI thread only.
class PELK_API CHelpButton : public MControlFont {
public:
    CHelpButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible,
                int enabled);
    ~CHelpButton() override;
    CHelpButton(const CHelpButton&) = delete;
    CHelpButton& operator=(const CHelpButton&) = delete;

    void DrawControl(HDC& hdc, CRect clip) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;

private:
    StateStrip m_strip{*this};
};

} // namespace Pelk
