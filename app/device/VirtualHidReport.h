#pragma once

#include <array>
#include <cstdint>

// The one report layout the virtual HID device takes: 64 bytes, written whole.
// Byte 0 is always 5; a sub-report with an id carries the id in byte 1 and its
// payload from byte 2, one without an id (id 0) its payload from byte 1. The
// rest is zero; a payload longer than the room left is cut.
class VirtualHidReport {
public:
    static constexpr unsigned kSize = 64;
    static constexpr uint8_t kLeadByte = 5;

    VirtualHidReport(const uint8_t* payload, unsigned length, uint8_t reportId);

    const uint8_t* Data() const { return bytes_.data(); }
    const std::array<uint8_t, kSize>& Bytes() const { return bytes_; }

private:
    std::array<uint8_t, kSize> bytes_{};
};
