/*
 * Checks the services a program needs as it starts: reading the device name from a config file,
 * finding its own folder, creating folder trees and enabling the debug privilege. The name tests
 * write a small XML file into a temporary folder, load it and compare both the result and the
 * process-wide name, which a refused file must leave alone. Because that name is shared, their
 * fixture sets it before each test and puts it back afterwards. The other tests look at the real
 * file system and the real process token.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "FileBytes.h"
#include "Manager.h"
#include "StartupServices.h"
#include "TestEnvironment.h"
#include "UserFolders.h"
#include "XmlDocument.h"

namespace {

// The device name is process-wide: each test starts from a known name and
// leaves the process's own behind.
class DeviceNameTest : public testing::Test {
protected:
    // A name that none of the test files contain. Finding it after a load shows that the load left
    // the name alone.
    static constexpr const wchar_t* kBefore = L"name-before-reading";
    void SetUp() override { Pelk::Manager::SetDeviceName(kBefore); }
    void TearDown() override { Pelk::Manager::SetDeviceName(TestEnvironment::DeviceName().c_str()); }
};

TEST_F(DeviceNameTest, TheNameComesFromTheSoftwareElement) {
    struct Case {
        const char* what;
        const char* content; // null: no file at all
        const wchar_t* expected;
    };
    const Case cases[] = {
        {"a name", "<config><device.info/><software name=\"Vantor\" version=\"1\"/></config>", L"Vantor"},
        {"software before the catalogue", "<config><software name=\"First\"/><device.info/></config>", L"First"},
        {"a name of letters outside ASCII", "<config><software name=\"\xE9\x94\xAE\xE7\x9B\x98\"/></config>", L"键盘"},
        {"no file", nullptr, kBefore},
        {"not well-formed", "<config><software name=\"Broken\"></config>", kBefore},
        {"no config element", "<settings><software name=\"Elsewhere\"/></settings>", kBefore},
        {"no software element", "<config><device.info/></config>", kBefore},
        {"software without a name", "<config><software version=\"1\"/></config>", kBefore},
        {"an empty name", "<config><software name=\"\"/></config>", kBefore},
    };
    std::wstring folder = TestEnvironment::MakeTempFolder(L"config");
    for (const Case& c : cases) {
        // Set again for each row. Otherwise a row that should change nothing would find the name
        // the row before had loaded.
        Pelk::Manager::SetDeviceName(kBefore);
        std::wstring path = folder + L"config.xml";
        // All rows share one path, so the file of the row before has to go, or "no file" would
        // read it.
        DeleteFileW(path.c_str());
        if (c.content) ASSERT_TRUE(FileBytes::Write(path, c.content));
        bool set = LoadAppConfigFrom(path.c_str());
        EXPECT_EQ(std::wstring(Pelk::Manager::GetDeviceName().GetString()), c.expected) << c.what;
        // The return value must agree with the effect: true when a name was set and false when the
        // old one stayed.
        EXPECT_EQ(set, std::wstring(c.expected) != kBefore) << c.what;
    }
}

TEST_F(DeviceNameTest, NamesThatCannotNameAMutexOrAFolderAreRefused) {
    struct Case {
        std::wstring name;
        bool usable;
    };
    // A single dot is fine but two in a row are refused anywhere in the name, as in "x..y".
    // Separators, the characters Windows forbids in file names, a tab and the empty name are
    // refused too. " Files" adds 6 characters, so 249 is the longest usable name.
    const Case cases[] = {
        {L"Kestrel 2", true},
        {L"Vantor-K87 (wireless) \u952E\u76D8", true},
        {L"a.b", true},
        {std::wstring(249, L'n'), true}, // "<name> Files" is a folder name of 255
        {std::wstring(250, L'n'), false},
        {std::wstring(300, L'n'), false},
        {L"a\\b", false},
        {L"..\\x", false},
        {L"..", false},
        {L"x..y", false},
        {L"c:d", false},
        {L"a/b", false},
        {L"Global\\Kestrel", false},
        {L"a*b", false},
        {L"a?b", false},
        {L"a\"b", false},
        {L"a<b", false},
        {L"a>b", false},
        {L"a|b", false},
        {L"a\tb", false},
        {L"", false},
    };
    std::wstring path = TestEnvironment::MakeTempFolder(L"config") + L"config.xml";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.name));
        EXPECT_EQ(IsUsableDeviceName(c.name.c_str()), c.usable);

        // The file is built as a document and not pasted together as text, because some names hold
        // quotes and angle brackets that would break the markup. The row then tests the name and
        // not the XML.
        XmlDocument config(L"<config/>");
        // The new element goes inside the element entered, so config has to be found and entered
        // before software is added.
        ASSERT_TRUE(config.FindElement(L"config") && config.EnterElement());
        ASSERT_TRUE(config.AddElement(L"software"));
        ASSERT_TRUE(config.SetAttribute(config.GetCurrent(), L"name", c.name.c_str()));
        ASSERT_TRUE(config.Save(path.c_str()));
        Pelk::Manager::SetDeviceName(kBefore);
        // The loader has to give the same answer as IsUsableDeviceName, and a refused name must
        // leave the old one in place.
        EXPECT_EQ(LoadAppConfigFrom(path.c_str()), c.usable);
        EXPECT_EQ(std::wstring(Pelk::Manager::GetDeviceName().GetString()), c.usable ? c.name : kBefore);
    }
}

TEST(GetExeFolderTest, IsTheProgramFolderWithoutItsBackslash) {
    // ctest starts every test program in the program folder it was built
    // into, and this program is named after its test.
    wchar_t current[MAX_PATH] = {};
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, current), 0u);
    std::wstring folder = GetExeFolder().GetString();
    EXPECT_EQ(folder, current);
    ASSERT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), L'\\');
    EXPECT_NE(GetFileAttributesW((folder + L"\\startup_services_test.exe").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(CreateDirectoryTreeTest, CreatesEveryMissingFolder) {
    std::wstring folder = TestEnvironment::MakeTempFolder(L"tree");
    // Three levels are missing at once, while CreateDirectoryW makes one and fails when its parent
    // is not there.
    CString deep = CString(folder.c_str()) + L"one\\two\\db";
    EXPECT_TRUE(CreateDirectoryTree(deep));
    EXPECT_TRUE(GetFileAttributesW(deep) & FILE_ATTRIBUTE_DIRECTORY);
    // Needed besides the check above: INVALID_FILE_ATTRIBUTES has all bits set, so a missing path
    // would pass the directory test as well.
    EXPECT_NE(GetFileAttributesW(deep), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(CreateDirectoryTree(deep)) << "an existing folder";
    EXPECT_TRUE(CreateDirectoryTree(CString(folder.c_str()) + L"three\\")) << "a trailing backslash";
    EXPECT_NE(GetFileAttributesW((folder + L"three").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(CreateDirectoryTreeTest, FailsWhereAFileStandsInThePath) {
    std::wstring folder = TestEnvironment::MakeTempFolder(L"tree");
    ASSERT_TRUE(FileBytes::Write(folder + L"file", "x"));
    EXPECT_FALSE(CreateDirectoryTree(CString(folder.c_str()) + L"file\\db"));
}

TEST(EnableDebugPrivilegeTest, EnablesThePrivilegeInTheProcessToken) {
    // Windows can enable a privilege only if the token already holds it, so this test needs an
    // account that has it, such as an elevated administrator.
    ASSERT_TRUE(EnableDebugPrivilege());
    HANDLE token = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    // The LUID of a privilege is looked up by name because its value is not fixed across systems
    // and restarts.
    LUID debug = {};
    ASSERT_TRUE(LookupPrivilegeValueW(nullptr, L"SeDebugPrivilege", &debug));
    DWORD size = 0;
    // The first call has no buffer and is expected to fail; it is made for the size it stores. The
    // second call fills a buffer of that size.
    GetTokenInformation(token, TokenPrivileges, nullptr, 0, &size);
    std::vector<BYTE> buffer(size);
    ASSERT_TRUE(GetTokenInformation(token, TokenPrivileges, buffer.data(), size, &size));
    CloseHandle(token);
    const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
    bool enabled = false;
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
        const LUID_AND_ATTRIBUTES& entry = privileges->Privileges[i];
        if (entry.Luid.LowPart == debug.LowPart && entry.Luid.HighPart == debug.HighPart)
            enabled = (entry.Attributes & SE_PRIVILEGE_ENABLED) != 0;
    }
    EXPECT_TRUE(enabled);
}

} // namespace
