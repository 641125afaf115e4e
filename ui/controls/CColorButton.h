#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "CString.h"
#include "MControlFont.h"
#include "PelkApi.h"
#include "StateStrip.h"

namespace Pelk {

// A colour swatch: a filled rectangle (or its skin image stretched over it)
// with a light outline under the pointer and while pressed, or a fixed
// two-tone border. A press selects it, unselects the other visible, enabled
// swatches of its group among its parent control's children and reports
// NOTIFY_PRESSED; the release reports NOTIFY_CLICKED as a push button does.
// A selected swatch shows its pressed look.
//
// UI thread only.
class PELK_API CColorButton : public MControlFont {
public:
    CColorButton(MObject* parent, UINT id, CRect rect, int visible, int enabled);
    ~CColorButton() override;
    CColorButton(const CColorButton&) = delete;
    CColorButton& operator=(const CColorButton&) = delete;

    const wchar_t* GetClassNameW() const override;
    void DrawControl(HDC& hdc, CRect clip) override;
    void SetControlEnabled(int enabled) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    int OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) override;

    // COLORREF (0x00BBGGRR); a changed colour re-renders.
    void SetColor(COLORREF colour);
    COLORREF GetColor() const { return m_colour; }
    int GetCheck() const { return m_check; }
    // Refused while disabled; on a change the group is reset and the swatch
    // repaints. Returns the check.
    int SetCheck(int check);
    // Stores the check whether enabled or not; leaves the group alone.
    void SetControlCheck(int check);
    // No repaint.
    void SetVisibleBorder(bool visible) { m_visibleBorder = visible; }
    // Unselects the other visible, enabled members. 0 when the parent is
    // not a control (no list to search), else 1.
    int ResetGroupCheck();
    void SetGroupName(const wchar_t* name) { m_groupName = name ? name : L""; }
    CString GetGroupName() const { return m_groupName; }
    int GetState() const { return m_state; }
    // The slice shown: pressed while selected, else the state's.
    int ShownSlice() const;

private:
    void DrawSlice(Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect);
    void DrawBordered(Gdiplus::Graphics& graphics, const CRect& sliceRect);
    void DrawFilled(Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect);
    void ShowCursor(bool hand);
    void ClearByGroup();

    int m_state = 0;
    COLORREF m_colour = 0x00FFFFFF;
    int m_check = 0;
    bool m_visibleBorder = false;
    CString m_groupName;
    StateStrip m_strip{*this};
};

} // namespace Pelk
