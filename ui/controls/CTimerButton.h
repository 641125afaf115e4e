#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "MControlFont.h"
#include "PelkApi.h"
#include "PushBehaviour.h"
#include "StateStrip.h"

namespace Pelk {

// A push button that, once started (SetRun (1)), counts ten seconds down
// after its title, "title(Ns)", and clicks by itself when the time is up
// unless the user clicks it first. Its tick comes from the window's
// multimedia timer; the click it makes there reaches the parent on the
// window's thread (PaintManager::PostNotify).
//
// UI thread, except OnControlTimer (the multimedia timer thread).
class PELK_API CTimerButton : public MControlFont {
public:
    // Milliseconds since some start; GetTickCount in the program.
    using Clock = DWORD (*)();
    static constexpr DWORD kCountdownMs = 10000;

    CTimerButton(MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible,
                 int enabled);
    ~CTimerButton() override;
    CTimerButton(const CTimerButton&) = delete;
    CTimerButton& operator=(const CTimerButton&) = delete;

    void DrawControl(HDC& hdc, CRect clip) override;
    int SetControlFocus(int focus) override;
    void SetControlEnabled(int enabled) override;
    int OnControlTimer() override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    int OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) override;

    // Starts (1) or stops (0) the countdown while enabled and returns run;
    // refused while disabled (returns the running flag).
    int SetRun(int run);
    int IsRunning() const;
    void SetFrameSize(int corner) { m_corner = corner; }
    void SetClock(Clock clock) { m_clock = clock ? clock : &::GetTickCount; }
    int GetState() const { return m_push.State(); }
    // The text drawn now: the title, with the seconds left while running.
    CString GetShownText() const;

private:
    void DrawSlice(Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect);

    PushBehaviour m_push{*this, PushBehaviour::Cursor::Unchanged};
    int m_corner = 4;
    // Read by the tick thread: accessed atomically.
    DWORD m_startTime = 0;
    Clock m_clock = &::GetTickCount;
    StateStrip m_strip{*this};
};

} // namespace Pelk
