/*
 * Samples the screen up to 30 times a second on a worker thread and keeps the result as a grid of
 * colours. Each frame is stretched into a capture bitmap, reduced by GDI+ to 18 by 6 pixels and
 * stored in the cells, from which CopyCells takes a copy. GDI+ must already be started when frames
 * are captured. Start launches the thread unless one exists, and Stop or the destructor ends and
 * joins it.
 */
#include "ScreenLight.h"

#include <gdiplus.h>

#include <algorithm>
#include <chrono>
#include <memory>

namespace {

constexpr auto kIdleCheck = std::chrono::milliseconds(1000);
constexpr auto kCaptureInterval = std::chrono::microseconds(1000000 / 30);

// Red goes into the lowest byte, as in a COLORREF: red 255, green 128, blue 0 becomes 0x000080FF.
uint32_t ToCellColour(const Gdiplus::Color& colour) {
    return static_cast<uint32_t>(colour.GetR()) | static_cast<uint32_t>(colour.GetG()) << 8 |
           static_cast<uint32_t>(colour.GetB()) << 16;
}

// The desktop's device context and a memory context with the capture bitmap
// selected into it, all given back on destruction.
class DesktopCapture {
public:
    DesktopCapture() : desktop(GetDesktopWindow()), desktopDc(GetDC(desktop)) {
        if (!desktopDc)
            return;
        memoryDc = CreateCompatibleDC(desktopDc);
        if (!memoryDc)
            return;
        bitmap = ScreenLight::CreateCaptureDib(desktopDc);
        if (bitmap)
            previous = SelectObject(memoryDc, bitmap);
    }
    ~DesktopCapture() {
        // A bitmap must leave the context before it can be deleted; after CopyScreen that has
        // already happened and previous is null.
        if (previous)
            SelectObject(memoryDc, previous);
        if (bitmap)
            DeleteObject(bitmap);
        if (memoryDc)
            DeleteDC(memoryDc);
        if (desktopDc)
            ReleaseDC(desktop, desktopDc);
    }
    DesktopCapture(const DesktopCapture&) = delete;
    DesktopCapture& operator=(const DesktopCapture&) = delete;

    bool IsReady() const { return previous && previous != HGDI_ERROR; }

    // The whole screen scaled into the capture bitmap.
    void CopyScreen() {
        int width = GetSystemMetrics(SM_CXSCREEN);
        int height = GetSystemMetrics(SM_CYSCREEN);
        // The display mode gives physical pixels, whereas GetSystemMetrics may give scaled ones to
        // a process that is not DPI-aware; its values are the fallback.
        DEVMODEW mode = {};
        mode.dmSize = sizeof(mode);
        if (EnumDisplaySettingsExW(nullptr, ENUM_CURRENT_SETTINGS, &mode, 0)) {
            width = static_cast<int>(mode.dmPelsWidth);
            height = static_cast<int>(mode.dmPelsHeight);
        }
        // The default mode ANDs the pixels it drops together, which darkens
        // real screen content (text, fine patterns); HALFTONE averages them
        // and needs its brush origin set.
        SetStretchBltMode(memoryDc, HALFTONE);
        SetBrushOrgEx(memoryDc, 0, 0, nullptr);
        StretchBlt(memoryDc, 0, 0, ScreenLight::CaptureWidth, ScreenLight::CaptureHeight, desktopDc, 0, 0, width,
                   height, SRCCOPY);
        // GDI batches its calls; the flush gets the pixels into the bitmap before GDI+ reads them.
        GdiFlush();
        // GDI+ does not support a bitmap that is still selected into a DC.
        SelectObject(memoryDc, previous);
        previous = nullptr;
    }

    HBITMAP Bitmap() const { return bitmap; }

private:
    HWND desktop;
    HDC desktopDc;
    HDC memoryDc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
};

} // namespace

ScreenLight::ScreenLight() {
    for (auto& cell : cells)
        cell.store(0, std::memory_order_relaxed);
}

ScreenLight::~ScreenLight() {
    Stop();
}

void ScreenLight::Stop() {
    {
        // Changing the flag under wakeLock keeps the worker from missing the notification between
        // its test of the flag and its sleep.
        std::lock_guard<std::mutex> guard(wakeLock);
        running = false;
    }
    wake.notify_all();
    std::lock_guard<std::mutex> guard(startLock);
    if (thread.joinable())
        thread.join();
}

