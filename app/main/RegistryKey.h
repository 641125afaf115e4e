#pragma once

#include <windows.h>

// An open registry key, closed when the object goes.
class RegistryKey {
public:
    RegistryKey() = default;
    ~RegistryKey() { Close(); }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // RegOpenKeyExW's result; the key is open only on ERROR_SUCCESS.
    LSTATUS Open(HKEY parent, const wchar_t* path, REGSAM access) {
        Close();
        return keep(RegOpenKeyExW(parent, path, 0, access, &key_));
    }
    LSTATUS Create(HKEY parent, const wchar_t* path, REGSAM access) {
        Close();
        return keep(RegCreateKeyExW(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key_, nullptr));
    }
    void Close() {
        if (key_) RegCloseKey(key_);
        key_ = nullptr;
    }
    HKEY Get() const { return key_; }

private:
    // A failed call leaves the handle undefined: forget it.
    LSTATUS keep(LSTATUS result) {
        if (result != ERROR_SUCCESS) key_ = nullptr;
        return result;
    }

    HKEY key_ = nullptr;
};
