// Light-preview frames of the keyboard picture on the full-size layout
// (layouts\QK720.xml, 104 keys, with the picture the build draws from the
// same key rectangles), in a 1280 x 720 window as the lighting page shows
// it. One frame is what the worker does in its idle pass: every key
// recoloured (SetKeyColor), one repaint request (UpdateControl), and then
// the window's paint.
//
// Run by hand under Wine: bench/keyboard_bench.exe (from the program folder).
//
// Printed, each beside its goal and beside this run's BitBlt of the
// picture's rectangle to the window (what any frame costs at the least, and
// a gauge of how loaded the machine is): the time per frame without the two
// fixed waits (the paint manager's Sleep(15) after every painted WM_PAINT,
// and the picture's Sleep(1) before each re-render, both measured on this
// thread the same way); the picture's re-render alone; the labelled mode
// (100) re-render with and without its 104 key names; where a frame's time
// goes; and the UI thread's share of a core over a few seconds of light
// preview on the shown window, from the thread's own CPU times: mode 102
// stepping its frames on the real 10 ms multimedia tick, and mode 104 fed by
// a worker thread the way the program's worker feeds it.
#include <windows.h>
#include <gdiplus.h>
#include <ole2.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <thread>
#include <vector>

#include "KeyboardCtrl.h"
#include "MDialog.h"
#include "MRender.h"
#include "Manager.h"
#include "XmlDocument.h"

namespace {

constexpr int kFrames = 200;
constexpr int kLightFrames = 16;
constexpr DWORD kShareMs = 4000;
constexpr double kFrameGoalMs = 2.0;
constexpr double kLabelledGoalMs = 6.0;
constexpr double kShareGoal = 10.0;
constexpr UINT kId = 90;
const CRect kControl(190, 150, 1090, 449);

struct LayoutKey {
    unsigned long code;
    std::wstring name;
    CRect rect;
};

struct Layout {
    int width = 0;
    int height = 0;
    std::wstring picture;
    std::vector<LayoutKey> keys;
};

Layout ReadLayout(const wchar_t* name) {
    Layout layout;
    XmlDocument document;
    const std::wstring path = std::wstring(Pelk::GetModulePath().GetString()) + L"layouts\\" + name + L".xml";
    if (!document.Load(path.c_str()) || !document.FindElement(L"device.info") || !document.EnterElement() ||
        !document.FindElement(L"Keyboard")) {
        return layout;
    }
    layout.width = std::wcstol(document.GetAttribute(L"width"), nullptr, 10);
    layout.height = std::wcstol(document.GetAttribute(L"height"), nullptr, 10);
    layout.picture = std::wstring(L"keyboard\\") + document.GetAttribute(L"image").GetString();
    document.EnterElement();
    if (!document.FindElement(L"KeyItems") || !document.EnterElement()) return layout;
    while (document.FindElement(L"key")) {
        int x = 0, y = 0, w = 0, h = 0;
        swscanf(document.GetAttribute(L"rect"), L"%d#%d#%d#%d", &x, &y, &w, &h);
        layout.keys.push_back({std::wcstoul(document.GetAttribute(L"code"), nullptr, 16),
                               document.GetAttribute(L"name").GetString(), CRect(x, y, x + w, y + h)});
    }
    return layout;
}

double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER value;
        QueryPerformanceFrequency(&value);
        return value;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

double MeasureSleep(DWORD ms, int calls) {
    const double start = Now();
    for (int i = 0; i < calls; ++i) Sleep(ms);
    return (Now() - start) / calls;
}

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// A thread's user and kernel time so far, in ms.
double ThreadCpu(HANDLE thread) {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(thread, &created, &exited, &kernel, &user)) return -1;
    auto ms = [](const FILETIME& time) {
        return static_cast<double>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime) /
               10000.0;
    };
    return ms(kernel) + ms(user);
}

