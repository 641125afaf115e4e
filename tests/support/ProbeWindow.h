#pragma once

#include <windows.h>

#include <algorithm>
#include <vector>

#include "MWindow.h"

// A library window that records what the library calls on it, for the tests
// of the window base and of everything built on it.
class ProbeWindow : public Pelk::MWindow {
public:
    int initCalls = 0;
    HWND handleAtInit = nullptr;
    std::vector<HWND> destroyed;
    std::vector<UINT> messages;

    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        messages.push_back(message);
        return MWindow::OnWindowMessage(message, wParam, lParam);
    }
    int OnInitDialog() override {
        ++initCalls;
        handleAtInit = GetSafeHwnd();
        return MWindow::OnInitDialog();
    }
    void OnDestroyMessage(HWND hwnd) override { destroyed.push_back(hwnd); }

    int Seen(UINT message) const { return static_cast<int>(std::count(messages.begin(), messages.end(), message)); }

    // A hidden, never activated popup: Wine under Xvfb takes seconds to
    // unmap a window that was active, and a hidden one needs no unmapping.
    HWND CreatePopup(HWND owner = nullptr, RECT rect = {1500, 800, 1700, 900}) {
        return Create(owner, L"probe", WS_POPUP, 0, CRect(rect));
    }

    void SetRawHandle(HWND hwnd) { m_hWnd = hwnd; }
    WNDPROC PreviousProcedure() const { return m_OldWndProc; }
};

// Ends a modal loop that a broken loop would never leave: a thread timer that
// destroys the window and posts WM_QUIT when it fires, so that a test fails
// instead of hanging.
class ModalWatchdog {
public:
    explicit ModalWatchdog(HWND target, UINT milliseconds = 10000) {
        target_ = target;
        fired_ = false;
        timer_ = ::SetTimer(nullptr, 0, milliseconds, &fire);
    }
    ~ModalWatchdog() { ::KillTimer(nullptr, timer_); }
    ModalWatchdog(const ModalWatchdog&) = delete;
    ModalWatchdog& operator=(const ModalWatchdog&) = delete;

    bool Fired() const { return fired_; }

private:
    static void CALLBACK fire(HWND, UINT, UINT_PTR, DWORD) {
        fired_ = true;
        if (::IsWindow(target_)) ::DestroyWindow(target_);
        PostQuitMessage(0);
    }

    inline static HWND target_ = nullptr;
    inline static bool fired_ = false;
    UINT_PTR timer_ = 0;
};

// Handles every message waiting for the calling thread.
inline void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}
