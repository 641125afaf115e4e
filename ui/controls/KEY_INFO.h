#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "CString.h"

namespace Pelk {

// One key of the keyboard picture. KeyboardCtrl makes, owns and frees these
// records; everyone else reads them through its getters.
struct KEY_INFO {
    // Position in the key list when the key was added; never renumbered.
    int index = 0;
    // The caller's code for the key (the main program passes the USB HID usage).
    unsigned long keyValue = 0;
    // Drawn on the key in mode 100.
    CString name;
    // The first line of the key's tip.
    CString description;
    CString tipLine1;
    CString tipLine2;
    // In picture coordinates: pixels of the picture at its natural size.
    RECT rect{};
    // Non-zero while the key is marked (assigned, or caught by the band).
    int check = 0;
    // 0x00BBGGRR.
    COLORREF colour = 0x0000E1FF;
    // Drawn on the key in mode 100; owned by the record.
    Gdiplus::Image* icon = nullptr;
    int iconWidth = 0;
    int iconHeight = 0;
};

} // namespace Pelk
