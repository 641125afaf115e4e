/*
 * Starts and stops periodic multimedia timers and routes their callbacks to the owning object. A
 * callback first proves through the registry that its owner and timer still exist, then runs the
 * handlers with the lock released. Killing goes the other way: unlist the timer and cancel its
 * ticks under the lock, stop it in winmm without the lock, then wait for ticks on other threads.
 */
#include "TqTimer.h"

#include <mmsystem.h>

#include <algorithm>

#include "TimerRegistry.h"
#include "TimerResolution.h"

namespace Pelk {

int TqTimer::m_bIsTmierOK = 0;
UINT TqTimer::m_uAccuracy = 1;

namespace {

using Guard = std::lock_guard<std::mutex>;
using HeldLock = std::unique_lock<std::mutex>;

TimerRegistry& registry() { return TimerRegistry::Instance(); }

} // namespace

TqTimer::TqTimer() {
    Guard guard(registry().Lock());
    registry().Add(this);
}

TqTimer::TqTimer(const TqTimer&) : TqTimer() {}

TqTimer& TqTimer::operator=(const TqTimer&) { return *this; }

TqTimer::~TqTimer() {
    // Comes before the guard because it takes the same non-recursive lock itself.
    KillTimer();
    Guard guard(registry().Lock());
    registry().RemoveFirst(this);
}

void TqTimer::OnMTimer(UINT, CString) {}

int TqTimer::SetTimer(UINT milliseconds, CString name, int appTimer) {
    TimerResolution::Instance().Acquire();
    UINT id = timeSetEvent(milliseconds, m_uAccuracy, &TqTimer::TimerCallProc,
                           reinterpret_cast<DWORD_PTR>(this), TIME_PERIODIC);
    // A tick that comes before the entry is listed is dropped: it would find
    // no timer of that id yet.
    Guard guard(registry().Lock());
    // A refused timer is listed too, so that killing it later gives back the resolution acquired
    // above.
    m_timers.push_back(TimerEntry{id, name, appTimer});
    return static_cast<int>(id);
}

int TqTimer::KillTimer(UINT id) { return KillFirst(false, id, CString()); }

int TqTimer::KillTimer(CString name) { return KillFirst(true, 0, name); }

int TqTimer::KillFirst(bool byName, UINT id, const CString& name) {
    HeldLock held(registry().Lock());
    const TimerEntry* entry = byName ? FindEntry(name) : FindEntry(id);
    if (entry) {
        // The id is copied because the erase invalidates entry.
        const UINT stoppedId = entry->id;
        m_timers.erase(m_timers.begin() + (entry - m_timers.data()));
        // Done in the same locked stretch as the erase: a tick either finds no entry or is already
        // listed and gets marked.
        registry().CancelTicks(this, stoppedId, false);
        held.unlock();
        StopTimer(stoppedId);
        held.lock();
        registry().AwaitTicks(held, this, stoppedId, false);
    }
    return static_cast<int>(m_timers.size());
}

void TqTimer::KillTimer() {
    HeldLock held(registry().Lock());
    std::vector<TimerEntry> stopping;
    // Emptying the list at once makes new ticks drop out, and the local copy can be walked without
    // the lock.
    stopping.swap(m_timers);
    registry().CancelTicks(this, 0, true);
    held.unlock();
    for (const TimerEntry& entry : stopping) StopTimer(entry.id);
    held.lock();
    registry().AwaitTicks(held, this, 0, true);
}

void TqTimer::StopTimer(UINT id) {
    // Id 0 has no system timer to stop, but its hold on the resolution is still released.
    if (id != 0) timeKillEvent(id);
    TimerResolution::Instance().Release();
}

int TqTimer::GetTimerIsRun(UINT id) const {
    Guard guard(registry().Lock());
    return FindEntry(id) ? 1 : 0;
}

int TqTimer::GetTimerIsRun(CString name) const {
    Guard guard(registry().Lock());
    return FindEntry(name) ? 1 : 0;
}

CString TqTimer::GetTimerName(UINT id) const {
    Guard guard(registry().Lock());
    const TimerEntry* entry = FindEntry(id);
    return entry ? entry->name : CString();
}

int TqTimer::IsAppTimer(UINT id) const {
    Guard guard(registry().Lock());
    const TimerEntry* entry = FindEntry(id);
    return entry ? entry->appTimer : 0;
}

TqTimer* TqTimer::GetZdTimer(UINT id) {
    Guard guard(registry().Lock());
    for (TqTimer* owner : registry().Owners()) {
        if (owner->FindEntry(id)) return owner;
    }
    return nullptr;
}

void CALLBACK TqTimer::TimerCallProc(UINT id, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
    TqTimer* owner = reinterpret_cast<TqTimer*>(user);
    if (!owner) return;
    TimerRegistry::RunningTick tick{owner, id, GetCurrentThreadId(), false};
    {
        // The owner is only compared, not touched, until the registry proves
        // it alive and still holding the timer: a late tick of a killed timer
        // (timeKillEvent does not wait for one) stops here.
        Guard guard(registry().Lock());
        // Holds must be tested first, because FindEntry reads the owner's memory.
        if (!registry().Holds(owner) || !owner->FindEntry(id)) return;
        // Listed before the lock is let go, so a kill from another thread that follows sees this
        // tick and waits for it.
        registry().BeginTick(&tick);
    }

    // Runs unlocked, so the handler can itself call SetTimer or KillTimer, which take the lock.
    owner->OnMTimer(id);

    bool appTick = false;
    CString name;
    {
        Guard guard(registry().Lock());
        // The handler may have destroyed the owner, so the cancelled flag on this stack is checked
        // before the owner is touched.
        const TimerEntry* entry = tick.cancelled ? nullptr : owner->FindEntry(id);
        if (entry && entry->appTimer) {
            appTick = true;
            // Copied under the lock, since the entry may move or vanish once it is released.
            name = entry->name;
        }
    }
    if (appTick) owner->OnMTimer(id, name);

    Guard guard(registry().Lock());
    // Reached by cancelled ticks as well, and uses only the registry and the stack, never the
    // owner.
    registry().EndTick(&tick);
}

const TimerEntry* TqTimer::FindEntry(UINT id) const {
    auto found = std::find_if(m_timers.begin(), m_timers.end(),
                              [id](const TimerEntry& entry) { return entry.id == id; });
    return found == m_timers.end() ? nullptr : &*found;
}

// Names may repeat, and the earliest started match wins. The pointer holds only until the list
// changes, so callers use it under the lock.
const TimerEntry* TqTimer::FindEntry(const CString& name) const {
    auto found = std::find_if(m_timers.begin(), m_timers.end(),
                              [&name](const TimerEntry& entry) { return entry.name == name; });
    return found == m_timers.end() ? nullptr : &*found;
}

} // namespace Pelk
