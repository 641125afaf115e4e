/*
 * Sleeps again for whatever is left until a steady-clock deadline has passed; a zero or negative
 * time returns at once.
 */
#include "MinimumWait.h"

#include <windows.h>

#include <chrono>

void WaitAtLeast(int milliseconds) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (Clock::time_point now = Clock::now(); now < end; now = Clock::now()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - now).count();
        Sleep(static_cast<DWORD>(left));
    }
}
