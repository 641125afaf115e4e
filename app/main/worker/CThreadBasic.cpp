#include "CThreadBasic.h"

namespace {
constexpr int kPassPauseMs = 16;
}

CThreadBasic::~CThreadBasic() {
    if (doneEvent) CloseHandle(doneEvent);
}

int CThreadBasic::Start() {
    if (running) return 0;
    interval = kPassPauseMs;
    loopMode = 1;
    startTick = GetTickCount();
    doneEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    running = 1;
    // Started suspended so that its id is known before its first pass.
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, &CThreadBasic::ThreadProc, this, CREATE_SUSPENDED, &id);
    if (!thread) {
        running = 0;
        return 0;
    }
    threadId = id;
    ResumeThread(thread);
    CloseHandle(thread);
    return 1;
}

bool CThreadBasic::StopAndWait(DWORD timeoutMs) {
    if (!doneEvent) return true;
    running = 0;
    const bool ended = WaitTakingSentMessages(doneEvent, timeoutMs);
    // A thread still running past the bound would set a closed event; the
    // caller ends the process in that case before anything else happens.
    if (ended) {
        CloseHandle(doneEvent);
        doneEvent = nullptr;
    }
    return ended;
}

DWORD WINAPI CThreadBasic::ThreadProc(LPVOID parameter) {
    auto* self = static_cast<CThreadBasic*>(parameter);
    if (self->loopMode) {
        while (self->running) {
            self->WorkerRun();
            Sleep(self->interval);
        }
    } else {
        self->WorkerRun();
    }
    const DWORD exitCode = self->startTick;
    // Nothing of the object is touched after this: it may be gone at once.
    SetEvent(self->doneEvent);
    return exitCode;
}

bool WaitTakingSentMessages(HANDLE handle, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    MSG message;
    for (;;) {
        // Handles the messages sent from other threads (posted ones stay
        // queued), also those that came before the wait began.
        PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        const DWORD elapsed = GetTickCount() - start;
        const DWORD left = timeoutMs == INFINITE ? INFINITE : (elapsed >= timeoutMs ? 0 : timeoutMs - elapsed);
        const DWORD woken = MsgWaitForMultipleObjects(1, &handle, FALSE, left, QS_SENDMESSAGE);
        if (woken == WAIT_OBJECT_0) return true;
        if (woken != WAIT_OBJECT_0 + 1) return false;
    }
}
