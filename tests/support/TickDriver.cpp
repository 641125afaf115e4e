/*
 * Runs a paint manager's ticks on a separate thread, on request. Tick raises m_pending and waits;
 * Run calls OnMTimer once for each pending tick and lowers the count. One mutex and one condition
 * variable serve both directions, including start and stop.
 */
#include "TickDriver.h"

#include <mmsystem.h>

#include "PaintManager.h"

namespace {

// The longest period the system's multimedia timers take.
UINT SlowestPeriod() {
    TIMECAPS caps{};
    return timeGetDevCaps(&caps, sizeof(caps)) == TIMERR_NOERROR ? caps.wPeriodMax : 1000000;
}

} // namespace

TickDriver::TickDriver(Pelk::PaintManager& manager)
    : m_manager(manager), m_thread([this] { Run(); }) {
    if (!m_manager.GetMTimerId()) {
        m_manager.SetMTimer(SlowestPeriod());
        m_ownTick = true;
    }
    // Set after the thread has started, but Run reads it only once Tick has asked for something.
    m_timerId = m_manager.GetMTimerId();
    std::unique_lock<std::mutex> lock(m_lock);
    m_changed.wait(lock, [this] { return m_threadId != 0; });
}

TickDriver::~TickDriver() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_stop = true;
    }
    m_changed.notify_all();
    // Joined before the timer is killed, so no tick is still running then.
    m_thread.join();
    if (m_ownTick) m_manager.KillMTimer();
}

void TickDriver::Run() {
    std::unique_lock<std::mutex> lock(m_lock);
    m_threadId = GetCurrentThreadId();
    m_changed.notify_all();
    for (;;) {
        m_changed.wait(lock, [this] { return m_stop || m_pending > 0; });
        if (m_stop) return;
        lock.unlock();
        m_manager.OnMTimer(m_timerId);
        lock.lock();
        // Lowered only after OnMTimer has returned, so Tick cannot return while a tick is still
        // running.
        --m_pending;
        m_changed.notify_all();
    }
}

void TickDriver::Tick(int count) {
    std::unique_lock<std::mutex> lock(m_lock);
    m_pending += count;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_pending == 0; });
}

bool FireControlTimer(Pelk::PaintManager& manager, Pelk::MControl* control, UINT key) {
    const UINT id = manager.GetTimerId(control, key);
    if (!id || !manager.GetPaintWnd()) return false;
    SendMessageW(manager.GetPaintWnd(), WM_TIMER, id, 0);
    return true;
}
