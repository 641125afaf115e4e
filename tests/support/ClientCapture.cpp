/*
 * Reads window pixels back as a row-by-row array of 0x00RRGGBB values. ClientPixel picks one value
 * from CaptureClient, which lets pending painting finish, chooses a device context and has
 * ReadDCPixels copy the area.
 */
#include "ClientCapture.h"

namespace {

void pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

} // namespace

std::vector<DWORD> ReadDCPixels(HDC source, const RECT& area) {
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    std::vector<DWORD> pixels;
    if (!source || width <= 0 || height <= 0) return pixels;
    HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, so index 0 is the top left pixel.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, source, area.left, area.top, SRCCOPY);
        // GDI may batch the BitBlt; it has to be complete before the bits are read directly.
        GdiFlush();
        const auto* first = static_cast<const DWORD*>(bits);
        pixels.assign(first, first + static_cast<size_t>(width) * height);
        for (DWORD& pixel : pixels) pixel &= 0x00FFFFFF;
        // A bitmap cannot be deleted while it is selected into a device context.
        SelectObject(memory, previous);
    }
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(memory);
    return pixels;
}

std::vector<DWORD> CaptureClient(HWND window) {
    UpdateWindow(window);
    pump();
    // The X server shows what Wine drew a moment later.
    GdiFlush();
    Sleep(30);
    pump();
    RECT client{};
    GetClientRect(window, &client);
    const bool layered = (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
    POINT origin{0, 0};
    // A layered window is read from the screen, so its client corner is needed in screen
    // coordinates: a corner at (100, 50) with a 200 by 30 client gives the area 100, 50, 300, 80.
    if (layered) ClientToScreen(window, &origin);
    HDC source = GetDC(layered ? nullptr : window);
    std::vector<DWORD> pixels =
        ReadDCPixels(source, RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom});
    ReleaseDC(layered ? nullptr : window, source);
    return pixels;
}

DWORD ClientPixel(HWND window, int x, int y) {
    RECT client{};
    GetClientRect(window, &client);
    const std::vector<DWORD> pixels = CaptureClient(window);
    // Real pixels have a zero top byte, so 0xFFFFFFFF cannot be mistaken for a color.
    if (x < 0 || y < 0 || x >= client.right || y >= client.bottom || pixels.empty()) return 0xFFFFFFFF;
    return pixels[static_cast<size_t>(y) * client.right + x];
}
