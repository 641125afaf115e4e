#pragma once

#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "ClientPixels.h"
#include "DesktopInputLock.h"
#include "MDialog.h"

// The dialog the control tests put their controls on: a real 800 x 600
// library dialog (class "MDialog", optionally layered) that logs, in one
// ordered list, every notification its controls send (OnMessage) and every
// repaint request they make (OnControlUpdate), each with the thread it came
// on. It moves the mouse and types into its own window with posted messages
// (the cursor put in place first, since the system tracks mouse leave by
// where it really is) or through the system's input queue (RealInput, for
// tests where the system's key state counts), and reads its client area
// back. It holds the shared desktop while it exists.
class ProbeDialog : public Pelk::MDialog {
public:
    static constexpr int kWidth = 800;
    static constexpr int kHeight = 600;

    struct Event {
        enum class Kind { Notify, Repaint };
        Kind kind;
        UINT id;     // the control's id
        UINT code;   // Notify: the notification code
        WPARAM wParam;
        LPARAM lParam;
        int flag;    // Repaint: 0 another slice, 1 re-render
        DWORD thread;
    };

    explicit ProbeDialog(bool layered = false, int x = 40, int y = 40);
    ~ProbeDialog() override;
    ProbeDialog(const ProbeDialog&) = delete;
    ProbeDialog& operator=(const ProbeDialog&) = delete;

    HWND Handle() const { return GetSafeHwnd(); }
    Pelk::PaintManager& Manager() { return m_paintManager; }
    DWORD UiThread() const { return m_uiThread; }

    Pelk::MControl* Make(const wchar_t* className, UINT id, CRect rect, const wchar_t* title = L"",
                         int visible = 1, int enabled = 1);
    template <class Control>
    Control* MakeAs(const wchar_t* className, UINT id, CRect rect, const wchar_t* title = L"",
                    int visible = 1, int enabled = 1) {
        return dynamic_cast<Control*>(Make(className, id, rect, title, visible, enabled));
    }

    // --- the log ------------------------------------------------------------------
    std::vector<Event> Log() const;
    void ClearLog();
    std::vector<Event> Notifications(UINT id) const;
    std::vector<Event> Repaints(UINT id) const;
    // The log of one control as text, "N1 R0 R0 N2" (N code, R flag), for
    // order checks that read like the behaviour they check.
    std::string Trace(UINT id) const;

    // --- posted input (client coordinates) ----------------------------------------
    POINT Screen(int x, int y) const;
    void MoveTo(int x, int y);
    void Press(int x, int y);
    void Release(int x, int y);
    void Click(int x, int y);
    void Wheel(int x, int y, int delta);
    void Key(WORD vk);
    // The pointer leaves the window: the cursor really moves out and the
    // window gets its WM_MOUSELEAVE.
    void LeaveWindow();

    // --- input through the system's queue -----------------------------------------
    void RealMoveTo(int x, int y);
    void RealClick(int x, int y);
    void RealKey(WORD vk, WORD modifier = 0);

    // --- messages and readback ------------------------------------------------------
    void Pump();
    void PumpFor(DWORD milliseconds);
    ClientPixels Capture();

    // Logs a repaint request that a container below the dialog took.
    void RecordRepaint(UINT id, int flag);

    LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
    int OnMouseLeave(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnControlUpdate(CRect rect, int flag, Pelk::MControl* control) override;

private:
    void Post(UINT message, WPARAM wParam, int x, int y);
    void Record(const Event& event);

    DesktopInputLock m_desktop;
    DWORD m_uiThread;
    mutable std::mutex m_logLock;
    std::vector<Event> m_log;
    int m_mouseLeaves = 0;
};
