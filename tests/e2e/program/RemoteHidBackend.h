#pragma once

#include "HarnessClient.h"
#include "HidBackend.h"

// The device list's HID services, answered by the test's simulated keyboards.
class RemoteHidBackend : public HidBackend {
public:
    explicit RemoteHidBackend(HarnessClient& link) : link_(link) {}

    bool Initialise() override;
    void Shutdown() override;
    std::vector<HidInterfaceInfo> Enumerate() override;
    std::unique_ptr<HidConnection> Open(const std::string& path) override;

private:
    HarnessClient& link_;
};
