#pragma once

#include "CString.h"

// The program's settings: REG_SZ values under HKEY_CURRENT_USER
// "SOFTWARE\<device name>", numbers as decimal text. Readers create the key
// when it is missing; writers never do.

// The value read as the decimal number it starts with; 0 when it is missing,
// empty, not a number, longer than 126 characters, or the key cannot be
// opened with full access.
int GetRegInt(const wchar_t* name);

// Writes the text as REG_SZ, only when the key exists and opens.
void SetRegString(const wchar_t* name, const wchar_t* text);

// The stored language id: 0 when there is none yet (the key is then created),
// 1033 when the key exists but cannot be opened or created.
int ReadLcid();
void WriteLcid(int lcid);

// The settings key's path under HKEY_CURRENT_USER.
CString GetSettingsKeyPath();
