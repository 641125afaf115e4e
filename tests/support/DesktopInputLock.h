#pragma once

#include <windows.h>

// Tests that press keys, click buttons or use the clipboard share their lane's
// desktop (an X display with one Wine session) with the other test processes
// that run in that lane. Holding this lock (a named mutex of the lane's Wine
// session) keeps two such tests from typing into each other's windows.
class DesktopInputLock {
public:
    DesktopInputLock();
    ~DesktopInputLock();
    DesktopInputLock(const DesktopInputLock&) = delete;
    DesktopInputLock& operator=(const DesktopInputLock&) = delete;

private:
    HANDLE mutex_;
    bool owned_ = false;
};
