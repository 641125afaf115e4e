#pragma once

#include <cstdint>

// Where a report channel sends its payload: the virtual HID device's writer.
class IPadsimProxy {
public:
    virtual bool SendReport(const uint8_t* data, unsigned length, uint8_t reportId) = 0;

protected:
    ~IPadsimProxy() = default;
};
