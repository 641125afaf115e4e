/*
 * Checks how numbers and a language id are kept as text in a registry key under HKEY_CURRENT_USER
 * whose name comes from the device name. The tests call the settings functions and look at the
 * result through helpers that use the registry API directly, so the two ways check each other. The
 * order of calls matters: a read creates the key, while a write before the first read leaves
 * nothing behind. For that reason the fixture removes the key before and after each test.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "Manager.h"
#include "ReadOnlyRegistryKey.h"
#include "Settings.h"
#include "TestEnvironment.h"

namespace {

// Each test starts without the settings key of this process's device name.
class SettingsTest : public testing::Test {
protected:
    void SetUp() override { removeKey(); }
    void TearDown() override { removeKey(); }

    static std::wstring keyPath() { return L"SOFTWARE\\" + TestEnvironment::DeviceName(); }
    // The status is ignored because the key is often not there yet, which is the state wanted
    // here.
    static void removeKey() { RegDeleteTreeW(HKEY_CURRENT_USER, keyPath().c_str()); }

    static bool keyExists() {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        RegCloseKey(key);
        return true;
    }

    // Creates the key when it is missing, so a test can plant any text without a read first. A
    // failed ASSERT leaves only this helper, not the calling test.
    static void storeRaw(const wchar_t* name, const std::wstring& text) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, keyPath().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        // The size is in bytes and includes the terminator, so "abc" is stored as 8 bytes.
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }

    // The stored text, and its size in bytes as the registry reports it;
    // empty and 0 when the value is missing.
    static std::wstring stored(const wchar_t* name, DWORD* bytes = nullptr) {
        wchar_t buffer[1024] = {};
        DWORD size = sizeof(buffer) - sizeof(wchar_t);
        LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, keyPath().c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &size);
        if (bytes) *bytes = status == ERROR_SUCCESS ? size : 0;
        return status == ERROR_SUCCESS ? std::wstring(buffer) : std::wstring();
    }
};

TEST_F(SettingsTest, AWriteBeforeAnyReadCreatesNoKey) {
    SetRegString(L"exit_mode", L"1");
    WriteLcid(2052);
    EXPECT_FALSE(keyExists());
}

TEST_F(SettingsTest, TheFirstReadCreatesTheKeyAndGivesZero) {
    EXPECT_EQ(GetRegInt(L"exit_mode"), 0);
    EXPECT_TRUE(keyExists());
    // This write is kept, unlike the one in the test above, because the read has created the key.
    SetRegString(L"exit_mode", L"2");
    EXPECT_EQ(stored(L"exit_mode"), L"2");
    EXPECT_EQ(GetRegInt(L"exit_mode"), 2);
}

TEST_F(SettingsTest, ValuesReadAsTheNumberTheyStartWith) {
    struct Case {
        const wchar_t* text;
        int expected;
    };
    const Case cases[] = {
        {L"2abc", 2}, {L"abc", 0}, {L"", 0}, {L"  17", 17}, {L"-3", -3}, {L"0", 0}, {L"1033", 1033},
    };
    for (const Case& c : cases) {
        storeRaw(L"exit_mode", c.text);
        EXPECT_EQ(GetRegInt(L"exit_mode"), c.expected) << "text \"" << std::wstring(c.text) << "\"";
    }
}

TEST_F(SettingsTest, AValueMustFitTheQueryRoomOf255Bytes) {
    // 126 characters and the terminator take 254 bytes, 127 take 256: the
    // longer one does not fit and reads as 0, whatever it starts with.
    std::wstring fits = L"7" + std::wstring(125, L'x');
    std::wstring tooLong = L"7" + std::wstring(126, L'x');
    DWORD bytes = 0;

    storeRaw(L"exit_mode", fits);
    stored(L"exit_mode", &bytes);
    EXPECT_EQ(bytes, 254u);
    EXPECT_EQ(GetRegInt(L"exit_mode"), 7);

    storeRaw(L"exit_mode", tooLong);
    stored(L"exit_mode", &bytes);
    EXPECT_EQ(bytes, 256u);
    EXPECT_EQ(GetRegInt(L"exit_mode"), 0);
    storeRaw(L"LCID", tooLong);
    EXPECT_EQ(ReadLcid(), 0);
}

TEST_F(SettingsTest, TheLanguageIdIsZeroUntilStoredAndKeptAsDecimalText) {
    EXPECT_EQ(ReadLcid(), 0);
    EXPECT_TRUE(keyExists());
    WriteLcid(2052);
    EXPECT_EQ(stored(L"LCID"), L"2052");
    EXPECT_EQ(ReadLcid(), 2052);
    storeRaw(L"LCID", L"abc");
    EXPECT_EQ(ReadLcid(), 0);
}

TEST_F(SettingsTest, TheStringIsWrittenWithItsTerminator) {
    GetRegInt(L"exit_mode");
    SetRegString(L"exit_mode", L"12");
    DWORD type = 0;
    DWORD bytes = 0;
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, keyPath().c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(key, L"exit_mode", nullptr, &type, nullptr, &bytes), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // Two characters and the terminator at 2 bytes each.
    EXPECT_EQ(bytes, 6u);
}

TEST_F(SettingsTest, TheKeyIsNamedByTheDeviceName) {
    // A name of this test's own, so that the key it makes touches nothing else.
    const std::wstring name = TestEnvironment::DeviceName() + L" Vantor K87";
    Pelk::Manager::SetDeviceName(name.c_str());
    EXPECT_EQ(std::wstring(GetSettingsKeyPath().GetString()), L"SOFTWARE\\" + name);
    EXPECT_EQ(GetRegInt(L"exit_mode"), 0);
    HKEY key = nullptr;
    bool made = RegOpenKeyExW(HKEY_CURRENT_USER, (L"SOFTWARE\\" + name).c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS;
    // The outcome is only noted here and judged at the end, after the extra key is deleted and the
    // shared device name is put back for the tests that follow.
    if (made) RegCloseKey(key);
    RegDeleteTreeW(HKEY_CURRENT_USER, (L"SOFTWARE\\" + name).c_str());
    Pelk::Manager::SetDeviceName(TestEnvironment::DeviceName().c_str());
    EXPECT_TRUE(made) << "the first read makes the key of that name";
    EXPECT_FALSE(keyExists()) << "nor a key of the name before";
}

TEST_F(SettingsTest, AKeyWithoutFullAccessReadsZeroAndTakesNoWrites) {
    ReadOnlyRegistryKey locked(keyPath());
    ASSERT_TRUE(locked.IsLocked());
    EXPECT_EQ(GetRegInt(L"exit_mode"), 0);
    // The language id falls back to 1033 when the key cannot be opened, but to 0 when the key
    // opens and the value is missing. GetRegInt gives 0 in both cases.
    EXPECT_EQ(ReadLcid(), 1033);
    SetRegString(L"exit_mode", L"1");
    WriteLcid(2052);
    // Both writes return without an error to their caller, so the empty key is the proof that
    // neither was stored.
    EXPECT_EQ(locked.ValueCount(), 0);
}

} // namespace
