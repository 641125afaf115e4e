#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "CString.h"
#include "MPanel.h"
#include "PelkApi.h"

namespace Pelk {

class CCheckButton;
class CColorButton;

// One entry of a row of sensitivity levels: a framed tile with a caption
// and its DPI value, a check box (id 30) and a colour swatch (id 31). A
// press selects it and unselects the other entries of its group (same
// group name under the same parent). Each child notification reaches the
// parent twice: as (entry id, code, 0, 1 for the check box or 2 for the
// swatch), then unchanged.
//
// Made with its constructor only; UI thread only.
class PELK_API DPIControl : public MPanel {
public:
    static constexpr UINT kCheckBoxId = 30;
    static constexpr UINT kSwatchId = 31;

    DPIControl(MObject* parent, UINT id, CRect rect, int visible);
    ~DPIControl() override;
    DPIControl(const DPIControl&) = delete;
    DPIControl& operator=(const DPIControl&) = delete;

    const wchar_t* GetClassNameW() const override { return L"DPIControl"; }
    void InitControl(PaintManager* manager) override;
    void DrawControl(HDC& hdc, CRect clip) override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
    void SetControlRect(CRect rect) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;

    int GetCheck() const { return m_check; }
    // No group reset; always 1.
    int SetCheck(int check);
    int GetDPIValue() const { return m_dpiValue; }
    void SetDPIValue(int value);
    COLORREF GetColor() const { return m_color; }
    void SetColor(COLORREF colour);
    void SetGroupName(const wchar_t* name) { m_groupName = name ? name : L""; }
    CString GetGroupName() const { return m_groupName; }
    // Unchecks the other checked entries of the group; 0 without a parent.
    int ResetGroupCheck();

    CCheckButton* GetCheckBox() const { return m_checkBox; }
    CColorButton* GetSwatch() const { return m_swatch; }

private:
    void RenderColumns(HDC cache, int width, int height);
    void DrawTexts(Gdiplus::Graphics& graphics, int column, int width);

    CCheckButton* m_checkBox = nullptr;
    CColorButton* m_swatch = nullptr;
    int m_check = 0;
    int m_dpiValue = 500;
    COLORREF m_color = 0x000000FF;
    CString m_groupName = L"DPIControl";
};

} // namespace Pelk
