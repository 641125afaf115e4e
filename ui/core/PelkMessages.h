#pragma once

#include <windows.h>

namespace Pelk {

// The notification codes a control reports through its parent's
// OnBaseMessage (control id, code, wParam, lParam).
enum NotifyCode : UINT {
    NOTIFY_PRESSED = 1, // pressed or selected
    NOTIFY_CLICKED = 2, // clicked, released or an item chosen
};

} // namespace Pelk
