#pragma once

#include "CString.h"

// One connection mode of a catalogue keyboard, as the device list matches
// interfaces against it. An empty product name matches every interface with
// the entry's vendor and product id.
struct SupportedDevice {
    int vid = 0;
    int pid = 0;
    CString productName;
    int deviceType = 0;
    int mode = 0;
    CString hidInterface;
};
