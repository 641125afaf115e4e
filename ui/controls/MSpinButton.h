#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "MPanel.h"
#include "PelkApi.h"
#include "StateStrip.h"

namespace Pelk {

// A small numeric field that draws its number itself and changes it with
// two image buttons (children 30 up and 31 down), the arrow and numeric-pad
// plus/minus keys and typed digits. Values wrap around at both ends of the
// range. Every step and typed digit reports NOTIFY_SPIN_CHANGED to the
// parent, also when the value stayed (a digit that rebuilt the same number);
// Backspace reports only a change.
//
// UI thread only.
class PELK_API MSpinButton : public MPanel {
public:
    static constexpr UINT kUpButtonId = 30;
    static constexpr UINT kDownButtonId = 31;
    static constexpr Gdiplus::ARGB kHighlight = 0xFE3399FF;

    // The enabled argument is not used: the spin box starts enabled.
    MSpinButton(MObject* parent, UINT id, CRect rect, int visible, int enabled);
    ~MSpinButton() override;
    MSpinButton(const MSpinButton&) = delete;
    MSpinButton& operator=(const MSpinButton&) = delete;

    void InitControl(PaintManager* manager) override;
    void DrawControl(HDC& hdc, CRect clip) override;
    int SetControlFocus(int focus) override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
    void SetControlRect(CRect rect) override;
    void SetControlEnabled(int enabled) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    int OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) override;

    // Silent and unchecked against the range; re-renders on a change.
    void SetCurValue(int value);
    int GetCurValue() const { return m_value; }
    // The current value is left as it is.
    void SetRange(int minimum, int maximum) {
        m_minimum = minimum;
        m_maximum = maximum;
    }
    // The most digits typing can build.
    void SetLimitLength(int count) { m_limitLength = count; }
    int GetState() const { return m_state; }

protected:
    // Appends a typed digit to the value (or starts anew past the limit).
    void CalcValue(int digit);

private:
    void StepUp();
    void StepDown();
    // Stores a value the user made; re-renders when it changed.
    void TakeValue(int value);
    void Notify();
    void RemoveLastDigit();
    void PlaceButton(MControl* button, CRect place);
    void DrawSlice(Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect);
    int SetState(int state);

    int m_state = 0;
    int m_value = 0;
    int m_minimum = 1;
    int m_maximum = 100;
    int m_limitLength = 3;
    MControl* m_upButton = nullptr;
    MControl* m_downButton = nullptr;
    StateStrip m_strip{*this};
};

} // namespace Pelk
