// The profile store against plain SQLite calls on the same kind of file:
// what the store's lock, text conversions and records cost. Run by hand:
//     wine build/bin/store_bench.exe
#include <windows.h>

#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

#include "MacroEvent.h"
#include "ProfileRecord.h"
#include "ProfileStore.h"
#include "TextConversion.h"

namespace {

// Used by both halves of each comparison, so the store and plain SQLite handle equal numbers of
// rows.
constexpr int RowCount = 10000;

// Starts counting when it is constructed and can't be restarted, so each measurement below
// declares its own at the point where timing begins.
class Stopwatch {
public:
    Stopwatch() {
        QueryPerformanceFrequency(&frequency_);
        QueryPerformanceCounter(&start_);
    }
    double Milliseconds() const {
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        // The ticks are subtracted as integers before the conversion, which keeps small
        // differences exact. 25,000 ticks at 10,000,000 per second give 2.5 ms.
        return 1000.0 * static_cast<double>(now.QuadPart - start_.QuadPart) / static_cast<double>(frequency_.QuadPart);
    }

private:
    LARGE_INTEGER frequency_;
    LARGE_INTEGER start_;
};

// A scratch base folder with its "db" sub-folder, removed at the end.
class ScratchFolder {
public:
    ScratchFolder() {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        // Wine reuses process ids: the tick count keeps an earlier run's
        // left-overs (of a run cut short) out of this one.
        base_.Format(L"%skestrel-bench-%lu-%lu\\", temp, GetCurrentProcessId(), GetTickCount());
        // Clears a folder of the same name first, because the plain tables are created without IF
        // NOT EXISTS and need new files.
        removeAll();
        CreateDirectoryW(base_, nullptr);
        CreateDirectoryW(base_ + L"db", nullptr);
    }
    // An open database file can't be deleted, so the connections have to be closed by now. The
    // bench functions close theirs before they return.
    ~ScratchFolder() { removeAll(); }
    const CString& Base() const { return base_; }
    // The base path already ends in a backslash. The name "plain" gives the file
    // db\plain_data_v1.db below it.
    CString File(const wchar_t* keyboard) const { return base_ + L"db\\" + keyboard + L"_data_v1.db"; }

private:
    void removeAll() {
        // Windows removes only empty folders, so the order is files, then "db", then the base. The
        // pattern takes in the extra files that write-ahead logging puts beside a database. The
        // entries "." and ".." also match, and deleting them simply fails.
        WIN32_FIND_DATAW found;
        CString pattern = base_ + L"db\\*";
        HANDLE search = FindFirstFileW(pattern, &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                DeleteFileW(base_ + L"db\\" + found.cFileName);
            } while (FindNextFileW(search, &found));
            FindClose(search);
        }
        RemoveDirectoryW(base_ + L"db");
        RemoveDirectoryW(base_);
    }

    CString base_;
};

// A connection set up as the store sets up its own, with the table and
// index of the store's schema.
sqlite3* OpenPlain(const CString& file, const char* createTable) {
    // The caller owns the returned connection and closes it. The table must not exist yet, so each
    // call needs a file of its own.
    sqlite3* db = nullptr;
    sqlite3_open_v2(WideToUtf8(file).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                    nullptr);
    // Both settings affect what a commit costs, so the ratios mean something only while they match
    // the store's own.
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL; ", nullptr, nullptr, nullptr);
    sqlite3_exec(db, createTable, nullptr, nullptr, nullptr);
    return db;
}

CString RowName(int i) {
    CString name;
    // The two Chinese characters make the text conversion do real work: each is one UTF-16 unit
    // but three bytes in UTF-8. For i = 7 the name has 12 units and 16 bytes.
    name.Format(L"Profile \u914D\u7F6E %d", i);
    return name;
}

void PrintRatio(const char* what, double store, double plain) {
    // The ratio is store time over plain time, so 30 ms against 20 ms prints 1.50 and a value
    // above 1 means the store is slower.
    std::printf("%-34s store %9.1f ms   plain SQLite %9.1f ms   ratio %.2f\n", what, store, plain, store / plain);
}

