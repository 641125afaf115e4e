#pragma once

#include <atomic>

#include "CString.h"

// The language id whose file the texts come from. Set at start-up, changed by
// the settings page; the worker thread reads texts too, hence atomic.
extern std::atomic<int> g_Lcid;

// The value of a key of an INI-style file, cut to 259 characters; empty when
// the file, the section or the key is missing.
CString ReadIniString(const wchar_t* section, const wchar_t* key, const wchar_t* file);

// The program folder's "language\<id>.lan".
CString GetLanguageFilePath(int lcid);
bool LanguageFileExists(int lcid);

// Text number id of the section (always "KB.DIALOG") of the current
// language's file, into out and returned; empty when missing. Nothing is
// cached, so a change of g_Lcid applies at the next call.
CString GetLangString(CString& out, int id, const wchar_t* section);
