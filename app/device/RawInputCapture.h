#pragma once

#include <windows.h>

#include "RawInputEvent.h"

// Raw mouse and keyboard input for a window, also while it is in the
// background. The registration is removed again when the window is destroyed,
// so keys typed into other programs stop arriving once it is gone.
bool RegisterRawInput(HWND window);

// Removes the raw mouse and keyboard registration when it still points at
// the window; a registration another window has taken over is kept.
void UnregisterRawInput(HWND window);

// Decodes one WM_INPUT event; false (and the event untouched) when the input
// has no data.
bool DecodeRawInput(HRAWINPUT input, RawInputEvent& event);
