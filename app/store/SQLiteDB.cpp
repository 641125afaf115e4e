#include "SQLiteDB.h"

#include <cstring>

#include <sqlite3.h>

#include "SQLiteStatement.h"

namespace {

// Write-ahead logging with synchronous NORMAL costs this program no speed
// over an unsynchronized rollback journal, but an operating-system crash or a
// power loss can then lose at most the last commits, never the whole file.
constexpr const char* ConnectionSettings = "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; ";

} // namespace

SQLiteDB::SQLiteDB() : handle_(nullptr) {}

SQLiteDB::~SQLiteDB() {
    interruptAndClose();
}

void SQLiteDB::interruptAndClose() {
    if (!handle_) return;
    sqlite3_interrupt(handle_);
    if (sqlite3_close(handle_) == SQLITE_OK) handle_ = nullptr;
}

bool SQLiteDB::Open(const char* path, int flags) {
    interruptAndClose();
    // A connection that refused to close stays ours: opening over it would
    // lose the handle and leave its file locked for the rest of the run.
    if (handle_) return false;
    if (!path) return false;
    sqlite3* opened = nullptr;
    if (sqlite3_open_v2(path, &opened, flags, nullptr) != SQLITE_OK) {
        if (opened) sqlite3_close(opened);
        return false;
    }
    handle_ = opened;
    sqlite3_exec(handle_, ConnectionSettings, nullptr, nullptr, nullptr);
    return true;
}

bool SQLiteDB::Close() {
    if (!handle_) return true;
    if (sqlite3_close(handle_) != SQLITE_OK) return false;
    handle_ = nullptr;
    return true;
}

int SQLiteDB::Prepare(SQLiteStatement& statement, const char* sql, int length) {
    statement.finalize();
    if (!handle_ || !sql) return SQLITE_MISUSE;
    if (length < 0) length = static_cast<int>(std::strlen(sql)) + 1;
    return sqlite3_prepare_v2(handle_, sql, length, &statement.handle_, nullptr);
}

int SQLiteDB::Exec(const char* sql, RowCallback callback, void* context) {
    if (!handle_ || !sql) return SQLITE_MISUSE;
    return sqlite3_exec(handle_, sql, callback, context, nullptr);
}

int64_t SQLiteDB::LastInsertRowId() const {
    if (!handle_) return -1;
    return sqlite3_last_insert_rowid(handle_);
}
