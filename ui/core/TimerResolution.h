#pragma once

#include <windows.h>

#include <mutex>

namespace Pelk {

// The system timer resolution that the multimedia timers ask for. It is
// chosen once per process, at the first timer start whose capability query
// succeeds, and it is requested from the system while at least one timer
// exists: each timeBeginPeriod is matched by exactly one timeEndPeriod.
class TimerResolution {
public:
    static TimerResolution& Instance();

    // A timer starts (before timeSetEvent, so it runs at the resolution).
    void Acquire();
    // A timer stopped.
    void Release();

private:
    TimerResolution() = default;
    static void Choose();

    std::mutex m_lock; // guards the members below and TqTimer's two statics
    int m_timers = 0;
    bool m_requested = false;
    UINT m_requestedPeriod = 0;
};

} // namespace Pelk
