#pragma once

#include "HidBackend.h"

// The HID services of the real system, through hidapi (which loads hid.dll
// and cfgmgr32.dll at run time).
class HidApiBackend : public HidBackend {
public:
    bool Initialise() override;
    void Shutdown() override;
    std::vector<HidInterfaceInfo> Enumerate() override;
    std::unique_ptr<HidConnection> Open(const std::string& path) override;
};
