#include "SQLiteStatement.h"

#include <sqlite3.h>

SQLiteStatement::SQLiteStatement() : done_(true), handle_(nullptr) {}

SQLiteStatement::~SQLiteStatement() {
    finalize();
}

int SQLiteStatement::finalize() {
    if (!handle_) return SQLITE_OK;
    // sqlite3_finalize always frees the statement; a non-zero code only
    // repeats the failure of the last step. Keeping the pointer would leave a
    // dangling handle that a later finalize would free a second time.
    int result = sqlite3_finalize(handle_);
    handle_ = nullptr;
    done_ = true;
    return result;
}

int SQLiteStatement::BindInt(int index, int value) {
    if (!handle_) return SQLITE_MISUSE;
    return sqlite3_bind_int(handle_, index, value);
}

int SQLiteStatement::BindText(int index, const char* text, int byteLength) {
    if (!handle_) return SQLITE_MISUSE;
    return sqlite3_bind_text(handle_, index, text, byteLength, SQLITE_STATIC);
}

int SQLiteStatement::Step() {
    if (!handle_) return SQLITE_MISUSE;
    int result = sqlite3_step(handle_);
    if (result == SQLITE_DONE) done_ = true;
    return result;
}

int SQLiteStatement::Reset() {
    if (!handle_) return SQLITE_MISUSE;
    return sqlite3_reset(handle_);
}

int SQLiteStatement::GetInt(int column) const {
    if (!handle_) return 0;
    return sqlite3_column_int(handle_, column);
}

const char* SQLiteStatement::GetText(int column) const {
    if (!handle_) return nullptr;
    return reinterpret_cast<const char*>(sqlite3_column_text(handle_, column));
}
