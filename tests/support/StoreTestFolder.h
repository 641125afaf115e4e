#pragma once

#include <string>

#include "CString.h"

// A fresh base folder for profile databases (with its "db" sub-folder, as the
// program's start-up creates it), and the host's sqlite3 on the files in it:
// the view of the database from outside the program.
class StoreTestFolder {
public:
    explicit StoreTestFolder(const wchar_t* hint);

    const CString& Base() const { return base_; }
    // "<base>db\<keyboard>_data_v1.db"
    CString DatabaseFile(const wchar_t* keyboard) const;

    // Runs SQL with the host's sqlite3 on the keyboard's file; the output in
    // sqlite3's list mode ("a|b" rows, one per line).
    std::string HostSql(const wchar_t* keyboard, const std::string& sql) const;

private:
    CString base_;
};
