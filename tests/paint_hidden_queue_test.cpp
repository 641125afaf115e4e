// Repaint requests from other threads wait for the window's next paint. A
// window hidden to the tray never paints: a worker that keeps asking for a
// minute must not make the wait grow, yet no request is lost, and a window
// that paints late holds at most one request per control.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "DesktopInputLock.h"
#include "PaintManager.h"
#include "ScopedControlClass.h"
#include "SolidControl.h"

namespace {

constexpr DWORD kMinute = 60 * 1000;
constexpr int kControls = 8;

// A window drawn by its own paint manager, hidden until a test shows it
// (under the shared desktop's lock).
class UnshownPaintWindow : public Pelk::MObject {
public:
    UnshownPaintWindow() {
        static const ATOM registered = [] {
            WNDCLASSEXW windowClass{sizeof(windowClass)};
            windowClass.lpfnWndProc = &UnshownPaintWindow::Procedure;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.lpszClassName = L"PelkUnshownPaintWindow";
            return RegisterClassExW(&windowClass);
        }();
        (void)registered;
        m_window = CreateWindowExW(0, L"PelkUnshownPaintWindow", L"", WS_POPUP, 0, 0, 200, 100,
                                   nullptr, nullptr, GetModuleHandleW(nullptr), this);
        m_manager.Init(m_window, nullptr);
    }
    ~UnshownPaintWindow() override {
        DestroyWindow(m_window);
        m_manager.DestroyData();
    }
    LRESULT OnControlUpdate(CRect rect, int flag, Pelk::MControl* control) override {
        return m_manager.OnControlUpdate(rect, flag, control);
    }
    void Pump() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    }
    HWND Handle() const { return m_window; }
    Pelk::PaintManager& Manager() { return m_manager; }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<UnshownPaintWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && self->m_manager.IsInitialised() && message != WM_NCDESTROY) {
            if (LRESULT result = self->m_manager.OnWindowMessage(message, wParam, lParam)) {
                return message == WM_PAINT ? 0 : result;
            }
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND m_window = nullptr;
    Pelk::PaintManager m_manager;
};

class PaintHiddenQueueTest : public testing::Test {
protected:
    void MakeControls() {
        for (int i = 0; i < kControls; ++i) {
            controls[i] = window.Manager().CreateControl(&window, L"CArea", i + 1,
                                                         CRect(i * 20, 0, i * 20 + 20, 50), nullptr, 1, 1);
            ASSERT_NE(nullptr, controls[i]);
        }
    }

    ScopedControlClass<SolidControl, Pelk::ConstructorForm::VisibleEnabled> solids{L"CArea"};
    UnshownPaintWindow window;
    Pelk::MControl* controls[kControls] = {};
};

} // namespace

TEST_F(PaintHiddenQueueTest, HiddenWindowKeepsItsQueueBoundedForAMinute) {
    MakeControls();
    std::atomic<bool> stop{false};
    std::atomic<long> requests{0};
    std::thread worker([&] {
        for (int i = 0; !stop; ++i) {
            controls[i % kControls]->UpdateControl(1, 0);
            ++requests;
            if (i % 64 == 0) Sleep(1);
        }
    });
    std::size_t most = 0;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kMinute) {
        window.Pump(); // a hidden window gets no WM_PAINT
        most = std::max(most, window.Manager().GetPendingUpdateCount());
        Sleep(50);
    }
    stop = true;
    worker.join();
    RecordProperty("requests", static_cast<int>(requests.load()));
    EXPECT_GT(requests.load(), 10000);
    EXPECT_LE(most, static_cast<std::size_t>(kControls));
    // Merged, not dropped: one request of every control waits for a paint.
    EXPECT_EQ(static_cast<std::size_t>(kControls), window.Manager().GetPendingUpdateCount());
    // Every control was marked stale: a later paint draws it anew.
    for (Pelk::MControl* control : controls) EXPECT_EQ(0, control->GetUpdate());

    // Shown again, the first paint applies them all.
    DesktopInputLock desktop;
    ShowWindow(window.Handle(), SW_SHOWNOACTIVATE);
    UpdateWindow(window.Handle());
    window.Pump();
    EXPECT_EQ(0u, window.Manager().GetPendingUpdateCount());
    for (Pelk::MControl* control : controls) EXPECT_EQ(1, control->GetUpdate());
    ShowWindow(window.Handle(), SW_HIDE);
}

TEST_F(PaintHiddenQueueTest, LatePaintHoldsOneRequestPerControl) {
    DesktopInputLock desktop; // shown for a moment on the shared desktop
    ShowWindow(window.Handle(), SW_SHOWNOACTIVATE);
    MakeControls();
    window.Pump();
    std::thread worker([&] {
        for (int i = 0; i < 5000; ++i) controls[i % 3]->UpdateControl(1, 0);
    });
    worker.join();
    EXPECT_EQ(3u, window.Manager().GetPendingUpdateCount());
    UpdateWindow(window.Handle());
    window.Pump();
    EXPECT_EQ(0u, window.Manager().GetPendingUpdateCount());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(1, controls[i]->GetUpdate()) << "control " << i << " was not redrawn";
    ShowWindow(window.Handle(), SW_HIDE);
}
