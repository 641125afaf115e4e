#pragma once

#include <windows.h>

#include "CString.h"

namespace Pelk {

// One row of the device list (owned by the list).
struct DeviceItem {
    CString name;
    // The caller's values (the program passes the vendor and product id);
    // kept, never read by the list.
    int firstValue = 0;
    int secondValue = 0;
    // Key of SetDeviceState, answer of GetCurDeviceType.
    int deviceType = 0;
    // 0 not shown, 1 connected, 2 shown as not connected.
    int state = 0;
    bool flag = false;
    // Where the row was last drawn, relative to the list's top-left corner.
    RECT rect{};
};

} // namespace Pelk
