// The main window's start-up: from building the window object to the end of
// its first paint (the frame, the title bar, the home page), and the
// process's working set once the window has idled with its worker, audio
// capture and multimedia tick running.
//
// Run by hand under Wine: bench/main_window_bench.exe (from the program
// folder). The virtual HID device is a stand-in that is always present and
// the filter driver is missing (its requests fail quietly); the keyboards,
// the sound system and the rest are the machine's own. Process creation
// itself is not counted: the first round also loads the skins, fonts and
// language file, the later ones find them cached.
//
// The paint manager sleeps 15 ms after every painted WM_PAINT; the figure
// includes that sleep.
#include <windows.h>
#include <gdiplus.h>
#include <ole2.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "FilterControlBackend.h"
#include "LanguageTexts.h"
#include "Manager.h"
#include "Padsim.h"
#include "UserFolders.h"
#include "VirtualHidBackend.h"
#include "window/KeyboardDlg.h"

namespace {

constexpr int kRounds = 6;
constexpr DWORD kIdleMs = 5000;

// The virtual HID device, present: one vendor collection that takes every report.
class PresentVirtualDevice final : public VirtualHidBackend {
public:
    CONFIGRET GetInterfaceListSize(const GUID&, ULONG& length) override {
        length = static_cast<ULONG>(wcslen(kPath) + 2);
        return CR_SUCCESS;
    }
    CONFIGRET GetInterfaceList(const GUID&, wchar_t* buffer, ULONG length) override {
        const size_t size = wcslen(kPath);
        if (length < size + 2) return CR_BUFFER_SMALL;
        std::memcpy(buffer, kPath, size * sizeof(wchar_t));
        buffer[size] = buffer[size + 1] = L'\0';
        return CR_SUCCESS;
    }
    HANDLE OpenDevice(const wchar_t*) override { return reinterpret_cast<HANDLE>(0x1000); }
    void CloseDevice(HANDLE) override {}
    bool GetAttributes(HANDLE, HIDD_ATTRIBUTES& attributes) override {
        attributes = {};
        attributes.Size = sizeof(attributes);
        attributes.VendorID = 0xDEED;
        attributes.ProductID = 0xFEED;
        return true;
    }
    bool GetPreparsedData(HANDLE, PHIDP_PREPARSED_DATA& data) override {
        data = reinterpret_cast<PHIDP_PREPARSED_DATA>(0x2000);
        return true;
    }
    NTSTATUS GetCaps(PHIDP_PREPARSED_DATA, HIDP_CAPS& caps) override {
        caps = {};
        caps.UsagePage = 0xFF00;
        caps.Usage = 1;
        caps.OutputReportByteLength = 64;
        return HIDP_STATUS_SUCCESS;
    }
    void FreePreparsedData(PHIDP_PREPARSED_DATA) override {}
    bool Write(HANDLE, const void*, DWORD) override { return true; }

private:
    static constexpr const wchar_t* kPath =
        L"\\\\?\\HID#padsim&Col02#1&2d595ca7&0&0001#{4d1e55b2-f16f-11cf-88cb-001111000030}";
};

// No filter driver on this machine.
class MissingFilterDevice final : public FilterControlBackend {
public:
    HANDLE Open(const wchar_t*, DWORD) override {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    void Close(HANDLE) override {}
    BOOL IoControl(HANDLE, DWORD, const void*, DWORD, void*, DWORD, DWORD*, OVERLAPPED*) override { return FALSE; }
    BOOL GetOverlappedResult(HANDLE, OVERLAPPED*, DWORD*, BOOL) override { return FALSE; }
    BOOL CancelIo(HANDLE, OVERLAPPED*) override { return FALSE; }
};

// The main window, noting when its first paint is done.
class TimedWindow final : public KeyboardDlg {
public:
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        const LRESULT result = KeyboardDlg::OnWindowMessage(message, wParam, lParam);
        if (message == WM_PAINT && !painted) {
            QueryPerformanceCounter(&paintedAt);
            painted = true;
        }
        return result;
    }
    bool painted = false;
    LARGE_INTEGER paintedAt{};
};

alignas(TimedWindow) unsigned char g_storage[sizeof(TimedWindow)];

void PumpUntil(bool& flag, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    MSG message;
    while (!flag && GetTickCount() - start < timeoutMs) {
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (!flag) MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

void PumpFor(DWORD milliseconds) {
    bool never = false;
    PumpUntil(never, milliseconds);
}

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double MegaBytes(SIZE_T bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

} // namespace

int wmain(int argc, wchar_t** argv) {
    // The number of rounds may be given: bench/main_window_bench.exe 1 measures
    // the idle working set after one window only.
    const int rounds = argc > 1 ? std::max(1, _wtoi(argv[1])) : kRounds;
    Pelk::Manager::SetDeviceName(L"KestrelBench");
    Pelk::Manager::SetInstance(GetModuleHandleW(nullptr));
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    CoInitialize(nullptr);
    OleInitialize(nullptr);
    g_Lcid = 1033;
    CreateFolderTree(GetUserDataFolder() + L"db");

    static PresentVirtualDevice virtualDevice;
    static MissingFilterDevice filterDevice;
    Padsim::Instance()->UseBackend(virtualDevice);
    FilterControlBackend::Use(&filterDevice);

    // What the process holds before any window: Wine's own libraries and the
    // program's, GDI+ and COM.
    PROCESS_MEMORY_COUNTERS_EX before{};
    before.cb = sizeof(before);
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&before), sizeof(before));

    std::vector<double> startUps;
    PROCESS_MEMORY_COUNTERS_EX idle{};
    for (int round = 0; round < rounds; ++round) {
        std::memset(g_storage, 0, sizeof(g_storage));
        LARGE_INTEGER start;
        QueryPerformanceCounter(&start);
        auto* window = new (g_storage) TimedWindow();
        window->Create(nullptr, Pelk::Manager::GetDeviceName(), 0x96000000, 0, CRect(0, 0, 1280, 720));
        window->CenterWindow(nullptr);
        PumpUntil(window->painted, 10000);
        if (!window->painted) {
            std::printf("round %d: no paint within 10 s\n", round + 1);
            return 1;
        }
        startUps.push_back(Milliseconds(start, window->paintedAt));
        if (round == rounds - 1) {
            PumpFor(kIdleMs);
            idle.cb = sizeof(idle);
            GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&idle),
                                 sizeof(idle));
        }
        window->DestroyWindow();
        PumpFor(50);
        window->~TimedWindow();
    }

    std::printf("main window, start-up to the end of the first paint (goal on Windows: 300 ms)\n");
    std::printf("  first round (cold):  %8.1f ms\n", startUps.front());
    std::vector<double> warm(startUps.begin() + 1, startUps.end());
    std::sort(warm.begin(), warm.end());
    if (!warm.empty()) {
        std::printf("  later rounds:        %8.1f ms median, %.1f ms fastest, %.1f ms slowest (%zu rounds)\n",
                    warm[warm.size() / 2], warm.front(), warm.back(), warm.size());
    }
    std::printf("idle after %lu s with the window shown (goal on Windows: 30 MB)\n", kIdleMs / 1000);
    std::printf("  working set:         %8.1f MB (peak %.1f MB)\n", MegaBytes(idle.WorkingSetSize),
                MegaBytes(idle.PeakWorkingSetSize));
    std::printf("  before any window:   %8.1f MB\n", MegaBytes(before.WorkingSetSize));
    std::printf("  the window's share:  %8.1f MB\n", MegaBytes(idle.WorkingSetSize - before.WorkingSetSize));

    FilterControlBackend::Use(nullptr);
    OleUninitialize();
    CoUninitialize();
    Gdiplus::GdiplusShutdown(token);
    return 0;
}
