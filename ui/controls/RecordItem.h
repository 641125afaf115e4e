#pragma once

#include <windows.h>

#include "CString.h"

namespace Pelk {

// One recorded event of a macro, a row of the record list (owned by it).
struct RecordItem {
    CString text;
    // 2 key down, 3 key up.
    int type = 0;
    // The caller's value of the event (the program keeps the key code).
    int value = 0;
    // Milliseconds; the one column the user edits.
    int delay = 0;
    // Where the row was last drawn, in the list's drawing coordinates.
    RECT rect{};
};

} // namespace Pelk
