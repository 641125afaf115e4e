#pragma once

#include <cstdint>
#include <vector>

#include "IPadsimProxy.h"

// One channel of the virtual device (keyboard, mouse, consumer control, ...):
// its report id and the payload it last sent. The payload persists between
// sends, so a pressed key stays pressed until it is released.
class ReportSlot {
public:
    ReportSlot(uint8_t reportId, unsigned payloadLength, IPadsimProxy& sender);

    uint8_t ReportId() const { return reportId_; }
    std::vector<uint8_t>& Payload() { return payload_; }
    const std::vector<uint8_t>& Payload() const { return payload_; }

    void Clear();
    bool Send();

private:
    uint8_t reportId_;
    std::vector<uint8_t> payload_;
    IPadsimProxy* sender_;
};
