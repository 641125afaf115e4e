#pragma once

#include "MRichEdit.h"

namespace Pelk {

// A numeric windowless rich edit from 0 to 100 with an up and a down image
// button (children 30 and 31) at its right that step the value and wrap
// around at the ends. A click notifies the parent with code 28; a typed
// value is clamped to the range and written back without a notification.
//
// UI thread only.
class PELK_API CSpinButton : public MRichEdit {
public:
    static constexpr UINT kUpButtonId = 30;
    static constexpr UINT kDownButtonId = 31;
    static constexpr UINT kValueStepped = 28;

    CSpinButton(MObject* parent, UINT id, CRect rect, int visible, int enabled);
    ~CSpinButton() override;
    CSpinButton(const CSpinButton&) = delete;
    CSpinButton& operator=(const CSpinButton&) = delete;

    void InitControl(PaintManager* manager) override;
    void DrawControl(HDC& hdc, CRect clip) override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
    void SetControlRect(CRect rect) override;
    void SetControlEnabled(int enabled) override;
    void OnTxNotify(DWORD code, void* data) override;

    void SetRange(int minimum, int maximum);
    void SetCurValue(int value);
    int GetCurValue() const { return m_value; }
    int GetMinValue() const { return m_minimum; }
    int GetMaxValue() const { return m_maximum; }
    MControl* GetUpButton() const { return m_up; }
    MControl* GetDownButton() const { return m_down; }

private:
    void PlaceButtons();

    int m_value = 0;
    int m_minimum = 0;
    int m_maximum = 100;
    MControl* m_up = nullptr;
    MControl* m_down = nullptr;
};

} // namespace Pelk
