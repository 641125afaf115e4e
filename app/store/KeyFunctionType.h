#pragma once

// The kind of a key assignment (the macro_type of a t_key_macro_data row),
// shared by the store, the windows and both device paths. The numbers are
// stored in profile databases and exchange files and must not change.
enum KeyFunctionType : int {
    KeyFunctionNone = 0,          // the key keeps its own function (no row is stored)
    KeyFunctionDisabled = 1,
    KeyFunctionKey = 2,           // a key or key combination, or a media key 232 to 249
    KeyFunctionMacro = 3,         // macro_value is a macro_id
    KeyFunctionMouseButton = 5,   // 1 left, 2 middle, 3 right, 7 and 8 the extra buttons
    KeyFunctionExternal = 6,      // written only by other sources, never by this program
    KeyFunctionShortcut = 7,      // a built-in shortcut function, 1 to 15
    KeyFunctionRunProgram = 8,    // kinds 8 to 11: macro_value is a key action row id
    KeyFunctionOpenWebPage = 9,
    KeyFunctionPasteText = 10,
    KeyFunctionSwitchProfile = 11,
    KeyFunctionChooserItem = 12,  // a key-function list item with a value of 500 or more
};
