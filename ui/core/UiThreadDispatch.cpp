#include "UiThreadDispatch.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "CriticalSection.h"
#include "PaintManager.h"

namespace Pelk {
namespace {

thread_local int t_depth = 0;

struct Waiting {
    CriticalSection lock;
    std::vector<std::pair<DWORD, PaintManager*>> managers;
};

Waiting& WaitingManagers() {
    static Waiting waiting;
    return waiting;
}

// The next manager of this thread that waits, taken off the list.
PaintManager* TakeNext() {
    Waiting& waiting = WaitingManagers();
    const DWORD thread = ::GetCurrentThreadId();
    CriticalSection::Guard guard(waiting.lock);
    auto found = std::find_if(waiting.managers.begin(), waiting.managers.end(),
                              [thread](const auto& entry) { return entry.first == thread; });
    if (found == waiting.managers.end()) return nullptr;
    PaintManager* manager = found->second;
    waiting.managers.erase(found);
    return manager;
}

} // namespace

void UiThreadDispatch::Enter() { ++t_depth; }

bool UiThreadDispatch::Leave() { return --t_depth == 0; }

int UiThreadDispatch::Depth() { return t_depth; }

void UiThreadDispatch::DeferUntilOutermost(PaintManager* manager) {
    if (!manager) return;
    Waiting& waiting = WaitingManagers();
    const std::pair<DWORD, PaintManager*> entry{::GetCurrentThreadId(), manager};
    CriticalSection::Guard guard(waiting.lock);
    if (std::find(waiting.managers.begin(), waiting.managers.end(), entry) == waiting.managers.end()) {
        waiting.managers.push_back(entry);
    }
}

void UiThreadDispatch::RunDeferred() {
    // Deleting a control may retire more, of this or another manager, and
    // may delete a manager that still waits (a control owning a popup):
    // each manager is taken off the list before it runs.
    while (PaintManager* manager = TakeNext()) manager->DeleteRetired();
}

void UiThreadDispatch::Forget(PaintManager* manager) {
    Waiting& waiting = WaitingManagers();
    CriticalSection::Guard guard(waiting.lock);
    std::erase_if(waiting.managers, [manager](const auto& entry) { return entry.second == manager; });
}

} // namespace Pelk
