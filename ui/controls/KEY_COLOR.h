#pragma once

#include <windows.h>

namespace Pelk {

// One key's value and light colour, copied out of the keyboard picture under
// its lock: what the threads that stream colours to the keyboard read, since
// the records themselves go away when the UI thread refills the keys.
struct KEY_COLOR {
    unsigned long keyValue = 0;
    // 0x00BBGGRR.
    COLORREF colour = 0;
};

} // namespace Pelk