// Both halves do the same job in turn: insert the rows one by one, then read them all back as wide
// text. Opening the file and creating the table lie outside the timed parts on both sides.
void BenchProfiles(const ScratchFolder& folder) {
    ProfileStore store;
    store.Open(folder.Base(), L"profiles");
    Stopwatch storeInsert;
    for (int i = 0; i < RowCount; ++i) {
        ProfileRecord record;
        record.name = RowName(i);
        store.AddProfile(record);
    }
    double storeInsertMs = storeInsert.Milliseconds();
    std::vector<ProfileRecord*> records;
    Stopwatch storeRead;
    int storeRows = store.GetAllProfiles(records);
    double storeReadMs = storeRead.Milliseconds();
    // The records belong to the caller after the read. They are freed once the time has been
    // taken, so the cost of freeing them isn't counted.
    for (ProfileRecord* record : records) delete record;
    store.Close();

    sqlite3* db = OpenPlain(folder.File(L"plain"),
                            "CREATE TABLE t_profile_data(profile INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT, "
                            "status INTEGER, app TEXT, type INTEGER); "
                            "CREATE INDEX profileindex ON t_profile_data(profile)");
    // Starts before the statement is prepared, so that cost is included; the one statement then
    // serves all the rows.
    Stopwatch plainInsert;
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t_profile_data(name, status, app, type) VALUES (?, ?, ?, ?);", -1, &insert,
                       nullptr);
    for (int i = 0; i < RowCount; ++i) {
        // SQLITE_STATIC tells SQLite not to copy the text, so this string has to stay alive and
        // unchanged until the step below has run.
        std::string name = WideToUtf8(RowName(i));
        sqlite3_bind_text(insert, 1, name.c_str(), static_cast<int>(name.size()), SQLITE_STATIC);
        sqlite3_bind_int(insert, 2, 0);
        sqlite3_bind_text(insert, 3, "", 0, SQLITE_STATIC);
        sqlite3_bind_int(insert, 4, 0);
        // There is no BEGIN around the loop, so each step is a transaction of its own with its own
        // commit.
        sqlite3_step(insert);
        // A statement must be reset after a step before new values can be bound to it.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    double plainInsertMs = plainInsert.Milliseconds();

    struct PlainProfile {
        // The numbers come before the texts here, unlike in the table. The initialiser below
        // therefore reads columns 0, 2 and 4 and then 1 and 3, and has to follow this order.
        int profile, status, type;
        std::wstring name, app;
    };
    std::vector<PlainProfile> rows;
    Stopwatch plainRead;
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM t_profile_data", -1, &select, nullptr);
    while (sqlite3_step(select) == SQLITE_ROW) {
        // The text SQLite returns lasts only until the next step, so it is converted and copied
        // into the row at once.
        rows.push_back({sqlite3_column_int(select, 0), sqlite3_column_int(select, 2), sqlite3_column_int(select, 4),
                        Utf8ToWide(reinterpret_cast<const char*>(sqlite3_column_text(select, 1))).GetString(),
                        Utf8ToWide(reinterpret_cast<const char*>(sqlite3_column_text(select, 3))).GetString()});
    }
    // A connection with an open statement refuses to close, so the statement is finalised first.
    sqlite3_finalize(select);
    double plainReadMs = plainRead.Milliseconds();
    sqlite3_close(db);

    std::printf("%d profiles, one commit each (store read %d rows, plain %zu)\n", RowCount, storeRows, rows.size());
    PrintRatio("insert (AddProfile)", storeInsertMs, plainInsertMs);
    PrintRatio("read back (GetAllProfiles)", storeReadMs, plainReadMs);
}

// Builds the i-th test event by rule, so both sides get the same data. For i = 27 the type is 3,
// the value 0x42 and the text "B" with an up arrow; even numbers get type 2 and a down arrow.
MacroEvent RecordedEvent(int i) {
    MacroEvent event;
    // Both read-backs ask for macro 1, so changing this id alone would leave them without rows.
    event.macro_id = 1;
    event.type = 2 + i % 2;
    event.record_index = i;
    event.value = 0x41 + i % 26;
    event.delay_time = 15;
    event.desc.Format(L"%c %s", static_cast<wchar_t>(L'A' + i % 26), i % 2 ? L"\u2191" : L"\u2193");
    return event;
}

struct Timings {
    double insertMs = 0;
    double readMs = 0;
    int stored = 0;
    int read = 0;
};

Timings StoreMacroEvents(const ScratchFolder& folder, const CString& keyboard, const std::vector<MacroEvent>& events) {
    Timings timings;
    ProfileStore store;
    store.Open(folder.Base(), keyboard);
    Stopwatch insert;
    // The whole list goes over in one call, set against the single transaction on the plain side.
    timings.stored = store.AddMacroEvents(events);
    timings.insertMs = insert.Milliseconds();
    std::vector<MacroEvent*> read;
    Stopwatch select;
    timings.read = store.GetMacroEvents(1, read);
    timings.readMs = select.Milliseconds();
    // Freed after the read time is taken, as with the profiles.
    for (MacroEvent* event : read) delete event;
    store.Close();
    return timings;
}

