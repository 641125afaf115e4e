/*
 * Fills the zeroed 64 bytes with lead byte, optional id and at most 63 payload bytes, or 62 after
 * an id.
 */
#include "VirtualHidReport.h"

#include <algorithm>
#include <cstring>

VirtualHidReport::VirtualHidReport(const uint8_t* payload, unsigned length, uint8_t reportId) {
    bytes_[0] = kLeadByte;
    unsigned offset = 1;
    if (reportId != 0) bytes_[offset++] = reportId;
    unsigned copied = std::min(length, kSize - offset);
    if (payload && copied > 0) std::memcpy(bytes_.data() + offset, payload, copied);
}
