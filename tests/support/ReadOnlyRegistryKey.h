#pragma once

#include <string>

// A key under HKEY_CURRENT_USER whose access list lets this user read it but
// not open it with full access (KEY_ALL_ACCESS is refused), as on a machine
// where an administrator locked the settings. Deleted with the object.
class ReadOnlyRegistryKey {
public:
    // The path is relative to HKEY_CURRENT_USER; an existing key there is
    // replaced.
    explicit ReadOnlyRegistryKey(std::wstring path);
    ~ReadOnlyRegistryKey();
    ReadOnlyRegistryKey(const ReadOnlyRegistryKey&) = delete;
    ReadOnlyRegistryKey& operator=(const ReadOnlyRegistryKey&) = delete;

    // Whether the key exists and refuses full access.
    bool IsLocked() const;
    // The number of values in the key (-1 when it cannot be read).
    int ValueCount() const;

private:
    std::wstring path_;
};
