#include "DesktopInputLock.h"

#include <gtest/gtest.h>

namespace {

// Tests that hold the desktop for a minute or more (stress runs, hidden
// windows) queue the others of their lane behind them, so with a single lane
// a waiter may wait for most of ctest's limit of one test program. Going on
// without the lock would let two tests type into each other's windows: a
// test that cannot get it fails.
constexpr DWORD kLongestWaitMs = 540000;

} // namespace

DesktopInputLock::DesktopInputLock() : mutex_(CreateMutexW(nullptr, FALSE, L"KestrelTestDesktopInput")) {
    if (!mutex_) {
        ADD_FAILURE() << "the desktop lock cannot be made (" << GetLastError() << ")";
        return;
    }
    DWORD wait = WaitForSingleObject(mutex_, kLongestWaitMs);
    owned_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    if (!owned_) ADD_FAILURE() << "the desktop stayed taken by another test";
}

DesktopInputLock::~DesktopInputLock() {
    if (owned_) ReleaseMutex(mutex_);
    if (mutex_) CloseHandle(mutex_);
}
