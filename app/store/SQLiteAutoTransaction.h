#pragma once

class SQLiteDB;

// Brackets a group of writes in one transaction for the lifetime of a scope:
// "BEGIN" when built on an open database, "END" when it goes out of scope
// unless Commit or Rollback ran first.
class SQLiteAutoTransaction {
public:
    // The database is not owned and may be null.
    explicit SQLiteAutoTransaction(SQLiteDB* database);
    virtual ~SQLiteAutoTransaction();

    SQLiteAutoTransaction(const SQLiteAutoTransaction&) = delete;
    SQLiteAutoTransaction& operator=(const SQLiteAutoTransaction&) = delete;

    // False, running nothing, while the transaction is already active.
    bool Begin();
    // Runs "END" whether or not the transaction is active.
    bool Commit();
    // Runs "ROLLBACK": for a group of writes that must land whole or not at all.
    bool Rollback();
    // Whether the last "BEGIN" this object ran (in the constructor or in
    // Begin) succeeded. Writes that must land together check it: without a
    // transaction each would land on its own.
    bool Began() const { return began_; }

private:
    SQLiteDB* database_;
    bool active_;
    bool began_ = false;
};
