/*
 * Draws one frame of an image into an area at (0, 0), in the way the stored mode selects.
 * ChangeMode and SetMargins store the settings; Draw checks the sizes once and then branches to a
 * private helper, to DrawStretched or to the nine-grid routines of MRender. Drawing leaves the
 * settings as they are, so one painter can serve many draws.
 */
#include "ShowModePainter.h"

#include <algorithm>

#include "MRender.h"

namespace Pelk {

// The corner counts only in nine-grid mode: there a change from 4 to 6 returns true, while in
// stretch mode the same change returns false and is not stored. Nothing is lost by that, since a
// later switch to nine-grid brings its own corner.
bool ShowModePainter::ChangeMode(enumShowMode newMode, int newCorner) {
    if (newMode == mode && (newMode != SHOW_MODE_NINE_GRID || newCorner == corner)) return false;
    corner = newCorner;
    mode = newMode;
    return true;
}

// Also switches the mode, whatever it was before. Unlike ChangeMode it does not report whether
// anything changed.
void ShowModePainter::SetMargins(int left, int top, int right, int bottom) {
    marginLeft = left;
    marginTop = top;
    marginRight = right;
    marginBottom = bottom;
    mode = SHOW_MODE_NINE_GRID_MID;
}

void ShowModePainter::DrawAligned(Gdiplus::Graphics& graphics, Gdiplus::Image* image, int fw,
                                  int fh, int width, int height, UINT horizontal,
                                  UINT vertical) const {
    // Works on a copy, so the painter's own alignment survives. Only the natural mode reads the
    // alignment; in the other modes the result equals that of Draw.
    ShowModePainter aligned = *this;
    aligned.alignment = horizontal;
    aligned.vAlignment = vertical;
    aligned.Draw(graphics, image, fw, fh, width, height);
}

void ShowModePainter::Draw(Gdiplus::Graphics& graphics, Gdiplus::Image* image, int fw, int fh,
                           int width, int height) const {
    // The helpers rely on this check: DrawTiled divides by fw and fh.
    if (!image || fw <= 0 || fh <= 0 || width <= 0 || height <= 0) return;
    const CRect whole(0, 0, width, height);
    switch (mode) {
    case SHOW_MODE_NATURAL:
        DrawNatural(graphics, image, fw, fh, width, height);
        break;
    case SHOW_MODE_TILE:
        DrawTiled(graphics, image, fw, fh, width, height);
        break;
    case SHOW_MODE_STRETCH:
        DrawStretched(graphics, image, whole, 0, 0, fw, fh);
        break;
    case SHOW_MODE_NINE_GRID:
        MRender::DrawImageFrame(graphics, image, whole, 0, 0, fw, fh, corner);
        break;
    case SHOW_MODE_NINE_GRID_MID:
        MRender::DrawImageFrameMID(graphics, image, whole, 0, 0, fw, fh, marginLeft, marginTop,
                                   marginRight, marginBottom);
        break;
    case SHOW_MODE_SOURCE_RECT:
        // The rectangle is in image coordinates and is not limited to the first frame, so fw and
        // fh play no part. One without area draws nothing.
        if (sourceRect.Width() <= 0 || sourceRect.Height() <= 0) break;
        DrawStretched(graphics, image, whole, sourceRect.left, sourceRect.top, sourceRect.Width(),
                      sourceRect.Height());
        break;
    }
}

void ShowModePainter::DrawStretched(Gdiplus::Graphics& graphics, Gdiplus::Image* image,
                                    const CRect& dst, int srcX, int srcY, int srcWidth,
                                    int srcHeight) {
    // Callers can reach this function without going through Draw, so it checks its arguments
    // itself.
    if (!image || srcWidth <= 0 || srcHeight <= 0 || dst.Width() <= 0 || dst.Height() <= 0) return;
    Gdiplus::ImageAttributes mirrored;
    mirrored.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    // Wine's GDI+ may leave the first scaled column or row undrawn; reaching
    // a hundredth of a pixel past both ends covers it.
    const Gdiplus::RectF destination(dst.left - 0.01f, dst.top - 0.01f, dst.Width() + 0.02f,
                                     dst.Height() + 0.02f);
    graphics.DrawImage(image, destination, static_cast<Gdiplus::REAL>(srcX),
                       static_cast<Gdiplus::REAL>(srcY), static_cast<Gdiplus::REAL>(srcWidth),
                       static_cast<Gdiplus::REAL>(srcHeight), Gdiplus::UnitPixel, &mirrored);
}

void ShowModePainter::DrawNatural(Gdiplus::Graphics& graphics, Gdiplus::Image* image, int fw,
                                  int fh, int width, int height) const {
    // With a width of 100 and a frame of 40, x is 0 for left, 60 for right and 30 for centred. A
    // frame wider than the area gives a negative x, such as -20 for 120 placed right, and so
    // starts outside the area.
    const int x = alignment == 0 ? 0 : alignment == 2 ? width - fw : (width - fw) / 2;
    const int y = vAlignment == 0 ? 0 : vAlignment == 8 ? height - fh : (height - fh) / 2;
    graphics.DrawImage(image, Gdiplus::Rect(x, y, fw, fh), 0, 0, fw, fh, Gdiplus::UnitPixel);
}

void ShowModePainter::DrawTiled(Gdiplus::Graphics& graphics, Gdiplus::Image* image, int fw,
                                int fh, int width, int height) {
    // Counting up to and including width / fw adds the cut tile at the edge: a width of 100 with
    // 40-pixel tiles gives parts of 40, 40 and 20. At a width of 80 the third part is 0 and is
    // skipped.
    for (int column = 0; column <= width / fw; ++column) {
        const int partWidth = std::min(fw, width - column * fw);
        if (partWidth <= 0) continue;
        for (int row = 0; row <= height / fh; ++row) {
            const int partHeight = std::min(fh, height - row * fh);
            if (partHeight <= 0) continue;
            // Source and destination have the same size, so an edge tile is cut rather than
            // squeezed.
            graphics.DrawImage(image, Gdiplus::Rect(column * fw, row * fh, partWidth, partHeight),
                               0, 0, partWidth, partHeight, Gdiplus::UnitPixel);
        }
    }
}

} // namespace Pelk
