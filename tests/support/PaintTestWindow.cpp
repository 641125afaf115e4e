/*
 * Hosts library controls in a real popup window and reads back the pixels they paint. The
 * constructor registers the class, creates the window, attaches the manager and empties the
 * message queue; from then on Procedure offers messages to the manager first and to DefWindowProcW
 * second. Tests add controls with Create and read the result through CaptureClient or
 * PixelAfterPaint.
 */
#include "PaintTestWindow.h"

#include <vector>

#include "ClientCapture.h"
#include "Manager.h"

namespace {
constexpr wchar_t kClassName[] = L"PelkPaintTestWindow";
}

PaintTestWindow::PaintTestWindow(int width, int height, bool layered, int x, int y)
    : m_width(width), m_height(height) {
    // The static's initializer runs once per process, so later windows reuse the registered class.
    static const ATOM registered = [] {
        WNDCLASSEXW windowClass{sizeof(windowClass)};
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = &PaintTestWindow::Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kClassName;
        return RegisterClassExW(&windowClass);
    }();
    (void)registered;
    RECT frame{x, y, x + width, y + height};
    m_window = CreateWindowExW(layered ? WS_EX_LAYERED : 0, kClassName, L"Pelk paint test",
                               WS_POPUP, frame.left, frame.top, width, height, nullptr, nullptr,
                               GetModuleHandleW(nullptr), this);
    m_manager.SetLayeredWindow(layered ? 1 : 0);
    m_manager.EnableWndDrag(0);
    m_manager.Init(m_window, nullptr);
    ShowWindow(m_window, SW_SHOWNOACTIVATE);
    UpdateWindow(m_window);
    Pump();
}

PaintTestWindow::~PaintTestWindow() {
    // The window goes before the manager's data, because its destruction still sends messages
    // through the manager. IsWindow covers a window that was already destroyed.
    if (m_window && IsWindow(m_window)) DestroyWindow(m_window);
    m_manager.DestroyData();
}

Pelk::MControl* PaintTestWindow::Create(const wchar_t* className, UINT id, CRect rect,
                                        const wchar_t* title, int visible, int enabled) {
    return m_manager.CreateControl(this, className, id, rect, title, visible, enabled);
}

LRESULT PaintTestWindow::OnControlUpdate(CRect rect, int flag, Pelk::MControl* control) {
    return m_manager.OnControlUpdate(rect, flag, control);
}

void PaintTestWindow::Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void PaintTestWindow::CaptureClient(std::vector<DWORD>& pixels) {
    // The :: picks the free function; without it the name would find this member.
    pixels = ::CaptureClient(m_window);
}

COLORREF PaintTestWindow::PixelAfterPaint(int x, int y) {
    std::vector<DWORD> pixels;
    CaptureClient(pixels);
    // Pixels lie row by row: at width 200, x 5 and y 3 read index 605. Both coordinates must lie
    // inside the client area.
    return pixels[static_cast<size_t>(y) * m_width + x];
}

LRESULT CALLBACK PaintTestWindow::Procedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    // Keeps the object passed to CreateWindowExW; a message that comes before this one finds null
    // and gets default handling.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<PaintTestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Reports the background as erased, so the system fills nothing in before WM_PAINT.
    if (message == WM_ERASEBKGND) return 1;
    if (self && self->m_manager.IsInitialised() && message != WM_NCDESTROY) {
        // A non-zero result counts as handled, and WM_PAINT then answers 0 as Windows expects.
        // Zero falls through to the default handling.
        if (LRESULT result = self->m_manager.OnWindowMessage(message, wParam, lParam)) {
            return message == WM_PAINT ? 0 : result;
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
