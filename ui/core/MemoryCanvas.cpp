#include "MemoryCanvas.h"

#include "MRender.h"

namespace Pelk {

MemoryCanvas::MemoryCanvas(HDC reference, int width, int height) : width_(width), height_(height) {
    if (width <= 0 || height <= 0) return;
    dc_ = ::CreateCompatibleDC(reference);
    if (!dc_) return;
    unsigned char* bits = nullptr;
    bitmap_ = MRender::CreateARGB32Bitmap(dc_, width, height, &bits);
    if (!bitmap_ || !bits) return;
    previous_ = SelectObject(dc_, bitmap_);
    pixels_ = reinterpret_cast<DWORD*>(bits);
}

MemoryCanvas::~MemoryCanvas() {
    if (dc_ && previous_) SelectObject(dc_, previous_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
}

DWORD* MemoryCanvas::Pixels() const {
    GdiFlush();
    return pixels_;
}

} // namespace Pelk
