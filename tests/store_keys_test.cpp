/*
 * Tests how the store keeps key assignments and key actions in its SQLite file. A test saves
 * through the store and then checks the outcome twice where it matters: through the store's own
 * reads, and through Host, which runs SQL on the tables. An assignment is identified by profile,
 * layer and key code, and saving one deletes the old row and inserts a new one in a transaction.
 * Much of the file makes one of those steps fail, by a trigger or by refusing the transaction, and
 * checks that the old row survives.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>

#include "KeyAssignment.h"
#include "KeyFunctionType.h"
#include "ProfileStore.h"
#include "StoreTest.h"
#include "TextConversion.h"

namespace {

using KeyList = OwnedRecords<KeyAssignment>;

// Sets the fields the tests vary. The id, the layout fields and the second and third values keep
// the defaults of KeyAssignment, and tests that need them set them afterwards.
KeyAssignment Assign(int profile, int keyCode, int type, int value, const wchar_t* desc, int fnLayer = 0) {
    KeyAssignment record;
    record.profile = profile;
    record.fn_layer = fnLayer;
    record.key_code = keyCode;
    record.macro_type = type;
    record.macro_value = value;
    record.macro_desc = desc;
    return record;
}

// Compares field by field, so a failure names the field that differs. The id is included: callers
// have to set the id they expect first.
void ExpectSameAssignment(const KeyAssignment& actual, const KeyAssignment& expected) {
    EXPECT_EQ(actual.key_id, expected.key_id);
    EXPECT_EQ(actual.profile, expected.profile);
    EXPECT_EQ(actual.fn_layer, expected.fn_layer);
    EXPECT_EQ(actual.key_code, expected.key_code);
    EXPECT_EQ(actual.layout_value, expected.layout_value);
    EXPECT_EQ(actual.layout_desc, expected.layout_desc);
    EXPECT_EQ(actual.macro_type, expected.macro_type);
    EXPECT_EQ(actual.macro_value, expected.macro_value);
    EXPECT_EQ(actual.macro_value2, expected.macro_value2);
    EXPECT_EQ(actual.macro_value3, expected.macro_value3);
    EXPECT_EQ(actual.macro_desc, expected.macro_desc);
}

class KeyStoreTest : public StoreTest {
protected:
    void SetUp() override { ASSERT_TRUE(Open()); }
};

TEST_F(KeyStoreTest, EveryFieldGoesToItsColumnAndBack) {
    KeyAssignment record = Assign(2, 0x29, KeyFunctionKey, 0x3A, L"F1 \u952E", 1);
    record.key_id = 99; // never written: the row gets a new id
    record.layout_value = 7;
    record.layout_desc = L"Esc";
    record.macro_value2 = 0xE0;
    record.macro_value3 = 5;
    ASSERT_EQ(store_.SaveKeyAssignment(record), 1);

    // The row shows the column order: id, profile, layer, key code, layout value and text, type,
    // the three values and the description. 0x29 is stored as 41, 0x3A as 58 and 0xE0 as 224.
    EXPECT_EQ(Host("SELECT * FROM t_key_macro_data;"), "1|2|1|41|7|Esc|2|58|224|5|" + WideToUtf8(L"F1 \u952E") + "\n");
    ASSERT_TRUE(Open());
    KeyAssignment read;
    ASSERT_TRUE(store_.GetKeyAssignment(2, 1, 0x29, read));
    // The record went in with id 99 and has to come back with 1, the id of the first row.
    record.key_id = 1;
    ExpectSameAssignment(read, record);
}

TEST_F(KeyStoreTest, KeyCodeZeroStoresNothing) {
    EXPECT_EQ(store_.SaveKeyAssignment(Assign(1, 0, KeyFunctionKey, 4, L"A")), 0);
    EXPECT_EQ(Host("SELECT count(*) FROM t_key_macro_data;"), "0\n");
}

TEST_F(KeyStoreTest, SavingAKeyAgainReplacesOnlyItsRow) {
    // A save returns the id of its new row. These four rows differ in key, profile or layer, so
    // none replaces another.
    ASSERT_EQ(store_.SaveKeyAssignment(Assign(1, 4, KeyFunctionKey, 5, L"B")), 1);
    ASSERT_EQ(store_.SaveKeyAssignment(Assign(1, 5, KeyFunctionKey, 6, L"C")), 2);
    ASSERT_EQ(store_.SaveKeyAssignment(Assign(2, 4, KeyFunctionKey, 7, L"D")), 3);
    ASSERT_EQ(store_.SaveKeyAssignment(Assign(1, 4, KeyFunctionKey, 8, L"E", 1)), 4);

    // The same profile, layer and key as row 1. The old row is deleted and a new one inserted,
    // which is why the id is 5 and not 1 again.
    EXPECT_EQ(store_.SaveKeyAssignment(Assign(1, 4, KeyFunctionMacro, 3, L"macro")), 5);
    KeyAssignment read;
    ASSERT_TRUE(store_.GetKeyAssignment(1, 0, 4, read));
    EXPECT_EQ(read.key_id, 5);
    EXPECT_EQ(read.macro_type, KeyFunctionMacro);
    EXPECT_EQ(Host("SELECT group_concat(key_id) FROM t_key_macro_data;"), "2,3,4,5\n");
}

TEST_F(KeyStoreTest, ZeroValuesOnlyClearTheKey) {
    ASSERT_GT(store_.SaveKeyAssignment(Assign(1, 4, KeyFunctionKey, 5, L"B")), 0);
    // An all-zero record gives the key its own function back, whatever its kind.
    EXPECT_EQ(store_.SaveKeyAssignment(Assign(1, 4, KeyFunctionDisabled, 0, L"off")), 0);
    KeyAssignment read;
    EXPECT_FALSE(store_.GetKeyAssignment(1, 0, 4, read));

    // One value other than zero, whichever of them it is, makes the record an assignment, although
    // macro_value itself is 0.
    KeyAssignment secondValueOnly = Assign(1, 4, KeyFunctionKey, 0, L"second");
    secondValueOnly.macro_value2 = 0xE1;
    EXPECT_GT(store_.SaveKeyAssignment(secondValueOnly), 0);
    EXPECT_TRUE(store_.GetKeyAssignment(1, 0, 4, read));
}

TEST_F(KeyStoreTest, AFailedInsertKeepsThePreviousAssignment) {
    KeyAssignment previous = Assign(1, 4, KeyFunctionKey, 5, L"B");
    ASSERT_EQ(store_.SaveKeyAssignment(previous), 1);
    // The trigger refuses the insert, which comes after the old row has been deleted. ABORT undoes
    // just the failing statement and leaves the transaction open, so the old row returns only if
    // the store rolls back.
    Host("CREATE TRIGGER refuse BEFORE INSERT ON t_key_macro_data WHEN NEW.macro_desc = 'refused' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    ASSERT_TRUE(Open());

    EXPECT_EQ(store_.SaveKeyAssignment(Assign(1, 4, KeyFunctionMacro, 2, L"refused")), 0);
    KeyAssignment read;
    ASSERT_TRUE(store_.GetKeyAssignment(1, 0, 4, read));
    previous.key_id = 1;
    ExpectSameAssignment(read, previous);

    // The connection is not left inside a transaction: the next save lands.
    EXPECT_EQ(store_.SaveKeyAssignment(Assign(1, 4, KeyFunctionMacro, 2, L"accepted")), 2);
    // One row is left, with id 2: the accepted save replaced the old row, and the refused one left
    // nothing behind.
    EXPECT_EQ(Host("SELECT key_id, macro_desc FROM t_key_macro_data;"), "2|accepted\n");
}

// The connection the store opens next, caught as SQLite opens it.
sqlite3* g_openedConnection = nullptr;

// SQLite calls this for each connection while it is being opened. Any result but SQLITE_OK would
// make the open itself fail.
int catchConnection(sqlite3* connection, char**, const sqlite3_api_routines*) {
    g_openedConnection = connection;
    return SQLITE_OK;
}

// SQLite asks this while it compiles a statement. Denying SQLITE_TRANSACTION makes BEGIN fail to
// compile, and COMMIT and ROLLBACK too, while deletes and inserts are still allowed.
int refuseTransactions(void*, int action, const char*, const char*, const char*, const char*) {
    return action == SQLITE_TRANSACTION ? SQLITE_DENY : SQLITE_OK;
}

TEST_F(KeyStoreTest, ASaveWhoseTransactionCannotBeginChangesNothing) {
    KeyAssignment previous = Assign(1, 4, KeyFunctionKey, 5, L"B");
    ASSERT_EQ(store_.SaveKeyAssignment(previous), 1);
    // sqlite3_auto_extension takes a function without parameters by its declared type but calls it
    // with the three that catchConnection has, hence the cast.
    auto entry = reinterpret_cast<void (*)()>(&catchConnection);
    ASSERT_EQ(sqlite3_auto_extension(entry), SQLITE_OK);
    g_openedConnection = nullptr;
    store_.Close(); // the file open already would keep its connection
    bool opened = Open();
    // Cancelled before the result is asserted, so a failed open cannot leave the hook in place for
    // later tests in this process.
    sqlite3_cancel_auto_extension(entry);
    ASSERT_TRUE(opened);
    ASSERT_NE(g_openedConnection, nullptr);

    // "BEGIN" fails: the delete and the insert would each land on their own.
    sqlite3_set_authorizer(g_openedConnection, refuseTransactions, nullptr);
    // Both kinds of save are tried: one that replaces the row and one with zero values that would
    // just delete it.
    EXPECT_EQ(store_.SaveKeyAssignment(Assign(1, 4, KeyFunctionMacro, 2, L"C")), 0);
    EXPECT_EQ(store_.SaveKeyAssignment(Assign(1, 4, KeyFunctionKey, 0, L"cleared")), 0);
    // The refusal is lifted so that the save at the end can begin its transaction on this same
    // connection.
    sqlite3_set_authorizer(g_openedConnection, nullptr, nullptr);
    KeyAssignment read;
    ASSERT_TRUE(store_.GetKeyAssignment(1, 0, 4, read));
    previous.key_id = 1;
    ExpectSameAssignment(read, previous);

    EXPECT_EQ(store_.SaveKeyAssignment(Assign(1, 4, KeyFunctionMacro, 2, L"accepted")), 2);
    EXPECT_EQ(Host("SELECT key_id, macro_desc FROM t_key_macro_data;"), "2|accepted\n");
}

// The record is filled with values unlike the key asked for, so any field the failed read touched
// would show.
TEST_F(KeyStoreTest, UnassignedKeyLeavesTheRecordAsItWas) {
    KeyAssignment record = Assign(3, 9, KeyFunctionShortcut, 4, L"kept");
    record.key_id = 12;
    KeyAssignment before = record;
    EXPECT_FALSE(store_.GetKeyAssignment(1, 0, 9, record));
    ExpectSameAssignment(record, before);
}

TEST_F(KeyStoreTest, ListReadTakesOneProfileAndLayer) {
    // Saved in the order 6, 4, 5, so the order of the ids differs from the order of the keys and
    // the list shows which one is used.
    for (int key : {6, 4, 5}) store_.SaveKeyAssignment(Assign(1, key, KeyFunctionKey, key + 1, L"k"));
    store_.SaveKeyAssignment(Assign(1, 4, KeyFunctionKey, 9, L"layer 1", 1));
    store_.SaveKeyAssignment(Assign(2, 4, KeyFunctionKey, 9, L"profile 2"));

    KeyList list;
    // The list starts with a record in it. A count of 3 with key 6 in front shows that the read
    // replaces the content and does not append.
    list.records = {new KeyAssignment};
    ASSERT_EQ(store_.GetKeyAssignments(1, 0, list.records), 3);
    EXPECT_EQ(list.records[0]->key_code, 6); // by key_id, not by key
    EXPECT_EQ(list.records[1]->key_code, 4);
    EXPECT_EQ(list.records[2]->key_code, 5);
    EXPECT_EQ(list.records[2]->macro_value, 6);
    EXPECT_EQ(store_.GetKeyAssignments(1, 1, list.records), 1);
    EXPECT_EQ(store_.GetKeyAssignments(3, 0, list.records), 0);
    EXPECT_TRUE(list.records.empty());
}

// Keys refer to a profile by number alone. Deleting the profile leaves their rows, and
// DeleteKeyAssignments is the separate step that removes them, on both layers.
TEST_F(KeyStoreTest, DeletingAProfileKeepsItsKeysUntilTheyAreReset) {
    ProfileRecord profile;
    profile.name = L"p";
    ASSERT_EQ(store_.AddProfile(profile), 1);
    ASSERT_EQ(store_.AddProfile(profile), 2);
    store_.SaveKeyAssignment(Assign(1, 4, KeyFunctionKey, 5, L"a"));
    store_.SaveKeyAssignment(Assign(1, 5, KeyFunctionKey, 6, L"b", 1));
    store_.SaveKeyAssignment(Assign(2, 4, KeyFunctionKey, 7, L"c"));

    ASSERT_TRUE(store_.DeleteProfile(1));
    EXPECT_EQ(Host("SELECT group_concat(profile) FROM t_key_macro_data;"), "1,1,2\n");
    ASSERT_TRUE(Open());
    EXPECT_TRUE(store_.DeleteKeyAssignments(1));
    EXPECT_EQ(Host("SELECT group_concat(profile) FROM t_key_macro_data;"), "2\n");
}

TEST_F(KeyStoreTest, KeyActionsRoundTripAndAMissingOneLeavesTheOutputs) {
    ASSERT_EQ(store_.AddKeyAction(L"notepad.exe", L"C:\\Windows\\notepad.exe", KeyFunctionRunProgram), 1);
    ASSERT_EQ(store_.AddKeyAction(L"\u4F60\u597D", L"", KeyFunctionPasteText), 2);

    CString desc, param;
    int type = 0;
    ASSERT_TRUE(store_.GetKeyAction(2, desc, param, type));
    EXPECT_EQ(desc, L"\u4F60\u597D");
    EXPECT_TRUE(param.IsEmpty());
    EXPECT_EQ(type, KeyFunctionPasteText);

    // A missing row is no failure: the caller's type 0 stands for no action.
    desc = L"before";
    param = L"before";
    type = 0;
    // The result says that the query worked, not that a row was found, so the caller has to set
    // the type to 0 first and look at it afterwards.
    EXPECT_TRUE(store_.GetKeyAction(3, desc, param, type));
    EXPECT_EQ(desc, L"before");
    EXPECT_EQ(param, L"before");
    EXPECT_EQ(type, 0);

    EXPECT_EQ(Host("SELECT * FROM t_key_otherdata WHERE macro_value = 1;"), "1|notepad.exe|C:\\Windows\\notepad.exe|8\n");
}

TEST_F(KeyStoreTest, AFailedDeleteKeepsTheKeyToOneRow) {
    ASSERT_EQ(store_.SaveKeyAssignment(Assign(1, 4, KeyFunctionKey, 5, L"B")), 1);
    // RAISE(FAIL) stops the delete with an error. If the store went on to the insert, the key
    // would have two rows, so the save has to give up there and return 0.
    Host("CREATE TRIGGER keep_keys BEFORE DELETE ON t_key_macro_data BEGIN SELECT RAISE(FAIL, 'kept'); END;");
    ASSERT_TRUE(Open());

    EXPECT_EQ(store_.SaveKeyAssignment(Assign(1, 4, KeyFunctionKey, 6, L"C")), 0);
    EXPECT_EQ(Host("SELECT macro_value, macro_desc FROM t_key_macro_data;"), "5|B\n");
}

TEST_F(KeyStoreTest, WithoutConnectionEveryOperationFails) {
    store_.Close();
    EXPECT_EQ(store_.SaveKeyAssignment(Assign(1, 4, KeyFunctionKey, 5, L"B")), 0);
    KeyAssignment record;
    EXPECT_FALSE(store_.GetKeyAssignment(1, 0, 4, record));
    KeyList list;
    // The list holds a record beforehand because a read that fails must still empty it, so the
    // caller does not take old records for a result.
    list.records = {new KeyAssignment};
    EXPECT_EQ(store_.GetKeyAssignments(1, 0, list.records), 0);
    EXPECT_TRUE(list.records.empty());
    EXPECT_FALSE(store_.DeleteKeyAssignments(1));
    EXPECT_EQ(store_.AddKeyAction(L"a", L"b", KeyFunctionOpenWebPage), 0);
    CString desc, param;
    int type = 0;
    EXPECT_FALSE(store_.GetKeyAction(1, desc, param, type));
}

} // namespace
