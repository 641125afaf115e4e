// A dialog of 300 skinned push buttons (the library's MButton: four state
// slices, nine-grid skin, centred title) in ten panels, as the main
// window's tab pages hold them: the first full paint, a hover repaint of one
// button (another slice of its kept state image shown) and a re-render of
// it (a new title: every slice drawn anew), each against one BitBlt of that
// button's rectangle, where each one's time goes, and the GDI and window
// handles over 1,000 hover repaints.
//
// Run by hand under Wine: bench/dialog_bench.exe (from the program folder).
//
// The paint manager sleeps 15 ms after every painted WM_PAINT to bound the
// paint rate. The figures "without the sleep" subtract a Sleep(15) measured
// on the same thread the same way, averaged over as many calls.
//
// GetGuiResources answers 0 under Wine, so the handles are counted another
// way: GDI objects by asking GetObjectType of every 16-bit handle index
// (Wine accepts an index without its generation bits, as Windows does for
// 16-bit handles), windows by walking the thread's top-level windows and
// their children.
#include <windows.h>
#include <gdiplus.h>
#include <ole2.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "ControlFactory.h"
#include "MControlFont.h"
#include "MDialog.h"
#include "MButton.h"
#include "MPanel.h"
#include "MRender.h"
#include "Manager.h"

namespace {

constexpr int kPanels = 10;
constexpr int kPerPanel = 30;
constexpr int kRepaints = 1000;
constexpr int kRenders = 200;
constexpr double kHoverGoalMs = 1.5;
constexpr int kButtonWidth = 120;
constexpr int kButtonHeight = 32;
constexpr int kFrames = 4;
constexpr wchar_t kSkin[] = L"bench_dialog_button.png";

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

class BenchPanel : public Pelk::MPanel {
public:
    BenchPanel(Pelk::MObject* parent, UINT id, CRect rect, int visible) : MPanel(parent, id, rect, visible) {}
};

class BenchDialog : public Pelk::MDialog {
public:
    std::vector<Pelk::MButton*> buttons;

    void InitUI(CRect) override {
        for (int p = 0; p < kPanels; ++p) {
            const int left = (p % 5) * 250 + 10;
            const int top = (p / 5) * 350 + 10;
            auto* panel = static_cast<BenchPanel*>(
                CreateControl(L"MTabLayout", 100 + p, CRect(left, top, left + 250, top + 340), L"", 1, 1));
            for (int b = 0; b < kPerPanel; ++b) {
                const int x = left + (b % 2) * (kButtonWidth + 4);
                const int y = top + (b / 2) * (kButtonHeight - 10);
                wchar_t title[16];
                swprintf(title, 16, L"Key %d", p * kPerPanel + b);
                auto* button = dynamic_cast<Pelk::MButton*>(panel->CreateControl(
                    L"MButton", 1000 + p * kPerPanel + b, CRect(x, y, x + kButtonWidth, y + kButtonHeight), title,
                    1, 1));
                if (!button) continue;
                button->SetImage(kSkin, kFrames);
                buttons.push_back(button);
            }
        }
    }
};

bool EncoderFor(const wchar_t* mime, CLSID& clsid) {
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    std::vector<BYTE> buffer(size);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, size, encoders);
    for (UINT i = 0; i < count; ++i) {
        if (wcscmp(encoders[i].MimeType, mime) == 0) {
            clsid = encoders[i].Clsid;
            return true;
        }
    }
    return false;
}

// A 4-frame button strip with rounded corners and per-pixel alpha.
bool WriteSkin() {
    Gdiplus::Bitmap strip(kButtonWidth * kFrames, kButtonHeight, PixelFormat32bppARGB);
    Gdiplus::Graphics graphics(&strip);
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
    const Gdiplus::ARGB fills[kFrames] = {0xFF2A3140, 0xFF10A8FD, 0xFF0C7FC0, 0xFF3A404C};
    for (int frame = 0; frame < kFrames; ++frame) {
        Gdiplus::SolidBrush brush{Gdiplus::Color(fills[frame])};
        Gdiplus::GraphicsPath path;
        const float x = static_cast<float>(frame * kButtonWidth);
        path.AddArc(x, 0.0f, 12.0f, 12.0f, 180, 90);
        path.AddArc(x + kButtonWidth - 13, 0.0f, 12.0f, 12.0f, 270, 90);
        path.AddArc(x + kButtonWidth - 13, kButtonHeight - 13.0f, 12.0f, 12.0f, 0, 90);
        path.AddArc(x, kButtonHeight - 13.0f, 12.0f, 12.0f, 90, 90);
        path.CloseFigure();
        graphics.FillPath(&brush, &path);
    }
    CLSID png;
    if (!EncoderFor(L"image/png", png)) return false;
    const CString path = Pelk::GetSkinPath() + kSkin;
    return strip.Save(path.GetString(), &png, nullptr) == Gdiplus::Ok;
}

int CountGdiObjects() {
    int count = 0;
    for (UINT_PTR index = 1; index <= 0xFFFF; ++index) {
        if (GetObjectType(reinterpret_cast<HGDIOBJ>(index)) != 0) ++count;
    }
    return count;
}

BOOL CALLBACK CountChild(HWND, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND window, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    EnumChildWindows(window, &CountChild, count);
    return TRUE;
}

int CountWindows() {
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), &CountTopLevel, reinterpret_cast<LPARAM>(&count));
    return count;
}