void ScreenLight::Start(int newColumns, int newRows) {
    columns = newColumns;
    rows = newRows;
    std::lock_guard<std::mutex> guard(startLock);
    // With a thread already there, a second call just changes the grid size.
    if (thread.joinable())
        return;
    running = true;
    thread = std::thread(&ScreenLight::Run, this);
}

void ScreenLight::Run() {
    while (running) {
        // While disabled, the flag is tested once a second, so enabling can take that long to
        // show.
        if (!enabled) {
            WaitFor(kIdleCheck);
            continue;
        }
        auto started = std::chrono::steady_clock::now();
        CaptureFrame();
        // The capture's own time is taken off the interval: after 10 ms about 23 ms remain, and
        // after 40 ms the pause is negative and WaitFor returns at once.
        WaitFor(kCaptureInterval - (std::chrono::steady_clock::now() - started));
    }
}

void ScreenLight::WaitFor(std::chrono::steady_clock::duration pause) {
    if (pause <= std::chrono::steady_clock::duration::zero())
        return;
    std::unique_lock<std::mutex> lock(wakeLock);
    wake.wait_for(lock, pause, [this] { return !running; });
}

HBITMAP ScreenLight::CreateCaptureDib(HDC dc) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = CaptureWidth;
    info.bmiHeader.biHeight = CaptureHeight;  // positive: bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = CaptureWidth * CaptureHeight;
    void* bits = nullptr;
    return CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

void ScreenLight::CaptureFrame() {
    uint32_t reduced[ReducedRows][ReducedColumns];
    {
        // The inner scope gives the screen's handles back before the cells are stored. An early
        // return leaves the previous colours and the capture count as they were.
        DesktopCapture capture;
        if (!capture.IsReady())
            return;
        capture.CopyScreen();
        if (!ReduceCapture(capture.Bitmap(), reduced))
            return;
    }
    StoreCells(reduced);
    ++captureCount;
}

bool ScreenLight::ReduceCapture(HBITMAP capture, uint32_t (&reduced)[ReducedRows][ReducedColumns]) {
    Gdiplus::Bitmap source(capture, nullptr);
    Gdiplus::Bitmap small(ReducedColumns, ReducedRows, PixelFormat32bppARGB);
    if (source.GetLastStatus() != Gdiplus::Ok || small.GetLastStatus() != Gdiplus::Ok)
        return false;
    {
        // The graphics object has to be gone before the pixels are read, so that its drawing is
        // complete and the bitmap is free.
        Gdiplus::Graphics graphics(&small);
        if (graphics.GetLastStatus() != Gdiplus::Ok ||
            graphics.DrawImage(&source, 0, 0, ReducedColumns, ReducedRows) != Gdiplus::Ok)
            return false;
    }
    for (int y = 0; y < ReducedRows; ++y) {
        for (int x = 0; x < ReducedColumns; ++x) {
            Gdiplus::Color colour;
            if (small.GetPixel(x, y, &colour) != Gdiplus::Ok)
                return false;
            reduced[y][x] = ToCellColour(colour);
        }
    }
    return true;
}

// Positions outside the 18 × 6 reduction repeat the colour stored last.
void ScreenLight::StoreCells(const uint32_t (&reduced)[ReducedRows][ReducedColumns]) {
    const int columnCount = std::min<int>(columns, MaxColumns);
    const int rowCount = std::min<int>(rows, MaxRows);
    std::lock_guard<std::mutex> guard(cellsLock);
    // Cells are filled column by column. With 20 columns and 8 rows, rows 6 and 7 repeat row 5 of
    // their own column, and columns 18 and 19 repeat row 5 of column 17.
    uint32_t last = 0;
    for (int column = 0; column < columnCount; ++column) {
        for (int row = 0; row < rowCount; ++row) {
            if (column < ReducedColumns && row < ReducedRows)
                last = reduced[row][column];
            cells[CellIndex(column, row)].store(last, std::memory_order_relaxed);
        }
    }
}

void ScreenLight::CopyCells(uint32_t (&copy)[CellCount]) const {
    // The lock, not the relaxed atomics, keeps a copy from mixing two frames.
    std::lock_guard<std::mutex> guard(cellsLock);
    for (int i = 0; i < CellCount; ++i)
        copy[i] = cells[i].load(std::memory_order_relaxed);
}
