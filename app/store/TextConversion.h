#pragma once

#include <string>

#include "CString.h"

// The two conversions every text passes through between the UI's wide
// strings and the UTF-8 of the database and of HTTP.
std::string WideToUtf8(const wchar_t* text);
inline std::string WideToUtf8(const CString& text) { return WideToUtf8(text.GetString()); }

// Null (an SQL NULL, or no row) and text that does not convert give "".
CString Utf8ToWide(const char* text);
inline CString Utf8ToWide(const std::string& text) { return Utf8ToWide(text.c_str()); }
