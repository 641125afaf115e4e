/*
 * Checks the life of the database file and the profile table in it: creating, opening, switching,
 * closing and deleting the file, then adding, naming, activating and listing profiles. Many tests
 * close the store before Host looks at the file with raw SQL. Tests of failing closes use a store
 * that holds a statement open, and a factory reset needs a close that worked before the file can
 * be deleted. The last tests call the store from several threads.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ProfileRecord.h"
#include "ProfileStore.h"
#include "SQLiteStatement.h"
#include "StoreTest.h"
#include "TextConversion.h"

namespace {

// The schema as every database of the program must hold it, in creation
// order; SQLite keeps each text as written, minus "IF NOT EXISTS ".
const char* const ExpectedSchema[][3] = {
    {"table", "t_configdata", "CREATE TABLE t_configdata(config_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  profile INTEGER, key TEXT, value TEXT)"},
    {"table", "t_profile_data", "CREATE TABLE t_profile_data(profile INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  name TEXT, status INTEGER, app TEXT, type INTEGER)"},
    {"index", "profileindex", "CREATE INDEX profileindex ON t_profile_data(profile)"},
    {"table", "t_key_macro_data", "CREATE TABLE t_key_macro_data(key_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\tprofile INTEGER, fn_layer INTEGER, key_code INTEGER, layout_value INTEGER, layout_desc TEXT, \t\t\t\t\t\t\t\tmacro_type INTEGER, macro_value INTEGER, macro_value2 INTEGER, macro_value3 INTEGER, macro_desc TEXT)"},
    {"index", "keyindex", "CREATE INDEX keyindex ON t_key_macro_data(key_id)"},
    {"table", "t_key_otherdata", "CREATE TABLE t_key_otherdata(macro_value INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  macro_desc TEXT, param TEXT, type INTEGER)"},
    {"index", "otheridindex", "CREATE INDEX otheridindex ON t_key_otherdata(macro_value)"},
    {"table", "t_macro_data", "CREATE TABLE t_macro_data(macro_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  play_times INTEGER, delay_type INTEGER, delay_time INTEGER, link_count INTEGER, name TEXT)"},
    {"index", "macroidindex", "CREATE INDEX macroidindex ON t_macro_data(macro_id)"},
    {"table", "t_macrorecord", "CREATE TABLE t_macrorecord(record_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t  macro_id INTEGER, type INTEGER, record_index INTEGER, desc TEXT, value INTEGER, delay_time INTEGER)"},
    {"index", "macrorecordindex", "CREATE INDEX macrorecordindex ON t_macrorecord(record_id)"},
    {"table", "t_light_data", "CREATE TABLE t_light_data(light_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t\t\t  profile INTEGER, name TEXT, mode INTEGER, brightness INTEGER, speed INTEGER, \t\t\t\t\t\t\t\t\t\tdirection INTEGER, colorful INTEGER, colorindex INTEGER, \t\t\t\t\t\t\t\t\t\tcolor_value INTEGER, config_func INTEGER, reserved INTEGER, status INTEGER)"},
    {"index", "lightindex", "CREATE INDEX lightindex ON t_light_data(light_id)"},
    {"table", "t_key_light_data", "CREATE TABLE t_key_light_data(keylight_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t   profile INTEGER, light_id INTEGER, key_code INTEGER, key_rgb INTEGER)"},
    {"index", "keylightindex", "CREATE INDEX keylightindex ON t_key_light_data(keylight_id)"},
    {"table", "t_musiclayer_data", "CREATE TABLE t_musiclayer_data(layer_id INTEGER PRIMARY KEY AUTOINCREMENT, \t\t\t\t\t\t\t\t   profile INTEGER, name TEXT, deviceindex INTEGER, foremode INTEGER, fore_amplitude INTEGER,\t\t\t\t\t\t\t\t   backmode INTEGER, backb_right INTEGER, sel INTEGER)"},
    {"index", "musiclayerindex", "CREATE INDEX musiclayerindex ON t_musiclayer_data(layer_id)"},
};

// Gives uppercase digits like SQLite's hex(), so that texts with tabs or characters outside ASCII
// can be compared byte by byte.
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // The byte must be unsigned: as a signed char, 0xE9 would be negative and index before the
    // digits. Here it gives 14 and 9, written as "E9".
    for (unsigned char byte : bytes) {
        out.push_back(digits[byte >> 4]);
        out.push_back(digits[byte & 15]);
    }
    return out;
}

// True for a directory as well as for a file, since it asks just whether the path has attributes.
bool Exists(const CString& path) {
    return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

using ProfileList = OwnedRecords<ProfileRecord>;

// Fills in the name only. AddProfile picks the id, so the record needs none.
ProfileRecord Named(const wchar_t* name) {
    ProfileRecord record;
    record.name = name;
    return record;
}

// A store whose connection cannot be closed while the test holds a
// statement open on it.
class StoreWithHeldStatement : public ProfileStore {
public:
    // SQLite refuses to close a connection with an unfinalized statement, and that is how the
    // tests make Close fail. The expected 0 is SQLITE_OK.
    void Hold() { ASSERT_EQ(connection().Prepare(held_, "SELECT 1", -1), 0); }
    // Called for its effect on held_: preparing no text lets go of the old statement, after which
    // a close can succeed.
    void Release() { connection().Prepare(held_, nullptr, -1); }

private:
    // As a member of the derived class it is destroyed before the ProfileStore part, so even a
    // test that stops early drops the statement before the base destructor runs.
    SQLiteStatement held_;
};

class ProfileStoreTest : public StoreTest {};

TEST_F(ProfileStoreTest, MissingFileGetsTheWholeSchemaAsWritten) {
    ASSERT_TRUE(Open());
    EXPECT_EQ(store_.AddProfile(Named(L"first")), 1); // open and usable
    store_.Close();

    std::string expected;
    // Builds the same "type|name|hex" lines that the query below prints, in the same order.
    for (const auto& object : ExpectedSchema)
        expected += std::string(object[0]) + "|" + object[1] + "|" + Hex(object[2]) + "\n";
    // The filter leaves out SQLite's own tables, such as sqlite_sequence, which AUTOINCREMENT
    // creates. Ordering by rowid gives the order of creation.
    EXPECT_EQ(Host("SELECT type, name, hex(sql) FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid;"),
              expected);
    // There is one index fewer than tables, because t_configdata has none.
    EXPECT_EQ(Host("SELECT type, count(*) FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' GROUP BY type;"),
              "index|8\ntable|9\n");
}

TEST_F(ProfileStoreTest, ExistingFileIsOpenedWithoutRunningTheSchema) {
    ASSERT_TRUE(Open());
    store_.Close();
    // The dropped table serves as a marker: its index goes with it, and running the schema's IF
    // NOT EXISTS statements again would bring both back. The count of 0 below shows that opening
    // did not.
    Host("DROP TABLE t_light_data;");

    ASSERT_TRUE(Open());
    EXPECT_EQ(store_.AddProfile(Named(L"again")), 1);
    store_.Close();
    EXPECT_EQ(Host("SELECT count(*) FROM sqlite_master WHERE name IN ('t_light_data', 'lightindex');"), "0\n");
    EXPECT_EQ(Host("SELECT name FROM t_profile_data;"), "again\n");
}

// A second Open for the same keyboard must succeed and leave the store usable, with the row added
// before it still readable.
TEST_F(ProfileStoreTest, OpeningTheOpenFileAgainKeepsTheConnection) {
    ASSERT_TRUE(Open());
    ASSERT_EQ(store_.AddProfile(Named(L"kept")), 1);
    EXPECT_TRUE(Open());
    CString name;
    EXPECT_TRUE(store_.GetProfileName(1, name));
    EXPECT_EQ(name, L"kept");
}

// Covers both kinds of switch, to a file that must be created and to one that exists. The id 2 on
// return to K87 shows that its first row was found again.
TEST_F(ProfileStoreTest, OpeningAnotherKeyboardWithoutCloseWritesIntoTheNewFile) {
    ASSERT_TRUE(Open(L"K87"));
    ASSERT_EQ(store_.AddProfile(Named(L"of K87")), 1);
    ASSERT_TRUE(Open(L"K99")); // a new file
    ASSERT_EQ(store_.AddProfile(Named(L"of K99")), 1);
    ASSERT_TRUE(Open(L"K87")); // an existing one
    ASSERT_EQ(store_.AddProfile(Named(L"of K87 too")), 2);
    store_.Close();
    EXPECT_EQ(Host("SELECT group_concat(name) FROM t_profile_data;", L"K87"), "of K87,of K87 too\n");
    EXPECT_EQ(Host("SELECT group_concat(name) FROM t_profile_data;", L"K99"), "of K99\n");
}

// A switch has to close the old connection first. If that fails, the store must report it and
// refuse further work, since its remaining connection still leads to the old keyboard's file.
TEST_F(ProfileStoreTest, SwitchingKeyboardsFailsWhileTheOldFileCannotBeClosed) {
    StoreWithHeldStatement store;
    ASSERT_TRUE(store.Open(folder_.Base(), L"K87"));
    ASSERT_EQ(store.AddProfile(Named(L"of K87")), 1);
    store.Hold();
    EXPECT_FALSE(store.Open(folder_.Base(), L"K99"));
    // Nothing meant for K99 may land in K87's file.
    EXPECT_EQ(store.AddProfile(Named(L"meant for K99")), 0);
    ProfileList list;
    // Reads are refused too, or the caller would take K87's profiles for those of K99.
    EXPECT_EQ(store.GetAllProfiles(list.records), 0);

    // With the statement gone the same switch works, so the failure has not left the store stuck.
    store.Release();
    ASSERT_TRUE(store.Open(folder_.Base(), L"K99"));
    EXPECT_EQ(store.AddProfile(Named(L"of K99")), 1);
    store.Close();
    EXPECT_EQ(Host("SELECT group_concat(name) FROM t_profile_data;", L"K87"), "of K87\n");
    EXPECT_EQ(Host("SELECT group_concat(name) FROM t_profile_data;", L"K99"), "of K99\n");
}

// A failed Close leaves the file in use. The reset must then return false, or the caller would
// treat the old data as a fresh database.
TEST_F(ProfileStoreTest, FactoryResetAfterAFailedCloseIsNotReportedAsFresh) {
    StoreWithHeldStatement store;
    ASSERT_TRUE(store.Open(folder_.Base(), L"K87"));
    ASSERT_EQ(store.AddProfile(Named(L"old")), 1);
    store.Hold();
    store.Close(); // fails: the connection stays open
    EXPECT_FALSE(store.DeleteDbFile(folder_.Base(), L"K87"));
    EXPECT_TRUE(Exists(folder_.DatabaseFile(L"K87")));
    store.Release();
}

// Whether some handle still holds the file: the store's connection, for one.
bool IsHeldOpen(const CString& path) {
    // Share mode 0 asks for the file alone, which Windows refuses with a sharing violation while
    // another handle is open. A missing file fails with a different error and so counts as not
    // held.
    HANDLE file = CreateFileW(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
    CloseHandle(file);
    return false;
}

TEST_F(ProfileStoreTest, CloseAfterAFailedSwitchOrCloseLetsGoOfTheFile) {
    CString file = folder_.DatabaseFile(L"K87");
    // Two routes lead to the same state, a connection that outlived an attempt to close it. Each
    // pass uses a new store and deletes the file at its end, so the second starts from nothing.
    for (bool failedSwitch : {true, false}) {
        SCOPED_TRACE(failedSwitch ? "failed switch" : "failed close");
        StoreWithHeldStatement store;
        ASSERT_TRUE(store.Open(folder_.Base(), L"K87"));
        store.Hold();
        if (failedSwitch)
            EXPECT_FALSE(store.Open(folder_.Base(), L"K99"));
        else
            store.Close();
        store.Release();

        // The store must still remember the old connection after the failure and try again to
        // close it. If it had forgotten it, the handle would stay open and the delete below would
        // fail.
        store.Close();
        EXPECT_FALSE(IsHeldOpen(file));
        // The factory reset: the old file must really go.
        EXPECT_TRUE(store.DeleteDbFile(folder_.Base(), L"K87"));
        EXPECT_FALSE(Exists(file));
    }
}

TEST_F(ProfileStoreTest, CloseAfterAFailedSchemaLetsGoOfTheFile) {
    // With no journal of either kind to be made, every schema statement fails
    // on a connection that opened.
    CString file = folder_.DatabaseFile(L"K87");
    // A directory under the name of a side file keeps SQLite from creating that file, for
    // write-ahead logging as well as for the rollback journal.
    ASSERT_TRUE(CreateDirectoryW(file + L"-wal", nullptr));
    ASSERT_TRUE(CreateDirectoryW(file + L"-journal", nullptr));
    EXPECT_FALSE(Open());
    // The file is there although Open returned false, so a connection was made and someone has to
    // close it.
    ASSERT_TRUE(Exists(file));

    store_.Close();
    EXPECT_FALSE(IsHeldOpen(file));
    RemoveDirectoryW(file + L"-wal");
    RemoveDirectoryW(file + L"-journal");
    EXPECT_TRUE(store_.DeleteDbFile(folder_.Base(), L"K87"));
    EXPECT_FALSE(Exists(file));
}

TEST_F(ProfileStoreTest, KeyboardNamesThatLeaveTheDbFolderAreRefused) {
    // What a name outside the folder would reach: "<base>victim_data_v1.db".
    CString victim = folder_.Base() + L"victim_data_v1.db";
    // The first three names climb out of the folder with either kind of slash or through a
    // subfolder. "K..87" would stay inside, but the test wants two dots in a row refused there
    // too.
    for (const wchar_t* name : {L"..\\victim", L"../victim", L"sub\\..\\..\\victim", L"..", L"K..87"}) {
        SCOPED_TRACE(testing::Message() << WideToUtf8(name));
        // Made anew for each name. SQLite accepts an empty file as a new database, so an Open that
        // let the name through would succeed here and be noticed.
        HANDLE created = CreateFileW(victim, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(created, INVALID_HANDLE_VALUE);
        CloseHandle(created);

        EXPECT_FALSE(store_.Open(folder_.Base(), name));
        EXPECT_EQ(store_.AddProfile(Named(L"lost")), 0);
        EXPECT_FALSE(store_.DeleteDbFile(folder_.Base(), name));
        EXPECT_TRUE(Exists(victim));
        // A log file beside the victim would show that a connection to it had written something.
        EXPECT_FALSE(Exists(folder_.Base() + L"victim_data_v1.db-wal"));
        store_.Close();
    }
    // A plain name beside them still works.
    EXPECT_TRUE(Open(L"K87 Pro"));
}

TEST_F(ProfileStoreTest, OpenFailsWithoutTheDbFolder) {
    // The base path ends in a backslash because file and folder names are simply appended to it,
    // as in the last check below.
    CString noDbFolder = folder_.Base() + L"elsewhere\\";
    CreateDirectoryW(noDbFolder, nullptr);
    EXPECT_FALSE(store_.Open(noDbFolder, L"K87"));
    EXPECT_EQ(store_.AddProfile(Named(L"lost")), 0);
    // Open must not create the missing folder on its own.
    EXPECT_FALSE(Exists(noDbFolder + L"db"));
}

TEST_F(ProfileStoreTest, FactoryResetStartsAFreshDatabase) {
    ASSERT_TRUE(Open());
    for (const wchar_t* name : {L"a", L"b", L"c"}) store_.AddProfile(Named(name));
    store_.WriteDefaultConfig(1);
    // The reset needs the connection closed; an open one keeps the file, as the test of a file in
    // use shows.
    store_.Close();

    EXPECT_TRUE(store_.DeleteDbFile(folder_.Base(), L"K87"));
    CString file = folder_.DatabaseFile(L"K87");
    EXPECT_FALSE(Exists(file));
    // The side files belong to the old database and must not be left beside the new one.
    EXPECT_FALSE(Exists(file + L"-wal"));
    EXPECT_FALSE(Exists(file + L"-shm"));

    ASSERT_TRUE(Open());
    // The id shows a truly new file: had the three rows merely been deleted, the AUTOINCREMENT
    // counter would have gone on to 4.
    EXPECT_EQ(store_.AddProfile(Named(L"fresh")), 1);
    ProfileList list;
    EXPECT_EQ(store_.GetAllProfiles(list.records), 1);
    store_.Close();
    // The rows of the old default config are gone, and opening a new file does not write them by
    // itself.
    EXPECT_EQ(Host("SELECT count(*) FROM t_configdata;"), "0\n");
}

TEST_F(ProfileStoreTest, FactoryResetOfAFileInUseIsNotReportedAsFresh) {
    ASSERT_TRUE(Open());
    ASSERT_EQ(store_.AddProfile(Named(L"old")), 1);
    store_.Close();

    // Another process (a backup tool, a second copy of the program) holds the file.
    CString file = folder_.DatabaseFile(L"K87");
    // The handle shares reading and writing but not deletion, so Windows refuses to delete the
    // file while the store could still open it.
    HANDLE holder = CreateFileW(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(store_.DeleteDbFile(folder_.Base(), L"K87"));
    CloseHandle(holder);

    // After the refused reset the database must be whole: it opens, and the old profile is still
    // in it.
    ASSERT_TRUE(Open());
    CString name;
    EXPECT_TRUE(store_.GetProfileName(1, name));
    EXPECT_EQ(name, L"old");

    // The store's own open connection keeps its file as well.
    EXPECT_FALSE(store_.DeleteDbFile(folder_.Base(), L"K87"));
    EXPECT_TRUE(Exists(file));
    EXPECT_TRUE(store_.GetProfileName(1, name));
}

TEST_F(ProfileStoreTest, DeletingAMissingFileLeavesNothingBehind) {
    // What counts is that no file is left, so a file that never existed gives true.
    EXPECT_TRUE(store_.DeleteDbFile(folder_.Base(), L"never made"));
}

TEST_F(ProfileStoreTest, TextsOutsideAsciiAreStoredAsUtf8) {
    ASSERT_TRUE(Open());
    // Covers Chinese text, umlauts, a character that takes two UTF-16 units on Windows, quotes and
    // a comment mark that would break SQL pasted together from strings, and an empty string.
    const wchar_t* names[] = {L"\u914D\u7F6E\u6587\u4EF6 1", L"\u00DCml\u00E4ut", L"\U0001F3B9 keys",
                              L"it's \"quoted\"; --", L""};
    std::vector<int> ids;
    for (const wchar_t* name : names) {
        ProfileRecord record = Named(name);
        record.app = name;
        ids.push_back(store_.AddProfile(record));
    }
    ProfileList list;
    // Has to be an ASSERT, because the loop below indexes the list up to 4.
    ASSERT_EQ(store_.GetAllProfiles(list.records), 5);
    for (int i = 0; i < 5; ++i) {
        CString name;
        EXPECT_TRUE(store_.GetProfileName(ids[i], name));
        EXPECT_EQ(name, names[i]);
        EXPECT_EQ(list.records[i]->name, names[i]);
        EXPECT_EQ(list.records[i]->app, names[i]);
    }
    store_.Close();
    // Compares the stored bytes themselves, since a wrong encoding used for both writing and
    // reading would cancel out in the checks above.
    EXPECT_EQ(Host("SELECT hex(name) FROM t_profile_data WHERE profile = 1;"), Hex(WideToUtf8(names[0])) + "\n");
    // The fifth name is the empty string, which must be stored as text and not as NULL.
    EXPECT_EQ(Host("SELECT typeof(name) FROM t_profile_data WHERE profile = 5;"), "text\n");
}

TEST_F(ProfileStoreTest, ProfileColumnsGoToTheirFields) {
    ASSERT_TRUE(Open());
    store_.Close();
    // The rows are written by raw SQL because AddProfile sets status and type to 0 and does not
    // let the caller choose the id.
    Host("INSERT INTO t_profile_data(profile, name, status, app, type) VALUES (4, 'four', 1, 'four.exe', 7);"
         "INSERT INTO t_profile_data(profile, name, status, app, type) VALUES (6, NULL, 0, NULL, 9);");
    ASSERT_TRUE(Open());
    ProfileList list;
    ASSERT_EQ(store_.GetAllProfiles(list.records), 2);
    const ProfileRecord& four = *list.records[0];
    EXPECT_EQ(four.profile, 4);
    EXPECT_EQ(four.name, L"four");
    EXPECT_EQ(four.status, 1);
    EXPECT_EQ(four.app, L"four.exe");
    EXPECT_EQ(four.type, 7);
    const ProfileRecord& six = *list.records[1];
    EXPECT_EQ(six.profile, 6);
    EXPECT_TRUE(six.name.IsEmpty()); // SQL NULL
    EXPECT_TRUE(six.app.IsEmpty());
    EXPECT_EQ(six.type, 9);
    // The old text must be overwritten even when the column is NULL. The result is true because
    // the row exists; an empty name alone does not mean a missing profile.
    CString name = L"stale";
    EXPECT_TRUE(store_.GetProfileName(6, name));
    EXPECT_TRUE(name.IsEmpty());
}

TEST_F(ProfileStoreTest, WithoutConnectionEveryOperationFails) {
    // Run once before the first Open and once after a Close, since both states must behave alike.
    auto expectAllFail = [this] {
        EXPECT_EQ(store_.AddProfile(Named(L"x")), 0);
        EXPECT_FALSE(store_.DeleteProfile(1));
        EXPECT_FALSE(store_.RenameProfile(1, L"y"));
        // Unlike a failed GetMacro or GetLightMode, a failed GetProfileName clears the caller's
        // value.
        CString name = L"stale";
        EXPECT_FALSE(store_.GetProfileName(1, name));
        EXPECT_TRUE(name.IsEmpty());
        ProfileList list;
        list.records = {new ProfileRecord, new ProfileRecord};
        EXPECT_EQ(store_.GetAllProfiles(list.records), 0);
        EXPECT_TRUE(list.records.empty());
        EXPECT_FALSE(store_.SetActiveProfile(1));
        EXPECT_EQ(store_.GetActiveProfile(), 0);
        // Returns nothing to check, so the test is that the call comes back without a connection.
        store_.WriteDefaultConfig(1);
    };
    EXPECT_FALSE(store_.CreateSchema()); // no file asked for yet
    expectAllFail(); // never opened
    ASSERT_TRUE(Open());
    store_.Close();
    expectAllFail(); // closed
    store_.Close();  // closing twice is harmless
}

// The record's status 1, type 3 and id 77 are all ignored. The row starts with id 1 and has 0 in
// both other columns; a profile becomes active through SetActiveProfile alone.
TEST_F(ProfileStoreTest, AddProfileStoresStatusAndTypeZero) {
    ASSERT_TRUE(Open());
    ProfileRecord record = Named(L"p");
    record.app = L"game.exe";
    record.status = 1;
    record.type = 3;
    record.profile = 77;
    ASSERT_EQ(store_.AddProfile(record), 1);
    store_.Close();
    EXPECT_EQ(Host("SELECT * FROM t_profile_data;"), "1|p|0|game.exe|0\n");
}

TEST_F(ProfileStoreTest, ExactlyOneProfileIsActive) {
    ASSERT_TRUE(Open());
    for (const wchar_t* name : {L"a", L"b", L"c"}) store_.AddProfile(Named(name));
    EXPECT_EQ(store_.GetActiveProfile(), 0);
    ASSERT_TRUE(store_.SetActiveProfile(2));
    // The second call must clear profile 2 before or while it marks profile 3, which gives the
    // statuses 0,0,1 below.
    ASSERT_TRUE(store_.SetActiveProfile(3));
    EXPECT_EQ(store_.GetActiveProfile(), 3);
    store_.Close();
    EXPECT_EQ(Host("SELECT group_concat(status) FROM t_profile_data;"), "0,0,1\n");

    ASSERT_TRUE(Open());
    EXPECT_TRUE(store_.SetActiveProfile(42)); // no such row: every status cleared
    EXPECT_EQ(store_.GetActiveProfile(), 0);
    // Deleting the active profile does not pick a successor, so the getter goes back to 0 and the
    // caller has to activate another one.
    ASSERT_TRUE(store_.SetActiveProfile(1));
    ASSERT_TRUE(store_.DeleteProfile(1));
    EXPECT_EQ(store_.GetActiveProfile(), 0);
}

// Changing a missing id counts as success because the statement ran. Reading one does not: it
// returns false and empties the name, which still held "renamed".
TEST_F(ProfileStoreTest, RenameAndDeleteOfMissingIdsSucceed) {
    ASSERT_TRUE(Open());
    ASSERT_EQ(store_.AddProfile(Named(L"a")), 1);
    EXPECT_TRUE(store_.RenameProfile(9, L"nobody"));
    EXPECT_TRUE(store_.DeleteProfile(9));
    ASSERT_TRUE(store_.RenameProfile(1, L"renamed"));
    CString name;
    EXPECT_TRUE(store_.GetProfileName(1, name));
    EXPECT_EQ(name, L"renamed");
    EXPECT_FALSE(store_.GetProfileName(9, name));
    EXPECT_TRUE(name.IsEmpty());
}

TEST_F(ProfileStoreTest, ListReadReplacesTheCallersRecordsInIdOrder) {
    ASSERT_TRUE(Open());
    ProfileList list;
    // Old records in the list must go even when the table is empty.
    list.records = {new ProfileRecord, new ProfileRecord, new ProfileRecord};
    EXPECT_EQ(store_.GetAllProfiles(list.records), 0);
    EXPECT_TRUE(list.records.empty());

    for (const wchar_t* name : {L"a", L"b", L"c"}) store_.AddProfile(Named(name));
    ASSERT_TRUE(store_.DeleteProfile(2));
    ASSERT_EQ(store_.AddProfile(Named(L"d")), 4); // ids are not reused
    ASSERT_EQ(store_.GetAllProfiles(list.records), 3);
    ASSERT_EQ(store_.GetAllProfiles(list.records), 3); // not appended to
    EXPECT_EQ(list.records[0]->profile, 1);
    EXPECT_EQ(list.records[1]->profile, 3);
    EXPECT_EQ(list.records[2]->profile, 4);
    EXPECT_EQ(list.records[2]->name, L"d");
}

TEST_F(ProfileStoreTest, DefaultConfigHasElevenRowsForTheProfile) {
    ASSERT_TRUE(Open());
    // Takes the profile the rows are for. The order matters to the check below, which expects
    // config_id 1 to 11 in this sequence.
    store_.WriteDefaultConfig(1);
    store_.Close();
    EXPECT_EQ(Host("SELECT config_id, profile, key, value FROM t_configdata ORDER BY config_id;"),
              "1|1|version|1.0.1\n"
              "2|1|keyboard_layout|1\n"
              "3|1|fn_layer|0\n"
              "4|1|lightmode|1\n"
              "5|1|sleep_light|1\n"
              "6|1|userlight|0\n"
              "7|1|customlight_run|0\n"
              "8|1|gamemode|0\n"
              "9|1|disable_alttab|0\n"
              "10|1|disable_altf4|0\n"
              "11|1|disable_win|0\n");
    // The switch values are strings such as "1", not numbers, so readers of the table have to
    // convert them.
    EXPECT_EQ(Host("SELECT typeof(value) FROM t_configdata WHERE key = 'sleep_light';"), "text\n");
}

TEST_F(ProfileStoreTest, InstanceIsOneObjectForEveryThread) {
    ProfileStore* fromOtherThread = nullptr;
    // The thread may run at the same time as the call on the next line, so the first use can
    // happen on either thread.
    std::thread other([&] { fromOtherThread = &ProfileStore::Instance(); });
    ProfileStore* here = &ProfileStore::Instance();
    // The pointer written by the other thread may be read only after the join.
    other.join();
    EXPECT_EQ(here, fromOtherThread);
    EXPECT_EQ(here, &ProfileStore::Instance());
    EXPECT_EQ(here->deviceType, 0);
}

TEST_F(ProfileStoreTest, ConcurrentCallersGetTheirOwnIds) {
    ASSERT_TRUE(Open());
    constexpr int PerThread = 150;
    // One vector per writer, so the threads never touch the same one and need no lock for them.
    std::vector<int> ids[2];
    auto writer = [this, &ids](int thread) {
        for (int i = 0; i < PerThread; ++i) {
            CString name;
            name.Format(L"t%d-%d", thread, i);
            // The name carries thread and number, for example "t1-42", so that each returned id
            // can later be matched to the row its own call inserted.
            ids[thread].push_back(store_.AddProfile(Named(name)));
            // Both writers keep moving the active mark, to test that clearing the old one and
            // setting the new one cannot interleave.
            store_.SetActiveProfile(ids[thread].back());
        }
    };
    // Each read sees a whole table: ids ascending, never fewer rows than before.
    bool readsConsistent = true;
    std::thread reader([this, &readsConsistent] {
        ProfileList list;
        int lastCount = 0;
        for (int i = 0; i < 50; ++i) {
            int count = store_.GetAllProfiles(list.records);
            // Nothing is deleted during the test, so a count that drops would mean a table seen
            // halfway through a change.
            if (count != static_cast<int>(list.records.size()) || count < lastCount) readsConsistent = false;
            for (int row = 1; row < count; ++row) {
                if (list.records[row]->profile <= list.records[row - 1]->profile) readsConsistent = false;
            }
            lastCount = count;
        }
    });
    std::thread first(writer, 0), second(writer, 1);
    first.join();
    second.join();
    reader.join();
    EXPECT_TRUE(readsConsistent);

    std::set<int> unique;
    for (int thread = 0; thread < 2; ++thread) {
        for (int i = 0; i < PerThread; ++i) {
            int id = ids[thread][i];
            EXPECT_GT(id, 0);
            unique.insert(id);
            CString expected, name;
            expected.Format(L"t%d-%d", thread, i);
            // An id taken from the other thread's insert would lead to the other thread's name
            // here.
            ASSERT_TRUE(store_.GetProfileName(id, name));
            EXPECT_EQ(name, expected) << "id " << id;
        }
    }
    // Two writers with 150 rows each must give 300 different ids; a duplicate would make the set
    // smaller.
    EXPECT_EQ(unique.size(), 2u * PerThread);
    ProfileList list;
    EXPECT_EQ(store_.GetAllProfiles(list.records), 2 * PerThread);
    store_.Close();
    // If both threads cleared first and then both set their own row, two rows would end up with
    // status 1.
    EXPECT_EQ(Host("SELECT count(*) FROM t_profile_data WHERE status = 1;"), "1\n");
}

} // namespace
