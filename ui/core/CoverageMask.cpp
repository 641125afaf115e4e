/*
 * Turns a white drawing into runs of nonzero alpha and lays those runs over a surface in a chosen
 * colour. Draw renders through KeptImage and passes the pixels to FromPixels, which copies their
 * alpha into one array that the runs index. Blend clips a run to the surface and reads that array,
 * so the source pixels need not outlive the mask.
 */
#include "CoverageMask.h"

#include <algorithm>

#include "PixelBlend.h"

namespace Pelk {

CoverageMask CoverageMask::Draw(int width, int height, Gdiplus::TextRenderingHint hint,
                                Gdiplus::SmoothingMode smoothing, const KeptImage::Drawing& drawing) {
    const std::vector<uint32_t> pixels = KeptImage::DrawPixels(width, height, hint, smoothing, drawing);
    if (pixels.empty()) return CoverageMask();
    return FromPixels(pixels.data(), width, 0, 0, width, height);
}

CoverageMask CoverageMask::FromPixels(const uint32_t* pixels, int stride, int left, int top, int width,
                                      int height) {
    CoverageMask mask;
    if (!pixels) return mask;
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = pixels + static_cast<size_t>(top + y) * stride + left;
        int x = 0;
        while (x < width) {
            if ((row[x] >> 24) == 0) {
                ++x;
                continue;
            }
            // The run keeps an index rather than a pointer, because m_coverage may reallocate as
            // it grows.
            Run run{y, x, 0, mask.m_coverage.size(), true};
            while (x < width && (row[x] >> 24) != 0) {
                const uint8_t coverage = static_cast<uint8_t>(row[x] >> 24);
                run.full = run.full && coverage == 255;
                mask.m_coverage.push_back(coverage);
                ++x;
            }
            run.length = x - run.x;
            mask.m_runs.push_back(run);
        }
    }
    return mask;
}

void CoverageMask::Blend(uint32_t* surface, int width, int height, int x, int y, Gdiplus::ARGB colour) const {
    if (!surface || (colour >> 24) == 0) return;
    const uint32_t whole = PixelBlend::Tinted(colour, 255);
    for (const Run& run : m_runs) {
        const int row = y + run.y;
        if (row < 0 || row >= height) continue;
        const int from = std::max(x + run.x, 0);
        const int to = std::min(x + run.x + run.length, width);
        if (from >= to) continue;
        uint32_t* target = surface + static_cast<size_t>(row) * width + from;
        if (run.full) {
            if ((whole >> 24) == 255) {
                // Full coverage in an opaque colour hides what lies beneath, so the pixels are
                // overwritten without blending.
                std::fill(target, target + (to - from), whole);
            } else {
                for (int i = 0; i < to - from; ++i) target[i] = PixelBlend::Over(target[i], whole);
            }
            continue;
        }
        // A run cut off on the left skips the coverage of its hidden pixels. With x = -3, run.x =
        // 1 and length 5, from is 0 and reading starts 0 - (-2) = 2 entries into the run.
        const uint8_t* coverage = m_coverage.data() + run.coverage + (from - (x + run.x));
        for (int i = 0; i < to - from; ++i) {
            target[i] = PixelBlend::Over(target[i], PixelBlend::Tinted(colour, coverage[i]));
        }
    }
}

} // namespace Pelk
