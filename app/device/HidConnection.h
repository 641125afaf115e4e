#pragma once

#include <cstddef>
#include <cstdint>

// One open HID collection. Closed when the object is destroyed. Every call
// returns the number of bytes transferred, or -1 on failure, as hidapi does;
// byte 0 of every buffer is the report id.
class HidConnection {
public:
    virtual ~HidConnection() = default;

    virtual int Write(const uint8_t* data, size_t length) = 0;
    virtual int SendFeatureReport(const uint8_t* data, size_t length) = 0;
    // The buffer's byte 0 names the report asked for; the reply overwrites it.
    virtual int GetFeatureReport(uint8_t* data, size_t length) = 0;
};
