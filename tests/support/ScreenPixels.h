#pragma once

#include <windows.h>

#include <string>
#include <vector>

// What the screen shows, for tests of layered windows (which are composed
// by the system, so their own surfaces cannot be read back).
namespace ScreenPixels {

// Waits until what Wine drew has reached the X server, then reads the
// screen rectangle into 0x00RRGGBB pixels, top row first.
std::vector<DWORD> Capture(const RECT& rect);

// The same for a window's whole rectangle.
std::vector<DWORD> CaptureWindow(HWND window);

// The squared distance of two 0x00RRGGBB colours.
int Distance2(DWORD a, DWORD b);

} // namespace ScreenPixels
