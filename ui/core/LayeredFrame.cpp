/*
 * Builds a window's whole picture in memory and gives it to the system in one step. The
 * constructor stops at the first step that fails and leaves no graphics, so Present does nothing.
 * The destructor undoes the steps that were reached, in reverse.
 */
#include "LayeredFrame.h"

namespace Pelk {

LayeredFrame::LayeredFrame(HWND window) : m_window(window) {
    RECT client{};
    if (!::GetClientRect(window, &client)) return;
    m_width = client.right - client.left;
    m_height = client.bottom - client.top;
    m_paintDc = ::BeginPaint(window, &m_paint);
    m_windowDc = ::GetDC(window);
    if (!m_windowDc || m_width <= 0 || m_height <= 0) return;
    m_canvas = std::make_unique<MemoryCanvas>(m_windowDc, m_width, m_height);
    if (!m_canvas->IsValid()) return;
    m_savedState = ::SaveDC(m_canvas->Dc());
    ::SetBkMode(m_canvas->Dc(), TRANSPARENT);
    m_graphics = std::make_unique<Gdiplus::Graphics>(m_canvas->Dc());
}

LayeredFrame::~LayeredFrame() {
    m_graphics.reset();
    if (m_canvas && m_savedState) ::RestoreDC(m_canvas->Dc(), m_savedState);
    m_canvas.reset();
    if (m_windowDc) ::ReleaseDC(m_window, m_windowDc);
    if (m_paintDc) ::EndPaint(m_window, &m_paint);
}

void LayeredFrame::Present() {
    if (!IsValid()) return;
    // GDI+ and GDI both batch their drawing, so both are flushed before the picture's bits are
    // read.
    m_graphics->Flush(Gdiplus::FlushIntentionSync);
    ::GdiFlush();
    const LONG_PTR exStyle = ::GetWindowLongPtrW(m_window, GWL_EXSTYLE);
    if (!(exStyle & WS_EX_LAYERED)) ::SetWindowLongPtrW(m_window, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    HDC screen = ::GetDC(nullptr);
    SIZE size{m_width, m_height};
    POINT source{0, 0};
    // A constant alpha of 255 leaves the per-pixel alpha alone to decide.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::UpdateLayeredWindow(m_window, screen, nullptr, &size, m_canvas->Dc(), &source, 0, &blend, ULW_ALPHA);
    ::ReleaseDC(nullptr, screen);
}

} // namespace Pelk
