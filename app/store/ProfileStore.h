#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "CString.h"
#include "ProfileRecord.h"
#include "SQLiteDB.h"

// The process-wide profile database: one SQLite file per keyboard model,
// "<base folder>db\<keyboard name>_data_v1.db", at most one of them open at a
// time. The UI thread and the worker thread both call it; every operation
// holds the store's lock for its whole body, so a statement's prepare, binds,
// steps and the following last-row-id read never interleave with another
// thread's, and opening or closing never overlaps a statement.
//
// Data operations report failure only through their result: 0 for a failed
// insert or count, false for a failed write or a missing row, an empty list.
// List reads delete the records the caller's vector still points to, then
// fill it with new records that the caller owns.
class ProfileStore {
public:
    static ProfileStore& Instance();

    ProfileStore();
    ~ProfileStore();

    ProfileStore(const ProfileStore&) = delete;
    ProfileStore& operator=(const ProfileStore&) = delete;

    // Opens the keyboard's file, creating it with the full schema when it is
    // missing; an existing file is opened as it is. The store creates no
    // folders: the "db" folder must exist.
    bool Open(const CString& baseFolder, const CString& keyboardName);
    void Close();
    // Deletes the keyboard's file and the journal files beside it; true when
    // none of them remains. A file that is still open is not deleted.
    bool DeleteDbFile(const CString& baseFolder, const CString& keyboardName);
    bool CreateSchema();

    // Profiles and settings rows.
    int AddProfile(const ProfileRecord& record);
    bool DeleteProfile(int profile);
    bool RenameProfile(int profile, const CString& name);
    bool GetProfileName(int profile, CString& name);
    int GetAllProfiles(std::vector<ProfileRecord*>& records);
    bool SetActiveProfile(int profile);
    int GetActiveProfile();
    void WriteDefaultConfig(int profile);

    // Set by the keyboard selection to the type of the keyboard whose file it
    // opens; the store itself never reads it.
    int deviceType;

protected:
    // The program never derives from the store; this is for tests that need
    // to hold a statement open on the connection, as only a fault would.
    SQLiteDB& connection() { return db_; }

private:
    class LockGuard {
    public:
        explicit LockGuard(CRITICAL_SECTION& lock) : lock_(lock) { EnterCriticalSection(&lock_); }
        ~LockGuard() { LeaveCriticalSection(&lock_); }
        LockGuard(const LockGuard&) = delete;
        LockGuard& operator=(const LockGuard&) = delete;

    private:
        CRITICAL_SECTION& lock_;
    };

    static CString databaseFile(const CString& baseFolder, const CString& keyboardName);
    // Whether the connection is the one of the file last asked for: after a
    // failed switch to another keyboard the old connection may still be open,
    // and nothing may be read from or written into that file any more.
    bool connectionIsCurrent() const;
    int prepare(SQLiteStatement& statement, const char* sql);
    int lastInsertId() const;

    SQLiteDB db_;
    CRITICAL_SECTION lock_;
    std::string path_;           // UTF-8 path of the file last asked for
    std::string connectionPath_; // UTF-8 path of the file the connection is on
    bool open_;
};
