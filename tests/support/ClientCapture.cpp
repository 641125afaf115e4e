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

std::vector<DWORD> CaptureClient(HWND window) {
    UpdateWindow(window);
    pump();
    // The X server shows what Wine drew a moment later.
    GdiFlush();
    Sleep(30);
    pump();
    RECT client{};
    GetClientRect(window, &client);
    const int width = client.right;
    const int height = client.bottom;
    const bool layered = (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
    POINT origin{0, 0};
    if (layered) ClientToScreen(window, &origin);
    HDC screen = GetDC(layered ? nullptr : window);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    std::vector<DWORD> pixels;
    if (bitmap && bits) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY);
        GdiFlush();
        pixels.assign(static_cast<const DWORD*>(bits), static_cast<const DWORD*>(bits) + width * height);
        for (DWORD& pixel : pixels) pixel &= 0x00FFFFFF;
        SelectObject(memory, previous);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(layered ? nullptr : window, screen);
    return pixels;
}

DWORD ClientPixel(HWND window, int x, int y) {
    RECT client{};
    GetClientRect(window, &client);
    const std::vector<DWORD> pixels = CaptureClient(window);
    if (x < 0 || y < 0 || x >= client.right || y >= client.bottom || pixels.empty()) return 0xFFFFFFFF;
    return pixels[static_cast<size_t>(y) * client.right + x];
}
