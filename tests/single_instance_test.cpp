// Starts copies of Kestrel.exe: each copy sits in a folder of its own with a
// config.xml that names a device of its own, so its mutex, settings key and
// data folder touch nothing else.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <utility>

#include "DesktopInputLock.h"
#include "DeviceHarness.h"
#include "FakePadsim.h"
#include "ProgramCopy.h"
#include "TestEnvironment.h"

namespace {

// A first start runs the whole program up to its main window, which needs
// the virtual device: such starts run the end-to-end build, with the devices
// held here under the name the copy runs as.
class FirstStartDevices {
public:
    explicit FirstStartDevices(const std::wstring& runsAs) : devices_(runsAs) {
        devices_.Padsim().AddCollection(FakePadsim::Genuine());
    }

private:
    DeviceHarness devices_;
};

// Starts the copy, waits for its main window (titled with the name it runs
// as) to finish its start-up, closes it and returns the exit code (-1 when no
// window showed or the run did not end; then it is ended).
int runFirstStart(ProgramCopy& program, const std::wstring& runsAs) {
    DesktopInputLock desktop;
    if (!program.Start()) return -1;
    HWND window = nullptr;
    DeviceHarness::WaitUntil(
        [&] {
            window = FindWindowW(L"JorvClient", runsAs.c_str());
            DWORD owner = 0;
            if (window) GetWindowThreadProcessId(window, &owner);
            if (owner != program.ProcessId()) window = nullptr;
            return (window && GetPropW(window, runsAs.c_str())) || !program.Running();
        },
        120000);
    if (window) PostMessageW(window, WM_CLOSE, 0, 0);
    int code = -1;
    if (!program.WaitForExit(60000, code)) {
        program.Kill();
        return -1;
    }
    return window ? code : -1;
}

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

TEST(SingleInstanceTest, TheFirstStartSetsUpAndEndsWithOne) {
    ProgramCopy program(L"first", TestEnvironment::DeviceName() + L"-app", ProgramCopy::Build::EndToEnd);
    FirstStartDevices devices(program.DeviceName());
    ASSERT_TRUE(program.Copied());
    ASSERT_TRUE(program.WriteOwnConfig());
    EXPECT_EQ(runFirstStart(program, program.DeviceName()), 1);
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
    ProgramCopy program(L"event", TestEnvironment::DeviceName() + L"-app", ProgramCopy::Build::EndToEnd);
    FirstStartDevices devices(program.DeviceName());
    ASSERT_TRUE(program.Copied());
    ASSERT_TRUE(program.WriteOwnConfig());
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, program.DeviceName().c_str());
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(runFirstStart(program, program.DeviceName()), 1);
    EXPECT_FALSE(program.StoredLcid().empty());
    CloseHandle(event);
}

TEST(SingleInstanceTest, AFolderNamedOutsideTheAnsiCodePageStillFindsItsConfig) {
    ProgramCopy program(L"\u952E\u76D8\u0416", TestEnvironment::DeviceName() + L"-app", ProgramCopy::Build::EndToEnd);
    FirstStartDevices devices(program.DeviceName());
    ASSERT_TRUE(program.Copied()) << "needs a UTF-8 locale for non-ASCII file names";
    BOOL lost = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, program.Folder().c_str(), -1, nullptr, 0, nullptr, &lost);
    ASSERT_TRUE(lost) << "the folder name fits the ANSI code page " << GetACP();
    ASSERT_TRUE(program.WriteOwnConfig());
    EXPECT_EQ(runFirstStart(program, program.DeviceName()), 1);
    EXPECT_FALSE(program.StoredLcid().empty());
    EXPECT_TRUE(program.HasDatabaseFolder());
}

