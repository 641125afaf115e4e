#pragma once

#include <windows.h>

#include <atomic>

#include "CRect.h"
#include "MDialog.h"

// The busy dialog: a small layered square with the loading animation,
// centred over its parent and kept topmost while the worker runs a device
// command. The user cannot close it; the worker does, with DoOK.
//
// Hand-shake with the worker: the command may be over before the UI thread
// has made the window (the worker's DoOK then finds no window to post to).
// DoOK therefore also marks the dialog done, and a dialog marked done ends
// with result 1 as soon as its window exists. Both sides go through a pair of
// atomics, so whichever comes second sees the other and one of them posts.
//
// Threads: DoOK from any thread while the object lives (the owner keeps it
// alive under its lock); everything else on the UI thread.
class WaitDlg : public Pelk::MDialog {
public:
    static constexpr int kSize = 102;
    static constexpr UINT kAnimationId = 30;

    WaitDlg();
    ~WaitDlg() override;
    WaitDlg(const WaitDlg&) = delete;
    WaitDlg& operator=(const WaitDlg&) = delete;

    // Creates the window centred over parent's window rectangle and runs it
    // modally: 1 when DoOK ended it, the WM_CLOSE's wParam when it was closed
    // from outside, 0xFFFFFFFF when no window could be made.
    UINT ShowCentered(HWND parent);

    // Ends the dialog with result 1, now or as soon as its window appears.
    // Hides MDialog::DoOK: call it through a WaitDlg.
    void DoOK();
    bool IsDone() const { return m_doneRequested.load(); }

    int OnInitDialog() override;
    void InitUI(CRect client) override;
    void UISize(CRect client) override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
    int OnDestroy() override;

private:
    std::atomic<bool> m_doneRequested{false};
    std::atomic<bool> m_windowReady{false};
};
