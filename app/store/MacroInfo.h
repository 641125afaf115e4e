#pragma once

#include "CString.h"

// One row of t_macro_data. The field order is not the table's column order
// (macro_id, play_times, delay_type, delay_time, link_count, name); each
// column is read by its position into the field of its name.
struct MacroInfo {
    int macro_id = 0;
    CString name;
    int link_count = 0;
    int play_times = 0; // how many times playback runs the whole sequence
    int delay_type = 0;
    int delay_time = 0;
};
