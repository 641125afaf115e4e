/*
 * Tests the helpers that the other tests build on: the data folder of the test process, commands
 * run on the host, and the temporary replacement of control classes. The first two go through real
 * files, and the last makes a control through the manager to see which class and constructor form
 * are registered.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include "Manager.h"
#include "PaintManager.h"
#include "ScopedControlClass.h"
#include "SolidControl.h"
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
    // The path is translated for the host first. The file holds five bytes and no line end, so the
    // output must match exactly.
    std::string output = TestEnvironment::RunHostCommand("cat '" + TestEnvironment::ToHostPath(folder) + "probe.txt'", &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(output, "hello");
}

} // namespace

namespace {

// A stand-in of "MText", which the factories make in the title-visible form.
class TitledStandIn : public SolidControl {
public:
    TitledStandIn(Pelk::MObject* parent, UINT id, CRect rect, const wchar_t*, int visible)
        : SolidControl(parent, id, rect, visible, 1) {}
};

} // namespace

TEST(TestSupportTest, ReplacedClassComesBackUnderItsOwnForm) {
    using Pelk::ConstructorForm;
    // The inner replacement must restore both the class and its form when its scope ends.
    ScopedControlClass<TitledStandIn, ConstructorForm::TitleVisible> titled(L"MText");
    {
        // Another form for a while, as a test that needs any control does.
        ScopedControlClass<SolidControl, ConstructorForm::VisibleEnabled> solid(L"MText");
    }
    Pelk::PaintManager manager;
    Pelk::MControl* made = manager.CreateControl(2, nullptr, L"MText", 1, CRect(0, 0, 5, 5), L"a", 1, 1);
    ASSERT_NE(nullptr, made) << "the class was put back under the stand-in's form";
    EXPECT_NE(nullptr, dynamic_cast<TitledStandIn*>(made));
    // The control was made without a parent, so the test deletes it itself, while the manager
    // still exists.
    delete made;
}
