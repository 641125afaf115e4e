#pragma once

#include "CString.h"

// One record of the device catalogue (config.xml): a keyboard, or one
// connection mode of a keyboard with that keyboard's type and layout name.
struct DeviceModeInfo {
    CString name;       // keyboard: its name; mode: the product name
    int deviceType = 0;
    CString deviceInfo; // the layout's name
    int mode = 0;
    int vid = 0;
    int pid = 0;
    CString desc;
    CString extraText;  // not filled by the catalogue
    CString hidInterface;
    int connected = 0;  // set and cleared by the connection code
    int index = -1;
};
