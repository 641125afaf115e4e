#pragma once

#include <windows.h>
#include <mmsystem.h>

// Holds the 1 ms system timer period while it lives, so that the pauses
// between keyboard reports are accurate, and gives it back on every path.
class TimerPeriod {
public:
    TimerPeriod() { timeBeginPeriod(1); }
    ~TimerPeriod() { timeEndPeriod(1); }
    TimerPeriod(const TimerPeriod&) = delete;
    TimerPeriod& operator=(const TimerPeriod&) = delete;
};