// BitBlt of the picture's rectangle from a 32-bit DIB section to the
// window, as the paint's last copy does; average of calls.
double PictureBlit(HWND window, int calls) {
    HDC windowDC = GetDC(window);
    HDC memory = CreateCompatibleDC(windowDC);
    unsigned char* bits = nullptr;
    HBITMAP bitmap = Pelk::MRender::CreateARGB32Bitmap(windowDC, kControl.Width(), kControl.Height(), &bits);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    const double start = Now();
    for (int i = 0; i < calls; ++i) {
        BitBlt(windowDC, kControl.left, kControl.top, kControl.Width(), kControl.Height(), memory, 0, 0, SRCCOPY);
        GdiFlush();
    }
    const double blit = (Now() - start) / calls;
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, windowDC);
    return blit;
}

// The back buffer that every paint makes afresh: a window-sized 32-bit DIB
// whose picture area the paint fills (fresh memory: each page it touches
// is a page fault).
double FreshBackBuffer(HWND window, int calls) {
    HDC windowDC = GetDC(window);
    const double start = Now();
    for (int i = 0; i < calls; ++i) {
        HDC memory = CreateCompatibleDC(windowDC);
        unsigned char* bits = nullptr;
        HBITMAP buffer = Pelk::MRender::CreateARGB32Bitmap(windowDC, 1280, 720, &bits);
        HGDIOBJ previous = SelectObject(memory, buffer);
        auto* pixels = reinterpret_cast<DWORD*>(bits);
        for (int y = kControl.top; pixels && y < kControl.bottom; ++y) {
            std::fill(pixels + (719 - y) * 1280 + kControl.left, pixels + (719 - y) * 1280 + kControl.right,
                      0xFE15181Du);
        }
        SelectObject(memory, previous);
        DeleteObject(buffer);
        DeleteDC(memory);
    }
    const double made = (Now() - start) / calls;
    ReleaseDC(window, windowDC);
    return made;
}

// Runs the window's messages for ms milliseconds, as its modal loop does;
// the share of one core this thread used meanwhile, in percent.
double ShareOfCore(DWORD ms) {
    HANDLE self = GetCurrentThread();
    const double cpuBefore = ThreadCpu(self);
    const double start = Now();
    // One message at a time: while the tick keeps the window invalid there
    // is always a paint to take.
    while (Now() - start < ms) {
        MSG message;
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        } else {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        }
    }
    const double wall = Now() - start;
    return 100.0 * (ThreadCpu(self) - cpuBefore) / wall;
}

class BenchDialog : public Pelk::MDialog {
public:
    Pelk::KeyboardCtrl* keyboard = nullptr;

    void InitUI(CRect) override {
        m_paintManager.SetBackColor(RGB(0x16, 0x19, 0x1E), RGB(0x16, 0x19, 0x1E));
        keyboard = dynamic_cast<Pelk::KeyboardCtrl*>(CreateControl(L"KeyboardCtrl", kId, kControl, L"", 1, 1));
    }
};

// One frame of the worker's idle pass, painted at once.
double MusicFrame(BenchDialog& dialog, const Layout& layout, int frame) {
    const double start = Now();
    for (const LayoutKey& key : layout.keys) {
        dialog.keyboard->SetKeyColor(key.code, RGB((frame * 7) & 0xFF, key.code & 0xFF, 255 - (frame & 0xFF)));
    }
    dialog.keyboard->UpdateControl(1, 0);
    UpdateWindow(dialog.GetSafeHwnd());
    GdiFlush();
    return Now() - start;
}

// The picture's own re-render into a window-sized surface, average of calls.
double ReRender(Pelk::KeyboardCtrl* keyboard, int calls) {
    HDC screen = GetDC(nullptr);
    unsigned char* bits = nullptr;
    HBITMAP surface = Pelk::MRender::CreateARGB32Bitmap(screen, 1280, 720, &bits);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(dc, surface);
    double total = 0;
    for (int i = 0; i < calls; ++i) {
        keyboard->SetUpdate(0, 0);
        const double start = Now();
        keyboard->DrawControl(dc, kControl);
        GdiFlush();
        total += Now() - start;
    }
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(surface);
    ReleaseDC(nullptr, screen);
    return total / calls;
}

} // namespace

