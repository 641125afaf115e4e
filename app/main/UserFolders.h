#pragma once

#include "CString.h"

// The per-user data folder, "<local application data>\<device name> Files\",
// with a trailing backslash. The profile databases live in its "db" folder.
CString GetUserDataFolder();

// Creates a folder together with every missing folder above it.
bool CreateFolderTree(const CString& folder);

// The same, one folder at a time from the first backslash on, as the start-up
// creates the database folder; true when the last folder was made or was
// there already.
bool CreateDirectoryTree(const CString& path);
