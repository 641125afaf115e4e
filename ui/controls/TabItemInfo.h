#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "CString.h"

namespace Pelk {

class MControl;

// How a tab strip lays its tabs out.
enum TAB_TYPE {
    TAB_TYPE_HORIZONTAL = 0, // side by side, icons only
    TAB_TYPE_VERTICAL = 1,   // one under another, icon with its text below
};

// One tab of a tab strip, kept by value in the strip's list. The icon
// belongs to the strip; the page does not.
struct TabItemInfo {
    int visible = 1;
    Gdiplus::Image* icon = nullptr;
    int iconFrameWidth = 0;
    int iconHeight = 0;
    int iconFrames = 3;
    RECT tabRect{};
    CString text;
    UINT id = 0;
    RECT markRect{};  // reserved for a per-tab mark; stays empty
    int markState = 0;
    int tooltip = 0;  // SetTabTooltip acts only on a tab with this set
    MControl* page = nullptr;
};

} // namespace Pelk
