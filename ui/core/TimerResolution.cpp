#include "TimerResolution.h"

#include <mmsystem.h>

#include <algorithm>

#include "TqTimer.h"

namespace Pelk {

TimerResolution& TimerResolution::Instance() {
    static TimerResolution* resolution = new TimerResolution();
    return *resolution;
}

void TimerResolution::Acquire() {
    std::lock_guard<std::mutex> guard(m_lock);
    ++m_timers;
    if (!TqTimer::m_bIsTmierOK) Choose();
    if (TqTimer::m_bIsTmierOK && !m_requested) {
        m_requestedPeriod = TqTimer::m_uAccuracy;
        timeBeginPeriod(m_requestedPeriod);
        m_requested = true;
    }
}

void TimerResolution::Release() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_timers == 0 || --m_timers > 0 || !m_requested) return;
    timeEndPeriod(m_requestedPeriod);
    m_requested = false;
}

// The finest period the system offers, but at least 1 ms and never beyond
// its coarsest. A failed query leaves the choice to the next timer start.
void TimerResolution::Choose() {
    TIMECAPS caps = {};
    if (timeGetDevCaps(&caps, sizeof(caps)) != TIMERR_NOERROR) return;
    TqTimer::m_uAccuracy = std::min(std::max<UINT>(caps.wPeriodMin, 1), caps.wPeriodMax);
    TqTimer::m_bIsTmierOK = 1;
}

} // namespace Pelk
