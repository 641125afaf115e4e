#include "StartupServices.h"

#include <windows.h>

#include <cwchar>

#include "LanguageTexts.h"
#include "Manager.h"
#include "Settings.h"
#include "UniqueHandle.h"
#include "XmlDocument.h"

namespace {

constexpr int kEnglishLcid = 1033;
constexpr int kChineseLcid = 2052;

// A folder name holds 255 characters; the data folder is "<name> Files".
constexpr int kLongestDeviceName = 255 - 6;

bool isCharacterOfAFileName(wchar_t c) { return c >= 32 && !std::wcschr(L"\\/:*?\"<>|", c); }

} // namespace

CString GetExeFolder() {
    // The wide module name, so a folder outside the ANSI code page still
    // finds its config.xml.
    CString folder = Pelk::GetModulePath();
    if (folder.GetLength() > 1) folder = folder.Left(folder.GetLength() - 1);
    return folder;
}

void LoadAppConfig() { LoadAppConfigFrom(GetExeFolder() + L"\\config.xml"); }

bool LoadAppConfigFrom(const wchar_t* path) {
    XmlDocument document;
    if (!document.Load(path)) return false;
    if (!document.FindElement(L"config") || !document.EnterElement()) return false;
    if (!document.FindElement(L"software")) return false;
    CString name = document.GetAttribute(L"name");
    if (!IsUsableDeviceName(name)) return false;
    Pelk::Manager::SetDeviceName(name);
    return true;
}

bool IsUsableDeviceName(const CString& name) {
    // An empty name would leave the mutex unnamed (no single-instance check),
    // the settings in HKCU\SOFTWARE itself and the data in "\ Files". A name
    // the mutex cannot take fails it with no other copy detected, so two
    // copies would run on one database and one driver; a separator or ".."
    // would put the data folder outside the user's local application data.
    if (name.IsEmpty() || name.GetLength() > kLongestDeviceName) return false;
    if (name.Find(L"..") >= 0) return false;
    for (int i = 0; i < name.GetLength(); ++i) {
        if (!isCharacterOfAFileName(name[i])) return false;
    }
    return true;
}

bool EnableDebugPrivilege() {
    UniqueHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, token.Receive())) return false;
    TOKEN_PRIVILEGES privileges = {};
    if (!LookupPrivilegeValueW(nullptr, L"SeDebugPrivilege", &privileges.Privileges[0].Luid)) return false;
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    AdjustTokenPrivileges(token.Get(), FALSE, &privileges, sizeof(privileges), nullptr, nullptr);
    return GetLastError() == ERROR_SUCCESS;
}

int InitCurrentLanguage() {
    int lcid = ReadLcid();
    if (lcid == 0) {
        int interfaceLanguage = GetUserDefaultUILanguage();
        int stored = interfaceLanguage == kEnglishLcid ? kEnglishLcid : kChineseLcid;
        WriteLcid(stored);
        lcid = LanguageFileExists(interfaceLanguage) ? interfaceLanguage : stored;
    } else if (!LanguageFileExists(lcid)) {
        // A stored language whose file is gone (or never shipped) would show
        // no texts on every run. The stored value stays: the file may come
        // back with the next installation.
        lcid = kEnglishLcid;
    }
    g_Lcid.store(lcid);
    return lcid;
}
