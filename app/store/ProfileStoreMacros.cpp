// ProfileStore: macros (t_macro_data) and their events (t_macrorecord).
#include "ProfileStore.h"

#include "KeyFunctionType.h"
#include "ProfileStoreRows.h"
#include "SQLiteAutoTransaction.h"
#include "SQLiteStatement.h"
#include "TextConversion.h"

using namespace ProfileStoreRows;

namespace {

constexpr const char* InsertMacroSql =
    "INSERT INTO t_macro_data(play_times, delay_type, delay_time, link_count, name) VALUES (?, ?, ?, ?, ?);";
// The order of the parameters is the contract with InsertEvent, which does the binding for the
// methods that prepare this text.
constexpr const char* InsertEventSql =
    "INSERT INTO t_macrorecord(macro_id, type, record_index, desc, value, delay_time) \t\t\t\t\t VALUES (?, ?, ?, ?, ?, ?);";
// The sort makes the events come back by their record_index, whatever order they were inserted in.
// CountMacroKeyEvents shares this query and depends on type being column 2.
constexpr const char* SelectEventsSql = "SELECT * FROM t_macrorecord WHERE macro_id = ? ORDER BY record_index ASC";
constexpr const char* DeleteEventsSql = "DELETE FROM t_macrorecord WHERE macro_id = ?";

// t_macro_data columns: macro_id, play_times, delay_type, delay_time, link_count, name.
void ReadMacro(const SQLiteStatement& row, MacroInfo& macro) {
    // Positions in the table, read through SELECT *. The insert names its columns in this same
    // order but without macro_id, so column n here is parameter n there.
    macro.macro_id = row.GetInt(0);
    macro.play_times = row.GetInt(1);
    macro.delay_type = row.GetInt(2);
    macro.delay_time = row.GetInt(3);
    macro.link_count = row.GetInt(4);
    macro.name = TextColumn(row, 5);
}

// t_macrorecord columns: record_id, macro_id, type, record_index, desc, value, delay_time.
void ReadEvent(const SQLiteStatement& row, MacroEvent& event) {
    event.record_id = row.GetInt(0);
    event.macro_id = row.GetInt(1);
    event.type = row.GetInt(2);
    event.record_index = row.GetInt(3);
    event.desc = TextColumn(row, 4);
    event.value = row.GetInt(5);
    event.delay_time = row.GetInt(6);
}

// Runs the prepared event insert once more with the event under macroId;
// desc receives the UTF-8 text bound, and must outlive the statement.
bool InsertEvent(SQLiteStatement& insert, int macroId, const MacroEvent& event, std::string& desc) {
    // A step's failure stays with the statement until it is reset, so the
    // reset's own result says nothing about this event.
    insert.Reset();
    // The buffer is shared by successive events. It changes only after the reset, and parameter 4
    // is bound again before the next step, so the statement does not run on the previous event's
    // text.
    desc = WideToUtf8(event.desc);
    // The id comes from the argument, and event.macro_id is ignored. ReplaceMacroEvents relies on
    // this to store events under a macro other than the one they name.
    insert.BindInt(1, macroId);
    insert.BindInt(2, event.type);
    // Stored as supplied, without renumbering. The caller's numbers therefore decide the order in
    // which GetMacroEvents returns the events.
    insert.BindInt(3, event.record_index);
    BindUtf8(insert, 4, desc);
    insert.BindInt(5, event.value);
    insert.BindInt(6, event.delay_time);
    return IsWriteSuccess(insert.Step());
}

} // namespace

int ProfileStore::AddMacro(const CString& name) {
    LockGuard guard(lock_);
    MacroInfo macro;
    macro.name = name;
    macro.play_times = 1;
    macro.delay_type = 1;
    // AddMacroEx takes lock_ again while this method still holds it, so the lock has to allow the
    // same thread to enter twice.
    return AddMacroEx(macro);
}

