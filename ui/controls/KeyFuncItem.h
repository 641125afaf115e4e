#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "CString.h"

namespace Pelk {

// One button of the key-function chooser. The chooser owns it and its icon.
struct KeyFuncItem {
    KeyFuncItem() = default;
    ~KeyFuncItem() { delete icon; }
    KeyFuncItem(const KeyFuncItem&) = delete;
    KeyFuncItem& operator=(const KeyFuncItem&) = delete;

    // Caption of a button without icon; tooltip text of an icon button.
    CString description;
    // A USB HID keyboard usage, or one of the system's codes 232 to 249.
    int value = 0;
    int secondValue = 0;
    int thirdValue = 0;
    Gdiplus::Image* icon = nullptr;
    // Relative to the chooser's top-left corner.
    RECT rect{};
};

} // namespace Pelk
