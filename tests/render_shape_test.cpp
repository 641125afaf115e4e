// Rounded rectangles drawn with GDI+ into a DIB section.
#include <gtest/gtest.h>

#include "MRender.h"
#include "RenderSurface.h"

using Pelk::MRender;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr Gdiplus::ARGB kPen = 0xFFFF0000;
constexpr Gdiplus::ARGB kFill = 0xFF00FF00;

uint32_t rgb(const RenderSurface& surface, int x, int y) { return RenderSurface::Rgb(surface.Pixel(x, y)); }

TEST(RenderShapeTest, OutlinedRoundRectFillsInsideAndStrokesItsEdges) {
    RenderSurface surface(160, 100, kWhite);
    Gdiplus::Graphics graphics(surface.Dc());
    // Radii 120 / 4 / 2 = 15 and 60 / 4 / 2 = 7.5.
    MRender::DrawRoundRectange(graphics, 10, 10, 120, 60, 4, kPen, 2, true, kFill);
    graphics.Flush();
    EXPECT_EQ(rgb(surface, 70, 40), 0x00FF00u);  // centre
    EXPECT_EQ(rgb(surface, 70, 10), 0xFF0000u);  // top edge
    EXPECT_EQ(rgb(surface, 70, 70), 0xFF0000u);  // bottom edge
    EXPECT_EQ(rgb(surface, 10, 40), 0xFF0000u);  // left edge
    EXPECT_EQ(rgb(surface, 130, 40), 0xFF0000u); // right edge
    EXPECT_EQ(rgb(surface, 11, 11), 0xFFFFFFu);  // cut off by the corner arc
    EXPECT_EQ(rgb(surface, 129, 69), 0xFFFFFFu);
    EXPECT_EQ(rgb(surface, 5, 40), 0xFFFFFFu);   // outside

    RenderSurface hollow(160, 100, kWhite);
    Gdiplus::Graphics outline(hollow.Dc());
    MRender::DrawRoundRectange(outline, 10, 10, 120, 60, 12, kPen, 2, false, kFill);
    outline.Flush();
    EXPECT_EQ(rgb(hollow, 70, 40), 0xFFFFFFu);
    EXPECT_EQ(rgb(hollow, 70, 10), 0xFF0000u);
}

TEST(RenderShapeTest, VeryUnequalRadiiBothTakeTheSmallerOne) {
    // Radii 200 / 2 / 2 = 50 and 40 / 2 / 2 = 10 differ by more than 10: both 10.
    RenderSurface surface(240, 80, kWhite);
    Gdiplus::Graphics graphics(surface.Dc());
    MRender::DrawRoundRectange(graphics, 20, 20, 200, 40, 2, kPen, 1, true, kFill);
    graphics.Flush();
    // Inside a 10-pixel corner, outside one 50 pixels wide and 10 high.
    EXPECT_EQ(rgb(surface, 25, 24), 0x00FF00u);
    EXPECT_EQ(rgb(surface, 21, 21), 0xFFFFFFu);
}

TEST(RenderShapeTest, RadiusFormOnlyFills) {
    RenderSurface surface(100, 100, kWhite);
    Gdiplus::Graphics graphics(surface.Dc());
    MRender::DrawRoundRectange(graphics, 10, 10, 80, 80, 20, kFill);
    graphics.Flush();
    EXPECT_EQ(rgb(surface, 50, 50), 0x00FF00u);
    EXPECT_EQ(rgb(surface, 50, 11), 0x00FF00u); // the edge has the fill colour, no outline
    EXPECT_EQ(rgb(surface, 12, 12), 0xFFFFFFu); // the 20-pixel corner is cut off
    EXPECT_EQ(rgb(surface, 30, 12), 0x00FF00u);
}

} // namespace