// The settings value and the data folder of the default name "Kestrel", which
// a real Kestrel in this prefix may have: its folder is moved aside and its
// "LCID" kept while a test runs copies under that name, and put back after.
class DefaultNameTraces {
public:
    DefaultNameTraces() : folder_(ProgramCopy::dataFolder(L"Kestrel").substr(0, ProgramCopy::dataFolder(L"Kestrel").size() - 1)), aside_(folder_ + L".aside") {
        HKEY key = nullptr;
        keyExisted_ = RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) == ERROR_SUCCESS;
        if (key) RegCloseKey(key);
        lcid_ = ProgramCopy::storedLcid(L"Kestrel");
        TestEnvironment::DeleteTree(aside_ + L"\\");
        movedAside_ = MoveFileW(folder_.c_str(), aside_.c_str()) != FALSE;
        Clear();
    }
    ~DefaultNameTraces() {
        Clear();
        if (!keyExisted_) RegDeleteTreeW(HKEY_CURRENT_USER, kKey);
        else if (!lcid_.empty())
            RegSetKeyValueW(HKEY_CURRENT_USER, kKey, L"LCID", REG_SZ, lcid_.c_str(),
                            static_cast<DWORD>((lcid_.size() + 1) * sizeof(wchar_t)));
        if (movedAside_) MoveFileW(aside_.c_str(), folder_.c_str());
    }
    DefaultNameTraces(const DefaultNameTraces&) = delete;
    DefaultNameTraces& operator=(const DefaultNameTraces&) = delete;

    // Takes away what a copy running as "Kestrel" made.
    void Clear() {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, kKey, L"LCID");
        TestEnvironment::DeleteTree(folder_ + L"\\");
    }
    bool Ready() const { return GetFileAttributesW(folder_.c_str()) == INVALID_FILE_ATTRIBUTES; }

private:
    static constexpr const wchar_t* kKey = L"SOFTWARE\\Kestrel";
    std::wstring folder_, aside_;
    bool keyExisted_ = false;
    bool movedAside_ = false;
    std::wstring lcid_;
};

// A name that cannot name the mutex, the settings key or the data folder
// runs as "Kestrel", the name the program has without one: a mutex that
// fails would let two copies run on one database, a separator or ".." put the
// data folder outside the local application data.
TEST(SingleInstanceTest, NamesThatAreNoNamesRunAsKestrel) {
    struct Case {
        std::wstring configured;
        std::wstring runsAs;
    };
    const Case cases[] = {
        {L"a\\b", L"Kestrel"},
        {L"..\\x", L"Kestrel"},
        {L"c:d", L"Kestrel"},
        {L"a/b", L"Kestrel"},
        {std::wstring(300, L'n'), L"Kestrel"},
        {L"Kestrel 2", L"Kestrel 2"},
    };
    HANDLE probe = OpenMutexW(SYNCHRONIZE, FALSE, L"Kestrel");
    if (probe) CloseHandle(probe);
    ASSERT_EQ(probe, nullptr) << "a real Kestrel runs here";
    DefaultNameTraces defaults;
    ASSERT_TRUE(defaults.Ready());
    DesktopInputLock desktop;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.configured.substr(0, 20)));
        bool refused = c.runsAs != c.configured;
        // A copy that cleans up after the name it runs as; "Kestrel" is the
        // guard's to clean.
        ProgramCopy program(L"names", refused ? TestEnvironment::DeviceName() + L"-unused" : c.runsAs,
                            ProgramCopy::Build::EndToEnd);
        // Both starts reach the devices held under the name the copy runs as.
        FirstStartDevices devices(c.runsAs);
        ASSERT_TRUE(program.Copied());
        ASSERT_TRUE(program.WriteConfig(ProgramCopy::ConfigNaming(c.configured)));
        // Where a run that took the name as it stands would have left its
        // settings and data (an earlier build did).
        if (refused) ProgramCopy::removeTracesOf(c.configured);

        EXPECT_EQ(runFirstStart(program, c.runsAs), 1);
        EXPECT_FALSE(ProgramCopy::storedLcid(c.runsAs).empty()) << "the settings key of the name it runs as";
        EXPECT_TRUE(ProgramCopy::hasDatabaseFolder(c.runsAs)) << "the data folder of the name it runs as";
        if (refused) {
            EXPECT_TRUE(ProgramCopy::storedLcid(c.configured).empty());
            EXPECT_FALSE(ProgramCopy::hasDatabaseFolder(c.configured));
        }

        // The copy running under that name holds its mutex and shows its
        // window: a second start raises it and ends.
        HANDLE mutex = CreateMutexW(nullptr, TRUE, c.runsAs.c_str());
        ASSERT_NE(mutex, nullptr);
        {
            RunningInstanceWindow running(c.runsAs);
            ASSERT_NE(running.Get(), nullptr);
            EXPECT_EQ(program.Run(), 0);
            for (int waited = 0; waited < 3000 && GetForegroundWindow() != running.Get(); waited += 50) ProgramCopy::PumpFor(50);
            EXPECT_TRUE(IsWindowVisible(running.Get()));
            EXPECT_EQ(GetForegroundWindow(), running.Get());
        }
        CloseHandle(mutex);
        defaults.Clear();
        if (refused) ProgramCopy::removeTracesOf(c.configured);
    }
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
