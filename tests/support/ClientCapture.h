#pragma once

#include <windows.h>

#include <vector>

// Reads a window's client area as shown into width x height pixels
// (0x00RRGGBB, top row first), after letting it paint what is invalid.
// A normal window is read from its own surface, which other programs'
// windows on the same display cannot cover; a layered one from the
// screen, where the system composes it.
std::vector<DWORD> CaptureClient(HWND window);

// A rectangle of a DC (a window's, the screen's, a memory DC) as
// 0x00RRGGBB pixels, top row first; empty when it cannot be read.
std::vector<DWORD> ReadDCPixels(HDC source, const RECT& area);

// One pixel of the same read-back.
DWORD ClientPixel(HWND window, int x, int y);
