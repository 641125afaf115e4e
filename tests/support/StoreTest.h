#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProfileStore.h"
#include "StoreTestFolder.h"

// Owns the records that a list read of the store hands out.
template <typename Record>
struct OwnedRecords {
    OwnedRecords() = default;
    OwnedRecords(const OwnedRecords&) = delete;
    OwnedRecords& operator=(const OwnedRecords&) = delete;
    ~OwnedRecords() {
        for (Record* record : records) delete record;
    }
    std::vector<Record*> records;
};

// A store of the test's own (not the process-wide one) on a fresh folder,
// and the host's sqlite3 on the same files.
class StoreTest : public testing::Test {
protected:
    StoreTest() : folder_(L"store") {}

    bool Open(const wchar_t* keyboard = L"K87") { return store_.Open(folder_.Base(), keyboard); }
    // The store is closed first, so that the host reads every commit from
    // the file itself; reopen it to go on.
    std::string Host(const std::string& sql, const wchar_t* keyboard = L"K87") {
        store_.Close();
        return folder_.HostSql(keyboard, sql);
    }

    StoreTestFolder folder_;
    ProfileStore store_;
};
