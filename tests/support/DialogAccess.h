#pragma once

#include <windows.h>

#include <string>

#include "MWindow.h"

// What tests of the program's dialogs read and do through a dialog's window
// handle while its modal loop runs (on the dialog's own thread).
namespace DialogAccess {

// The library's window object behind a window of its own class, as T; null
// when the window has none or it is no T.
template <class T>
T* ObjectOf(HWND window) {
    auto* object = reinterpret_cast<Pelk::MWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return dynamic_cast<T*>(object);
}

// A click as the system delivers it: the cursor put on the point first (the
// system tracks mouse leave by where it really is), then a move, a press and
// a release posted at the client point.
void PostClick(HWND window, int x, int y);

std::wstring ClassName(HWND window);

// The window's rectangle relative to the work area of its monitor's centre:
// how far its centre lies from the work area's centre, in x and y.
POINT OffsetFromWorkAreaCentre(HWND window);

} // namespace DialogAccess