void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The button's own re-render (cache stale, four slices) into a surface.
double ReRender(Pelk::MButton& button, int calls) {
    HDC screen = GetDC(nullptr);
    unsigned char* bits = nullptr;
    HBITMAP surface = Pelk::MRender::CreateARGB32Bitmap(screen, 1280, 720, &bits);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ previous = SelectObject(dc, surface);
    double total = 0;
    for (int i = 0; i < calls; ++i) {
        button.SetUpdate(0, 0);
        const double start = Now();
        button.DrawControl(dc, button.GetRect());
        GdiFlush();
        total += Now() - start;
    }
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(surface);
    ReleaseDC(nullptr, screen);
    return total / calls;
}

double MeasureSleep(int calls) {
    const double start = Now();
    for (int i = 0; i < calls; ++i) Sleep(15);
    return (Now() - start) / calls;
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

    if (!WriteSkin()) {
        std::printf("could not write the skin strip\n");
        return 1;
    }
    Pelk::ControlFactory::Register(L"MTabLayout", Pelk::ConstructorForm::Visible,
                                   &Pelk::MakeControl<BenchPanel, Pelk::ConstructorForm::Visible>);

    {
        BenchDialog dialog;
        dialog.Create(nullptr, L"dialog bench", WS_POPUP, 0, CRect(20, 20, 1300, 740));
        dialog.EnableWndDrag(0);
        std::printf("controls: %zu skinned buttons in %d panels\n", dialog.buttons.size(), kPanels);
        ShowWindow(dialog.GetSafeHwnd(), SW_SHOWNOACTIVATE);
        Pump();
        const double sleep = MeasureSleep(50);

        // First full paint: every control draws its cached image.
        InvalidateRect(dialog.GetSafeHwnd(), nullptr, FALSE);
        double start = Now();
        UpdateWindow(dialog.GetSafeHwnd());
        GdiFlush();
        const double first = Now() - start;
        std::printf("first full paint: %.2f ms (%.2f ms without the sleep)\n", first, first - sleep);

        // The same again: only the cached images are copied.
        InvalidateRect(dialog.GetSafeHwnd(), nullptr, FALSE);
        start = Now();
        UpdateWindow(dialog.GetSafeHwnd());
        GdiFlush();
        const double cached = Now() - start;
        std::printf("full repaint from cached images: %.2f ms (%.2f ms without the sleep)\n", cached,
                    cached - sleep);

        Pelk::MButton* hovered = dialog.buttons[dialog.buttons.size() / 2];
        const CRect rect = hovered->GetRect();
        const CPoint inside(rect.left + 5, rect.top + 5);
        const CPoint outside(rect.left - 50, rect.top - 50);
        const int gdiBefore = CountGdiObjects();
        const int windowsBefore = CountWindows();
        // The pointer on and off the button: its handler shows the hover
        // slice or the normal one (a repaint, no re-render).
        start = Now();
        for (int i = 0; i < kRepaints; ++i) {
            hovered->OnControlMouseMove(0, i % 2 == 0 ? inside : outside);
            UpdateWindow(dialog.GetSafeHwnd());
        }
        GdiFlush();
        const double hover = (Now() - start) / kRepaints;
        const int gdiAfter = CountGdiObjects();
        const int windowsAfter = CountWindows();
        // A new title: the button's cache is stale and all four slices are
        // drawn anew.
        start = Now();
        for (int i = 0; i < kRenders; ++i) {
            hovered->SetTitle(i % 2 == 0 ? L"Key one" : L"Key two");
            UpdateWindow(dialog.GetSafeHwnd());
        }
        GdiFlush();
        const double rerender = (Now() - start) / kRenders;
        // The button's own re-render into a surface, apart from the paint.
        const double drawOnly = ReRender(*hovered, kRenders);

        HDC windowDC = GetDC(dialog.GetSafeHwnd());
        HDC memory = CreateCompatibleDC(windowDC);
        HBITMAP bitmap = CreateCompatibleBitmap(windowDC, rect.Width(), rect.Height());
        HGDIOBJ previous = SelectObject(memory, bitmap);
        start = Now();
        for (int i = 0; i < kRepaints; ++i) {
            BitBlt(windowDC, rect.left, rect.top, rect.Width(), rect.Height(), memory, 0, 0, SRCCOPY);
        }
        GdiFlush();
        const double blit = (Now() - start) / kRepaints;
        SelectObject(memory, previous);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(dialog.GetSafeHwnd(), windowDC);

        const double hoverWork = hover - sleep;
        std::printf("one BitBlt of the button's rectangle: %.4f ms (this run's gauge)\n", blit);
        std::printf("hover repaint of one %dx%d button (another slice shown): %.3f ms, %.3f ms without the "
                    "sleep, goal <= %.1f ms (%s); %.0f BitBlts\n",
                    rect.Width(), rect.Height(), hover, hoverWork, kHoverGoalMs,
                    hoverWork <= kHoverGoalMs ? "met" : "not met", hoverWork / blit);
        std::printf("re-render of that button (new title, four slices drawn): %.3f ms without the sleep; "
                    "%.0f BitBlts; of it %.3f ms the button's own drawing\n",
                    rerender - sleep, (rerender - sleep) / blit, drawOnly);
        std::printf("Sleep(15) as measured: %.3f ms\n", sleep);
        std::printf("GDI objects: %d before, %d after %d hover repaints (%.2f per control)\n", gdiBefore, gdiAfter,
                    kRepaints, static_cast<double>(gdiAfter) / static_cast<double>(dialog.buttons.size()));
        std::printf("windows: %d before, %d after\n", windowsBefore, windowsAfter);
        std::printf("GetGuiResources (GDI, USER): %lu, %lu\n", GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS),
                    GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS));
        dialog.DestroyWindow();
    }
    DeleteFileW((Pelk::GetSkinPath() + kSkin).GetString());
    timeEndPeriod(1);
    OleUninitialize();
    Gdiplus::GdiplusShutdown(token);
    return 0;
}
