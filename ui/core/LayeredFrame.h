#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <memory>

#include "MemoryCanvas.h"

namespace Pelk {

// One picture of a self-drawn layered window: opens the paint, gives a GDI+
// surface on a 32-bit ARGB memory picture of the client size, and hands the
// picture to the system with per-pixel alpha (Present). Everything it opens
// is closed when it goes out of scope. Drawing outside WM_PAINT is fine.
class LayeredFrame {
public:
    explicit LayeredFrame(HWND window);
    ~LayeredFrame();
    LayeredFrame(const LayeredFrame&) = delete;
    LayeredFrame& operator=(const LayeredFrame&) = delete;

    // False for a window of no size or when the picture cannot be made;
    // then there is nothing to draw on.
    bool IsValid() const { return m_graphics != nullptr; }
    Gdiplus::Graphics& Graphics() { return *m_graphics; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    // Marks the window layered and puts the picture on the screen where the
    // window is.
    void Present();

private:
    HWND m_window;
    PAINTSTRUCT m_paint{};
    HDC m_paintDc = nullptr;
    HDC m_windowDc = nullptr;
    int m_width = 0;
    int m_height = 0;
    std::unique_ptr<MemoryCanvas> m_canvas;
    int m_savedState = 0;
    std::unique_ptr<Gdiplus::Graphics> m_graphics;
};

} // namespace Pelk
