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
    std::lock_guard<std::mutex> guard(lock_);
    ++timers_;
    if (!TqTimer::m_bIsTmierOK) choose();
    if (TqTimer::m_bIsTmierOK && !requested_) {
        requestedPeriod_ = TqTimer::m_uAccuracy;
        timeBeginPeriod(requestedPeriod_);
        requested_ = true;
    }
}

void TimerResolution::Release() {
    std::lock_guard<std::mutex> guard(lock_);
    if (timers_ == 0 || --timers_ > 0 || !requested_) return;
    timeEndPeriod(requestedPeriod_);
    requested_ = false;
}

// The finest period the system offers, but at least 1 ms and never beyond
// its coarsest. A failed query leaves the choice to the next timer start.
void TimerResolution::choose() {
    TIMECAPS caps = {};
    if (timeGetDevCaps(&caps, sizeof(caps)) != TIMERR_NOERROR) return;
    TqTimer::m_uAccuracy = std::min(std::max<UINT>(caps.wPeriodMin, 1), caps.wPeriodMax);
    TqTimer::m_bIsTmierOK = 1;
}

} // namespace Pelk
