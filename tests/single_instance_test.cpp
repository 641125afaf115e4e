// Starts copies of Kestrel.exe: each copy sits in a folder of its own with a
// config.xml that names a device of its own, so its mutex, settings key and
// data folder touch nothing else.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <string>
#include <utility>

#include "DesktopInputLock.h"
#include "FileBytes.h"
#include "Manager.h"
#include "TestEnvironment.h"

namespace {

std::string utf8(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string result(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), size, nullptr, nullptr);
    return result;
}

std::string configNaming(const std::wstring& deviceName) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<config>\r\n<device.info/>\r\n<software name=\"" +
           utf8(deviceName) + "\" version=\"1.0.1\"/>\r\n</config>\r\n";
}

std::wstring localAppData() {
    wchar_t folder[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, folder);
    return folder;
}

// Handles messages while waiting, so that the child can show and raise the
// windows of this thread.
bool pumpUntil(HANDLE handle, DWORD milliseconds) {
    DWORD start = GetTickCount();
    for (;;) {
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds) return false;
        DWORD result = MsgWaitForMultipleObjects(handle ? 1 : 0, handle ? &handle : nullptr, FALSE,
                                                 milliseconds - elapsed, QS_ALLINPUT);
        if (handle && result == WAIT_OBJECT_0) return true;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (!handle && result == WAIT_TIMEOUT) return false;
    }
}

void pumpFor(DWORD milliseconds) { pumpUntil(nullptr, milliseconds); }

// A copy of the program in a fresh folder, and what its runs leave behind.
class ProgramCopy {
public:
    // Its traces are those of deviceName: removed before and after.
    explicit ProgramCopy(const wchar_t* folderHint, std::wstring deviceName = TestEnvironment::DeviceName() + L"-app")
        : folder_(TestEnvironment::MakeTempFolder(folderHint)), deviceName_(std::move(deviceName)) {
        std::wstring program = Pelk::GetModulePath().GetString();
        copied_ = CopyFileW((program + L"Kestrel.exe").c_str(), (folder_ + L"Kestrel.exe").c_str(), FALSE) &&
                  CopyFileW((program + L"Pelk.dll").c_str(), (folder_ + L"Pelk.dll").c_str(), FALSE);
        removeTraces();
    }
    ~ProgramCopy() { removeTraces(); }
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;

    bool Copied() const { return copied_; }
    const std::wstring& Folder() const { return folder_; }
    const std::wstring& DeviceName() const { return deviceName_; }

    bool WriteConfig(const std::string& content) { return FileBytes::Write(folder_ + L"config.xml", content); }
    bool WriteOwnConfig() { return WriteConfig(configNaming(deviceName_)); }

    // Runs the copy from another working folder and returns its exit code
    // (-1 when it could not start or did not end within a minute).
    int Run() {
        std::wstring exe = folder_ + L"Kestrel.exe";
        std::wstring commandLine = L"\"" + exe + L"\"";
        STARTUPINFOW startup = {sizeof(startup)};
        PROCESS_INFORMATION process = {};
        wchar_t windows[MAX_PATH] = {};
        GetWindowsDirectoryW(windows, MAX_PATH);
        if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, windows, &startup,
                            &process))
            return -1;
        CloseHandle(process.hThread);
        DWORD code = static_cast<DWORD>(-1);
        if (pumpUntil(process.hProcess, 60000)) GetExitCodeProcess(process.hProcess, &code);
        else TerminateProcess(process.hProcess, 99);
        CloseHandle(process.hProcess);
        return static_cast<int>(code);
    }

    std::wstring StoredLcid() const { return storedLcid(deviceName_); }
    bool HasDatabaseFolder() const { return hasDatabaseFolder(deviceName_); }

    static std::wstring storedLcid(const std::wstring& deviceName) {
        wchar_t buffer[256] = {};
        DWORD size = sizeof(buffer) - sizeof(wchar_t);
        std::wstring key = L"SOFTWARE\\" + deviceName;
        if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"LCID", RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
            return std::wstring();
        return buffer;
    }
    static bool hasDatabaseFolder(const std::wstring& deviceName) {
        DWORD attributes = GetFileAttributesW((localAppData() + L"\\" + deviceName + L" Files\\db").c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }

    // The settings key and the data folder a run under that name makes.
    static void removeTracesOf(const std::wstring& deviceName) {
        RegDeleteTreeW(HKEY_CURRENT_USER, (L"SOFTWARE\\" + deviceName).c_str());
        TestEnvironment::DeleteTree(localAppData() + L"\\" + deviceName + L" Files\\");
    }

private:
    void removeTraces() const { removeTracesOf(deviceName_); }

    std::wstring folder_;
    std::wstring deviceName_;
    bool copied_ = false;
};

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
    ProgramCopy program(L"first");
    ASSERT_TRUE(program.Copied());
    ASSERT_TRUE(program.WriteOwnConfig());
    EXPECT_EQ(program.Run(), 1);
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
        for (int waited = 0; waited < 3000 && GetForegroundWindow() != running.Get(); waited += 50) pumpFor(50);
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
    ProgramCopy program(L"event");
    ASSERT_TRUE(program.Copied());
    ASSERT_TRUE(program.WriteOwnConfig());
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, program.DeviceName().c_str());
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(program.Run(), 1);
    EXPECT_FALSE(program.StoredLcid().empty());
    CloseHandle(event);
}

TEST(SingleInstanceTest, AFolderNamedOutsideTheAnsiCodePageStillFindsItsConfig) {
    ProgramCopy program(L"\u952E\u76D8\u0416");
    ASSERT_TRUE(program.Copied()) << "needs a UTF-8 locale for non-ASCII file names";
    BOOL lost = FALSE;
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, program.Folder().c_str(), -1, nullptr, 0, nullptr, &lost);
    ASSERT_TRUE(lost) << "the folder name fits the ANSI code page " << GetACP();
    ASSERT_TRUE(program.WriteOwnConfig());
    EXPECT_EQ(program.Run(), 1);
    EXPECT_FALSE(program.StoredLcid().empty());
    EXPECT_TRUE(program.HasDatabaseFolder());
}

// The settings value and the data folder of the default name "Kestrel", which
// a real Kestrel in this prefix may have: its folder is moved aside and its
// "LCID" kept while a test runs copies under that name, and put back after.
class DefaultNameTraces {
public:
    DefaultNameTraces() : folder_(localAppData() + L"\\Kestrel Files"), aside_(folder_ + L".aside") {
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
        ProgramCopy program(L"names", refused ? TestEnvironment::DeviceName() + L"-unused" : c.runsAs);
        ASSERT_TRUE(program.Copied());
        ASSERT_TRUE(program.WriteConfig(configNaming(c.configured)));
        // Where a run that took the name as it stands would have left its
        // settings and data (an earlier build did).
        if (refused) ProgramCopy::removeTracesOf(c.configured);

        EXPECT_EQ(program.Run(), 1);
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
            for (int waited = 0; waited < 3000 && GetForegroundWindow() != running.Get(); waited += 50) pumpFor(50);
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
        TestEnvironment::DeleteTree(localAppData() + L"\\Kestrel Files\\");
    }
}

} // namespace
