#include "StartupServices.h"

#include <windows.h>

#include "LanguageTexts.h"
#include "Manager.h"
#include "Settings.h"
#include "UniqueHandle.h"
#include "XmlDocument.h"

namespace {

constexpr int kEnglishLcid = 1033;
constexpr int kChineseLcid = 2052;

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
    // An empty name would leave the mutex unnamed (no single-instance check),
    // the settings in HKCU\SOFTWARE itself and the data in "\ Files".
    CString name = document.GetAttribute(L"name");
    if (name.IsEmpty()) return false;
    Pelk::Manager::SetDeviceName(name);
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
    }
    g_Lcid.store(lcid);
    return lcid;
}
