#pragma once

#include <windows.h>

#include <atomic>

// A worker thread that calls its run pass again and again, pausing after
// each, until its running flag is cleared; then it signals its done event.
class CThreadBasic {
public:
    CThreadBasic() = default;
    virtual ~CThreadBasic();
    CThreadBasic(const CThreadBasic&) = delete;
    CThreadBasic& operator=(const CThreadBasic&) = delete;

    // 0 when the thread already runs, else 1 once it has been started.
    int Start();
    // Clears the running flag and waits at most timeoutMs for the thread to
    // signal its end, handling the messages other threads send to this one
    // meanwhile (a pass may be waiting for this thread's windows to answer).
    // True when the thread has ended; the done event is closed either way.
    bool StopAndWait(DWORD timeoutMs);
    bool IsRunning() const { return running != 0; }
    // True on the thread itself, which must never wait for its own end.
    bool IsWorkerThread() const { return threadId != 0 && threadId == GetCurrentThreadId(); }

protected:
    // One pass of the thread's work.
    virtual void WorkerRun() = 0;

private:
    static DWORD WINAPI ThreadProc(LPVOID parameter);

    HANDLE doneEvent = nullptr;
    std::atomic<int> running{0};
    std::atomic<DWORD> threadId{0};
    int loopMode = 0;
    int interval = 0;
    DWORD startTick = 0;
};

// Waits for the handle at most timeoutMs while handling sent messages; true
// when it was signalled.
bool WaitTakingSentMessages(HANDLE handle, DWORD timeoutMs);
