#pragma once

#include <windows.h>

#include <atomic>

#include "MControl.h"

// A control that fills its rectangle with one colour through its cached
// memory image, counts how often it drew that image anew, and records every
// call that reaches it after it was deleted.
class SolidControl : public Pelk::MControl {
public:
    SolidControl(Pelk::MObject* parent, UINT id, CRect rect, int visible, int enabled);
    ~SolidControl() override;

    static COLORREF NextColour; // the colour of the next control made (0x00BBGGRR)
    void SetColour(COLORREF colour) { m_colour = colour; }
    int Redraws() const { return m_redraws; }
    int Ticks() const { return m_ticks; }
    int Presses() const { return m_presses; }
    void SetTicking() { SetRunTimer(1); }
    // Adds a child the way a container's factory does.
    void AddChild(MControl* child) { AdoptChild(child); }

    // Calls that reached a control after its destructor ran, in this process.
    static long CallsAfterDeath();
    static long Alive();
    // Ticks and timer calls of all controls of this kind so far.
    static long TotalTicks();

    void DrawControl(HDC& hdc, CRect clip) override;
    int OnControlTimer() override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    int OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) override;
    int SetControlFocus(int focus) override;

private:
    void Check() const;

    static constexpr unsigned kLiveMark = 0x51DE51DE;
    volatile unsigned m_mark = kLiveMark;
    COLORREF m_colour;
    std::atomic<int> m_redraws{0};
    std::atomic<int> m_ticks{0};
    int m_presses = 0;
};
