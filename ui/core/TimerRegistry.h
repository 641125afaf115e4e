#pragma once

#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace Pelk {

class TqTimer;

// The process-wide dispatch state of the multimedia timers: every live
// TqTimer, and the ticks now running on timer threads. Its lock also guards
// each owner's timer list, which the UI thread changes while timer threads
// read it. Winmm is never called while the lock is held: the timer thread may
// hold winmm's own lock while it waits for ours.
class TimerRegistry {
public:
    // A tick between its check of the owner and its return; lives on the
    // timer thread's stack.
    struct RunningTick {
        const TqTimer* owner;
        UINT id;
        DWORD thread;
        bool cancelled; // the timer was killed: the tick must not touch its owner again
    };

    static TimerRegistry& Instance();

    std::mutex& Lock() { return m_lock; }

    // The rest is called with the lock held.
    void Add(TqTimer* owner);
    void RemoveFirst(const TqTimer* owner);
    bool Holds(const TqTimer* owner) const;
    const std::vector<TqTimer*>& Owners() const { return m_owners; }

    void BeginTick(RunningTick* tick);
    void EndTick(RunningTick* tick);
    // Marks the owner's running ticks of that timer (of every timer when
    // allIds) as cancelled.
    void CancelTicks(const TqTimer* owner, UINT id, bool allIds);
    // Waits, letting the lock go meanwhile, until no such tick runs on another
    // thread. A tick on the calling thread is the caller's own: it is
    // cancelled, not waited for, so a tick may kill its own timer.
    void AwaitTicks(std::unique_lock<std::mutex>& held, const TqTimer* owner, UINT id, bool allIds);

private:
    TimerRegistry() = default;
    bool AnyOtherThreadTick(const TqTimer* owner, UINT id, bool allIds) const;

    std::mutex m_lock;
    std::condition_variable m_tickEnded;
    std::vector<TqTimer*> m_owners;
    std::vector<RunningTick*> m_running;
};

} // namespace Pelk
