/*
 * Reads pixels from the screen and measures how far apart two colours are. Capture first
 * dispatches the calling thread's waiting messages, so its windows can paint before the read.
 */
#include "ScreenPixels.h"

#include "ClientCapture.h"

namespace ScreenPixels {

std::vector<DWORD> Capture(const RECT& rect) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    GdiFlush();
    Sleep(40);
    HDC screen = GetDC(nullptr);
    std::vector<DWORD> pixels = ReadDCPixels(screen, rect);
    ReleaseDC(nullptr, screen);
    return pixels;
}

std::vector<DWORD> CaptureWindow(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return Capture(rect);
}

int Distance2(DWORD a, DWORD b) {
    const int dr = static_cast<int>((a >> 16) & 0xFF) - static_cast<int>((b >> 16) & 0xFF);
    const int dg = static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF);
    const int db = static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF);
    // The largest result is 3 * 255 * 255 = 195075, for black against white; limits compared with
    // it must be squared too.
    return dr * dr + dg * dg + db * db;
}

} // namespace ScreenPixels
