#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ElementRecord.h"

// The element records of one document, addressed by index. Records live in
// segments of 65,536, so growing a large document never moves the full
// segments: only the last, partly filled one is reallocated.
class ElementRecordStore {
public:
    static constexpr uint32_t kSegmentBits = 16;
    static constexpr uint32_t kSegmentSize = 1u << kSegmentBits;

    ElementRecord& operator[](uint32_t index) {
        return segments_[index >> kSegmentBits][index & (kSegmentSize - 1)];
    }
    const ElementRecord& operator[](uint32_t index) const {
        return segments_[index >> kSegmentBits][index & (kSegmentSize - 1)];
    }

    uint32_t Capacity() const { return capacity_; }
    // Makes room for at least count records, keeping those already there.
    void Reserve(uint32_t count);
    // One and a half times the present room.
    void Grow();
    void Release();

private:
    void resizeLastSegment(uint32_t size);

    std::vector<std::unique_ptr<ElementRecord[]>> segments_;
    uint32_t lastSegmentSize_ = 0;
    uint32_t capacity_ = 0;
};
