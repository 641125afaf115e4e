#pragma once

#include "CString.h"

// What the program's entry point sets up before its main window.

// The folder of the program file, without a trailing backslash.
CString GetExeFolder();

// Reads the device name from config.xml in the program folder and hands it
// to the library (Pelk::Manager::SetDeviceName).
void LoadAppConfig();
// The same from the given file. A file that does not load, or lacks
// "config", "software" or a "name" that IsUsableDeviceName accepts, sets
// nothing: the library's default name stays. True when a name was set.
bool LoadAppConfigFrom(const wchar_t* path);

// Whether a text can be the device name. The name becomes the single-instance
// mutex, the settings key below HKCU\SOFTWARE and the data folder's name in
// the user's local application data, so it must be one name in each: not
// empty, no folder separator, drive colon, ".." or character a file name
// cannot hold, and short enough for a folder name with " Files" behind it.
bool IsUsableDeviceName(const CString& name);

// Enables SeDebugPrivilege in the process token; true when it took.
bool EnableDebugPrivilege();

// Sets g_Lcid for this run. The stored id when there is one; on a first run
// (nothing or 0 stored) the user's interface language, storing 1033 for
// English and 2052 for every other language. A language without a language
// file would show every text empty, so such a first run uses what it stores,
// and a stored language without its file runs in English (1033), the stored
// value kept. Returns g_Lcid.
int InitCurrentLanguage();
