#include "SingleInstance.h"

#include <windows.h>

bool AnotherInstanceRuns(const CString& deviceName) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, deviceName);
    if (!mutex) return false;
    if (GetLastError() != ERROR_ALREADY_EXISTS) return false; // ours until the process ends
    CloseHandle(mutex);
    return true;
}

bool RaiseRunningInstance(const CString& deviceName) {
    // A walk of every top-level window, not FindWindow: the running
    // instance's window may be hidden in the notification area.
    for (HWND window = GetWindow(GetDesktopWindow(), GW_CHILD); IsWindow(window);
         window = GetWindow(window, GW_HWNDNEXT)) {
        if (!GetPropW(window, deviceName)) continue;
        SetForegroundWindow(window);
        ShowWindow(window, SW_SHOWNORMAL);
        UpdateWindow(window);
        BringWindowToTop(window);
        return true;
    }
    return false;
}
