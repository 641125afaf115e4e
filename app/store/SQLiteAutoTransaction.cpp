/*
 * Sends BEGIN, END and ROLLBACK over a borrowed connection; active_ records that an END is still
 * owed, and the destructor sends one only while it is set.
 */
#include "SQLiteAutoTransaction.h"

#include "SQLiteDB.h"

SQLiteAutoTransaction::SQLiteAutoTransaction(SQLiteDB* database) : database_(database), active_(false) {
    if (!database_) return;
    if (database_->IsOpen()) began_ = database_->Exec("BEGIN") == 0;
    active_ = true;
}

SQLiteAutoTransaction::~SQLiteAutoTransaction() {
    if (!active_ || !database_) return;
    if (database_->IsOpen()) database_->Exec("END");
    active_ = false;
}

bool SQLiteAutoTransaction::Begin() {
    if (!database_ || active_) return false;
    active_ = true;
    if (!database_->IsOpen()) return false;
    began_ = database_->Exec("BEGIN") == 0;
    return began_;
}

bool SQLiteAutoTransaction::Commit() {
    if (!database_) return false;
    // Cleared before the statement runs, so the destructor does not send a failed END again.
    active_ = false;
    if (!database_->IsOpen()) return false;
    return database_->Exec("END") == 0;
}

bool SQLiteAutoTransaction::Rollback() {
    if (!database_) return false;
    active_ = false;
    if (!database_->IsOpen()) return false;
    return database_->Exec("ROLLBACK") == 0;
}
