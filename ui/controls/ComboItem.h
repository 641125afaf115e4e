#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "CRect.h"
#include "CString.h"

namespace Pelk {

// One item of a combo box and of its drop-down list. The icon path and the
// colour travel with the item into the drop-down; neither list draws them.
struct ComboItem {
    CString text;
    CString icon;
    Gdiplus::ARGB colour = 0xFF000000;
    LONG data = 0;
    // The row's place in window coordinates, set when the list draws it.
    CRect rowRect;
};

} // namespace Pelk
