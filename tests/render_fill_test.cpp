// Fills, fades and gradients drawn into DIB sections and read back.
#include <gtest/gtest.h>

#include <cstdlib>

#include "MRender.h"
#include "RenderSurface.h"

using Pelk::MRender;

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

// Alpha is not compared, so callers that care about it check it themselves. Failures are reported
// at the lines below, and the text in where tells which call they came from.
void expectNear(uint32_t actual, int red, int green, int blue, int tolerance, const char* where) {
    EXPECT_NEAR(RenderSurface::Red(actual), red, tolerance) << where;
    EXPECT_NEAR(RenderSurface::Green(actual), green, tolerance) << where;
    EXPECT_NEAR(RenderSurface::Blue(actual), blue, tolerance) << where;
}

TEST(RenderFillTest, FillSolidRectFillsOnlyItsRectangleAndKeepsTheBackgroundColour) {
    RenderSurface surface(40, 30, kWhite);
    // The arguments are position and size, so 10 x 4 at (5, 6) covers columns 5 to 14 and rows 6
    // to 9. The checks take both inner corners and the pixels just beyond.
    MRender::FillSolidRect(surface.Dc(), 5, 6, 10, 4, RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(RenderSurface::Rgb(surface.Pixel(5, 6)), 0x123456u);
    EXPECT_EQ(RenderSurface::Rgb(surface.Pixel(14, 9)), 0x123456u);
    EXPECT_EQ(surface.Pixel(15, 9), kWhite);
    EXPECT_EQ(surface.Pixel(14, 10), kWhite);
    EXPECT_EQ(surface.Pixel(4, 6), kWhite);
    // The fill colour stays behind as the DC's background colour. Callers that draw text
    // afterwards see this side effect.
    EXPECT_EQ(GetBkColor(surface.Dc()), RGB(0x12, 0x34, 0x56));

    // This overload takes edges, with right and bottom excluded: column 25 stays white.
    RECT rect = {20, 20, 25, 30};
    MRender::FillSolidRect(surface.Dc(), &rect, RGB(0xFF, 0, 0));
    EXPECT_EQ(RenderSurface::Rgb(surface.Pixel(22, 25)), 0xFF0000u);
    EXPECT_EQ(surface.Pixel(25, 25), kWhite);
}

TEST(RenderFillTest, DrawColorBlendsWithItsAlphaAndSkipsTransparentColours) {
    RenderSurface surface(20, 20, kWhite);
    RECT all = {0, 0, 20, 20};
    // The colour has full red but alpha 0, so it is the alpha that decides that nothing is drawn.
    MRender::DrawColor(surface.Dc(), all, 0x00FF0000);
    EXPECT_EQ(surface.Pixel(10, 10), kWhite);

    RECT left = {0, 0, 10, 20};
    MRender::DrawColor(surface.Dc(), left, 0xFF00FF00);
    // No tolerance here: an opaque colour must arrive exactly.
    expectNear(surface.Pixel(5, 10), 0, 255, 0, 0, "opaque");
    EXPECT_EQ(surface.Pixel(15, 10), kWhite);

    RECT right = {10, 0, 20, 20};
    MRender::DrawColor(surface.Dc(), right, 0x80FF0000);
    // Alpha 0x80 is 128, so white keeps 127 of 255 in green and blue, while red is 255 in both
    // colours and stays there.
    expectNear(surface.Pixel(15, 10), 255, 127, 127, 2, "half");
}

TEST(RenderFillTest, CheckAlphaColorMovesOnlyBlackOffZero) {
    // Black means that the lower 24 bits are zero, whatever the alpha: 0x12000000 becomes
    // 0x12000001. Blue goes up by one level and the alpha is kept. Any other colour comes back
    // unchanged.
    struct Case {
        DWORD in, out;
    } cases[] = {
        {0xFF000000, 0xFF000001}, {0x00000000, 0x00000001}, {0x12000000, 0x12000001},
        {0x00000001, 0x00000001}, {0x00FFFFFF, 0x00FFFFFF}, {0xFF010000, 0xFF010000},
    };
    for (const Case& c : cases) {
        DWORD color = c.in;
        MRender::CheckAlphaColor(color);
        EXPECT_EQ(color, c.out) << std::hex << c.in;
    }
}

// Red source over a blue destination, 10 wide and 100 high.
class FadeTest : public testing::Test {
protected:
    RenderSurface dst_{40, 100, kBlue};
    RenderSurface src_{40, 100, kRed};
    // Narrower than the 40-pixel surfaces, so a fade that runs past its right edge shows up in
    // column 10.
    const CRect rect_{0, 0, 10, 100};
};

TEST_F(FadeTest, VerticalFadeGoesFromOpaqueToTransparentRowByRow) {
    // The last two arguments act as percentages of transparency at the first and last edge. From 0
    // to 100, row y gets alpha 255 - 255 * y / 100: 255 at the top, 128 in row 50 and 3 in row 99.
    int last = MRender::DrawVerticalTransition(dst_.Dc(), src_.Dc(), rect_, rect_, 0, 100);
    EXPECT_EQ(last, 255 - 255 * 99 / 100); // the alpha of row 99
    expectNear(dst_.Pixel(5, 0), 255, 0, 0, 1, "top row");
    expectNear(dst_.Pixel(5, 50), 128, 0, 127, 2, "middle row");
    expectNear(dst_.Pixel(5, 99), 3, 0, 252, 2, "bottom row");
    // Equal neighbours are allowed, because rounding may give two rows the same red; a row may
    // just not be redder than the one above.
    for (int y = 1; y < 100; ++y) ASSERT_LE(RenderSurface::Red(dst_.Pixel(5, y)), RenderSurface::Red(dst_.Pixel(5, y - 1)));
    EXPECT_EQ(dst_.Pixel(10, 0), kBlue); // outside the rectangle
}

TEST_F(FadeTest, FadeAtZeroAndZeroIsAPlainCopy) {
    // Without transparency at either end each row has alpha 255, so the pixels must match exactly
    // and the returned alpha is 255 as well.
    EXPECT_EQ(MRender::DrawVerticalTransition(dst_.Dc(), src_.Dc(), rect_, rect_, 0, 0), 255);
    for (int y = 0; y < 100; y += 11) EXPECT_EQ(dst_.Pixel(3, y), kRed) << y;
}

TEST_F(FadeTest, FadesOfEmptyRectanglesDrawNothingAndAnswer255) {
    // Each rectangle is empty along the direction its fade steps in: no columns here, no rows in
    // the flat one. With no step taken, the answer is the opaque value 255.
    const CRect empty(5, 5, 5, 50);
    EXPECT_EQ(MRender::DrawHorizontalTransition(dst_.Dc(), src_.Dc(), empty, empty, 0, 0), 255);
    const CRect flat(5, 5, 30, 5);
    EXPECT_EQ(MRender::DrawVerticalTransition(dst_.Dc(), src_.Dc(), flat, flat, 0, 0), 255);
    EXPECT_EQ(dst_.Pixel(5, 5), kBlue);
}

TEST_F(FadeTest, HorizontalFadeGoesColumnByColumnFromItsOwnSourcePlace) {
    // Only the source's second half is red, so the columns must come from
    // the source rectangle, not from under the destination.
    RenderSurface src(80, 100, kWhite);
    const CRect from(40, 0, 80, 100);
    RECT red = {40, 0, 80, 100};
    MRender::FillSolidRect(src.Dc(), &red, RGB(255, 0, 0));
    const CRect to(0, 0, 40, 100);
    // The percentages run the other way here, so column x gets alpha 255 * x / 40: 0 at the left,
    // 127 in column 20 and 248 in column 39. The returned value is again the alpha of the last
    // step.
    int last = MRender::DrawHorizontalTransition(dst_.Dc(), src.Dc(), to, from, 100, 0);
    EXPECT_EQ(last, 255 * 39 / 40);
    expectNear(dst_.Pixel(0, 50), 0, 0, 255, 1, "left column");
    expectNear(dst_.Pixel(39, 50), 248, 0, 7, 2, "right column");
    expectNear(dst_.Pixel(20, 50), 127, 0, 128, 2, "middle column");
}

TEST(RenderFillTest, CornerFadeTouchesOnlyTheBottomRightSquare) {
    RenderSurface dst(40, 30, kBlue);
    RenderSurface src(40, 30, kRed);
    // The rectangle's position is not used: only its size.
    MRender::DrawRightBottomTransition(dst.Dc(), src.Dc(), CRect(100, 100, 140, 130), 10, 0);
    expectNear(dst.Pixel(30, 20), 255, 0, 0, 1, "inner corner");
    expectNear(dst.Pixel(35, 20), 127, 0, 128, 2, "half way");    // distance 5 of 10
    expectNear(dst.Pixel(39, 29), 0, 0, 255, 1, "outer corner");  // distance beyond 10
    EXPECT_EQ(dst.Pixel(29, 20), kBlue);
    EXPECT_EQ(dst.Pixel(30, 19), kBlue);

    RenderSurface untouched(40, 30, kBlue);
    // A corner size of 0 leaves no square, so nothing is drawn.
    MRender::DrawRightBottomTransition(untouched.Dc(), src.Dc(), CRect(0, 0, 40, 30), 0, 0);
    EXPECT_EQ(untouched.Pixel(39, 29), kBlue);
}

TEST(RenderFillTest, GradientRunsFromTheFirstColourToTheSecond) {
    for (bool vertical : {true, false}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        RenderSurface surface(80, 80, kWhite);
        RECT rect = {8, 8, 72, 72};
        MRender::DrawGradient(surface.Dc(), rect, kRed, kBlue, vertical, 64);
        // Reads along the gradient's own direction, so the same checks serve both orientations.
        auto at = [&](int along, int across) {
            return vertical ? surface.Pixel(across, along) : surface.Pixel(along, across);
        };
        // Sixty-four steps over 64 pixels change a channel by about 4 levels each, so an edge
        // pixel may lie a step or so from the pure colour.
        expectNear(at(8, 40), 255, 0, 0, 6, "first edge");
        expectNear(at(71, 40), 0, 0, 255, 6, "second edge");
        expectNear(at(40, 40), 128, 0, 128, 8, "middle");
        EXPECT_EQ(RenderSurface::Alpha(at(40, 40)), 255);
        EXPECT_EQ(at(7, 40), kWhite);
        EXPECT_EQ(at(72, 40), kWhite);
        // Blue may repeat from one pixel to the next but not fall, which catches bands drawn in
        // the wrong order.
        for (int i = 9; i < 72; ++i) ASSERT_GE(RenderSurface::Blue(at(i, 40)), RenderSurface::Blue(at(i - 1, 40))) << i;
    }
}

TEST(RenderFillTest, GradientOpacityIsTheMeanOfBothAlphas) {
    RenderSurface surface(40, 40, kWhite);
    RECT rect = {0, 0, 40, 40};
    // Both alphas are 0, so the mean is 0 and the white has to survive untouched.
    MRender::DrawGradient(surface.Dc(), rect, 0x00000000, 0x00000000, true, 64);
    EXPECT_EQ(surface.Pixel(20, 20), kWhite);

    // Opacity (255 + 0) / 2 = 127: black over white comes out mid grey.
    MRender::DrawGradient(surface.Dc(), rect, 0xFF000000, 0x00000000, true, 64);
    expectNear(surface.Pixel(20, 2), 128, 128, 128, 2, "top");
    expectNear(surface.Pixel(20, 38), 128, 128, 128, 2, "bottom");

    RenderSurface tinted(40, 40, kWhite);
    MRender::DrawGradient(tinted.Dc(), rect, 0x80FF0000, 0x80FF0000, false, 64);
    // The mean of 128 and 128 is 128, so white keeps 127 in green and blue.
    expectNear(tinted.Pixel(20, 20), 255, 127, 127, 2, "half red");
}

} // namespace
