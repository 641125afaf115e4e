/*
 * Checks what the library keeps once per process: its default values, the shared device name, the
 * window map, its folders, the Alt+F4 filter, the GDI+ start-up and the exported names. The
 * executable has two roles: a normal run goes on to the tests, while the copy started by the
 * folder test writes its report during static initialization and exits. Library state outlives a
 * single test, so the device name is put back at the end and map sizes are compared with a count
 * taken first. The tests that press keys do so inside PrivateDesktop::Run and wait until the key
 * state has followed.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Manager.h"
#include "MWindow.h"
#include "PrivateDesktop.h"
#include "TestEnvironment.h"

namespace {

// A copy of this program started by the folder test below reports the
// library's folders to the file this variable names, and ends at once.
const wchar_t kReportVariable[] = L"KESTREL_REPORT_FOLDERS_TO";

// Runs during static initialization, before main and so before any test. The variable itself is
// never read; it exists only so that the lambda runs.
[[maybe_unused]] const bool reportedFolders = [] {
    std::vector<wchar_t> target(32768);
    DWORD length = GetEnvironmentVariableW(kReportVariable, target.data(), static_cast<DWORD>(target.size()));
    // The call returns 0 when the variable is not set, which is the normal test run, and the
    // needed size when the buffer is too small. Both go on to the tests.
    if (length == 0 || length >= target.size()) return false;
    CString report = Pelk::GetModulePath() + L"\n" + Pelk::GetSkinPath();
    HANDLE file = CreateFileW(target.data(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    // Writes the bare UTF-16 characters without a byte order mark or terminator; readUtf16File
    // relies on that when the text is compared whole.
    WriteFile(file, report.GetString(), static_cast<DWORD>(report.GetLength() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
    ExitProcess(0);
}();

// A null module gives the path of the running executable, which the folder test uses to copy
// itself.
std::wstring moduleFile(HMODULE module) {
    std::vector<wchar_t> path(32768);
    DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    return std::wstring(path.data(), length);
}

// Returns an empty string when the file cannot be opened, so a child that wrote no report shows up
// as a failed comparison in the folder test.
std::wstring readUtf16File(const std::wstring& path) {
    std::wstring text;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return text;
    wchar_t chunk[1024];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0) text.append(chunk, read / sizeof(wchar_t));
    CloseHandle(file);
    return text;
}

// Creates each folder whose name is followed by a backslash, so the path has to end in one or its
// last part is not created. The search starts at index 3 to step over a drive root: "C:\T\App\"
// creates "C:\T" and then "C:\T\App".
bool createFolders(const std::wstring& folder) {
    for (size_t at = folder.find(L'\\', 3); at != std::wstring::npos; at = folder.find(L'\\', at + 1)) {
        std::wstring part = folder.substr(0, at);
        // A folder that exists already is no failure; the parts above the new folder usually do.
        if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return true;
}

TEST(LibraryGlobalsTest, AFreshlyLoadedLibraryHoldsTheDefaults) {
    // This process renamed its device at start-up, so the load-time values
    // are read from a second, freshly loaded copy of the library.
    std::wstring copy = TestEnvironment::MakeTempFolder(L"fresh") + L"PelkFresh.dll";
    // The copy needs a path of its own: loading the library's own path again would only return the
    // module already in use, with its changed values.
    ASSERT_TRUE(CopyFileW(moduleFile(Pelk::GetLibraryModule()).c_str(), copy.c_str(), FALSE));
    HMODULE fresh = LoadLibraryW(copy.c_str());
    ASSERT_NE(fresh, nullptr);
    // Looks up one export by its mangled name. EXPECT is used because ASSERT cannot leave a lambda
    // that returns a value; it also reports every missing name in one run.
    auto symbol = [&](const char* name) {
        void* address = reinterpret_cast<void*>(GetProcAddress(fresh, name));
        EXPECT_NE(address, nullptr) << name;
        return address;
    };
    auto* deviceName = static_cast<CString*>(symbol("_ZN4Pelk7Manager10m_dev_nameE"));
    auto* fontName = static_cast<CString*>(symbol("_ZN4Pelk7Manager10m_fontnameE"));
    auto* fontWidth = static_cast<int*>(symbol("_ZN4Pelk7Manager11m_fontwidthE"));
    auto* selectColor = static_cast<Gdiplus::Color*>(symbol("_ZN4Pelk7Manager14m_select_colorE"));
    auto* instance = static_cast<HINSTANCE*>(symbol("_ZN4Pelk7Manager11m_hInstanceE"));
    auto* token = static_cast<ULONG_PTR*>(symbol("_ZN4Pelk7Manager14m_gdiplusTokenE"));
    auto* startup = static_cast<Gdiplus::GdiplusStartupInput*>(symbol("_ZN4Pelk7Manager21m_gdiplusStartupInputE"));
    auto getDeviceName = reinterpret_cast<CString (*)()>(symbol("_ZN4Pelk7Manager13GetDeviceNameEv"));
    auto libraryModule = reinterpret_cast<HINSTANCE (*)()>(symbol("_ZN4Pelk16GetLibraryModuleEv"));
    auto windowMap = reinterpret_cast<std::map<Pelk::MWindow*, int>& (*)()>(symbol("_ZN4Pelk9WindowMapEv"));
    // Stops before a null address is dereferenced or called below.
    if (HasFailure()) {
        FreeLibrary(fresh);
        return;
    }

    EXPECT_STREQ(*deviceName, L"Kestrel");
    EXPECT_STREQ(getDeviceName(), L"Kestrel");
    EXPECT_STREQ(*fontName, L"SourceHanSansCN-Regular");
    EXPECT_EQ(*fontWidth, 14);
    EXPECT_EQ(selectColor->GetValue(), 0xFF10A8FDu);
    EXPECT_EQ(*instance, nullptr);
    EXPECT_EQ(*token, 0u);
    // This and the next three values are what the default constructor of GdiplusStartupInput sets.
    EXPECT_EQ(startup->GdiplusVersion, 1u);
    EXPECT_EQ(startup->DebugEventCallback, nullptr);
    EXPECT_FALSE(startup->SuppressBackgroundThread);
    EXPECT_FALSE(startup->SuppressExternalCodecs);
    EXPECT_TRUE(windowMap().empty());
    // The entry point kept the handle of the module it belongs to.
    EXPECT_EQ(libraryModule(), fresh);
    // Loading the second copy must not change which module the first one reports.
    EXPECT_EQ(Pelk::GetLibraryModule(), GetModuleHandleW(L"Pelk.dll"));
    // The addresses fetched above point into this module and are invalid from here on.
    FreeLibrary(fresh);
}

TEST(LibraryGlobalsTest, TheDeviceNameIsSharedNotCopied) {
    CString before = Pelk::Manager::GetDeviceName();
    EXPECT_EQ(before, CString(TestEnvironment::DeviceName().c_str()));

    CString name(L"Kestrel K87");
    Pelk::Manager::SetDeviceName(name);
    // Compares the two buffer addresses, not the texts: the library's string and the caller's
    // share one buffer after the call.
    EXPECT_EQ(Pelk::Manager::GetDeviceName().GetString(), name.GetString());
    Pelk::Manager::SetDeviceName(L"Kestrel K68");
    // Setting a new name gives the library another text and leaves the buffer it shared with the
    // caller untouched, so the caller still reads K87.
    EXPECT_STREQ(Pelk::Manager::GetDeviceName(), L"Kestrel K68");
    EXPECT_STREQ(name, L"Kestrel K87");
    // Puts the start-up name back, since the first check of this test and any other reader of the
    // name expect it.
    Pelk::Manager::SetDeviceName(before);
}

TEST(LibraryGlobalsTest, TheWindowMapKeepsOneEntryPerWindow) {
    // The map lives in the library: only the library adds and frees entries.
    const std::map<Pelk::MWindow*, int>& windows = Pelk::WindowMap();
    Pelk::MWindow added;
    Pelk::MWindow other;
    // Taken after both windows are constructed, so nothing their constructors might do to the map
    // is counted.
    size_t before = windows.size();

    Pelk::Manager::AddWnd(&added);
    // Writes through find, because operator[] could insert an entry from this side. The 5 shows
    // that adding the same window again resets its value to 0 and adds no second entry.
    Pelk::WindowMap().find(&added)->second = 5;
    Pelk::Manager::AddWnd(&added);
    EXPECT_EQ(windows.size(), before + 1);
    EXPECT_EQ(windows.at(&added), 0);

    // Deleting a window that was not added changes nothing.
    Pelk::Manager::DeleteWnd(&other);
    EXPECT_EQ(windows.size(), before + 1);
    Pelk::Manager::DeleteWnd(&added);
    EXPECT_EQ(windows.count(&added), 0u);
    EXPECT_EQ(windows.size(), before);
}

// Runs a copy of this program next to a copy of the library in two folders and compares the
// folders the child reports. The second folder has spaces and parentheses in its path.
TEST(LibraryGlobalsTest, FoldersFollowTheRunningExecutable) {
    std::wstring base = TestEnvironment::MakeTempFolder(L"app");
    const std::wstring folders[] = {
        base + L"App\\",
        base + L"Program Files (x86)\\Kestrel Keyboard\\",
    };
    std::wstring pelk = moduleFile(Pelk::GetLibraryModule());
    std::wstring self = moduleFile(nullptr);
    for (const std::wstring& folder : folders) {
        SCOPED_TRACE(testing::Message() << folder.size() << " characters");
        ASSERT_TRUE(createFolders(folder));
        std::wstring program = folder + L"Kestrel.exe";
        ASSERT_TRUE(CopyFileW(self.c_str(), program.c_str(), FALSE));
        ASSERT_TRUE(CopyFileW(pelk.c_str(), (folder + L"Pelk.dll").c_str(), FALSE));

        std::wstring report = base + L"report.txt";
        // Without this, a child that failed in the second round would leave the first round's
        // report to be read.
        DeleteFileW(report.c_str());
        // The child gets a copy of this process's environment, so the variable must be set before
        // the start.
        SetEnvironmentVariableW(kReportVariable, report.c_str());
        // The quotes keep a path with spaces in one argument. The string is not const because
        // CreateProcessW may write to the command line buffer.
        std::wstring commandLine = L"\"" + program + L"\"";
        STARTUPINFOW startupInfo{};
        startupInfo.cb = sizeof(startupInfo);
        PROCESS_INFORMATION process{};
        BOOL started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                      nullptr, &startupInfo, &process);
        // Cleared before any assertion can leave the test, so no later child inherits it.
        SetEnvironmentVariableW(kReportVariable, nullptr);
        ASSERT_TRUE(started) << GetLastError();
        // An EXPECT, so that both handles are closed even when the child does not end within 60
        // seconds.
        EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);

        EXPECT_EQ(readUtf16File(report), folder + L"\n" + folder + L"skins\\theme1\\");
    }
}

// The keys are pressed on a desktop of this process's own: nowhere else do
// they close a window or reach another program's hooks.
void waitForKeyState(std::initializer_list<unsigned short> keys, bool down) {
    // Injected input reaches the key state with a delay, so this polls up to 100 times, 10 ms
    // apart, for about one second before it reports a failure.
    for (int tries = 0; tries < 100; ++tries) {
        bool all = true;
        // The high bit is set while a key is down. With down false, every key has to be up.
        for (unsigned short key : keys) all = all && ((GetAsyncKeyState(key) & 0x8000) != 0) == down;
        if (all) return;
        Sleep(10);
    }
    ADD_FAILURE() << "the key state did not follow the input";
}

TEST(LibraryGlobalsTest, PreTranslateMessageSeesAltF4HeldWhateverTheMessage) {
    PrivateDesktop::Run([] {
        struct Case {
            std::vector<unsigned short> held;
            int expected;
        };
        // Only the last case, with both keys held, expects 1; either key alone gives 0.
        const Case cases[] = {{{}, 0}, {{VK_MENU}, 0}, {{VK_F4}, 0}, {{VK_MENU, VK_F4}, 1}};
        MSG message{};
        message.message = WM_KEYDOWN;
        // The message names neither Alt nor F4, so the answer can only come from the key state.
        // The call with a null message below confirms it.
        message.wParam = 'A';
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.held.size() << " keys held");
            for (unsigned short key : c.held) {
                ASSERT_TRUE(PrivateDesktop::SendKeys({key}, true));
                waitForKeyState({key}, true);
            }
            EXPECT_EQ(Pelk::Manager::PreTranslateMessage(&message), c.expected);
            EXPECT_EQ(Pelk::Manager::PreTranslateMessage(nullptr), c.expected);
            // Released again here, so the next case starts with no key held.
            for (unsigned short key : c.held) {
                ASSERT_TRUE(PrivateDesktop::SendKeys({key}, false));
                waitForKeyState({key}, false);
            }
        }
    });
}

// Written by the timer callback and read by the test on the thread that runs the loop, so a plain
// int is enough.
int g_ticks = 0;

void CALLBACK countTick(HWND, UINT, UINT_PTR, DWORD) { ++g_ticks; }

// Runs the library's plain loop on this thread with a 10 ms thread timer
// until another thread ends it after the given time.
void runMessageLoopFor(DWORD milliseconds) {
    // Read here and not in the lambda, where it would be the id of the stopper thread.
    DWORD thread = GetCurrentThreadId();
    // Without a window the system picks the timer id, and KillTimer needs the returned value.
    UINT_PTR timer = SetTimer(nullptr, 0, 10, countTick);
    std::thread stopper([=] {
        Sleep(milliseconds);
        // WM_QUIT is posted to the loop's thread directly, because PostQuitMessage would only
        // reach the stopper's own queue.
        PostThreadMessageW(thread, WM_QUIT, 0, 0);
    });
    Pelk::Manager::MessageLoop();
    stopper.join();
    KillTimer(nullptr, timer);
}

TEST(LibraryGlobalsTest, TheMessageLoopDropsWhatArrivesWhileAltF4IsHeld) {
    PrivateDesktop::Run([] {
        g_ticks = 0;
        ASSERT_TRUE(PrivateDesktop::SendKeys({VK_MENU, VK_F4}, true));
        waitForKeyState({VK_MENU, VK_F4}, true);
        runMessageLoopFor(300);
        // About 300 / 10 = 30 ticks at most would be due in this time, and none may be dispatched
        // while the keys are held. WM_QUIT still ends the loop.
        EXPECT_EQ(g_ticks, 0);

        ASSERT_TRUE(PrivateDesktop::SendKeys({VK_F4, VK_MENU}, false));
        waitForKeyState({VK_MENU, VK_F4}, false);
        runMessageLoopFor(300);
        // The counterpart: the same timer does tick once the keys are up, so the 0 above came from
        // the held keys. The exact number depends on timer resolution and is not checked.
        EXPECT_GT(g_ticks, 0);
    });
}

TEST(LibraryGlobalsTest, InitGdiplusStartsTheServicesAndEmptiesTheWindowMap) {
    Pelk::MWindow window;
    Pelk::Manager::AddWnd(&window);
    Pelk::Manager::InitGdiplus();
    EXPECT_TRUE(Pelk::WindowMap().empty());
    EXPECT_NE(Pelk::Manager::m_gdiplusToken, 0u);
    {
        // Lives in a block of its own because GDI+ objects have to be destroyed before GDI+ is
        // shut down below.
        Gdiplus::Bitmap bitmap(4, 4, PixelFormat32bppARGB);
        EXPECT_EQ(bitmap.GetLastStatus(), Gdiplus::Ok);
    }
    // OLE is started on this thread (once more: the test process started it too).
    EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
    // A call that returns S_FALSE counts as well and needs its own OleUninitialize.
    OleUninitialize();
    Pelk::Manager::AddWnd(&window);
    Pelk::Manager::UnInitGdiplus();
    EXPECT_TRUE(Pelk::WindowMap().empty());
}

TEST(LibraryExportsTest, TheExportTableNamesTheMembers) {
    int code = -1;
    std::string table = TestEnvironment::RunHostCommand(
        "x86_64-w64-mingw32-objdump -p '" + TestEnvironment::ToHostPath(moduleFile(Pelk::GetLibraryModule())) + "'",
        &code);
    ASSERT_EQ(code, 0) << table;
    const char* names[] = {
        "_ZN4Pelk7MWindowC1Ev",
        "_ZN4Pelk7MWindowC1ERKS0_",
        "_ZN4Pelk7MWindowaSERKS0_",
        "_ZN4Pelk7MWindowD1Ev",
        "_ZTVN4Pelk7MWindowE",
        "_ZN4Pelk7MWindow6CreateEP6HWND__PKwmmNS_5CRectEP7HMENU__",
        "_ZN4Pelk7MWindow6CreateEP6HWND__PKwmmNS_5CRectE",
        "_ZN4Pelk7MWindow6CreateEP6HWND__",
        "_ZN4Pelk7MWindow6CreateEP6HWND__NS_5CRectE",
        "_ZN4Pelk7MWindow7WndProcEP6HWND__jyx",
        "_ZN4Pelk7MWindow11ControlProcEP6HWND__jyx",
        "_ZN4Pelk7MWindow9ShowModalEi",
        "_ZN4Pelk7MWindow12CenterWindowEPS0_",
        "_ZN4Pelk7MWindow10BringToTopEv",
        "_ZN4Pelk7MWindow7SetIconEj",
        "_ZN4Pelk7MWindow14InvalidateRectENS_5CRectEi",
        "_ZN4Pelk7MWindow14InvalidateRectEPK7tagRECTi",
        "_ZNK4Pelk7MWindow11GetSafeHwndEv",
        "_ZN4Pelk7Manager13SetDeviceNameENS_7CStringE",
        "_ZN4Pelk7Manager13SetDeviceNameEPKw",
        "_ZN4Pelk7Manager11SetInstanceEP11HINSTANCE__",
        "_ZN4Pelk7Manager10m_dev_nameE",
        "_ZN4Pelk7ManageraSERKS0_",
        "_ZN4Pelk7CStringC1ERKS0_",
        "_ZN4Pelk7CStringD1Ev",
        "_ZN4Pelk7CString6FormatEPKwz",
        "_ZN4Pelk13GetModulePathEv",
        "_ZN4Pelk11GetSkinPathEv",
        "_ZN4Pelk7M_TraceEPKwz",
        "_ZN4Pelk9WindowMapEv",
    };
    // The "] " before and the line break after make the match a whole name. Otherwise the short
    // MWindow::Create name would also be found inside its longer overloads.
    for (const char* name : names) EXPECT_NE(table.find(std::string("] ") + name + "\n"), std::string::npos) << name;
}

} // namespace
