#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "PelkApi.h"

namespace Pelk {

// A drawing made once with GDI+ on a transparent canvas and kept as its
// premultiplied pixels, to be laid over a frame's pixels in integers as
// often as the frame is composed. What the drawing leaves fully opaque is
// copied, what it leaves transparent is skipped, the rest is blended (source
// over), so laying it over a surface gives what the drawing itself would
// have drawn there, to a rounding.
//
// Not thread-safe: its owner keeps it under the lock that guards what it
// was drawn from.
class PELK_API KeptImage {
public:
    using Drawing = std::function<void(Gdiplus::Graphics& graphics)>;

    KeptImage() = default;

    // A width x height canvas, transparent, drawn on by drawing with the
    // text hint and smoothing mode given (those the frame would draw with).
    static KeptImage Draw(int width, int height, Gdiplus::TextRenderingHint hint,
                          Gdiplus::SmoothingMode smoothing, const Drawing& drawing);
    // The premultiplied pixels such a canvas holds afterwards, top row first.
    static std::vector<uint32_t> DrawPixels(int width, int height, Gdiplus::TextRenderingHint hint,
                                            Gdiplus::SmoothingMode smoothing, const Drawing& drawing);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool IsEmpty() const { return m_runs.empty(); }

    // Over the top-down premultiplied surface (width x height pixels) with
    // its top-left corner at (x, y); what falls outside is left out.
    void Over(uint32_t* surface, int width, int height, int x, int y) const;

private:
    // A stretch of one row whose pixels are all opaque or all partly so.
    struct Run {
        int y;
        int x;
        int length;
        bool opaque;
    };

    void FindRuns();

    int m_width = 0;
    int m_height = 0;
    std::vector<uint32_t> m_pixels;
    std::vector<Run> m_runs;
};

} // namespace Pelk
