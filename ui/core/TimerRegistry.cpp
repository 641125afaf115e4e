/*
 * Lists the live timer owners and the ticks in progress, so that a thread killing a timer can mark
 * its ticks as cancelled and then sleep until those on other threads have ended. Both lists hold
 * bare pointers owned elsewhere, and every ended tick wakes the sleepers.
 */
#include "TimerRegistry.h"

#include <algorithm>

namespace Pelk {

namespace {

bool matches(const TimerRegistry::RunningTick* tick, const TqTimer* owner, UINT id, bool allIds) {
    return tick->owner == owner && (allIds || tick->id == id);
}

} // namespace

TimerRegistry& TimerRegistry::Instance() {
    // Never destroyed: a timer thread may still look an owner up while the
    // process is ending.
    static TimerRegistry* registry = new TimerRegistry();
    return *registry;
}

void TimerRegistry::Add(TqTimer* owner) { m_owners.push_back(owner); }

void TimerRegistry::RemoveFirst(const TqTimer* owner) {
    auto found = std::find(m_owners.begin(), m_owners.end(), owner);
    if (found != m_owners.end()) m_owners.erase(found);
}

// Compares addresses without dereferencing, so it can be asked about an owner that is already
// destroyed.
bool TimerRegistry::Holds(const TqTimer* owner) const {
    return std::find(m_owners.begin(), m_owners.end(), owner) != m_owners.end();
}

void TimerRegistry::BeginTick(RunningTick* tick) { m_running.push_back(tick); }

// Must run before the tick's stack frame goes, or the list would keep a dangling pointer. Several
// threads may be waiting for different ticks, so all are woken.
void TimerRegistry::EndTick(RunningTick* tick) {
    auto found = std::find(m_running.begin(), m_running.end(), tick);
    if (found != m_running.end()) m_running.erase(found);
    m_tickEnded.notify_all();
}

void TimerRegistry::CancelTicks(const TqTimer* owner, UINT id, bool allIds) {
    for (RunningTick* tick : m_running) {
        if (matches(tick, owner, id, allIds)) tick->cancelled = true;
    }
}

void TimerRegistry::AwaitTicks(std::unique_lock<std::mutex>& held, const TqTimer* owner, UINT id,
                               bool allIds) {
    // The condition is tested again after each wakeup, since the tick that ended may belong to
    // another timer.
    m_tickEnded.wait(held, [&] { return !AnyOtherThreadTick(owner, id, allIds); });
}

bool TimerRegistry::AnyOtherThreadTick(const TqTimer* owner, UINT id, bool allIds) const {
    const DWORD self = GetCurrentThreadId();
    return std::any_of(m_running.begin(), m_running.end(), [&](const RunningTick* tick) {
        return tick->thread != self && matches(tick, owner, id, allIds);
    });
}

} // namespace Pelk
