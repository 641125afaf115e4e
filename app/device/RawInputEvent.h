#pragma once

#include "CString.h"

// One raw mouse or keyboard event, named for the macro editor and the key
// dialog.
struct RawInputEvent {
    enum Kind { kMouse = 1, kKeyboard = 2, kOtherDevice = 3 };

    int kind = 0;
    int isUp = 0;    // 1 for a release
    int code = 0;    // a mouse button code (1 left, 2 middle, 3 right, 7 side down, 8 side up) or a virtual key
    CString name;    // "" for mouse movement and the wheel
};
