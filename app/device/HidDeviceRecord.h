#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "CString.h"
#include "HidConnection.h"

// One opened vendor collection of a supported keyboard. Owned by the
// device list; pointers handed out stay valid until its next CloseAll.
struct HidDeviceRecord {
    int index = 0;            // position in the list when it was added
    uint16_t vid = 0;
    uint16_t pid = 0;
    std::string path;         // as the enumeration gives it, not upper-cased
    CString productString;
    std::unique_ptr<HidConnection> device;
    int release = 0;
    int deviceType = 0;
    int mode = 0;             // the connection mode: 0, 1 or 2 in the catalogue
    bool modeZero = false;
};
