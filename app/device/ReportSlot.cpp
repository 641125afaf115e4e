/*
 * Holds one channel's payload and passes it whole to the sender, which must outlive the slot;
 * clearing alone sends nothing.
 */
#include "ReportSlot.h"

#include <algorithm>

ReportSlot::ReportSlot(uint8_t reportId, unsigned payloadLength, IPadsimProxy& sender)
    : reportId_(reportId), payload_(payloadLength, 0), sender_(&sender) {}

void ReportSlot::Clear() {
    std::fill(payload_.begin(), payload_.end(), uint8_t{0});
}

bool ReportSlot::Send() {
    return sender_->SendReport(payload_.data(), static_cast<unsigned>(payload_.size()), reportId_);
}