// Ignores macro.macro_id and returns the id of the new row, or 0 on failure. That id is what the
// events and key assignments of the macro refer to.
int ProfileStore::AddMacroEx(const MacroInfo& macro) {
    LockGuard guard(lock_);
    std::string name = WideToUtf8(macro.name);
    SQLiteStatement statement;
    prepare(statement, InsertMacroSql);
    statement.BindInt(1, macro.play_times);
    statement.BindInt(2, macro.delay_type);
    statement.BindInt(3, macro.delay_time);
    statement.BindInt(4, macro.link_count);
    BindUtf8(statement, 5, name);
    if (!IsWriteSuccess(statement.Step())) return 0;
    return lastInsertId();
}

bool ProfileStore::RenameMacro(int macroId, const CString& name) {
    LockGuard guard(lock_);
    std::string text = WideToUtf8(name);
    SQLiteStatement statement;
    prepare(statement, "UPDATE t_macro_data SET name = ? WHERE macro_id = ?");
    BindUtf8(statement, 1, text);
    statement.BindInt(2, macroId);
    return IsWriteSuccess(statement.Step());
}

// Saves the play count and delays only. The name is changed through RenameMacro, and link_count
// keeps its stored value. An unknown macro_id changes nothing and still gives true.
bool ProfileStore::UpdateMacroInfo(const MacroInfo& macro) {
    LockGuard guard(lock_);
    SQLiteStatement statement;
    prepare(statement, "UPDATE t_macro_data SET play_times = ?, delay_type = ?, \t\t\t\t\t delay_time = ? WHERE macro_id = ?");
    statement.BindInt(1, macro.play_times);
    statement.BindInt(2, macro.delay_type);
    statement.BindInt(3, macro.delay_time);
    statement.BindInt(4, macro.macro_id);
    return IsWriteSuccess(statement.Step());
}

bool ProfileStore::DeleteMacro(int macroId) {
    LockGuard guard(lock_);
    SQLiteStatement statement;
    prepare(statement, "DELETE FROM t_macro_data WHERE macro_id = ?");
    statement.BindInt(1, macroId);
    // If the macro itself cannot be deleted, its events and the keys that play it are left in
    // place.
    if (!IsWriteSuccess(statement.Step())) return false;
    prepare(statement, DeleteEventsSql);
    statement.BindInt(1, macroId);
    statement.Step();
    // The type has to be checked along with the value, because macro_value holds other things for
    // other key types. Without it, deleting macro 5 would also clear a key of a different type
    // whose value happens to be 5.
    prepare(statement, "DELETE FROM t_key_macro_data WHERE macro_type = ? and macro_value = ?");
    statement.BindInt(1, KeyFunctionMacro);
    statement.BindInt(2, macroId);
    return IsWriteSuccess(statement.Step());
}

// playTimes is written only when the macro exists, so a default put in by the caller survives a
// miss.
bool ProfileStore::GetMacroPlayTimes(int macroId, int& playTimes) {
    LockGuard guard(lock_);
    SQLiteStatement statement;
    prepare(statement, "SELECT play_times FROM t_macro_data WHERE macro_id = ?");
    statement.BindInt(1, macroId);
    if (statement.Step() != Row) return false;
    playTimes = statement.GetInt(0);
    return true;
}

bool ProfileStore::GetMacro(int macroId, MacroInfo& macro) {
    LockGuard guard(lock_);
    SQLiteStatement statement;
    prepare(statement, "SELECT * FROM t_macro_data WHERE macro_id = ?");
    statement.BindInt(1, macroId);
    if (statement.Step() != Row) return false;
    ReadMacro(statement, macro);
    return true;
}

// Replaces the contents of the list, freeing the old records. The query has no ORDER BY, so the
// order is not guaranteed.
int ProfileStore::GetAllMacros(std::vector<MacroInfo*>& macros) {
    LockGuard guard(lock_);
    DeleteRecords(macros);
    SQLiteStatement statement;
    prepare(statement, "SELECT * FROM t_macro_data");
    return ReadRows(statement, macros, ReadMacro);
}

