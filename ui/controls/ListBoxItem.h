#pragma once

#include <windows.h>

#include "CRect.h"
#include "CString.h"

namespace Pelk {

// One row of a list box, owned by the list.
struct ListBoxItem {
    CString text;
    int imageIndex = -1;
    long data = 0;
    // Where the last drawing put the row in the list's memory image (left 0,
    // top (index - first visible) x row height); empty until drawn.
    CRect rect;
};

} // namespace Pelk
