/*
 * Ties a real window and a paint manager to one object. The constructor creates the window and
 * hands it to the manager; Procedure finds the object through the window's user data, which is set
 * at WM_NCCREATE and cleared at WM_NCDESTROY, and messages outside that span get default handling.
 * The pump methods drive everything from the test and must run on the thread that created the
 * window, since they empty that thread's queue.
 */
#include "InputTestWindow.h"

#include <windowsx.h>

#include "CIDropTarget.h"

namespace {

constexpr wchar_t kClassName[] = L"PelkInputTestWindow";

// A drop target that only checks whether a window is free to register.
class ProbeDropTarget : public Pelk::CIDropTarget {
public:
    ProbeDropTarget() { KeepAliveAtZero(); }
    bool OnDrop(FORMATETC*, STGMEDIUM&, DWORD*) override { return true; }
};

} // namespace

InputTestWindow::InputTestWindow(int x, int y, int width, int height) {
    // The class is registered once per process, by the first window; later ones reuse it.
    static const ATOM registered = [] {
        WNDCLASSEXW windowClass{sizeof(windowClass)};
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = &InputTestWindow::Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kClassName;
        return RegisterClassExW(&windowClass);
    }();
    (void)registered;
    m_window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kClassName, L"Pelk input test", WS_POPUP,
                               x, y, width, height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    m_manager.EnableWndDrag(0);
    m_manager.Init(m_window, nullptr);
    ShowWindow(m_window, SW_SHOW);
    UpdateWindow(m_window);
    Activate();
}

InputTestWindow::~InputTestWindow() {
    // Destroying the window sends messages that still reach the manager, so this comes before
    // DestroyData.
    Destroy();
    m_manager.DestroyData();
    for (HBITMAP picture : m_pictures) DeleteObject(picture);
}

POINT InputTestWindow::Screen(int x, int y) const {
    POINT point{x, y};
    ClientToScreen(m_window, &point);
    return point;
}

Pelk::MControl* InputTestWindow::Create(const wchar_t* className, UINT id, CRect rect, int visible,
                                        int enabled) {
    return m_manager.CreateControl(this, className, id, rect, L"", visible, enabled);
}

void InputTestWindow::Activate() {
    SetForegroundWindow(m_window);
    SetActiveWindow(m_window);
    SetFocus(m_window);
    Pump();
}

void InputTestWindow::Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        // Once m_window is null, thread messages, whose hwnd is null too, would match it without
        // the second test.
        if (message.hwnd == m_window && m_window && m_manager.PreTranslateMessage(&message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void InputTestWindow::PumpFor(DWORD milliseconds) {
    const ULONGLONG end = GetTickCount64() + milliseconds;
    do {
        Pump();
        Sleep(5);
    } while (GetTickCount64() < end);
    // Picks up what arrived during the last sleep.
    Pump();
}

bool InputTestWindow::PumpUntil(const std::function<bool()>& done, DWORD timeoutMilliseconds) {
    const ULONGLONG end = GetTickCount64() + timeoutMilliseconds;
    for (;;) {
        Pump();
        // Asked before the clock, so a timeout of 0 still checks once and a condition met at the
        // deadline counts.
        if (done()) return true;
        if (GetTickCount64() >= end) return false;
        Sleep(5);
    }
}

void InputTestWindow::Destroy() {
    if (m_window && IsWindow(m_window)) DestroyWindow(m_window);
    m_window = nullptr;
}

LRESULT InputTestWindow::OnControlUpdate(CRect rect, int flag, Pelk::MControl* control) {
    return m_manager.OnControlUpdate(rect, flag, control);
}

LRESULT CALLBACK InputTestWindow::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<InputTestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The probe is a local variable, so releasing its last reference must not delete it.
        ProbeDropTarget probe;
        // Registration fails while another target is still registered for the window, which is
        // what this detects.
        self->m_freeAtNcDestroy = RegisterDragDrop(window, &probe) == S_OK;
        if (self->m_freeAtNcDestroy) RevokeDragDrop(window);
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    return self->HandleMessage(window, message, wParam, lParam);
}

// Takes the handle as a parameter because m_window is still null for messages sent during
// CreateWindowExW.
LRESULT InputTestWindow::HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        // Reports the background as erased, so the default procedure does not fill it before
        // painting.
        return 1;
    case STM_SETIMAGE:
        if (wParam == IMAGE_BITMAP && lParam) m_pictures.push_back(reinterpret_cast<HBITMAP>(lParam));
        return 0;
    case WM_LBUTTONUP:
        // These macros keep the sign: with the mouse captured, a release left of the window has a
        // negative x.
        m_leftReleases.emplace_back(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        break;
    case WM_NCLBUTTONDOWN:
        if (wParam == HTCAPTION) {
            ++m_captionPresses;
            // The default procedure would enter a modal move loop here and hold up Pump until the
            // move ends.
            if (!m_allowSystemMove) return 0;
        }
        break;
    default:
        break;
    }
    // Messages sent during creation come before Init and skip the manager.
    if (m_manager.IsInitialised()) {
        if (LRESULT result = m_manager.OnWindowMessage(message, wParam, lParam)) {
            return message == WM_PAINT ? 0 : result;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
