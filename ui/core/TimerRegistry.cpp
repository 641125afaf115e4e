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

void TimerRegistry::Add(TqTimer* owner) { owners_.push_back(owner); }

void TimerRegistry::RemoveFirst(const TqTimer* owner) {
    auto found = std::find(owners_.begin(), owners_.end(), owner);
    if (found != owners_.end()) owners_.erase(found);
}

bool TimerRegistry::Holds(const TqTimer* owner) const {
    return std::find(owners_.begin(), owners_.end(), owner) != owners_.end();
}

void TimerRegistry::BeginTick(RunningTick* tick) { running_.push_back(tick); }

void TimerRegistry::EndTick(RunningTick* tick) {
    auto found = std::find(running_.begin(), running_.end(), tick);
    if (found != running_.end()) running_.erase(found);
    tickEnded_.notify_all();
}

void TimerRegistry::CancelTicks(const TqTimer* owner, UINT id, bool allIds) {
    for (RunningTick* tick : running_) {
        if (matches(tick, owner, id, allIds)) tick->cancelled = true;
    }
}

void TimerRegistry::AwaitTicks(std::unique_lock<std::mutex>& held, const TqTimer* owner, UINT id,
                               bool allIds) {
    tickEnded_.wait(held, [&] { return !anyOtherThreadTick(owner, id, allIds); });
}

bool TimerRegistry::anyOtherThreadTick(const TqTimer* owner, UINT id, bool allIds) const {
    const DWORD self = GetCurrentThreadId();
    return std::any_of(running_.begin(), running_.end(), [&](const RunningTick* tick) {
        return tick->thread != self && matches(tick, owner, id, allIds);
    });
}

} // namespace Pelk
