#include "DesktopInputLock.h"

DesktopInputLock::DesktopInputLock() : mutex_(CreateMutexW(nullptr, FALSE, L"KestrelTestDesktopInput")) {
    if (!mutex_) return;
    DWORD wait = WaitForSingleObject(mutex_, 120000);
    owned_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
}

DesktopInputLock::~DesktopInputLock() {
    if (owned_) ReleaseMutex(mutex_);
    if (mutex_) CloseHandle(mutex_);
}
