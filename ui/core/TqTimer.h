#pragma once

#include <windows.h>

#include <vector>

#include "CString.h"
#include "PelkApi.h"

namespace Pelk {

// One running multimedia timer of an owner.
struct TimerEntry {
    UINT id;      // as returned by timeSetEvent (0 when the system refused)
    CString name;
    int appTimer; // also tick OnMTimer (id, name)
};

// Periodic timers from the system's multimedia timer, ticking on its timer
// thread at a steady short period whatever the message queue does. Every
// live owner is listed process-wide, so a timer id leads back to its owner.
//
// Once KillTimer (or the destructor) has returned, no tick of that timer runs
// or will run: killing waits for a tick still running on the timer thread. A
// tick may kill its own timers, even destroy its owner, without waiting for
// itself. A tick must therefore never wait for the thread that kills its
// timers (no SendMessage to it, no lock that thread holds while killing).
// Owners derived from this class stop their timers in their own destructor:
// this destructor runs after theirs, too late for a tick of theirs.
class PELK_API TqTimer {
public:
    TqTimer();
    // A copy is an owner of its own and starts without timers: the timers of
    // the source tick the source, and only the source may stop them.
    TqTimer(const TqTimer& other);
    // Keeps this object's own timers; copies nothing.
    TqTimer& operator=(const TqTimer& other);
    ~TqTimer();

    // Called for application timers, after the plain tick.
    virtual void OnMTimer(UINT id, CString name);
    // The tick, on the multimedia timer thread.
    virtual void OnMTimer(UINT id) = 0;

    // Starts a periodic timer; returns its id, 0 when the system refused
    // (the refused timer is still listed under id 0).
    int SetTimer(UINT milliseconds, CString name, int appTimer);
    // Stop the first timer with that id or name; return the number of timers left.
    int KillTimer(UINT id);
    int KillTimer(CString name);
    // Stops every timer, in the order they were started.
    void KillTimer();

    int GetTimerIsRun(UINT id) const;
    int GetTimerIsRun(CString name) const;
    CString GetTimerName(UINT id) const;
    int IsAppTimer(UINT id) const;

    // The first listed owner that holds the timer id, or null.
    static TqTimer* GetZdTimer(UINT id);
    // The callback of every timer.
    static void CALLBACK TimerCallProc(UINT id, UINT message, DWORD_PTR user, DWORD_PTR, DWORD_PTR);

    // Set once the timer resolution has been chosen.
    static int m_bIsTmierOK;
    // The resolution in milliseconds given to every timer.
    static UINT m_uAccuracy;

private:
    // With the registry's lock held.
    const TimerEntry* FindEntry(UINT id) const;
    const TimerEntry* FindEntry(const CString& name) const;
    // Stops the first timer with that name (byName) or id.
    int KillFirst(bool byName, UINT id, const CString& name);
    static void StopTimer(UINT id);

    std::vector<TimerEntry> m_timers;
};

} // namespace Pelk
