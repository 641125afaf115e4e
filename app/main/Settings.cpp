#include "Settings.h"

#include <windows.h>

#include <cwchar>

#include "Manager.h"
#include "RegistryKey.h"

namespace {

constexpr int kEnglishLcid = 1033;

enum class KeyState { Opened, Created, Unavailable };

// Opens the settings key with full access; a missing key is created (and
// left closed: there is nothing in it to read).
KeyState openForReading(RegistryKey& key) {
    CString path = GetSettingsKeyPath();
    LSTATUS status = key.Open(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS);
    if (status == ERROR_SUCCESS) return KeyState::Opened;
    if (status != ERROR_FILE_NOT_FOUND) return KeyState::Unavailable;
    RegistryKey created;
    return created.Create(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS) == ERROR_SUCCESS ? KeyState::Created
                                                                                    : KeyState::Unavailable;
}

// The value as a number. The buffer is twice the size the query is told, so
// the text read always ends in zeros; a value that does not fit in those 255
// bytes (127 characters or more with the terminator) fails and reads 0.
int readNumber(const RegistryKey& key, const wchar_t* name) {
    BYTE buffer[512] = {};
    DWORD size = 255;
    DWORD type = 0;
    if (RegQueryValueExW(key.Get(), name, nullptr, &type, buffer, &size) != ERROR_SUCCESS) return 0;
    if (type != REG_SZ && type != REG_EXPAND_SZ) return 0;
    long value = std::wcstol(reinterpret_cast<const wchar_t*>(buffer), nullptr, 10);
    return static_cast<int>(value);
}

} // namespace

CString GetSettingsKeyPath() {
    CString path;
    path.Format(L"SOFTWARE\\%s", Pelk::Manager::GetDeviceName().GetString());
    return path;
}

int GetRegInt(const wchar_t* name) {
    RegistryKey key;
    if (openForReading(key) != KeyState::Opened) return 0;
    return readNumber(key, name);
}

void SetRegString(const wchar_t* name, const wchar_t* text) {
    RegistryKey key;
    if (key.Open(HKEY_CURRENT_USER, GetSettingsKeyPath(), KEY_ALL_ACCESS) != ERROR_SUCCESS) return;
    DWORD bytes = static_cast<DWORD>((std::wcslen(text) + 1) * sizeof(wchar_t));
    RegSetValueExW(key.Get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes);
}

int ReadLcid() {
    RegistryKey key;
    switch (openForReading(key)) {
    case KeyState::Opened:
        return readNumber(key, L"LCID");
    case KeyState::Created:
        return 0;
    case KeyState::Unavailable:
        break;
    }
    return kEnglishLcid;
}

void WriteLcid(int lcid) {
    CString text;
    text.Format(L"%d", lcid);
    SetRegString(L"LCID", text);
}
