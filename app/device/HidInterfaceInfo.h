#pragma once

#include <cstdint>
#include <string>

#include "CString.h"

// One HID interface (top-level collection) as the system's enumeration
// describes it.
struct HidInterfaceInfo {
    std::string path;       // as the enumeration gives it, 8-bit, not upper-cased
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    CString productString;  // the product string descriptor; empty when none
    uint16_t releaseNumber = 0;
    uint16_t usagePage = 0;
    uint16_t usage = 0;
};
