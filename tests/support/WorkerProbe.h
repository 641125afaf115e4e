#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include "ImportPatch.h"
#include "window/KeyboardDlg.h"

// Counts the 1 ms timer periods the worker thread begins and ends (through
// the program's imports of winmm), per pass.
class TimerPeriodCounter {
public:
    TimerPeriodCounter();
    ~TimerPeriodCounter();
    TimerPeriodCounter(const TimerPeriodCounter&) = delete;
    TimerPeriodCounter& operator=(const TimerPeriodCounter&) = delete;

    bool IsActive() const { return begin_.IsActive() && end_.IsActive(); }
    static void WatchThread(DWORD threadId);
    static int Begins();
    static int Ends();
    // Periods the watched thread holds at this moment.
    static int Held();
    static int MostHeld();

private:
    ImportPatch begin_;
    ImportPatch end_;
};

// A main window whose worker passes are recorded: the command at the front
// of the queue when the pass began, when it began and ended, and whether it
// gave back every timer period it took. WM_ENABLE messages are logged.
class WorkerProbeDlg : public KeyboardDlg {
public:
    using Clock = std::chrono::steady_clock;
    struct Pass {
        bool hadCommand = false;
        int command = 0;
        Clock::time_point start;
        Clock::time_point end;
        int heldAfter = 0;
    };

    void WorkerRun() override;
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    std::vector<Pass> Passes() const;
    std::vector<Pass> CommandPasses() const;
    int PassCount() const;
    void ClearPasses();
    std::vector<int> Enables() const;
    void ClearEnables();

private:
    mutable std::mutex lock_;
    std::vector<Pass> passes_;
    std::vector<int> enables_;
};

// Handles this thread's messages until the condition holds, checking it
// between messages too: while the worker paints idle frames, repaints of the
// picture may keep the queue from ever running empty. False after timeoutMs.
bool PumpUntilWhilePainting(const std::function<bool()>& condition, DWORD timeoutMs = 20000);
