// ProfileStore: the profile rows (t_profile_data) and the settings rows
// (t_configdata).
#include "ProfileStore.h"

#include "ProfileStoreRows.h"
#include "SQLiteStatement.h"
#include "TextConversion.h"

using namespace ProfileStoreRows;

namespace {

// t_profile_data columns: profile, name, status, app, type.
void ReadProfile(const SQLiteStatement& row, ProfileRecord& record) {
    // Positions in the table, as GetAllProfiles reads with SELECT *; a column inserted before the
    // last one would shift these.
    record.profile = row.GetInt(0);
    record.name = TextColumn(row, 1);
    record.status = row.GetInt(2);
    record.app = TextColumn(row, 3);
    record.type = row.GetInt(4);
}

struct DefaultSetting {
    const char* key;
    const char* value;
};

// The values are text even where they look like numbers or switches, because WriteDefaultConfig
// binds them as text. An entry added here reaches only the profiles whose defaults are written
// afterwards.
constexpr DefaultSetting DefaultSettings[] = {
    {"version", "1.0.1"},     {"keyboard_layout", "1"}, {"fn_layer", "0"},      {"lightmode", "1"},
    {"sleep_light", "1"},     {"userlight", "0"},       {"customlight_run", "0"}, {"gamemode", "0"},
    {"disable_alttab", "0"},  {"disable_altf4", "0"},   {"disable_win", "0"},
};

} // namespace

// Takes only the name and app from the record. Status and type are stored as 0 whatever the record
// says, so a new profile is not active until SetActiveProfile is called. Returns the new profile's
// number, or 0 on failure.
int ProfileStore::AddProfile(const ProfileRecord& record) {
    LockGuard guard(lock_);
    std::string name = WideToUtf8(record.name);
    std::string app = WideToUtf8(record.app);
    SQLiteStatement statement;
    prepare(statement, "INSERT INTO t_profile_data(name, status, app, type) VALUES (?, ?, ?, ?);");
    BindUtf8(statement, 1, name);
    statement.BindInt(2, 0);
    BindUtf8(statement, 3, app);
    statement.BindInt(4, 0);
    if (!IsWriteSuccess(statement.Step())) return 0;
    return lastInsertId();
}

// Removes the row in t_profile_data and touches no other table itself. The key assignments have
// their own call, DeleteKeyAssignments.
bool ProfileStore::DeleteProfile(int profile) {
    LockGuard guard(lock_);
    SQLiteStatement statement;
    prepare(statement, "DELETE FROM t_profile_data WHERE profile = ?");
    statement.BindInt(1, profile);
    return IsWriteSuccess(statement.Step());
}

bool ProfileStore::RenameProfile(int profile, const CString& name) {
    LockGuard guard(lock_);
    std::string text = WideToUtf8(name);
    SQLiteStatement statement;
    prepare(statement, "UPDATE t_profile_data SET name = ? WHERE profile = ?");
    BindUtf8(statement, 1, text);
    statement.BindInt(2, profile);
    return IsWriteSuccess(statement.Step());
}

bool ProfileStore::GetProfileName(int profile, CString& name) {
    LockGuard guard(lock_);
    // Emptied before the lookup, so a missing profile leaves an empty name and not the caller's
    // old text.
    name.Empty();
    SQLiteStatement statement;
    prepare(statement, "SELECT name FROM t_profile_data WHERE profile = ?");
    statement.BindInt(1, profile);
    if (statement.Step() != Row) return false;
    name = TextColumn(statement, 0);
    return true;
}

// The records already in the list are deleted first, and the caller owns the ones that replace
// them.
int ProfileStore::GetAllProfiles(std::vector<ProfileRecord*>& records) {
    LockGuard guard(lock_);
    DeleteRecords(records);
    SQLiteStatement statement;
    prepare(statement, "SELECT * FROM t_profile_data");
    return ReadRows(statement, records, ReadProfile);
}

bool ProfileStore::SetActiveProfile(int profile) {
    LockGuard guard(lock_);
    SQLiteStatement statement;
    // Clears the mark on each row first, so that at most one profile is active after the second
    // update.
    prepare(statement, "UPDATE t_profile_data SET status = ?");
    statement.BindInt(1, 0);
    statement.Step();
    // An unknown profile matches no row: the result is still true, but no profile is active and
    // GetActiveProfile then gives 0.
    prepare(statement, "UPDATE t_profile_data SET status = ? WHERE profile = ?");
    statement.BindInt(1, 1);
    statement.BindInt(2, profile);
    return IsWriteSuccess(statement.Step());
}

int ProfileStore::GetActiveProfile() {
    LockGuard guard(lock_);
    SQLiteStatement statement;
    prepare(statement, "SELECT profile FROM t_profile_data WHERE status = ?");
    statement.BindInt(1, 1);
    if (statement.Step() != Row) return 0;
    return statement.GetInt(0);
}

// Adds one row per default setting under the given profile, 11 in total when each insert succeeds.
// It inserts and does not update, so it is meant for a profile that has no settings yet.
void ProfileStore::WriteDefaultConfig(int profile) {
    LockGuard guard(lock_);
    SQLiteStatement statement;
    for (const DefaultSetting& setting : DefaultSettings) {
        prepare(statement, "INSERT INTO t_configdata(profile, key, value) VALUES (?, ?, ?);");
        statement.BindInt(1, profile);
        // The key and value are string literals, which live as long as the program, so unlike
        // converted text they need no local copy to outlast the statement.
        BindUtf8(statement, 2, setting.key);
        BindUtf8(statement, 3, setting.value);
        // The result is not examined, so one setting that cannot be stored does not keep the later
        // ones from being tried.
        statement.Step();
    }
}
