/*
 * Creates a registry key whose access list holds one entry for the current user, and undoes it
 * again. The constructor makes the key with full access and only then narrows the list; the
 * destructor widens the list before it deletes the tree. Constructor failures are not reported, so
 * IsLocked is the way to learn whether the lock took hold.
 */
#include "ReadOnlyRegistryKey.h"

#include <windows.h>

#include <vector>

namespace {

// WRITE_DAC covers the destructor's open and DELETE the key's removal. The rights to set values or
// create subkeys are absent, which is why a KEY_ALL_ACCESS open is refused.
constexpr DWORD kAllowed = KEY_READ | WRITE_DAC | DELETE;

std::vector<BYTE> currentUserSid() {
    std::vector<BYTE> sid;
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return sid;
    DWORD size = 0;
    // With no buffer this call only reports the size needed; size stays 0 if even that fails.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<BYTE> user(size);
    if (size && GetTokenInformation(token, TokenUser, user.data(), size, &size)) {
        // User.Sid points into the user buffer, so the bytes are copied out before that buffer
        // goes.
        PSID userSid = reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid;
        sid.assign(static_cast<BYTE*>(userSid), static_cast<BYTE*>(userSid) + GetLengthSid(userSid));
    }
    CloseHandle(token);
    return sid;
}

} // namespace

ReadOnlyRegistryKey::ReadOnlyRegistryKey(std::wstring path) : path_(std::move(path)) {
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return;
    std::vector<BYTE> sid = currentUserSid();
    std::vector<BYTE> acl(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) + sid.size());
    PACL list = reinterpret_cast<PACL>(acl.data());
    if (!sid.empty() && InitializeAcl(list, static_cast<DWORD>(acl.size()), ACL_REVISION) &&
        AddAccessAllowedAce(list, ACL_REVISION, kAllowed, sid.data())) {
        SECURITY_DESCRIPTOR descriptor;
        InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
        SetSecurityDescriptorDacl(&descriptor, TRUE, list, FALSE);
        RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor);
    }
    RegCloseKey(key);
}

ReadOnlyRegistryKey::~ReadOnlyRegistryKey() {
    // Give full access back first, so that the tree can be deleted whole.
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, WRITE_DAC, &key) == ERROR_SUCCESS) {
        SECURITY_DESCRIPTOR descriptor;
        InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
        // A present but null DACL grants full access to everyone, whereas an empty one would grant
        // nothing.
        SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE);
        RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor);
        RegCloseKey(key);
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
}

bool ReadOnlyRegistryKey::IsLocked() const {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    // Only ERROR_ACCESS_DENIED counts as locked. The read open before it has already ruled out a
    // missing key.
    LSTATUS full = RegOpenKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_ALL_ACCESS, &key);
    if (full == ERROR_SUCCESS) RegCloseKey(key);
    return full == ERROR_ACCESS_DENIED;
}

int ReadOnlyRegistryKey::ValueCount() const {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return -1;
    DWORD values = 0;
    LSTATUS status = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr,
                                      nullptr, nullptr, nullptr);
    RegCloseKey(key);
    return status == ERROR_SUCCESS ? static_cast<int>(values) : -1;
}
