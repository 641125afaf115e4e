#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <vector>

#include "KeptImage.h"
#include "PelkApi.h"

namespace Pelk {

// A shape or a text drawn once with GDI+ in opaque white and kept as the
// coverage of its pixels, to be laid over a frame's pixels in any colour in
// integers: tinted with the colour and blended (source over), it gives what
// drawing the shape in that colour would have drawn, to a rounding. Only
// the covered stretches of each row are kept, so an outline costs its
// outline's pixels, not its box's.
//
// Not thread-safe: its owner keeps it under the lock that guards what it
// was drawn from.
class PELK_API CoverageMask {
public:
    CoverageMask() = default;

    // drawing draws in 0xFFFFFFFF (a brush or pen of that colour) on a
    // transparent width x height canvas, with the hint and smoothing given.
    static CoverageMask Draw(int width, int height, Gdiplus::TextRenderingHint hint,
                             Gdiplus::SmoothingMode smoothing, const KeptImage::Drawing& drawing);

    // The coverage (the alpha) of the width x height box at (x, y) of a
    // premultiplied canvas drawn on in opaque white (stride pixels a row),
    // with the box's top-left corner as the mask's.
    static CoverageMask FromPixels(const uint32_t* pixels, int stride, int x, int y, int width, int height);

    bool IsEmpty() const { return m_runs.empty(); }

    // In colour (straight ARGB) over the top-down premultiplied surface
    // (width x height pixels), the canvas's top-left corner at (x, y);
    // what falls outside is left out.
    void Blend(uint32_t* surface, int width, int height, int x, int y, Gdiplus::ARGB colour) const;

private:
    struct Run {
        int y;
        int x;
        int length;
        size_t coverage; // where its coverage starts in m_coverage
        bool full;       // every pixel fully covered
    };

    std::vector<Run> m_runs;
    std::vector<uint8_t> m_coverage;
};

} // namespace Pelk
