#pragma once

#include <string>

// Each test process gets a device name of its own, so its per-user data
// folder ("<local app data>\<name> Files\") and its settings key
// ("HKCU\SOFTWARE\<name>") touch nothing of another test running beside it.
// Both are removed when the process ends.
namespace TestEnvironment {

// The device name this test process runs under.
const std::wstring& DeviceName();

// A fresh, empty folder for one test (with a trailing backslash); removed at exit.
std::wstring MakeTempFolder(const wchar_t* hint);

// The repository's source folder, as a Windows path with a trailing backslash.
std::wstring SourceFolder();

// Deletes a folder and everything in it; true when it is gone.
bool DeleteTree(const std::wstring& folder);

// Runs a command in the host's /bin/sh (for example the host's sqlite3 on a
// database a test wrote) and returns what it printed; exitCode receives its
// exit code, -1 when it could not be run.
std::string RunHostCommand(const std::string& unixCommand, int* exitCode = nullptr);

// A Windows path converted to the host's Unix path (Z:\tmp\x -> /tmp/x).
std::string ToHostPath(const std::wstring& windowsPath);

} // namespace TestEnvironment
