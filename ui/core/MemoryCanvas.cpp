/*
 * Selects a new 32-bit bitmap into a new memory DC; a failed step returns early with the pixel
 * pointer still null, which IsValid reports.
 */
#include "MemoryCanvas.h"

#include "MRender.h"

namespace Pelk {

MemoryCanvas::MemoryCanvas(HDC reference, int width, int height) : m_width(width), m_height(height) {
    if (width <= 0 || height <= 0) return;
    m_dc = ::CreateCompatibleDC(reference);
    if (!m_dc) return;
    unsigned char* bits = nullptr;
    m_bitmap = MRender::CreateARGB32Bitmap(m_dc, width, height, &bits);
    if (!m_bitmap || !bits) return;
    m_previous = SelectObject(m_dc, m_bitmap);
    m_pixels = reinterpret_cast<DWORD*>(bits);
}

MemoryCanvas::~MemoryCanvas() {
    // GDI cannot delete a bitmap that is still selected, so the previous object goes back first.
    if (m_dc && m_previous) SelectObject(m_dc, m_previous);
    if (m_bitmap) DeleteObject(m_bitmap);
    if (m_dc) DeleteDC(m_dc);
}

DWORD* MemoryCanvas::Pixels() const {
    GdiFlush();
    return m_pixels;
}

} // namespace Pelk
