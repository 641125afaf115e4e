#pragma once

#include <memory>
#include <string>
#include <vector>

#include "HidConnection.h"
#include "HidInterfaceInfo.h"

// The few HID services the device list needs: hidapi on a real system, a
// simulated keyboard in the tests.
class HidBackend {
public:
    virtual ~HidBackend() = default;

    // Loads the system's HID functions; false when they cannot be had.
    virtual bool Initialise() = 0;
    virtual void Shutdown() = 0;

    // Every HID interface present, without a vendor or product filter.
    virtual std::vector<HidInterfaceInfo> Enumerate() = 0;
    // Opens an interface by its path for reading and writing; null on failure.
    virtual std::unique_ptr<HidConnection> Open(const std::string& path) = 0;
};
