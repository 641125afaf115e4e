#pragma once

#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace Pelk {
class MControl;
class PaintManager;
} // namespace Pelk

// Ticks a paint manager's animated controls from a thread of its own, as the
// multimedia timer does, one tick at a time when the test says so:
// PaintManager::OnMTimer with the id of the manager's tick. A manager that
// runs no tick gets one too slow to fire during a test, so that its id is
// the one the manager answers; the driver stops it again.
class TickDriver {
public:
    explicit TickDriver(Pelk::PaintManager& manager);
    ~TickDriver();
    TickDriver(const TickDriver&) = delete;
    TickDriver& operator=(const TickDriver&) = delete;

    // Runs count ticks on the driver's thread and returns when they ran.
    void Tick(int count = 1);
    DWORD ThreadId() const { return m_threadId; }

private:
    void Run();

    Pelk::PaintManager& m_manager;
    UINT m_timerId = 0;
    bool m_ownTick = false;
    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_pending = 0;
    bool m_stop = false;
    DWORD m_threadId = 0;
    std::thread m_thread;
};

// Fires a control's window timer (PaintManager::SetTimer with that key) now,
// as WM_TIMER to the paint window; false when the control runs no timer
// under the key.
bool FireControlTimer(Pelk::PaintManager& manager, Pelk::MControl* control, UINT key);
