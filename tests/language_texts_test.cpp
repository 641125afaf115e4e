/*
 * Checks how texts are looked up by language, section and number in INI-style language files, and
 * how those files are built from a table. A lookup reads the global language id at each call,
 * finds the file of that language and takes the entry from it; whatever is missing gives an empty
 * text. Since the language id is shared by the whole process, the fixture saves and restores it
 * around each test. Reader and build script are tied together by one limit: 259 UTF-16 units per
 * text.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "FileBytes.h"
#include "LanguageTexts.h"
#include "TestEnvironment.h"

namespace {

// Writes INI text as the program's language files are written: UTF-16LE with
// a byte-order mark.
std::wstring writeLanguageFile(const std::wstring& folder, const std::wstring& text) {
    std::wstring path = folder + L"texts.lan";
    std::string bytes = "\xFF\xFE";
    // A wchar_t has two bytes on Windows, low byte first, so the memory of the string already is
    // UTF-16LE and can be appended as it stands.
    bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    EXPECT_TRUE(FileBytes::Write(path, bytes));
    return path;
}

// Restores the process's language after each test.
class LanguageTextsTest : public testing::Test {
protected:
    // The language is a global that other tests in the process read too; without the restore the
    // outcome would depend on their order.
    void SetUp() override { saved_ = g_Lcid.load(); }
    void TearDown() override { g_Lcid.store(saved_); }

    static std::wstring text(int id) {
        CString out;
        return GetLangString(out, id, L"KB.DIALOG").GetString();
    }

private:
    int saved_ = 0;
};

TEST_F(LanguageTextsTest, TextsComeFromTheFileOfTheCurrentLanguageAtEachCall) {
    // 2052 is Simplified Chinese and 1033 US English. The same numbers are asked for before and
    // after the switch, so a text kept from the first language would be noticed.
    g_Lcid.store(2052);
    EXPECT_EQ(text(65), L"配置方案");
    EXPECT_EQ(text(331), L"宏");
    g_Lcid.store(1033);
    EXPECT_EQ(text(65), L"Profile");
    EXPECT_EQ(text(331), L"Macro");
}

TEST_F(LanguageTextsTest, TheResultIsAlsoLeftInTheOutText) {
    g_Lcid.store(1033);
    // The old content shows that the out text is really overwritten. The same trick further down
    // proves that a failed lookup empties it and does not leave it alone.
    CString out = L"stale";
    CString returned = GetLangString(out, 331, L"KB.DIALOG");
    EXPECT_EQ(out, L"Macro");
    EXPECT_EQ(returned, L"Macro");
}

TEST_F(LanguageTextsTest, MissingTextsSectionsAndFilesAreEmpty) {
    g_Lcid.store(1033);
    EXPECT_EQ(text(9999), L"");
    CString out = L"stale";
    EXPECT_EQ(GetLangString(out, 65, L"NO.SUCH.SECTION"), L"");
    EXPECT_EQ(out, L"");
    g_Lcid.store(1036); // no French file ships
    EXPECT_FALSE(LanguageFileExists(1036));
    EXPECT_EQ(text(65), L"");
}

TEST_F(LanguageTextsTest, TheShippedLanguagesHaveTheirFiles) {
    EXPECT_TRUE(LanguageFileExists(1033));
    EXPECT_TRUE(LanguageFileExists(2052));
    // Only the last 18 characters are compared, the length of the folder and file name together,
    // because the path before them depends on where the program lies.
    EXPECT_EQ(std::wstring(GetLanguageFilePath(2052).GetString()).substr(GetLanguageFilePath(2052).GetLength() - 18),
              L"\\language\\2052.lan");
}

TEST(ReadIniStringTest, ALongTextIsCutTo259Characters) {
    std::wstring folder = TestEnvironment::MakeTempFolder(L"ini");
    std::wstring longText(300, L'a');
    // The letters run through the alphabet again and again, so a text cut at the wrong end or
    // shifted by one would differ from the expected start; 300 equal letters would hide that.
    for (size_t i = 0; i < longText.size(); ++i) longText[i] = static_cast<wchar_t>(L'a' + i % 26);
    std::wstring path = writeLanguageFile(folder, L"[KB.DIALOG]\r\n1=" + longText + L"\r\n2=宏 1\r\n");
    CString value = ReadIniString(L"KB.DIALOG", L"1", path.c_str());
    EXPECT_EQ(value.GetLength(), 259);
    EXPECT_EQ(std::wstring(value.GetString()), longText.substr(0, 259));
    // The entry after the long one is still read correctly: the cut shortens the value and does
    // not spill into the next line.
    EXPECT_EQ(ReadIniString(L"KB.DIALOG", L"2", path.c_str()), L"宏 1");
}

// The build writes the language files from a table; a text longer than a
// language line holds stops the build instead of showing cut.
TEST(LanguageTableTest, TextsLongerThanALanguageLineAreRefused) {
    struct Case {
        const char* what;
        std::wstring english;
        bool written;
    };
    // The cases lie on both sides of the limit. The third has only 259 characters, but the last
    // takes two UTF-16 units, 258 + 2 = 260, so units are what counts.
    const Case cases[] = {
        {"259 units", std::wstring(259, L'a'), true},
        {"260 units", std::wstring(260, L'a'), false},
        {"258 units and a character of two", std::wstring(258, L'a') + L"\U0001F3B9", false},
    };
    const std::string script =
        TestEnvironment::ToHostPath(TestEnvironment::SourceFolder() + L"scripts\\make-language.py");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring folder = TestEnvironment::MakeTempFolder(L"table");
        std::wstring table = L"id\twhere\tEnglish\tChinese\n1\tsomewhere\t" + c.english + L"\t\u5B8F\n";
        int size = WideCharToMultiByte(CP_UTF8, 0, table.c_str(), -1, nullptr, 0, nullptr, nullptr);
        // With -1 as the length, the returned size includes the terminating zero. The string is
        // made one shorter, and the second call writes that zero onto the string's own terminator.
        std::string utf8(size - 1, '\0');
        WideCharToMultiByte(CP_UTF8, 0, table.c_str(), -1, utf8.data(), size, nullptr, nullptr);
        ASSERT_TRUE(FileBytes::Write(folder + L"texts.tsv", utf8));

        int exitCode = -1;
        std::string output = TestEnvironment::RunHostCommand(
            "python3 '" + script + "' '" + TestEnvironment::ToHostPath(folder + L"texts.tsv") + "' '" +
                TestEnvironment::ToHostPath(folder + L"language") + "' 2>&1",
            &exitCode);
        EXPECT_EQ(exitCode == 0, c.written) << output;
        std::wstring file = folder + L"language\\1033.lan";
        // A refused table must leave no language file behind, not even a shortened one, so the
        // file is checked as well as the exit code.
        EXPECT_EQ(GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES, c.written);
        // Reading the text back shows that the longest text the build accepts also passes whole
        // through the reader.
        if (c.written) EXPECT_EQ(std::wstring(ReadIniString(L"KB.DIALOG", L"1", file.c_str()).GetString()), c.english);
    }
}

TEST(ReadIniStringTest, MissingPiecesGiveEmptyTexts) {
    std::wstring folder = TestEnvironment::MakeTempFolder(L"ini");
    std::wstring path = writeLanguageFile(folder, L"[KB.DIALOG]\r\n1=one\r\n[OTHER]\r\n2=two\r\n");
    EXPECT_EQ(ReadIniString(L"KB.DIALOG", L"1", path.c_str()), L"one");
    // Key 2 does exist in the file, but under another section, so the lookup must stay within the
    // section it was given.
    EXPECT_EQ(ReadIniString(L"KB.DIALOG", L"2", path.c_str()), L"");
    EXPECT_EQ(ReadIniString(L"MISSING", L"1", path.c_str()), L"");
    EXPECT_EQ(ReadIniString(L"KB.DIALOG", L"1", (folder + L"absent.lan").c_str()), L"");
}

} // namespace
