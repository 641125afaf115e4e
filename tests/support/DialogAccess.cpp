/*
 * Clicks into and measures windows through their handles alone, so it works on a dialog that
 * another thread runs; the clicks are posted and may not have been handled when PostClick returns.
 */
#include "DialogAccess.h"

namespace DialogAccess {

void PostClick(HWND window, int x, int y) {
    POINT screen{x, y};
    ClientToScreen(window, &screen);
    SetCursorPos(screen.x, screen.y);
    const LPARAM at = MAKELPARAM(x, y);
    PostMessageW(window, WM_MOUSEMOVE, 0, at);
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(window, WM_LBUTTONUP, 0, at);
}

std::wstring ClassName(HWND window) {
    wchar_t name[128] = {};
    GetClassNameW(window, name, 128);
    return name;
}

POINT OffsetFromWorkAreaCentre(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    // Work area 0 to 1000 and window 300 to 500: 400 - 500 gives x = -100, left of the centre.
    return POINT{(rect.left + rect.right) / 2 - (work.left + work.right) / 2,
                 (rect.top + rect.bottom) / 2 - (work.top + work.bottom) / 2};
}

} // namespace DialogAccess
