/*
 * Exercises the SQLite connection, statement and scoped transaction wrappers against a database
 * file on disk. The fixture supplies a folder and a UTF-8 path, and most tests begin with
 * OpenWithTable, which opens that path and creates table t. Results are compared with SQLite's
 * numeric codes, where 0 is success. What the wrappers do not report is read back through SQL:
 * Query returns values, and InTransaction probes the connection. Inner scopes set the moment at
 * which a statement or transaction is destroyed, so the lines after them check what the destructor
 * did.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "SQLiteAutoTransaction.h"
#include "SQLiteDB.h"
#include "SQLiteStatement.h"
#include "StoreTestFolder.h"
#include "TextConversion.h"

namespace {

// The values of SQLITE_MISUSE, SQLITE_ROW and SQLITE_DONE; sqlite3.h is not included here.
constexpr int Misuse = 21;
constexpr int Row = 100;
constexpr int Done = 101;

// Collects the first column of every row that sqlite3_exec reports.
int CollectFirstColumn(void* context, int columns, char** values, char**) {
    auto* out = static_cast<std::string*>(context);
    // The separator depends on the text so far, not on a row count, so a leading empty value
    // leaves no trace: rows '' and 'x' give "x", not ",x".
    if (!out->empty()) out->push_back(',');
    out->append(columns > 0 && values[0] ? values[0] : "NULL");
    // Any other value would make sqlite3_exec stop and report SQLITE_ABORT.
    return 0;
}

// Joins the first column of the result rows with commas, such as "one,two". The code from Exec is
// dropped, so a statement that fails at once returns the same empty string as one without rows.
std::string Query(SQLiteDB& db, const char* sql) {
    std::string out;
    db.Exec(sql, CollectFirstColumn, &out);
    return out;
}

class SQLiteLayerTest : public testing::Test {
protected:
    SQLiteLayerTest() : folder_(L"sqlite"), path_(WideToUtf8(folder_.DatabaseFile(L"layer"))) {}

    // A fresh database with one table t(a, b).
    void OpenWithTable(SQLiteDB& db) {
        // A fatal assertion leaves just this helper, not the test that called it, which then
        // carries on with whatever state db is in.
        ASSERT_TRUE(db.Open(path_.c_str(), SQLiteDB::OpenOrCreate));
        ASSERT_EQ(db.Exec("CREATE TABLE IF NOT EXISTS t(a INTEGER, b TEXT)"), 0);
    }

    // Whether db is inside a transaction: "BEGIN" fails only there.
    static bool InTransaction(SQLiteDB& db) {
        // A successful "BEGIN" is undone at once by "END", so the probe leaves the connection as
        // it found it. On a closed connection Exec returns Misuse, which would read as true, so db
        // has to be open.
        if (db.Exec("BEGIN") != 0) return true;
        db.Exec("END");
        return false;
    }

    // Must stay declared ahead of path_: members are initialized in declaration order, and path_
    // is computed from folder_. Connections local to a test body are destroyed before the fixture,
    // and so before this folder object.
    StoreTestFolder folder_;
    std::string path_;
};

TEST_F(SQLiteLayerTest, WithoutConnectionNothingReachesSQLite) {
    SQLiteDB db;
    EXPECT_FALSE(db.IsOpen());
    // Closing when nothing is open counts as success.
    EXPECT_TRUE(db.Close());
    EXPECT_EQ(db.LastInsertRowId(), -1);
    EXPECT_EQ(db.Exec("SELECT 1"), Misuse);
    SQLiteStatement statement;
    EXPECT_EQ(db.Prepare(statement, "SELECT 1", -1), Misuse);
    EXPECT_EQ(statement.Step(), Misuse);
    EXPECT_FALSE(db.Open(nullptr, SQLiteDB::OpenOrCreate));
}

TEST_F(SQLiteLayerTest, OpenCreatesOnlyWithTheCreateFlag) {
    SQLiteDB db;
    EXPECT_FALSE(db.Open(path_.c_str(), SQLiteDB::OpenExisting));
    EXPECT_FALSE(db.IsOpen());
    // The refused open must not leave a new file behind either.
    EXPECT_EQ(GetFileAttributesW(folder_.DatabaseFile(L"layer")), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(db.Open(path_.c_str(), SQLiteDB::OpenOrCreate));
    EXPECT_NE(GetFileAttributesW(folder_.DatabaseFile(L"layer")), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(db.Close());
    EXPECT_TRUE(db.Open(path_.c_str(), SQLiteDB::OpenExisting));
}

// A failed Open is not a no-op: the earlier connection is gone afterwards, and Exec answers as it
// does on an object that was never opened.
TEST_F(SQLiteLayerTest, OpenWithNullPathClosesTheOpenConnection) {
    SQLiteDB db;
    OpenWithTable(db);
    EXPECT_FALSE(db.Open(nullptr, SQLiteDB::OpenExisting));
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(db.Exec("SELECT 1"), Misuse);
}

TEST_F(SQLiteLayerTest, ConnectionsRunWriteAheadLoggedWithNormalSync) {
    SQLiteDB writer;
    OpenWithTable(writer);
    EXPECT_EQ(Query(writer, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(Query(writer, "PRAGMA synchronous"), "1"); // NORMAL

    ASSERT_EQ(writer.Exec("INSERT INTO t VALUES (1, 'one'); INSERT INTO t VALUES (2, 'two')"), 0);
    SQLiteDB reader;
    ASSERT_TRUE(reader.Open(path_.c_str(), SQLiteDB::OpenExisting));
    EXPECT_EQ(Query(reader, "SELECT b FROM t ORDER BY a"), "one,two");

    // A commit made while the reader is open reaches the reader too.
    ASSERT_EQ(writer.Exec("INSERT INTO t VALUES (3, 'three')"), 0);
    // Each Query runs its SELECT to the end, so the reader holds no old snapshot and this one
    // starts from the latest commit.
    EXPECT_EQ(Query(reader, "SELECT count(*) FROM t"), "3");

    EXPECT_TRUE(reader.Close());
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(folder_.HostSql(L"layer", "PRAGMA journal_mode; SELECT group_concat(b) FROM t;"),
              "wal\none,two,three\n");
}

TEST_F(SQLiteLayerTest, StatementBindsStepsAndReadsColumns) {
    SQLiteDB db;
    OpenWithTable(db);
    SQLiteStatement statement;
    ASSERT_EQ(db.Prepare(statement, "INSERT INTO t VALUES (?, ?)", -1), 0);
    // Parameters are numbered from 1, while the columns read below are numbered from 0.
    EXPECT_EQ(statement.BindInt(1, -7), 0);
    EXPECT_EQ(statement.BindText(2, "abcdef", 3), 0); // only the given bytes
    EXPECT_EQ(statement.Step(), Done);
    // Column a is not the primary key, so the rowid is counted separately: it is 1 here although a
    // is -7, and 2 for the row whose a is NULL.
    EXPECT_EQ(db.LastInsertRowId(), 1);
    ASSERT_EQ(db.Exec("INSERT INTO t VALUES (NULL, NULL)"), 0);
    EXPECT_EQ(db.LastInsertRowId(), 2);

    ASSERT_EQ(db.Prepare(statement, "SELECT a, b FROM t ORDER BY rowid", -1), 0);
    ASSERT_EQ(statement.Step(), Row);
    EXPECT_EQ(statement.GetInt(0), -7);
    EXPECT_STREQ(statement.GetText(1), "abc");
    ASSERT_EQ(statement.Step(), Row);
    // NULL reads as 0 through GetInt, just like a stored 0; the null pointer from GetText is what
    // tells them apart.
    EXPECT_EQ(statement.GetInt(0), 0);
    EXPECT_EQ(statement.GetText(1), nullptr);
    EXPECT_EQ(statement.Step(), Done);
}

TEST_F(SQLiteLayerTest, ResetRunsTheStatementAgain) {
    SQLiteDB db;
    OpenWithTable(db);
    SQLiteStatement statement;
    EXPECT_EQ(statement.Reset(), Misuse);
    ASSERT_EQ(db.Prepare(statement, "INSERT INTO t VALUES (?, 'x')", -1), 0);
    for (int value : {1, 2, 3}) {
        // SQLite refuses to bind to a statement that has been stepped and not reset, so Reset has
        // to come before BindInt in each pass. On the first pass it is harmless, as the statement
        // is freshly prepared.
        EXPECT_EQ(statement.Reset(), 0);
        statement.BindInt(1, value);
        EXPECT_EQ(statement.Step(), Done);
    }
    EXPECT_EQ(Query(db, "SELECT group_concat(a) FROM t"), "1,2,3");
}

TEST_F(SQLiteLayerTest, FailedPrepareLeavesNothingToRun) {
    SQLiteDB db;
    OpenWithTable(db);
    SQLiteStatement statement;
    // The syntax error leaves the statement without a handle, so the calls below return Misuse, 0
    // or null.
    EXPECT_NE(db.Prepare(statement, "SELEKT nothing", -1), 0);
    EXPECT_EQ(statement.BindInt(1, 1), Misuse);
    EXPECT_EQ(statement.BindText(1, "x", 1), Misuse);
    EXPECT_EQ(statement.Step(), Misuse);
    EXPECT_EQ(statement.GetInt(0), 0);
    EXPECT_EQ(statement.GetText(0), nullptr);
    EXPECT_EQ(db.Prepare(statement, nullptr, -1), Misuse);
}

TEST_F(SQLiteLayerTest, PrepareFinalizesTheStatementHeldBefore) {
    SQLiteDB db;
    OpenWithTable(db);
    // Two rows, so that a single Step leaves the read unfinished and the statement active.
    ASSERT_EQ(db.Exec("INSERT INTO t VALUES (1, 'a'); INSERT INTO t VALUES (2, 'b')"), 0);
    SQLiteStatement statement;
    ASSERT_EQ(db.Prepare(statement, "SELECT a FROM t", -1), 0);
    ASSERT_EQ(statement.Step(), Row); // a running read of t
    // Dropping a table that a running statement reads fails with
    // SQLITE_LOCKED, so this succeeds only when the read was finalized.
    ASSERT_EQ(db.Prepare(statement, "DROP TABLE t", -1), 0);
    // Prepare merely compiles the DROP; the table is removed, or the lock reported, in this Step.
    EXPECT_EQ(statement.Step(), Done);
}

TEST_F(SQLiteLayerTest, CloseFailsWhileAStatementIsUnfinalized) {
    SQLiteDB db;
    OpenWithTable(db);
    {
        // The scope ends the statement's life before the second Close, which can succeed only once
        // the statement is finalized.
        SQLiteStatement statement;
        ASSERT_EQ(db.Prepare(statement, "SELECT a FROM t", -1), 0);
        EXPECT_FALSE(db.Close());
        EXPECT_TRUE(db.IsOpen());
        EXPECT_EQ(db.Exec("SELECT 1"), 0);
    }
    EXPECT_TRUE(db.Close());
    EXPECT_FALSE(db.IsOpen());
}

TEST_F(SQLiteLayerTest, StatementOfAFailedStepIsReleasedOnce) {
    SQLiteDB db;
    ASSERT_TRUE(db.Open(path_.c_str(), SQLiteDB::OpenOrCreate));
    // The value 1 is already in the UNIQUE column, so inserting it again must fail in Step.
    ASSERT_EQ(db.Exec("CREATE TABLE u(a INTEGER UNIQUE); INSERT INTO u VALUES (1)"), 0);
    {
        SQLiteStatement statement;
        ASSERT_EQ(db.Prepare(statement, "INSERT INTO u VALUES (1)", -1), 0);
        EXPECT_EQ(statement.Step(), 19); // SQLITE_CONSTRAINT
        // The finalize reports the failed step but frees the statement: no
        // handle may be left behind for the destructor to free again.
        EXPECT_EQ(db.Prepare(statement, nullptr, -1), Misuse);
        EXPECT_EQ(statement.Step(), Misuse);
    }
    // Succeeds only if no statement is left on the connection.
    EXPECT_TRUE(db.Close());
}

TEST_F(SQLiteLayerTest, AutoTransactionBeginsOnceAndCommitsOnce) {
    SQLiteDB db;
    OpenWithTable(db);
    {
        SQLiteAutoTransaction transaction(&db);
        EXPECT_TRUE(InTransaction(db));
        EXPECT_FALSE(transaction.Begin()); // the constructor has begun already
        ASSERT_EQ(db.Exec("INSERT INTO t VALUES (1, 'a')"), 0);
        EXPECT_TRUE(transaction.Commit());
        EXPECT_FALSE(InTransaction(db));
        // A transaction of our own, which the destructor must leave alone.
        ASSERT_EQ(db.Exec("BEGIN"), 0);
    }
    // Commit left the object inactive, so its destructor sent no "END" and the transaction begun
    // by hand is still open.
    EXPECT_TRUE(InTransaction(db));
    EXPECT_EQ(db.Exec("END"), 0);
    EXPECT_EQ(Query(db, "SELECT count(*) FROM t"), "1");
}

TEST_F(SQLiteLayerTest, AutoTransactionTellsWhetherItsBeginTookHold) {
    SQLiteDB db;
    OpenWithTable(db);
    {
        SQLiteAutoTransaction transaction(&db);
        EXPECT_TRUE(transaction.Began());
        EXPECT_TRUE(transaction.Commit());
        // The same object can start another transaction once Commit has ended the first.
        EXPECT_TRUE(transaction.Begin());
        EXPECT_TRUE(transaction.Began());
        EXPECT_TRUE(transaction.Commit());
    }
    // Inside another transaction "BEGIN" fails.
    ASSERT_EQ(db.Exec("BEGIN"), 0);
    {
        SQLiteAutoTransaction nested(&db);
        // The constructor's "BEGIN" was refused, yet the object still counts as active, so Commit
        // sends "END" to a transaction it did not start.
        EXPECT_FALSE(nested.Began());
        EXPECT_TRUE(nested.Commit()); // ends the other one
        // With the outer transaction gone this "BEGIN" succeeds, and the destructor ends it, as
        // the check after the scope shows.
        EXPECT_TRUE(nested.Begin());
        EXPECT_TRUE(nested.Began());
    }
    EXPECT_FALSE(InTransaction(db));
    SQLiteDB closed;
    // Declared after closed and therefore destroyed first, while the pointer it was given is still
    // valid.
    SQLiteAutoTransaction none(&closed);
    EXPECT_FALSE(none.Began());
}

// Leaving the scope without Commit or Rollback keeps the changes: the destructor commits rather
// than rolls back.
TEST_F(SQLiteLayerTest, AutoTransactionEndsWhenLeftUncommitted) {
    SQLiteDB db;
    OpenWithTable(db);
    {
        SQLiteAutoTransaction transaction(&db);
        ASSERT_EQ(db.Exec("INSERT INTO t VALUES (1, 'a')"), 0);
    }
    EXPECT_FALSE(InTransaction(db));
    // A second connection sees committed rows only, so its count of 1 shows that the insert was
    // really committed.
    SQLiteDB other;
    ASSERT_TRUE(other.Open(path_.c_str(), SQLiteDB::OpenExisting));
    EXPECT_EQ(Query(other, "SELECT count(*) FROM t"), "1");
}

TEST_F(SQLiteLayerTest, AutoTransactionRollsBackWholly) {
    SQLiteDB db;
    OpenWithTable(db);
    // Inserted outside the transaction and so committed on its own; Rollback has to bring this row
    // back after the DELETE and drop row 2.
    ASSERT_EQ(db.Exec("INSERT INTO t VALUES (1, 'kept')"), 0);
    {
        SQLiteAutoTransaction transaction(&db);
        ASSERT_EQ(db.Exec("DELETE FROM t"), 0);
        ASSERT_EQ(db.Exec("INSERT INTO t VALUES (2, 'undone')"), 0);
        EXPECT_TRUE(transaction.Rollback());
        EXPECT_FALSE(InTransaction(db));
        ASSERT_EQ(db.Exec("BEGIN"), 0); // left alone by the destructor
    }
    EXPECT_TRUE(InTransaction(db));
    EXPECT_EQ(db.Exec("END"), 0);
    EXPECT_EQ(Query(db, "SELECT b FROM t"), "kept");
}

TEST_F(SQLiteLayerTest, AutoTransactionWithoutConnection) {
    SQLiteAutoTransaction none(nullptr);
    EXPECT_FALSE(none.Begin());
    EXPECT_FALSE(none.Commit());
    EXPECT_FALSE(none.Rollback());

    SQLiteDB db;
    {
        SQLiteAutoTransaction transaction(&db);
        EXPECT_FALSE(transaction.Begin()); // marked active by the constructor all the same
        // The commit fails for want of a connection but still marks the object inactive.
        EXPECT_FALSE(transaction.Commit());
        // Opened now, the connection gets no "END" from the destructor of a
        // transaction that Commit left inactive.
        OpenWithTable(db);
        ASSERT_EQ(db.Exec("BEGIN"), 0);
    }
    EXPECT_TRUE(InTransaction(db));
}

TEST_F(SQLiteLayerTest, BeginOnAnInactiveTransactionRunsBegin) {
    SQLiteDB db;
    OpenWithTable(db);
    SQLiteAutoTransaction transaction(&db);
    EXPECT_TRUE(transaction.Commit());
    // Begin returns false on an active object, so success here shows that Commit cleared that
    // state and a new "BEGIN" ran.
    EXPECT_TRUE(transaction.Begin());
    EXPECT_TRUE(InTransaction(db));
    EXPECT_TRUE(transaction.Commit());
    EXPECT_FALSE(InTransaction(db));
}

} // namespace
