#pragma once

#include <algorithm>
#include <vector>

#include "CriticalSection.h"

namespace Pelk {

class MControl;

// Visits the entries of a control list in order while holding its lock. The
// visits call out to controls, which may add or remove entries of the very
// list being walked (a handler that removes a sibling, a tick that adds a
// child): the walk goes over a copy, and an entry is visited only while it
// is still listed when its turn comes. Entries added during the walk wait
// for the next one. A removed entry stays allocated until the outermost
// dispatch has returned (PaintManager retires it), so comparing its pointer
// is safe. visit returns true to end the walk; WalkControlList returns
// whether one did.
template <class Visit>
bool WalkControlList(std::vector<MControl*>& list, CriticalSection& lock, Visit&& visit) {
    CriticalSection::Guard guard(lock);
    const std::vector<MControl*> snapshot = list;
    for (std::size_t index = 0; index < snapshot.size(); ++index) {
        MControl* entry = snapshot[index];
        if (!entry) continue;
        const bool unchanged = index < list.size() && list[index] == entry;
        if (!unchanged && std::find(list.begin(), list.end(), entry) == list.end()) continue;
        if (visit(entry)) return true;
    }
    return false;
}

} // namespace Pelk
