#pragma once

#include <windows.h>

#include "PelkApi.h"

namespace Pelk {

// Where the windowless rich edit gets its text services from: the system's
// rich edit library, loaded by name at run time from the system folder only
// (never from the program folder or the current directory, where a planted
// copy could sit). The file name can be replaced, so that tests can make the
// load fail.
//
// UI thread only.
class PELK_API TextServicesLibrary {
public:
    static constexpr const wchar_t* kDefaultFile = L"Msftedit.dll";

    // Replaces the file name; null or "" restores the default.
    static void SetFileName(const wchar_t* file);
    static const wchar_t* GetFileName();
    // A new reference to the library (FreeLibrary it), or null.
    static HMODULE Load();
};

} // namespace Pelk
