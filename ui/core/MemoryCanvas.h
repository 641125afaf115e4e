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

    bool IsValid() const { return m_pixels != nullptr; }
    HDC Dc() const { return m_dc; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    // Flushes GDI's batch first, so the pixels show what was drawn so far.
    DWORD* Pixels() const;
    int PixelCount() const { return m_width * m_height; }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
    DWORD* m_pixels = nullptr;
    int m_width = 0;
    int m_height = 0;
};

} // namespace Pelk
