#pragma once

#include <windows.h>

#include <functional>
#include <string>

// Runs a test's steps on the UI thread while the code under test sits in a
// modal loop of its own: a thread timer, which that loop dispatches, looks
// for this thread's top-level window of the library's class with the given
// title and calls the step function with it, tick after tick, until the step
// answers true. A step that is still running is not entered again (steps may
// open nested modal loops). A watchdog closes the window with kTimedOut when
// the steps have not finished within the limit, so that a dialog that never
// ends fails its test instead of hanging it.
class ModalStepper {
public:
    static constexpr WPARAM kTimedOut = 0x7E57;
    using Step = std::function<bool(HWND window)>;

    ModalStepper(const wchar_t* title, Step step, DWORD limitMs = 60000);
    ~ModalStepper();
    ModalStepper(const ModalStepper&) = delete;
    ModalStepper& operator=(const ModalStepper&) = delete;

    bool Finished() const { return m_finished; }
    bool TimedOut() const { return m_timedOut; }

    // This thread's visible top-level window of class "JorvClient" with the
    // title; null when there is none.
    static HWND FindOwnWindow(const wchar_t* title);

private:
    static void CALLBACK OnTick(HWND, UINT, UINT_PTR id, DWORD);
    void Tick();

    std::wstring m_title;
    Step m_step;
    DWORD m_limitMs;
    ULONGLONG m_start;
    UINT_PTR m_timer = 0;
    bool m_inStep = false;
    bool m_finished = false;
    bool m_timedOut = false;
};
