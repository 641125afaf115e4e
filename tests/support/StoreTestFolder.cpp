/*
 * Makes a temporary base folder with a db sub-folder and runs SQL on a keyboard's database file
 * through the host's sqlite3. The folder comes from TestEnvironment, which also removes it at the
 * end.
 */
#include "StoreTestFolder.h"

#include <windows.h>

#include "TestEnvironment.h"

StoreTestFolder::StoreTestFolder(const wchar_t* hint) {
    base_ = TestEnvironment::MakeTempFolder(hint).c_str();
    CreateDirectoryW(base_ + L"db", nullptr);
}

CString StoreTestFolder::DatabaseFile(const wchar_t* keyboard) const {
    // base_ ends with a backslash, so K87 gives "<base>db\K87_data_v1.db".
    return base_ + L"db\\" + keyboard + L"_data_v1.db";
}

std::string StoreTestFolder::HostSql(const wchar_t* keyboard, const std::string& sql) const {
    // Through a file, so that the SQL needs no quoting for two shells.
    std::wstring script = TestEnvironment::MakeTempFolder(L"sql") + L"script.sql";
    HANDLE file = CreateFileW(script.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "cannot write the SQL script";
    DWORD written = 0;
    WriteFile(file, sql.data(), static_cast<DWORD>(sql.size()), &written, nullptr);
    CloseHandle(file);
    // RunHostCommand merges the error output into the result, so sqlite3's complaints are returned
    // as text as well.
    std::string command = "sqlite3 -batch '" + TestEnvironment::ToHostPath(DatabaseFile(keyboard).GetString()) +
                          "' < '" + TestEnvironment::ToHostPath(script) + "'";
    return TestEnvironment::RunHostCommand(command);
}