int ProfileStore::AddMacroEvent(const MacroEvent& event) {
    LockGuard guard(lock_);
    std::string desc;
    SQLiteStatement statement;
    prepare(statement, InsertEventSql);
    if (!InsertEvent(statement, event.macro_id, event, desc)) return 0;
    return lastInsertId();
}

// Adds to the events already stored, and each one goes under its own macro_id, so a group may span
// several macros. The result is the number stored, or 0 when the commit fails.
int ProfileStore::AddMacroEvents(const std::vector<MacroEvent>& events) {
    LockGuard guard(lock_);
    if (!connectionIsCurrent()) return 0;
    SQLiteAutoTransaction transaction(&db_);
    transaction.Begin();
    // One statement for the whole group, run again for each event: a long
    // recording then costs little more than SQLite's own inserts.
    std::string desc;
    // Declared after desc and so destroyed before it, which keeps the bound text alive for as long
    // as the statement.
    SQLiteStatement statement;
    prepare(statement, InsertEventSql);
    int stored = 0;
    for (const MacroEvent& event : events) {
        // A failed event is skipped and the others are kept, unlike in ReplaceMacroEvents, where
        // one failure undoes the group.
        if (InsertEvent(statement, event.macro_id, event, desc)) ++stored;
    }
    return commitOrRollBack(transaction) ? stored : 0;
}

int ProfileStore::GetMacroEvents(int macroId, std::vector<MacroEvent*>& events) {
    LockGuard guard(lock_);
    DeleteRecords(events);
    SQLiteStatement statement;
    prepare(statement, SelectEventsSql);
    statement.BindInt(1, macroId);
    return ReadRows(statement, events, ReadEvent);
}

bool ProfileStore::DeleteMacroEvents(int macroId) {
    LockGuard guard(lock_);
    SQLiteStatement statement;
    prepare(statement, DeleteEventsSql);
    statement.BindInt(1, macroId);
    return IsWriteSuccess(statement.Step());
}

// Swaps the whole event list of a macro in one transaction. An empty list is valid and leaves the
// macro without events. A macro that had none before is no failure either, since the delete then
// ends with Done.
bool ProfileStore::ReplaceMacroEvents(int macroId, const std::vector<MacroEvent>& events) {
    LockGuard guard(lock_);
    if (!connectionIsCurrent()) return false;
    SQLiteAutoTransaction transaction(&db_);
    transaction.Begin();
    std::string desc;
    SQLiteStatement statement;
    prepare(statement, DeleteEventsSql);
    statement.BindInt(1, macroId);
    bool replaced = IsWriteSuccess(statement.Step());
    if (replaced) prepare(statement, InsertEventSql);
    // The first failure ends the loop. If the third of five events fails, the last two are not
    // tried, and the rollback below takes back the two inserts together with the delete.
    for (auto event = events.begin(); replaced && event != events.end(); ++event) {
        replaced = InsertEvent(statement, macroId, *event, desc);
    }
    if (!replaced) {
        transaction.Rollback();
        return false;
    }
    return commitOrRollBack(transaction);
}

// Counts in code over the full event query. A macro without events gives 0, and a step that fails
// ends the count at the rows seen so far.
int ProfileStore::CountMacroKeyEvents(int macroId) {
    LockGuard guard(lock_);
    SQLiteStatement statement;
    prepare(statement, SelectEventsSql);
    statement.BindInt(1, macroId);
    int keyEvents = 0;
    while (statement.Step() == Row) {
        // Column 2 is the event's type, and type 1 is left out of the count. Events of types 0, 1,
        // 2 and 1 give 2.
        if (statement.GetInt(2) != 1) ++keyEvents;
    }
    return keyEvents;
}
