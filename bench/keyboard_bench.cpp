// Light-preview frames of the keyboard picture on the full-size layout
// (layouts\QK720.xml, 104 keys, with the picture the build draws from the
// same key rectangles), in a 1280 x 720 window as the lighting page shows
// it. One frame is what the worker does in its idle pass: every key
// recoloured (SetKeyColor), one repaint request (UpdateControl), and then
// the window's paint.
//
// Run by hand under Wine: bench/keyboard_bench.exe (from the program folder).
//
// Printed: the time per frame; the same without the two fixed waits (the
// paint manager's Sleep(15) after every painted WM_PAINT, and the picture's
// Sleep(1) before each re-render, both measured on this thread the same
// way); the picture's re-render alone; and Wine's GDI+ text drawing, timed
// apart as the labelled mode (100) with and without its 104 key names, as
// the outline modes draw no text. The goal is the frame without the waits
// well under the main window's 10 ms tick.
#include <windows.h>
#include <gdiplus.h>
#include <ole2.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "KeyboardCtrl.h"
#include "MDialog.h"
#include "MRender.h"
#include "Manager.h"
#include "XmlDocument.h"

namespace {

constexpr int kFrames = 200;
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
        std::printf("Sleep(1) takes %.2f ms, Sleep(15) %.2f ms on this thread\n", sleep1, sleep15);

        for (int frame = 0; frame < 5; ++frame) MusicFrame(dialog, layout, frame);
        double total = 0;
        for (int frame = 0; frame < kFrames; ++frame) total += MusicFrame(dialog, layout, frame);
        const double perFrame = total / kFrames;
        std::printf("light frame (104 keys recoloured, repaint, paint): %.2f ms\n", perFrame);
        std::printf("  without the paint's Sleep(15) and the Sleep(1): %.2f ms (the tick is 10 ms)\n",
                    perFrame - sleep15 - sleep1);

        const double render = ReRender(keyboard, 100);
        std::printf("picture re-render alone (mode 104): %.2f ms, %.2f ms without the Sleep(1)\n", render,
                    render - sleep1);

        // Where the re-render's time goes.
        keyboard->SetKeyboardCtrlMode(99);
        const double copyOnly = ReRender(keyboard, 50);
        keyboard->SetKeyboardCtrlMode(Pelk::KeyboardCtrl::kModeNone);
        const double withNames = ReRender(keyboard, 50);
        for (const LayoutKey& key : layout.keys) keyboard->SetKeyDesc(key.code, L"");
        const double withoutNames = ReRender(keyboard, 50);
        std::printf("Wine's GDI+ text, timed apart: mode 100 re-render %.2f ms with 104 names, %.2f ms "
                    "without: %.2f ms of text\n",
                    withNames, withoutNames, withNames - withoutNames);
        keyboard->SetKeyboardCtrlMode(Pelk::KeyboardCtrl::kModeMusic);
        keyboard->ClearItem();
        const double pictureOnly = ReRender(keyboard, 50);
        std::printf("of the re-render: %.2f ms the wait and the copies (a mode that draws nothing), "
                    "%.2f ms the picture, %.2f ms the 104 outlines\n",
                    copyOnly, pictureOnly - copyOnly, render - pictureOnly);
        dialog.DestroyWindow();
        Pump();
    }
    timeEndPeriod(1);
    OleUninitialize();
    Gdiplus::GdiplusShutdown(token);
    return 0;
}
