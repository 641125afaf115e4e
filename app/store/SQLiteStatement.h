#pragma once

struct sqlite3_stmt;

// One prepared SQLite statement. Every operation answers with SQLite's own
// result code; without a prepared handle nothing reaches SQLite and the
// answer is SQLITE_MISUSE (21), 0 or null.
class SQLiteStatement {
public:
    SQLiteStatement();
    virtual ~SQLiteStatement();

    SQLiteStatement(const SQLiteStatement&) = delete;
    SQLiteStatement& operator=(const SQLiteStatement&) = delete;

    // Parameter indexes count from 1.
    int BindInt(int index, int value);
    // The text is not copied: it must stay valid until the statement has been
    // stepped for the last time or finalized.
    int BindText(int index, const char* text, int byteLength);

    int Step();
    // Makes a stepped statement ready to run again, for a group of rows
    // inserted with one statement; the bindings stay until they are replaced.
    int Reset();

    // Column indexes count from 0. GetText gives UTF-8, null for an SQL NULL.
    int GetInt(int column) const;
    const char* GetText(int column) const;

private:
    friend class SQLiteDB;

    // Releases the handle; used by SQLiteDB::Prepare before a new text and by
    // the destructor. Returns SQLite's code of the finalize.
    int finalize();

    bool done_;
    sqlite3_stmt* handle_;
};
