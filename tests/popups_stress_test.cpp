// A thousand balloon and key-tip requests leave the process's GDI objects,
// windows and memory where they were.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <string>
#include <vector>

#include "GdiObjectCount.h"
#include "CKeyboardTips.h"
#include "DesktopInputLock.h"
#include "MAirBladder.h"
#include "Manager.h"
#include "TestEnvironment.h"
#include "TestSkins.h"

namespace {

// Reads the process's committed private memory rather than its working set, so pages being trimmed
// or swapped out don't change the figure. It covers the whole process, not just the popups.
SIZE_T PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof(counters);
    // The extended structure starts with the same fields as the basic one, which makes the cast
    // valid. The size passed tells the call to fill PrivateUsage too.
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof(counters));
    return counters.PrivateUsage;
}

int GdiObjects() { return GdiObjectCount(); }

// Returning TRUE keeps the enumeration going; FALSE would stop the count at the first window.
BOOL CALLBACK CountWindow(HWND, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// Counts the calling thread's non-child windows, hidden ones included, so a popup that was hidden
// but never destroyed still shows up.
int ThreadWindows() {
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), &CountWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

// Empties this thread's queue and returns instead of waiting for more messages.
void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The buffer holds the longest path Windows allows. The returned length excludes the terminator,
// and a failed call gives 0 and so an empty string.
std::wstring ModuleFile(HMODULE module) {
    std::vector<wchar_t> path(32768);
    const DWORD length = GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
    return std::wstring(path.data(), length);
}

} // namespace

TEST(PopupsExports, TheLibraryExportsThePopups) {
    // Starts as a failure, so only a command that reports exit code 0 passes the check below.
    int code = -1;
    const std::string table = TestEnvironment::RunHostCommand(
        "x86_64-w64-mingw32-objdump -p '" + TestEnvironment::ToHostPath(ModuleFile(Pelk::GetLibraryModule())) + "'",
        &code);
    ASSERT_EQ(0, code) << table;
    const char* names[] = {
        "_ZTVN4Pelk7MShadowE",
        "_ZTVN4Pelk11MAirBladderE",
        "_ZTVN4Pelk13CKeyboardTipsE",
        "_ZTVN4Pelk10LoadingWndE",
        "_ZN4Pelk7MShadow10s_bHasInitE",
        "_ZN4Pelk7MShadow10InitializeEP11HINSTANCE__b",
        "_ZN4Pelk7MShadow6CreateEPNS_12PaintManagerE",
        "_ZN4Pelk11MAirBladder16SetAirBladderMsgEPKw8tagPOINTNS_15AIRBLADDER_TYPEENS_15AIRBLADDER_MODEE",
        "_ZN4Pelk13CKeyboardTips16SetAirBladderMsgEPKwS2_S2_8tagPOINT",
        "_ZN4Pelk10LoadingWnd9CreateDlgEP6HWND__NS_5CRectE",
        "_ZN4Pelk10LoadingWnd12LoadGifImageENS_7CStringE",
    };
    // The bracket before and the line end after pin the whole name, so a longer symbol that merely
    // contains it doesn't count. EXPECT lets one run list every missing name.
    for (const char* name : names) EXPECT_NE(std::string::npos, table.find(std::string("] ") + name + "\n")) << name;
}

// Proves that the counter moves by exactly one per object, since a counter stuck at one value
// would let the stress test below pass whatever leaked.
TEST(PopupsStress, GdiObjectCountSeesNewObjects) {
    const int before = GdiObjects();
    std::vector<HBRUSH> brushes;
    for (int i = 0; i < 10; ++i) brushes.push_back(CreateSolidBrush(RGB(i, 2 * i, 3 * i)));
    EXPECT_EQ(before + 10, GdiObjects());
    for (HBRUSH brush : brushes) DeleteObject(brush);
    EXPECT_EQ(before, GdiObjects());
}

TEST(PopupsStress, ThousandRequestsLeaveHandlesAndMemoryFlat) {
    DesktopInputLock desktop;
    const std::wstring background = TestSkins::WriteStrip(L"stress-bk", 24, 24, {0x304050});
    ASSERT_FALSE(background.empty());
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 40, 40, 100, 60, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    {
        Pelk::MAirBladder balloon;
        Pelk::CKeyboardTips tips;
        ASSERT_NE(nullptr, balloon.Create(owner, L"AirBladder Window", 0x96000080, 0, CRect()));
        ASSERT_NE(nullptr, tips.Create(owner, L"KeyboardTip Window", 0x96000080, 0, CRect()));
        ASSERT_EQ(1, balloon.LoadBKImage(CString(background.c_str())));
        ASSERT_EQ(1, tips.LoadBKImage(CString(background.c_str())));

        // The index alone decides each request, so runs repeat exactly. For i = 105 the text has
        // two lines, the point is (405, 405), type and mode are both 1, the balloon is shown, and
        // the tip gets "Macro" but is hidden.
        auto request = [&](int i) {
            const std::wstring text = L"Request " + std::to_wstring(i) + (i % 3 ? L"" : L"\nsecond line");
            const POINT point{300 + i % 200, 300 + i % 150};
            balloon.SetAirBladderMsg(text.c_str(), point, static_cast<Pelk::AIRBLADDER_TYPE>(1 + i % 5),
                                     static_cast<Pelk::AIRBLADDER_MODE>(1 + i % 5));
            balloon.ShowWindow(i % 2 ? SW_SHOWNOACTIVATE : SW_HIDE);
            tips.SetAirBladderMsg(L"Key", text.c_str(), i % 2 ? L"Macro" : nullptr, point);
            tips.ShowWindow(i % 2 ? SW_HIDE : SW_SHOWNOACTIVATE);
            if (i % 50 == 0) Pump();
        };
        // Text shape, type, mode and visibility repeat every 30 requests, so 100 cover each
        // combination before the baseline is taken.
        for (int i = 0; i < 100; ++i) request(i); // warm up every cache
        // Work still queued from the warm-up must finish first, or its cost would land in the
        // measured part.
        Pump();
        const int gdiBefore = GdiObjects();
        const int windowsBefore = ThreadWindows();
        const SIZE_T memoryBefore = PrivateBytes();
        for (int i = 100; i < 1100; ++i) request(i);
        Pump();
        // The slack of 5 absorbs small variations, while one object leaked per request would add
        // 1000.
        EXPECT_LE(GdiObjects(), gdiBefore + 5);
        EXPECT_EQ(windowsBefore, ThreadWindows());
        // A leaked picture per request would be well over two megabytes here.
        EXPECT_LT(PrivateBytes(), memoryBefore + 2 * 1024 * 1024)
            << "before " << memoryBefore << " after " << PrivateBytes();
        // Both windows go while their C++ objects still exist and before the owner is destroyed.
        balloon.DestroyWindow();
        tips.DestroyWindow();
    }
    DestroyWindow(owner);
    TestSkins::Remove(background);
}