Timings PlainMacroEvents(const ScratchFolder& folder, const CString& keyboard, const std::vector<MacroEvent>& events) {
    Timings timings;
    sqlite3* db = OpenPlain(folder.File(keyboard),
                            "CREATE TABLE t_macrorecord(record_id INTEGER PRIMARY KEY AUTOINCREMENT, macro_id INTEGER, "
                            "type INTEGER, record_index INTEGER, desc TEXT, value INTEGER, delay_time INTEGER); "
                            "CREATE INDEX macrorecordindex ON t_macrorecord(record_id)");
    Stopwatch insertWatch;
    // Timing began just before this and ends after END, so the one commit for all the events is
    // included.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO t_macrorecord(macro_id, type, record_index, desc, value, delay_time) "
                       "VALUES (?, ?, ?, ?, ?, ?);",
                       -1, &insert, nullptr);
    for (const MacroEvent& event : events) {
        std::string desc = WideToUtf8(event.desc);
        sqlite3_bind_int(insert, 1, event.macro_id);
        sqlite3_bind_int(insert, 2, event.type);
        sqlite3_bind_int(insert, 3, event.record_index);
        sqlite3_bind_text(insert, 4, desc.c_str(), static_cast<int>(desc.size()), SQLITE_STATIC);
        sqlite3_bind_int(insert, 5, event.value);
        sqlite3_bind_int(insert, 6, event.delay_time);
        // Counts only rows SQLite reports as done; the printed totals then show whether both sides
        // stored everything.
        if (sqlite3_step(insert) == SQLITE_DONE) ++timings.stored;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "END", nullptr, nullptr, nullptr);
    timings.insertMs = insertWatch.Milliseconds();

    // The same result as the store's: every event with its text in wide characters.
    struct PlainEvent {
        // The text is column 4 in the table but comes last here, so the initialiser below skips
        // from column 3 to 5 and fetches 4 at the end.
        int recordId, macroId, type, recordIndex, value, delayTime;
        std::wstring desc;
    };
    std::vector<PlainEvent> rows;
    Stopwatch selectWatch;
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT * FROM t_macrorecord WHERE macro_id = ? ORDER BY record_index ASC", -1, &select,
                       nullptr);
    sqlite3_bind_int(select, 1, 1);
    while (sqlite3_step(select) == SQLITE_ROW) {
        rows.push_back({sqlite3_column_int(select, 0), sqlite3_column_int(select, 1), sqlite3_column_int(select, 2),
                        sqlite3_column_int(select, 3), sqlite3_column_int(select, 5), sqlite3_column_int(select, 6),
                        Utf8ToWide(reinterpret_cast<const char*>(sqlite3_column_text(select, 4))).GetString()});
    }
    sqlite3_finalize(select);
    timings.readMs = selectWatch.Milliseconds();
    timings.read = static_cast<int>(rows.size());
    sqlite3_close(db);
    return timings;
}

// The best of several runs, each on a fresh file, alternating store and
// plain so that neither gets the warmer file-system cache.
void BenchMacroEvents(const ScratchFolder& folder) {
    constexpr int Runs = 5;
    std::vector<MacroEvent> events;
    for (int i = 0; i < RowCount; ++i) events.push_back(RecordedEvent(i));
    Timings bestStore, bestPlain;
    for (int run = 0; run < Runs; ++run) {
        CString storeFile, plainFile;
        // Each run has its own pair of names, so no table exists already and macro 1 never
        // collects events from an earlier run.
        storeFile.Format(L"macros-%d", run);
        plainFile.Format(L"plain-macros-%d", run);
        Timings store = StoreMacroEvents(folder, storeFile, events);
        Timings plain = PlainMacroEvents(folder, plainFile, events);
        // The run is chosen by its total, and its figures are kept together. A run of 50 + 10 ms
        // beats one of 45 + 20 ms, although the second inserted faster. Run 0 is always taken,
        // since the initial zeros couldn't be beaten.
        if (run == 0 || store.insertMs + store.readMs < bestStore.insertMs + bestStore.readMs) bestStore = store;
        if (run == 0 || plain.insertMs + plain.readMs < bestPlain.insertMs + bestPlain.readMs) bestPlain = plain;
    }
    std::printf("one macro of %d events in one transaction, best of %d runs (stored %d/%d, read %d/%d)\n", RowCount,
                Runs, bestStore.stored, bestPlain.stored, bestStore.read, bestPlain.read);
    PrintRatio("insert (AddMacroEvents)", bestStore.insertMs, bestPlain.insertMs);
    PrintRatio("read back (GetMacroEvents)", bestStore.readMs, bestPlain.readMs);
    PrintRatio("both (goal: ratio at most 1.5)", bestStore.insertMs + bestStore.readMs,
               bestPlain.insertMs + bestPlain.readMs);
}

} // namespace

int wmain() {
    // Declared first so that it is destroyed last, after both benchmarks have closed their files.
    ScratchFolder folder;
    BenchMacroEvents(folder);
    BenchProfiles(folder);
    return 0;
}
