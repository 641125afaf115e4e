#pragma once

#include <vector>

// Frees the records a list read of the profile store hands out.
template <typename Record>
struct OwnedRecords {
    std::vector<Record*> records;
    OwnedRecords() = default;
    OwnedRecords(const OwnedRecords&) = delete;
    OwnedRecords& operator=(const OwnedRecords&) = delete;
    ~OwnedRecords() {
        for (Record* record : records) delete record;
    }
};
