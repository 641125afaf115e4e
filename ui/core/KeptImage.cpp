/*
 * Draws an image once with GDI+ and afterwards copies or blends it onto surfaces without GDI+.
 * Draw fills the pixel buffer through DrawPixels, and FindRuns then splits its rows into opaque
 * and translucent stretches, leaving out the transparent ones. Over depends on those runs, so they
 * must be found again if the pixels change.
 */
#include "KeptImage.h"

#include <algorithm>
#include <cstring>

#include "PixelBlend.h"

namespace Pelk {

std::vector<uint32_t> KeptImage::DrawPixels(int width, int height, Gdiplus::TextRenderingHint hint,
                                            Gdiplus::SmoothingMode smoothing, const Drawing& drawing) {
    if (width <= 0 || height <= 0) return {};
    // Zero is a transparent pixel. The bitmap below draws straight into this buffer without owning
    // it, so the vector is declared first in order to outlive it.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0u);
    // The pixel format the controls draw their caches in, so that the
    // drawing rasterises here as it would there.
    Gdiplus::Bitmap canvas(width, height, width * 4, PixelFormat32bppPARGB,
                           reinterpret_cast<BYTE*>(pixels.data()));
    {
        Gdiplus::Graphics graphics(&canvas);
        graphics.SetTextRenderingHint(hint);
        graphics.SetSmoothingMode(smoothing);
        if (drawing) drawing(graphics);
        // Waits until GDI+ has finished drawing, since the caller reads the buffer directly.
        graphics.Flush(Gdiplus::FlushIntentionSync);
    }
    return pixels;
}

KeptImage KeptImage::Draw(int width, int height, Gdiplus::TextRenderingHint hint,
                          Gdiplus::SmoothingMode smoothing, const Drawing& drawing) {
    KeptImage image;
    image.m_pixels = DrawPixels(width, height, hint, smoothing, drawing);
    // An empty result keeps no size and no runs, so Over draws nothing for it.
    if (image.m_pixels.empty()) return image;
    image.m_width = width;
    image.m_height = height;
    image.FindRuns();
    return image;
}

void KeptImage::FindRuns() {
    for (int y = 0; y < m_height; ++y) {
        const uint32_t* row = m_pixels.data() + static_cast<size_t>(y) * m_width;
        int x = 0;
        while (x < m_width) {
            const uint32_t alpha = row[x] >> 24;
            if (alpha == 0) {
                ++x;
                continue;
            }
            const bool opaque = alpha == 255;
            int end = x + 1;
            while (end < m_width) {
                const uint32_t next = row[end] >> 24;
                // A run ends at a transparent pixel or where opaque and translucent meet. Alphas
                // 0, 255, 255, 128, 64, 0 give an opaque run at 1 and a translucent one at 3, both
                // of length 2.
                if (next == 0 || (next == 255) != opaque) break;
                ++end;
            }
            m_runs.push_back({y, x, end - x, opaque});
            x = end;
        }
    }
}

void KeptImage::Over(uint32_t* surface, int width, int height, int x, int y) const {
    if (!surface) return;
    for (const Run& run : m_runs) {
        const int row = y + run.y;
        if (row < 0 || row >= height) continue;
        const int from = std::max(x + run.x, 0);
        const int to = std::min(x + run.x + run.length, width);
        if (from >= to) continue;
        // from - x is the column within the image, so a clipped run starts at its first visible
        // pixel: with x = -3 and from = 0, that is column 3.
        const uint32_t* source = m_pixels.data() + static_cast<size_t>(run.y) * m_width + (from - x);
        uint32_t* target = surface + static_cast<size_t>(row) * width + from;
        if (run.opaque) {
            std::memcpy(target, source, static_cast<size_t>(to - from) * sizeof(uint32_t));
            continue;
        }
        for (int i = 0; i < to - from; ++i) target[i] = PixelBlend::Over(target[i], source[i]);
    }
}

} // namespace Pelk
