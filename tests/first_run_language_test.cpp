// Runs as one ctest entry per locale: Wine takes the user interface language
// from LC_ALL alone, and a process keeps it for its whole life.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "LanguageTexts.h"
#include "ReadOnlyRegistryKey.h"
#include "StartupServices.h"
#include "TestEnvironment.h"

namespace {

// One row per ctest entry. The interface language and the first-run language are separate columns
// because they differ for French: 1036 goes in and 2052 comes out.
struct LocaleCase {
    const wchar_t* locale;    // LC_ALL of the ctest entry
    int interfaceLanguage;    // what Wine makes of it
    int firstRunLanguage;     // g_Lcid of the first run
    const wchar_t* stored;    // "LCID" written by the first run
};

// A French system has no French language file: the first run shows the
// Chinese texts it stores rather than no texts at all.
const LocaleCase kLocales[] = {
    {L"C", 1033, 1033, L"1033"},
    {L"zh_CN.UTF-8", 2052, 2052, L"2052"},
    {L"fr_FR.UTF-8", 1036, 2052, L"2052"},
};

// Compares the whole name, so "zh_CN" without its suffix finds nothing. An unset LC_ALL leaves the
// buffer empty and also gives null.
const LocaleCase* currentLocale() {
    wchar_t locale[64] = {};
    GetEnvironmentVariableW(L"LC_ALL", locale, 64);
    for (const LocaleCase& c : kLocales) {
        if (std::wstring(locale) == c.locale) return &c;
    }
    return nullptr;
}

class FirstRunLanguageTest : public testing::Test {
protected:
    void SetUp() override {
        locale_ = currentLocale();
        // A fatal failure in SetUp keeps the test body from running, so the tests may use locale_
        // without checking it.
        ASSERT_NE(locale_, nullptr) << "runs under LC_ALL=C, zh_CN.UTF-8 or fr_FR.UTF-8";
        ASSERT_EQ(GetUserDefaultUILanguage(), locale_->interfaceLanguage);
        // Removes what an earlier run may have stored, so that each test begins as a first run.
        removeKey();
        saved_ = g_Lcid.load();
    }
    void TearDown() override {
        removeKey();
        g_Lcid.store(saved_);
    }

    static std::wstring keyPath() { return L"SOFTWARE\\" + TestEnvironment::DeviceName(); }
    // The result is ignored because a key that does not exist is the wanted state.
    static void removeKey() { RegDeleteTreeW(HKEY_CURRENT_USER, keyPath().c_str()); }
    static std::wstring storedLcid() {
        wchar_t buffer[256] = {};
        // One character less than the buffer holds, so the zeroed last one still ends the text.
        // "(none)" keeps a missing value apart from a stored empty one.
        DWORD size = sizeof(buffer) - sizeof(wchar_t);
        if (RegGetValueW(HKEY_CURRENT_USER, keyPath().c_str(), L"LCID", RRF_RT_REG_SZ, nullptr, buffer, &size) !=
            ERROR_SUCCESS)
            return L"(none)";
        return buffer;
    }
    // RegSetKeyValueW makes the key if needed; the size counts bytes and includes the terminator.
    static void store(const wchar_t* text) {
        RegSetKeyValueW(HKEY_CURRENT_USER, keyPath().c_str(), L"LCID", REG_SZ, text,
                        static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
    }

    const LocaleCase* locale_ = nullptr;

private:
    int saved_ = 0;
};

TEST_F(FirstRunLanguageTest, AFirstRunTakesTheInterfaceLanguageAndStoresEnglishOrChinese) {
    EXPECT_EQ(InitCurrentLanguage(), locale_->firstRunLanguage);
    EXPECT_EQ(g_Lcid.load(), locale_->firstRunLanguage);
    EXPECT_EQ(storedLcid(), locale_->stored);
}

TEST_F(FirstRunLanguageTest, ZeroOrNoNumberStoredCountsAsAFirstRun) {
    // Each text is overwritten by the first-run value, so the next pass has to store its own
    // again.
    for (const wchar_t* text : {L"0", L"abc", L""}) {
        store(text);
        EXPECT_EQ(InitCurrentLanguage(), locale_->firstRunLanguage) << "stored \"" << std::wstring(text) << "\"";
        EXPECT_EQ(storedLcid(), locale_->stored);
    }
}

TEST_F(FirstRunLanguageTest, TheNextRunUsesWhatTheFirstStored) {
    InitCurrentLanguage();
    // Cleared so that the second result has to come from the registry and not from the value still
    // in memory. Under French the first run stores 2052, and 2052 is what comes back.
    g_Lcid.store(0);
    EXPECT_EQ(InitCurrentLanguage(), std::stoi(locale_->stored));
}

TEST_F(FirstRunLanguageTest, AStoredLanguageWinsOverTheInterfaceLanguage) {
    // With both values tried, at least one differs from the interface language under each locale.
    for (const wchar_t* text : {L"2052", L"1033"}) {
        store(text);
        EXPECT_EQ(InitCurrentLanguage(), std::stoi(text));
        EXPECT_EQ(storedLcid(), text);
    }
}

TEST_F(FirstRunLanguageTest, AStoredLanguageWithoutItsFileRunsInEnglishAndStaysStored) {
    ASSERT_FALSE(LanguageFileExists(1041)) << "a Japanese language file ships";
    store(L"1041");
    EXPECT_EQ(InitCurrentLanguage(), 1033);
    EXPECT_EQ(g_Lcid.load(), 1033);
    CString text;
    // The text itself is checked because a right number in g_Lcid does not show that the English
    // texts were loaded.
    EXPECT_EQ(GetLangString(text, 65, L"KB.DIALOG"), L"Profile");
    EXPECT_EQ(storedLcid(), L"1041");
}

TEST_F(FirstRunLanguageTest, ASettingsKeyWithoutFullAccessGivesEnglishAndTakesNothing) {
    ReadOnlyRegistryKey locked(keyPath());
    ASSERT_TRUE(locked.IsLocked());
    // English even under the Chinese and French entries, whose first run would otherwise give
    // 2052. The value count shows that nothing was written either.
    EXPECT_EQ(InitCurrentLanguage(), 1033);
    EXPECT_EQ(locked.ValueCount(), 0);
}

} // namespace
