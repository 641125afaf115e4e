#pragma once

#include "CString.h"

// One row of t_key_macro_data: the function a key has in one profile and Fn
// layer. macro_type is a KeyFunctionType; what the three values and
// macro_desc hold depends on it.
struct KeyAssignment {
    int key_id = 0;
    int profile = 0;
    int fn_layer = 0;
    int key_code = 0;     // the key's USB HID usage in the keyboard layout
    int layout_value = 0; // carried through storage and exchange files unchanged
    CString layout_desc;  // likewise
    int macro_type = 0;
    int macro_value = 0;
    int macro_value2 = 0;
    int macro_value3 = 0;
    CString macro_desc;   // the text shown for the assignment
};
