#pragma once

#include "CString.h"

// One row of t_macrorecord, an event of a macro. The field order is not the
// table's column order (record_id, macro_id, type, record_index, desc, value,
// delay_time); each column is read by its position into the field of its name.
struct MacroEvent {
    int record_id = 0;
    int macro_id = 0;
    int type = 0;         // 2 key down, 3 key up; type 1 is no key event
    int record_index = 0; // position in the macro, from 0
    int value = 0;        // the key as a Windows virtual-key code
    int delay_time = 0;   // milliseconds to wait after the event
    CString desc;         // the event as the record list shows it
};
