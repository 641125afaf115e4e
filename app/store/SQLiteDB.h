#pragma once

#include <cstdint>

struct sqlite3;
class SQLiteStatement;

// One SQLite database connection. Operations hand back SQLite's result codes
// (or a bool derived from them); without a connection nothing reaches SQLite
// and the answer is SQLITE_MISUSE (21).
class SQLiteDB {
public:
    using RowCallback = int (*)(void* context, int columns, char** values, char** names);

    // Open flags of the profile database: read-write with serialized
    // threading, for an existing file and for one to be created.
    static constexpr int OpenExisting = 0x10002;
    static constexpr int OpenOrCreate = 0x10006;

    SQLiteDB();
    virtual ~SQLiteDB();

    SQLiteDB(const SQLiteDB&) = delete;
    SQLiteDB& operator=(const SQLiteDB&) = delete;

    // Closes the connection held so far, then opens path (UTF-8) with the
    // given flags in WAL journal mode with synchronous NORMAL.
    bool Open(const char* path, int flags);
    // False, with the connection still open, while a statement is unfinalized.
    bool Close();
    bool IsOpen() const { return handle_ != nullptr; }

    // Finalizes what statement held, then prepares sql into it. A negative
    // length means the whole text with its terminator.
    int Prepare(SQLiteStatement& statement, const char* sql, int length);
    int Exec(const char* sql, RowCallback callback = nullptr, void* context = nullptr);
    // -1 without a connection.
    int64_t LastInsertRowId() const;

private:
    void interruptAndClose();

    sqlite3* handle_;
};
