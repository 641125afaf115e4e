#pragma once

#include <windows.h>

namespace Pelk {

// A memory DC holding a 32-bit DIB section whose pixels the code may read and
// write directly (rows bottom-up, 0x00RRGGBB plus alpha in the high byte).
// Everything it creates is released when it goes out of scope.
class MemoryCanvas {
public:
    MemoryCanvas(HDC reference, int width, int height);
    ~MemoryCanvas();
    MemoryCanvas(const MemoryCanvas&) = delete;
    MemoryCanvas& operator=(const MemoryCanvas&) = delete;

    bool IsValid() const { return pixels_ != nullptr; }
    HDC Dc() const { return dc_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // Flushes GDI's batch first, so the pixels show what was drawn so far.
    DWORD* Pixels() const;
    int PixelCount() const { return width_ * height_; }

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    DWORD* pixels_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

} // namespace Pelk
