// ProfileStore: key assignments (t_key_macro_data) and key actions
// (t_key_otherdata).
#include "ProfileStore.h"

#include "ProfileStoreRows.h"
#include "SQLiteAutoTransaction.h"
#include "SQLiteStatement.h"
#include "TextConversion.h"

using namespace ProfileStoreRows;

namespace {

// t_key_macro_data columns, in the record's own order.
void ReadKeyAssignment(const SQLiteStatement& row, KeyAssignment& record) {
    // The reads use SELECT *, so these numbers are positions in the table itself: a column added
    // or moved there shifts the fields after it. Column 0, key_id, is not among the columns the
    // insert names.
    record.key_id = row.GetInt(0);
    record.profile = row.GetInt(1);
    record.fn_layer = row.GetInt(2);
    record.key_code = row.GetInt(3);
    record.layout_value = row.GetInt(4);
    record.layout_desc = TextColumn(row, 5);
    record.macro_type = row.GetInt(6);
    record.macro_value = row.GetInt(7);
    record.macro_value2 = row.GetInt(8);
    record.macro_value3 = row.GetInt(9);
    record.macro_desc = TextColumn(row, 10);
}

} // namespace

// Stores one assignment per profile, fn_layer and key_code by deleting the old row and inserting a
// new one, so key_id changes with each save. The result is the new key_id. It is 0 after a
// failure, but also when the key was cleared on purpose, so 0 alone does not tell the caller which
// happened.
int ProfileStore::SaveKeyAssignment(const KeyAssignment& record) {
    LockGuard guard(lock_);
    if (record.key_code == 0 || !connectionIsCurrent()) return 0;
    std::string layoutDesc = WideToUtf8(record.layout_desc);
    std::string macroDesc = WideToUtf8(record.macro_desc);
    // The delete and the insert land together: a key whose new row cannot be
    // stored keeps its old one instead of silently losing its assignment.
    SQLiteAutoTransaction transaction(&db_);
    transaction.Begin();
    // Outside a transaction the delete would land alone, and an insert that
    // then fails would leave the key without its assignment.
    if (!transaction.Began()) return 0;
    // Declared after the two strings and the transaction, so it is destroyed before them and the
    // bound text outlives it.
    SQLiteStatement statement;
    prepare(statement, "DELETE FROM t_key_macro_data WHERE profile = ? and fn_layer = ? and key_code = ?");
    statement.BindInt(1, record.profile);
    statement.BindInt(2, record.fn_layer);
    statement.BindInt(3, record.key_code);
    if (!IsWriteSuccess(statement.Step())) {
        // The insert would add a second row for the key.
        transaction.Rollback();
        return 0;
    }
    // An assignment with neither value means the key is cleared, and the delete alone is
    // committed. macro_value3 does not count here: values 0, 0 and 7 clear the key, while 0, 5 and
    // 0 are stored.
    if (record.macro_value == 0 && record.macro_value2 == 0) {
        commitOrRollBack(transaction);
        return 0;
    }
    prepare(statement, "INSERT INTO t_key_macro_data(profile, fn_layer, key_code, layout_value, layout_desc,                     macro_type, macro_value, macro_value2, macro_value3, macro_desc) \t\t\t\t\t VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?);");
    statement.BindInt(1, record.profile);
    statement.BindInt(2, record.fn_layer);
    statement.BindInt(3, record.key_code);
    statement.BindInt(4, record.layout_value);
    BindUtf8(statement, 5, layoutDesc);
    statement.BindInt(6, record.macro_type);
    statement.BindInt(7, record.macro_value);
    statement.BindInt(8, record.macro_value2);
    statement.BindInt(9, record.macro_value3);
    BindUtf8(statement, 10, macroDesc);
    if (!IsWriteSuccess(statement.Step())) {
        transaction.Rollback();
        return 0;
    }
    // Taken right after the insert, with the lock still held, so that no other insert through this
    // store can come between. The id is handed out only once the commit has succeeded.
    int keyId = lastInsertId();
    return commitOrRollBack(transaction) ? keyId : 0;
}

// When no row matches, record keeps what the caller had in it.
bool ProfileStore::GetKeyAssignment(int profile, int fnLayer, int keyCode, KeyAssignment& record) {
    LockGuard guard(lock_);
    SQLiteStatement statement;
    prepare(statement, "SELECT * FROM t_key_macro_data WHERE profile = ? and fn_layer = ? and key_code = ?");
    statement.BindInt(1, profile);
    statement.BindInt(2, fnLayer);
    statement.BindInt(3, keyCode);
    if (statement.Step() != Row) return false;
    ReadKeyAssignment(statement, record);
    return true;
}

int ProfileStore::GetKeyAssignments(int profile, int fnLayer, std::vector<KeyAssignment*>& records) {
    LockGuard guard(lock_);
    // Frees the records of an earlier read, so the list must hold only null pointers or records
    // made with new, and pointers copied from it become invalid. The caller owns the new ones.
    DeleteRecords(records);
    SQLiteStatement statement;
    prepare(statement, "SELECT * FROM t_key_macro_data WHERE profile = ? and fn_layer = ?");
    statement.BindInt(1, profile);
    statement.BindInt(2, fnLayer);
    return ReadRows(statement, records, ReadKeyAssignment);
}

// Removes the profile's assignments on each fn_layer. A profile without any still gives true,
// since a delete that matches no row ends with Done.
bool ProfileStore::DeleteKeyAssignments(int profile) {
    LockGuard guard(lock_);
    SQLiteStatement statement;
    prepare(statement, "DELETE FROM t_key_macro_data WHERE profile = ?");
    statement.BindInt(1, profile);
    return IsWriteSuccess(statement.Step());
}

int ProfileStore::AddKeyAction(const CString& desc, const CString& param, int type) {
    LockGuard guard(lock_);
    std::string descText = WideToUtf8(desc);
    std::string paramText = WideToUtf8(param);
    SQLiteStatement statement;
    prepare(statement, "INSERT INTO t_key_otherdata(macro_desc, param, type) VALUES (?, ?, ?);");
    BindUtf8(statement, 1, descText);
    BindUtf8(statement, 2, paramText);
    statement.BindInt(3, type);
    if (!IsWriteSuccess(statement.Step())) return 0;
    return lastInsertId();
}

bool ProfileStore::GetKeyAction(int id, CString& desc, CString& param, int& type) {
    LockGuard guard(lock_);
    SQLiteStatement statement;
    // A failed prepare is the one case that returns false. It has to be caught here, because after
    // this point a step without a row counts as success.
    if (prepare(statement, "SELECT macro_desc, param, type FROM t_key_otherdata WHERE macro_value = ?") != Ok)
        return false;
    statement.BindInt(1, id);
    // A missing row is no failure: the outputs keep what the caller put in,
    // type 0 meaning no action.
    if (statement.Step() != Row) return true;
    // These positions follow the select list above, not the order of the table's columns.
    desc = TextColumn(statement, 0);
    param = TextColumn(statement, 1);
    type = statement.GetInt(2);
    return true;
}
