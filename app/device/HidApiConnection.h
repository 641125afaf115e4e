#pragma once

#include <hidapi/hidapi.h>

#include "HidConnection.h"

// A collection opened through hidapi; the device is closed with the object.
class HidApiConnection : public HidConnection {
public:
    explicit HidApiConnection(hid_device* device);
    ~HidApiConnection() override;

    HidApiConnection(const HidApiConnection&) = delete;
    HidApiConnection& operator=(const HidApiConnection&) = delete;

    int Write(const uint8_t* data, size_t length) override;
    int SendFeatureReport(const uint8_t* data, size_t length) override;
    int GetFeatureReport(uint8_t* data, size_t length) override;

private:
    hid_device* device_;
};
