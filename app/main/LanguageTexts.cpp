/*
 * Looks up interface texts by number in the INI-style file of the current language, building the
 * file path from g_Lcid and reading the file afresh on each call.
 */
#include "LanguageTexts.h"

#include <windows.h>

#include "Manager.h"

std::atomic<int> g_Lcid{0};

CString ReadIniString(const wchar_t* section, const wchar_t* key, const wchar_t* file) {
    constexpr DWORD kRoom = 260;
    CString value;
    wchar_t* buffer = value.GetBuffer(kRoom);
    DWORD length = GetPrivateProfileStringW(section, key, L"", buffer, kRoom, file);
    // A cut text reports 259 characters, one less than the room, which leaves space for the
    // terminator; a missing key gives 0.
    value.ReleaseBuffer(static_cast<int>(length < kRoom ? length : kRoom - 1));
    return value;
}

CString GetLanguageFilePath(int lcid) {
    CString path;
    path.Format(L"%slanguage\\%d.lan", Pelk::GetModulePath().GetString(), lcid);
    return path;
}

bool LanguageFileExists(int lcid) {
    DWORD attributes = GetFileAttributesW(GetLanguageFilePath(lcid));
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

CString GetLangString(CString& out, int id, const wchar_t* section) {
    CString key;
    key.Format(L"%d", id);
    out = ReadIniString(section, key, GetLanguageFilePath(g_Lcid.load()));
    return out;
}
