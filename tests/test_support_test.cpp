#include <gtest/gtest.h>

#include <windows.h>

#include "Manager.h"
#include "TestEnvironment.h"
#include "UserFolders.h"

namespace {

TEST(TestSupportTest, EachProcessHasItsOwnDataFolder) {
    CString folder = GetUserDataFolder();
    CString expected = CString(L"\\") + TestEnvironment::DeviceName().c_str() + L" Files\\";
    EXPECT_EQ(folder.Right(expected.GetLength()), expected);
    EXPECT_TRUE(CreateFolderTree(folder + L"db\\"));
    EXPECT_NE(GetFileAttributesW(folder + L"db"), INVALID_FILE_ATTRIBUTES);
}

TEST(TestSupportTest, HostCommandsRunAndSeeOurFiles) {
    std::wstring folder = TestEnvironment::MakeTempFolder(L"host");
    HANDLE file = CreateFileW((folder + L"probe.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "hello", 5, &written, nullptr);
    CloseHandle(file);
    int code = -1;
    std::string output = TestEnvironment::RunHostCommand("cat '" + TestEnvironment::ToHostPath(folder) + "probe.txt'", &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(output, "hello");
}

} // namespace
