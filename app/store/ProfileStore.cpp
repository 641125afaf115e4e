#include "ProfileStore.h"

#include "ProfileStoreRows.h"
#include "SQLiteAutoTransaction.h"
#include "SQLiteStatement.h"
#include "TextConversion.h"

namespace {

// The schema, run in this order on a new file. The texts are those every
// database of this program has been created with; they are stored in the file
// as written and must not change.
constexpr const char* SchemaStatements[] = {
    "CREATE TABLE IF NOT EXISTS t_configdata(config_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  profile INTEGER, key TEXT, value TEXT)",
    "CREATE TABLE IF NOT EXISTS t_profile_data(profile INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  name TEXT, status INTEGER, app TEXT, type INTEGER)",
    "CREATE INDEX IF NOT EXISTS profileindex ON t_profile_data(profile)",
    "CREATE TABLE IF NOT EXISTS t_key_macro_data(key_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\tprofile INTEGER, fn_layer INTEGER, key_code INTEGER, layout_value INTEGER, layout_desc TEXT, \t\t\t\t\t\t\t\tmacro_type INTEGER, macro_value INTEGER, macro_value2 INTEGER, macro_value3 INTEGER, macro_desc TEXT)",
    "CREATE INDEX IF NOT EXISTS keyindex ON t_key_macro_data(key_id)",
    "CREATE TABLE IF NOT EXISTS t_key_otherdata(macro_value INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  macro_desc TEXT, param TEXT, type INTEGER)",
    "CREATE INDEX IF NOT EXISTS otheridindex ON t_key_otherdata(macro_value)",
    "CREATE TABLE IF NOT EXISTS t_macro_data(macro_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  play_times INTEGER, delay_type INTEGER, delay_time INTEGER, link_count INTEGER, name TEXT)",
    "CREATE INDEX IF NOT EXISTS macroidindex ON t_macro_data(macro_id)",
    "CREATE TABLE IF NOT EXISTS t_macrorecord(record_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  macro_id INTEGER, type INTEGER, record_index INTEGER, desc TEXT, value INTEGER, delay_time INTEGER)",
    "CREATE INDEX IF NOT EXISTS macrorecordindex ON t_macrorecord(record_id)",
    "CREATE TABLE IF NOT EXISTS t_light_data(light_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t\t\t  profile INTEGER, name TEXT, mode INTEGER, brightness INTEGER, speed INTEGER, \t\t\t\t\t\t\t\t\t\tdirection INTEGER, colorful INTEGER, colorindex INTEGER, \t\t\t\t\t\t\t\t\t\tcolor_value INTEGER, config_func INTEGER, reserved INTEGER, status INTEGER)",
    "CREATE INDEX IF NOT EXISTS lightindex ON t_light_data(light_id)",
    "CREATE TABLE IF NOT EXISTS t_key_light_data(keylight_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t   profile INTEGER, light_id INTEGER, key_code INTEGER, key_rgb INTEGER)",
    "CREATE INDEX IF NOT EXISTS keylightindex ON t_key_light_data(keylight_id)",
    "CREATE TABLE IF NOT EXISTS t_musiclayer_data(layer_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t   profile INTEGER, name TEXT, deviceindex INTEGER, foremode INTEGER, fore_amplitude INTEGER,\t\t\t\t\t\t\t\t   backmode INTEGER, backb_right INTEGER, sel INTEGER)",
    "CREATE INDEX IF NOT EXISTS musiclayerindex ON t_musiclayer_data(layer_id)",
};

bool FileExists(const CString& path) {
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

// The name becomes part of a path in the db folder: a separator or ".." in it
// would reach files elsewhere, and the factory reset deletes what it reaches.
bool IsPlainKeyboardName(const CString& name) {
    return name.Find(L'\\') < 0 && name.Find(L'/') < 0 && name.Find(L"..") < 0;
}

} // namespace

ProfileStore& ProfileStore::Instance() {
    static ProfileStore store;
    return store;
}

ProfileStore::ProfileStore() : deviceType(0), open_(false) {
    InitializeCriticalSection(&lock_);
}

ProfileStore::~ProfileStore() {
    Close();
    DeleteCriticalSection(&lock_);
}

CString ProfileStore::databaseFile(const CString& baseFolder, const CString& keyboardName) {
    CString file;
    file.Format(L"db\\%s_data_v1.db", keyboardName.GetString());
    return baseFolder + file;
}

bool ProfileStore::connectionIsCurrent() const {
    return db_.IsOpen() && connectionPath_ == path_;
}

int ProfileStore::prepare(SQLiteStatement& statement, const char* sql) {
    if (!connectionIsCurrent()) return ProfileStoreRows::Misuse;
    return db_.Prepare(statement, sql, -1);
}

int ProfileStore::lastInsertId() const {
    return static_cast<int>(db_.LastInsertRowId());
}

bool ProfileStore::commitOrRollBack(SQLiteAutoTransaction& transaction) {
    if (transaction.Commit()) return true;
    transaction.Rollback();
    return false;
}

int ProfileStore::countRows(const char* sql, int parameter) {
    SQLiteStatement statement;
    prepare(statement, sql);
    statement.BindInt(1, parameter);
    if (statement.Step() != ProfileStoreRows::Row) return 0;
    return statement.GetInt(0);
}

bool ProfileStore::Open(const CString& baseFolder, const CString& keyboardName) {
    LockGuard guard(lock_);
    if (!IsPlainKeyboardName(keyboardName)) {
        // Refused; what follows must not land in the file opened before.
        path_.clear();
        open_ = false;
        return false;
    }
    CString file = databaseFile(baseFolder, keyboardName);
    std::string path = WideToUtf8(file);
    if (db_.IsOpen() && connectionPath_ != path) {
        // Another keyboard's file: reporting success while the old connection
        // stays open would send every later write into the old file.
        if (!db_.Close()) {
            path_ = path;
            open_ = false;
            return false;
        }
        connectionPath_.clear();
    }
    path_ = path;
    bool result;
    if (!FileExists(file)) {
        result = CreateSchema();
    } else if (db_.IsOpen()) {
        result = true;
    } else {
        result = db_.Open(path_.c_str(), SQLiteDB::OpenExisting);
        if (db_.IsOpen()) connectionPath_ = path_;
    }
    open_ = result;
    return result;
}

bool ProfileStore::CreateSchema() {
    LockGuard guard(lock_);
    if (db_.IsOpen()) return connectionIsCurrent();
    if (path_.empty()) return false;
    if (!db_.Open(path_.c_str(), SQLiteDB::OpenOrCreate)) return false;
    connectionPath_ = path_;
    bool allCreated = true;
    for (const char* statement : SchemaStatements) {
        if (db_.Exec(statement) != ProfileStoreRows::Ok) allCreated = false;
    }
    return allCreated;
}

void ProfileStore::Close() {
    LockGuard guard(lock_);
    // Not only while the open flag is set: a failed switch, close or schema
    // statement leaves the connection open with the flag clear, and its file
    // would then stay held until the end of the run.
    if (db_.IsOpen() && db_.Close()) connectionPath_.clear();
    open_ = false;
}

bool ProfileStore::DeleteDbFile(const CString& baseFolder, const CString& keyboardName) {
    LockGuard guard(lock_);
    if (!IsPlainKeyboardName(keyboardName)) return false;
    CString file = databaseFile(baseFolder, keyboardName);
    DeleteFileW(file);
    if (FileExists(file)) return false;
    // Only once the database itself is gone: a journal left beside a file
    // that stays may hold its last commits, and one left beside a new file
    // of the same name would be read into it.
    bool allGone = true;
    for (const wchar_t* suffix : {L"-wal", L"-shm", L"-journal"}) {
        CString companion = file + suffix;
        DeleteFileW(companion);
        if (FileExists(companion)) allGone = false;
    }
    return allGone;
}
