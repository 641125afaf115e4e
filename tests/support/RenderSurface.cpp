/*
 * Keeps a DIB section selected into a memory DC, so GDI can draw on pixels that are also reachable
 * through a pointer. Pixel access flushes GDI first, because batched drawing may not have reached
 * the memory yet. The destructor puts the old bitmap back before deleting, as GDI does not delete
 * a bitmap still selected into a DC.
 */
#include "RenderSurface.h"

RenderSurface::RenderSurface(int width, int height, uint32_t fill) : width_(width), height_(height) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down: row 0 is the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    pixels_ = static_cast<uint32_t*>(bits);
    previous_ = SelectObject(dc_, bitmap_);
    Fill(fill);
}

RenderSurface::~RenderSurface() {
    if (previous_) SelectObject(dc_, previous_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
}

uint32_t RenderSurface::Pixel(int x, int y) const {
    GdiFlush();
    // 32-bit rows have no padding, so with width 10 the point (3, 2) is index 23.
    if (!pixels_ || x < 0 || y < 0 || x >= width_ || y >= height_) return 0xDEADBEEF;
    return pixels_[y * width_ + x];
}

void RenderSurface::SetPixel(int x, int y, uint32_t argb) {
    GdiFlush();
    if (pixels_ && x >= 0 && y >= 0 && x < width_ && y < height_) pixels_[y * width_ + x] = argb;
}

void RenderSurface::Fill(uint32_t argb) {
    GdiFlush();
    if (!pixels_) return;
    for (int i = 0; i < width_ * height_; ++i) pixels_[i] = argb;
}

void RenderSurface::Deselect() {
    if (previous_) SelectObject(dc_, previous_);
}

void RenderSurface::Reselect() { previous_ = SelectObject(dc_, bitmap_); }
