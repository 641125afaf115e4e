#pragma once
// Stand-in for the few Windows names that the shared text code uses, so the
// parser builds natively on Linux for sanitizer and fuzzing runs.
#include <cstdarg>
#include <cstdio>
#include <cwchar>

inline int _vscwprintf(const wchar_t* format, va_list args) {
    wchar_t buffer[4096];
    return vswprintf(buffer, sizeof buffer / sizeof buffer[0], format, args);
}
#define _vsnwprintf vswprintf
#define _wcsicmp wcscasecmp

#include <cwctype>
typedef unsigned long DWORD;
inline DWORD CharLowerBuffW(wchar_t* text, DWORD length) {
    for (DWORD i = 0; i < length; ++i) text[i] = static_cast<wchar_t>(std::towlower(text[i]));
    return length;
}
inline DWORD CharUpperBuffW(wchar_t* text, DWORD length) {
    for (DWORD i = 0; i < length; ++i) text[i] = static_cast<wchar_t>(std::towupper(text[i]));
    return length;
}
