#pragma once

#include <windows.h>

// Tests that press keys, click buttons or use the clipboard share one desktop
// with the other test processes running beside them. Holding this lock (a
// named mutex of the Wine session) keeps two such tests from typing into each
// other's windows.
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