int wmain() {
    setvbuf(stdout, nullptr, _IONBF, 0);
    Pelk::Manager::SetDeviceName(L"KestrelBench");
    Pelk::Manager::SetInstance(GetModuleHandleW(nullptr));
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    OleInitialize(nullptr);
    timeBeginPeriod(1);

    const Layout layout = ReadLayout(L"QK720");
    if (layout.keys.empty()) {
        std::printf("could not read layouts\\QK720.xml beside the program\n");
        return 1;
    }
    {
        BenchDialog dialog;
        dialog.Create(nullptr, L"keyboard bench", WS_POPUP, 0, CRect(20, 20, 1300, 740));
        dialog.EnableWndDrag(0);
        if (!dialog.keyboard) {
            std::printf("no KeyboardCtrl\n");
            return 1;
        }
        Pelk::KeyboardCtrl* keyboard = dialog.keyboard;
        keyboard->SetKeyboardImage(layout.picture.c_str());
        keyboard->SetWidthAndHeight(layout.width, layout.height);
        for (const LayoutKey& key : layout.keys) {
            keyboard->AddKeyItem(key.name.c_str(), key.name.c_str(), key.code, key.rect, L"");
        }
        keyboard->SetKeyboardCtrlMode(Pelk::KeyboardCtrl::kModeMusic);
        ShowWindow(dialog.GetSafeHwnd(), SW_SHOWNOACTIVATE);
        UpdateWindow(dialog.GetSafeHwnd());
        Pump();
        std::printf("keys: %zu, picture %s %dx%d\n", layout.keys.size(),
                    std::string(layout.picture.begin(), layout.picture.end()).c_str(), layout.width, layout.height);

        const double sleep1 = MeasureSleep(1, 200);
        const double sleep15 = MeasureSleep(15, 50);
        const double blit = PictureBlit(dialog.GetSafeHwnd(), 200);
        std::printf("Sleep(1) takes %.2f ms, Sleep(15) %.2f ms on this thread\n", sleep1, sleep15);
        std::printf("one BitBlt of the picture's %dx%d rectangle to the window: %.3f ms (this run's gauge)\n",
                    kControl.Width(), kControl.Height(), blit);

        for (int frame = 0; frame < 5; ++frame) MusicFrame(dialog, layout, frame);
        double total = 0;
        for (int frame = 0; frame < kFrames; ++frame) total += MusicFrame(dialog, layout, frame);
        const double perFrame = total / kFrames;
        const double frameWork = perFrame - sleep15 - sleep1;
        std::printf("light frame (104 keys recoloured, repaint, paint): %.2f ms\n", perFrame);
        std::printf("  without the paint's Sleep(15) and the Sleep(1): %.2f ms, goal <= %.1f ms (%s); "
                    "%.1f BitBlts of the picture\n",
                    frameWork, kFrameGoalMs, frameWork <= kFrameGoalMs ? "met" : "not met", frameWork / blit);

        const double render = ReRender(keyboard, 100);
        std::printf("picture re-render alone (mode 104): %.2f ms, %.2f ms without the Sleep(1); %.1f BitBlts\n",
                    render, render - sleep1, (render - sleep1) / blit);
        const double backBuffer = FreshBackBuffer(dialog.GetSafeHwnd(), 100);
        std::printf("  of a frame: %.2f ms the re-render, %.2f ms the paint's fresh 1280x720 back buffer, "
                    "%.3f ms the copy to the window, %.2f ms the rest (recolouring, the repaint request, "
                    "the paint's window calls: update region, BeginPaint, EndPaint)\n",
                    render - sleep1, backBuffer, blit, frameWork - (render - sleep1) - backBuffer - blit);

        // Where the re-render's time goes.
        keyboard->SetKeyboardCtrlMode(99);
        const double copyOnly = ReRender(keyboard, 50);
        keyboard->SetKeyboardCtrlMode(Pelk::KeyboardCtrl::kModeNone);
        const double withNames = ReRender(keyboard, 50);
        for (const LayoutKey& key : layout.keys) keyboard->SetKeyDesc(key.code, L"");
        const double withoutNames = ReRender(keyboard, 50);
        for (const LayoutKey& key : layout.keys) keyboard->SetKeyDesc(key.code, key.name.c_str());
        const double labelled = withNames - sleep1;
        std::printf("labelled mode (100) re-render: %.2f ms without the Sleep(1), goal <= %.1f ms (%s); "
                    "%.1f BitBlts; %.2f ms of it the 104 names\n",
                    labelled, kLabelledGoalMs, labelled <= kLabelledGoalMs ? "met" : "not met", labelled / blit,
                    withNames - withoutNames);
        keyboard->SetKeyboardCtrlMode(Pelk::KeyboardCtrl::kModeMusic);
        keyboard->ClearItem();
        const double pictureOnly = ReRender(keyboard, 50);
        std::printf("of the re-render: %.2f ms the wait and the copies (a mode that draws nothing), "
                    "%.2f ms the picture, %.2f ms the 104 outlines\n",
                    copyOnly, pictureOnly - copyOnly, render - pictureOnly);
        for (const LayoutKey& key : layout.keys) {
            keyboard->AddKeyItem(key.name.c_str(), key.name.c_str(), key.code, key.rect, L"");
        }

        // The UI thread while the shown window previews light.
        std::vector<unsigned char> frames(layout.keys.size() * kLightFrames);
        for (size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<unsigned char>((i * 37) & 0xFF);
        keyboard->SetLightModeData(frames.data(), static_cast<int>(frames.size()));
        keyboard->SetLightSpeed(4);
        keyboard->SetKeyboardCtrlMode(Pelk::KeyboardCtrl::kModeLight);
        keyboard->SetRunTimer(1);
        dialog.SetMTimer(10);
        const double lightShare = ShareOfCore(kShareMs);
        std::printf("UI thread's share of a core, mode 102 stepping a frame each 10 ms tick, %lu s: %.1f %%, "
                    "goal <= %.0f %% (%s)\n",
                    static_cast<unsigned long>(kShareMs / 1000), lightShare, kShareGoal,
                    lightShare <= kShareGoal ? "met" : "not met");
        keyboard->SetKeyboardCtrlMode(Pelk::KeyboardCtrl::kModeMusic);
        std::atomic<bool> stop{false};
        std::thread worker([&] {
            // The worker's idle pass: recolour, one repaint, 16 ms pause.
            for (int frame = 0; !stop; ++frame) {
                for (const LayoutKey& key : layout.keys) {
                    keyboard->SetKeyColor(key.code, RGB((frame * 7) & 0xFF, key.code & 0xFF, 255 - (frame & 0xFF)));
                }
                keyboard->UpdateControl(1, 0);
                Sleep(16);
            }
        });
        const double musicShare = ShareOfCore(kShareMs);
        stop = true;
        worker.join();
        std::printf("UI thread's share of a core, mode 104 recoloured by a worker every 16 ms, %lu s: %.1f %%, "
                    "goal <= %.0f %% (%s)\n",
                    static_cast<unsigned long>(kShareMs / 1000), musicShare, kShareGoal,
                    musicShare <= kShareGoal ? "met" : "not met");
        keyboard->SetRunTimer(0);
        dialog.DestroyWindow();
        Pump();
    }
    timeEndPeriod(1);
    OleUninitialize();
    Gdiplus::GdiplusShutdown(token);
    return 0;
}
