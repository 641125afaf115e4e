/*
 * Watches a keyboard dialog's worker from the side. TimerPeriodCounter redirects winmm's period
 * calls to counting functions, which count for one watched thread and then call the original.
 * WorkerProbeDlg makes its worker that thread, wraps each worker pass in a record and notes
 * WM_ENABLE messages; tests read copies of both lists under a lock. PumpUntilWhilePainting keeps
 * the message queue moving while a test waits.
 */
#include "WorkerProbe.h"

#include <mmsystem.h>

#include <algorithm>

namespace {

std::atomic<DWORD> g_watched{0};
std::atomic<int> g_begins{0};
std::atomic<int> g_ends{0};
std::atomic<int> g_held{0};
std::atomic<int> g_mostHeld{0};
// The replacement functions have no object to work with, so they reach the patches, and through
// them the original calls, by these pointers.
ImportPatch* g_beginPatch = nullptr;
ImportPatch* g_endPatch = nullptr;

using PeriodCall = MMRESULT(WINAPI*)(UINT);

MMRESULT WINAPI CountedBegin(UINT period) {
    if (GetCurrentThreadId() == g_watched) {
        ++g_begins;
        const int held = ++g_held;
        int most = g_mostHeld;
        // Raises the maximum without a lock: a failed exchange reloads most, and the loop ends
        // once another thread has stored a value at least as high.
        while (held > most && !g_mostHeld.compare_exchange_weak(most, held)) {}
    }
    return reinterpret_cast<PeriodCall>(g_beginPatch->Original())(period);
}

MMRESULT WINAPI CountedEnd(UINT period) {
    if (GetCurrentThreadId() == g_watched) {
        ++g_ends;
        --g_held;
    }
    return reinterpret_cast<PeriodCall>(g_endPatch->Original())(period);
}

} // namespace

TimerPeriodCounter::TimerPeriodCounter()
    : begin_(nullptr, "winmm.dll", "timeBeginPeriod", reinterpret_cast<void*>(&CountedBegin)),
      end_(nullptr, "winmm.dll", "timeEndPeriod", reinterpret_cast<void*>(&CountedEnd)) {
    g_beginPatch = &begin_;
    g_endPatch = &end_;
    // No thread has the id 0, so nothing is counted until WatchThread names one.
    g_watched = 0;
    g_begins = g_ends = g_held = g_mostHeld = 0;
}

TimerPeriodCounter::~TimerPeriodCounter() {
    g_watched = 0;
}

void TimerPeriodCounter::WatchThread(DWORD threadId) { g_watched = threadId; }
int TimerPeriodCounter::Begins() { return g_begins; }
int TimerPeriodCounter::Ends() { return g_ends; }
int TimerPeriodCounter::Held() { return g_held; }
int TimerPeriodCounter::MostHeld() { return g_mostHeld; }

void WorkerProbeDlg::WorkerRun() {
    TimerPeriodCounter::WatchThread(GetCurrentThreadId());
    Pass pass;
    // Noted before the base class runs, as its pass may take the command off the queue.
    pass.hadCommand = commandQueue.Front(pass.command);
    pass.start = Clock::now();
    KeyboardDlg::WorkerRun();
    pass.end = Clock::now();
    pass.heldAfter = TimerPeriodCounter::Held();
    // Locked only for the append, so tests can read the lists while a long pass is running.
    std::lock_guard<std::mutex> guard(lock_);
    passes_.push_back(pass);
}

LRESULT WorkerProbeDlg::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_ENABLE) {
        std::lock_guard<std::mutex> guard(lock_);
        enables_.push_back(wParam ? 1 : 0);
    }
    return KeyboardDlg::OnWindowMessage(message, wParam, lParam);
}

std::vector<WorkerProbeDlg::Pass> WorkerProbeDlg::Passes() const {
    std::lock_guard<std::mutex> guard(lock_);
    return passes_;
}

std::vector<WorkerProbeDlg::Pass> WorkerProbeDlg::CommandPasses() const {
    // Works on a copy, so the recorded passes stay whole and the lock is free during the
    // filtering.
    std::vector<Pass> passes = Passes();
    passes.erase(std::remove_if(passes.begin(), passes.end(), [](const Pass& pass) { return !pass.hadCommand; }),
                 passes.end());
    return passes;
}

int WorkerProbeDlg::PassCount() const {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<int>(passes_.size());
}

void WorkerProbeDlg::ClearPasses() {
    std::lock_guard<std::mutex> guard(lock_);
    passes_.clear();
}

std::vector<int> WorkerProbeDlg::Enables() const {
    std::lock_guard<std::mutex> guard(lock_);
    return enables_;
}

void WorkerProbeDlg::ClearEnables() {
    std::lock_guard<std::mutex> guard(lock_);
    enables_.clear();
}

bool PumpUntilWhilePainting(const std::function<bool()>& condition, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        // A window that keeps needing paint yields WM_PAINT without end; after 64 messages the
        // condition and the time get their turn.
        for (int handled = 0; handled < 64 && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++handled) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (condition()) return true;
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // is 32 ms.
        if (GetTickCount() - start > timeoutMs) return false;
        // Wakes on new input or after 5 ms, so a condition that another thread fulfils is noticed
        // without a message.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}
