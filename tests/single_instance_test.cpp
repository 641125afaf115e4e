// Starts copies of Kestrel.exe: each copy sits in a folder of its own with a
// config.xml that names a device of its own, so its mutex, settings key and
// data folder touch nothing else.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "DesktopInputLock.h"
#include "EndToEndProgram.h"
#include "ProgramCopy.h"
#include "TestEnvironment.h"

namespace {

// The main window of a running instance: a hidden top-level window carrying
// the property named by the device name.
class RunningInstanceWindow {
public:
    explicit RunningInstanceWindow(const std::wstring& deviceName) : name_(deviceName) {
        window_ = CreateWindowExW(0, L"STATIC", L"running instance", WS_OVERLAPPEDWINDOW, 200, 200, 320, 200, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
        if (window_) SetPropW(window_, name_.c_str(), reinterpret_cast<HANDLE>(1));
    }
    ~RunningInstanceWindow() {
        if (!window_) return;
        RemovePropW(window_, name_.c_str());
        DestroyWindow(window_);
    }
    RunningInstanceWindow(const RunningInstanceWindow&) = delete;
    RunningInstanceWindow& operator=(const RunningInstanceWindow&) = delete;

    HWND Get() const { return window_; }

private:
    std::wstring name_;
    HWND window_ = nullptr;
};

// A first start runs the whole program up to its main window, which needs
// the virtual device: those starts run the end-to-end build with its devices
// held here, and a posted close ends them (with 1) once the window shows.
int runFirstStart(EndToEndProgram& program) {
    if (!program.Start()) return -1;
    program.PostClose();
    return program.WaitForExit();
}

TEST(SingleInstanceTest, TheFirstStartSetsUpAndEndsWithOne) {
    EndToEndProgram running(L"first");
    ProgramCopy& program = running.Copy();
    ASSERT_TRUE(program.Copied());
    ASSERT_TRUE(program.WriteOwnConfig());
    EXPECT_EQ(runFirstStart(running), 1);
    std::wstring lcid = program.StoredLcid();
    EXPECT_TRUE(lcid == L"1033" || lcid == L"2052") << "LCID \"" << lcid << "\"";
    EXPECT_TRUE(program.HasDatabaseFolder());
}

TEST(SingleInstanceTest, ASecondStartRaisesTheHiddenWindowAndEndsWithZero) {
    ProgramCopy program(L"second");
    ASSERT_TRUE(program.Copied());
    ASSERT_TRUE(program.WriteOwnConfig());
    DesktopInputLock desktop;
    HANDLE mutex = CreateMutexW(nullptr, TRUE, program.DeviceName().c_str());
    ASSERT_NE(mutex, nullptr);
    {
        RunningInstanceWindow running(program.DeviceName());
        ASSERT_NE(running.Get(), nullptr);
        ASSERT_FALSE(IsWindowVisible(running.Get()));

        EXPECT_EQ(program.Run(), 0);
        // Focus changes arrive through the X server a little later.
        for (int waited = 0; waited < 3000 && GetForegroundWindow() != running.Get(); waited += 50) ProgramCopy::PumpFor(50);
        EXPECT_TRUE(IsWindowVisible(running.Get()));
        EXPECT_EQ(GetForegroundWindow(), running.Get());
        EXPECT_EQ(program.StoredLcid(), L"") << "a second start sets nothing up";
    }
    CloseHandle(mutex);
}

TEST(SingleInstanceTest, ASecondStartWithoutAWindowYetEndsWithZero) {
    ProgramCopy program(L"starting");
    ASSERT_TRUE(program.Copied());
    ASSERT_TRUE(program.WriteOwnConfig());
    HANDLE mutex = CreateMutexW(nullptr, TRUE, program.DeviceName().c_str());
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(program.Run(), 0);
    EXPECT_EQ(program.StoredLcid(), L"");
    EXPECT_FALSE(program.HasDatabaseFolder());
    CloseHandle(mutex);
}

TEST(SingleInstanceTest, ANameTakenByAnotherKindOfObjectIsNoOtherInstance) {
    // The mutex cannot be made at all (the name is an event's): start-up goes on.
    EndToEndProgram running(L"event");
    ProgramCopy& program = running.Copy();
    ASSERT_TRUE(program.Copied());
    ASSERT_TRUE(program.WriteOwnConfig());
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, program.DeviceName().c_str());
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(runFirstStart(running), 1);
    EXPECT_FALSE(program.StoredLcid().empty());
    CloseHandle(event);
}

TEST(SingleInstanceTest, AFolderNamedOutsideTheAnsiCodePageStillFindsItsConfig) {
    EndToEndProgram running(L"\u952E\u76D8\u0416");
    ProgramCopy& program = running.Copy();
    ASSERT_TRUE(program.Copied()) << "needs a UTF-8 locale for non-ASCII file names";
    BOOL lost = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, program.Folder().c_str(), -1, nullptr, 0, nullptr, &lost);
    ASSERT_TRUE(lost) << "the folder name fits the ANSI code page " << GetACP();
    ASSERT_TRUE(program.WriteOwnConfig());
    EXPECT_EQ(runFirstStart(running), 1);
    EXPECT_FALSE(program.StoredLcid().empty());
    EXPECT_TRUE(program.HasDatabaseFolder());
}

// Without a usable name the program runs as "Kestrel": holding that name's
// mutex makes each such copy end as a second instance, touching nothing.
TEST(SingleInstanceTest, WithoutANameInTheConfigTheDefaultNameHolds) {
    struct Case {
        const char* what;
        const char* config; // null: no config.xml
    };
    const Case cases[] = {
        {"no config.xml", nullptr},
        {"no software element", "<config><device.info/></config>"},
        {"software without a name", "<config><device.info/><software version=\"1\"/></config>"},
        {"an empty name", "<config><device.info/><software name=\"\"/></config>"},
    };
    HANDLE mutex = CreateMutexW(nullptr, TRUE, L"Kestrel");
    ASSERT_NE(mutex, nullptr);
    ASSERT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS)) << "a real Kestrel runs here";
    bool hadSettings = !ProgramCopy::storedLcid(L"Kestrel").empty();
    for (const Case& c : cases) {
        ProgramCopy program(L"default");
        ASSERT_TRUE(program.Copied());
        if (c.config) ASSERT_TRUE(program.WriteConfig(c.config));
        EXPECT_EQ(program.Run(), 0) << c.what;
    }
    CloseHandle(mutex);
    // A copy that missed the mutex set itself up as "Kestrel": take that away.
    if (!hadSettings) {
        RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\Kestrel");
        TestEnvironment::DeleteTree(ProgramCopy::dataFolder(L"Kestrel"));
    }
}

} // namespace
