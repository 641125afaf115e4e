/*
 * Grows the record store segment by segment. Reserve first fills up the last segment, then appends
 * new ones, so every segment before the last is full, which the index arithmetic of operator[]
 * relies on.
 */
#include "ElementRecordStore.h"

#include <algorithm>
#include <cstring>

void ElementRecordStore::Reserve(uint32_t count) {
    if (count <= capacity_) return;
    // From 100 to 70,000 records, the last segment grows to 65,536, then one of 4,464 is added.
    if (!segments_.empty() && lastSegmentSize_ < kSegmentSize) {
        uint32_t base = capacity_ - lastSegmentSize_;
        resizeLastSegment(std::min<uint64_t>(count - base, kSegmentSize));
    }
    while (capacity_ < count) {
        uint32_t size = std::min<uint32_t>(count - capacity_, kSegmentSize);
        segments_.push_back(std::make_unique_for_overwrite<ElementRecord[]>(size));
        lastSegmentSize_ = size;
        capacity_ += size;
    }
}

void ElementRecordStore::Grow() {
    // The extra 1 lets an empty store grow; 64 bits keep the sum from wrapping.
    uint64_t wanted = static_cast<uint64_t>(capacity_) + capacity_ / 2 + 1;
    Reserve(static_cast<uint32_t>(std::min<uint64_t>(wanted, UINT32_MAX)));
}

void ElementRecordStore::Release() {
    segments_.clear();
    lastSegmentSize_ = 0;
    capacity_ = 0;
}

void ElementRecordStore::resizeLastSegment(uint32_t size) {
    if (size <= lastSegmentSize_) return;
    auto fresh = std::make_unique_for_overwrite<ElementRecord[]>(size);
    std::memcpy(fresh.get(), segments_.back().get(), sizeof(ElementRecord) * lastSegmentSize_);
    segments_.back() = std::move(fresh);
    capacity_ += size - lastSegmentSize_;
    lastSegmentSize_ = size;
}
