// The software stand-ins that draw gradients where msimg32 lacks AlphaBlend
// or GradientFill. They are internal to Pelk.dll, so this test compiles them
// in and compares them with the system's own routines.
#include <gtest/gtest.h>

#include <set>

#include "GradientPainter.cpp"
#include "MemoryCanvas.cpp"
#include "SoftAlphaBlend.cpp"
#include "RenderSurface.h"

using Pelk::GradientPainter;
using Pelk::SoftAlphaBlend;

namespace {

// Colours are written 0xAARRGGBB, with alpha in the top byte, so these three are opaque.
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;

// Premultiplied source pixels: every channel at most the alpha.
void paintPremultiplied(RenderSurface& surface) {
    for (int y = 0; y < surface.Height(); ++y) {
        for (int x = 0; x < surface.Width(); ++x) {
            // Alpha starts at 0 in the top-left corner and wraps at 256, so the picture holds
            // transparent, faint and strong pixels. The divisions by 255 round down, which keeps
            // each channel within the alpha: at (1, 0) a is 37, r is 37 * 13 / 255 = 1 and b is 37
            // * 200 / 255 = 29.
            uint32_t a = (x * 37 + y * 11) % 256;
            uint32_t r = a * ((x * 13) % 256) / 255, g = a * ((y * 29) % 256) / 255, b = a * 200 / 255;
            surface.SetPixel(x, y, a << 24 | r << 16 | g << 8 | b);
        }
    }
}

// The alpha varies too, so a blend that mishandles destination alpha shows up. The factors fit the
// 40 x 40 surfaces used here: at 39 the alpha is 60 and red is 234. Beyond 43 columns or rows x *
// 6 or y * 6 would pass 255 and spill into the next channel.
void paintDestination(RenderSurface& surface) {
    for (int y = 0; y < surface.Height(); ++y) {
        for (int x = 0; x < surface.Width(); ++x)
            surface.SetPixel(x, y, (uint32_t(255 - x * 5) << 24) | (uint32_t(x * 6) << 16) | (uint32_t(y * 6) << 8) | 0x40u);
    }
}

int channelDistance(uint32_t a, uint32_t b) {
    int worst = 0;
    // Alpha is compared like the colours. The casts to int come before the subtraction, because an
    // unsigned difference would wrap instead of going negative. 0xFF102030 against 0xFE102433
    // differs by 1, 0, 4 and 3, so the result is 4.
    for (int shift = 0; shift <= 24; shift += 8)
        worst = std::max(worst, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return worst;
}

TEST(SoftAlphaBlendTest, MatchesTheSystemBlendForPerPixelAndConstantAlpha) {
    // The cases cover per-pixel alpha alone, per-pixel alpha scaled by a constant, a constant
    // alone, a plain opaque copy, and a constant of 0. With a last field of 0 the alpha stored in
    // the source pixels plays no part in the blend.
    const BLENDFUNCTION blends[] = {
        {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA},
        {AC_SRC_OVER, 0, 100, AC_SRC_ALPHA},
        {AC_SRC_OVER, 0, 200, 0},
        {AC_SRC_OVER, 0, 255, 0},
        {AC_SRC_OVER, 0, 0, 0},
    };
    RenderSurface source(32, 32);
    paintPremultiplied(source);
    for (const BLENDFUNCTION& blend : blends) {
        SCOPED_TRACE(testing::Message() << "alpha " << int(blend.SourceConstantAlpha) << " format "
                                        << int(blend.AlphaFormat));
        // Blending changes its destination, so each case starts from two new, identical pictures.
        RenderSurface bySystem(40, 40), bySoftware(40, 40);
        paintDestination(bySystem);
        paintDestination(bySoftware);
        ASSERT_TRUE(AlphaBlend(bySystem.Dc(), 4, 4, 32, 32, source.Dc(), 0, 0, 32, 32, blend));
        ASSERT_TRUE(SoftAlphaBlend(bySoftware.Dc(), 4, 4, 32, 32, source.Dc(), 0, 0, 32, 32, blend));
        int worst = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) worst = std::max(worst, channelDistance(bySystem.Pixel(x, y), bySoftware.Pixel(x, y)));
        // One level of difference is allowed for rounding.
        EXPECT_LE(worst, 1);
    }
}

TEST(SoftAlphaBlendTest, StretchesTheSourceToTheDestinationSize) {
    // A single source colour makes the result independent of how the stretch picks or mixes
    // pixels, leaving just placement and blending to check.
    RenderSurface source(4, 4, 0xFF204080);
    RenderSurface target(30, 30, kWhite);
    BLENDFUNCTION half = {AC_SRC_OVER, 0, 128, 0};
    ASSERT_TRUE(SoftAlphaBlend(target.Dc(), 5, 5, 20, 20, source.Dc(), 0, 0, 4, 4, half));
    // The first and last covered pixels, 5 and 5 + 20 - 1 = 24, and one inside.
    for (POINT p : {POINT{5, 5}, POINT{24, 24}, POINT{15, 10}}) {
        uint32_t pixel = target.Pixel(p.x, p.y);
        // Red works out as (32 * 128 + 255 * 127) / 255 = 143, and blue below as 191.
        EXPECT_NEAR(RenderSurface::Red(pixel), (0x20 * 128 + 255 * 127) / 255, 1);
        EXPECT_NEAR(RenderSurface::Blue(pixel), (0x80 * 128 + 255 * 127) / 255, 1);
    }
    EXPECT_EQ(target.Pixel(4, 4), kWhite);
    EXPECT_EQ(target.Pixel(25, 25), kWhite);
}

TEST(SoftAlphaBlendTest, FailsWithoutDrawingWhenNoSurfaceCanBeMade) {
    RenderSurface source(4, 4, kRed);
    RenderSurface target(10, 10, kWhite);
    BLENDFUNCTION opaque = {AC_SRC_OVER, 0, 255, 0};
    // A zero width and a negative height must both be refused; the negative size does not mean a
    // mirrored picture.
    EXPECT_FALSE(SoftAlphaBlend(target.Dc(), 0, 0, 0, 10, source.Dc(), 0, 0, 4, 4, opaque));
    EXPECT_FALSE(SoftAlphaBlend(target.Dc(), 0, 0, 10, -3, source.Dc(), 0, 0, 4, 4, opaque));
    EXPECT_EQ(target.Pixel(0, 0), kWhite);
}

// Without GradientFill the gradient is made of solid bands, band 0 at the
// far edge in the second colour.
TEST(GradientFallbackTest, BandsStepFromTheSecondColourAtTheFarEdge) {
    GradientPainter bandsOnly(&AlphaBlend, nullptr);
    RenderSurface surface(20, 40, kWhite);
    bandsOnly.Paint(surface.Dc(), RECT{0, 0, 20, 40}, kRed, kBlue, true, 4);
    // Forty rows in 4 bands give 10 rows each. Counted from the bottom, band i has red 255 * i /
    // 4, so 0, 63, 127, 191. The first colour is therefore not reached in full at the top edge.
    struct Band {
        int firstRow, red, blue;
    } bands[] = {{0, 191, 63}, {10, 127, 127}, {20, 63, 191}, {30, 0, 255}};
    for (const Band& band : bands) {
        for (int y = band.firstRow; y < band.firstRow + 10; ++y) {
            uint32_t pixel = surface.Pixel(10, y);
            ASSERT_EQ(RenderSurface::Red(pixel), band.red) << y;
            ASSERT_EQ(RenderSurface::Blue(pixel), band.blue) << y;
            ASSERT_EQ(RenderSurface::Alpha(pixel), 255) << y;
        }
    }

    RenderSurface across(40, 10, kWhite);
    bandsOnly.Paint(across.Dc(), RECT{0, 0, 40, 10}, kRed, kBlue, false, 4);
    // Across, the far edge is the right one. The left band repeats the top band above: 0xBF is 191
    // and 0x3F is 63.
    EXPECT_EQ(RenderSurface::Rgb(across.Pixel(39, 5)), 0x0000FFu);
    EXPECT_EQ(RenderSurface::Rgb(across.Pixel(0, 5)), 0xBF003Fu);
}

TEST(GradientFallbackTest, StepsChooseAPowerOfTwoOfBands) {
    GradientPainter bandsOnly(&AlphaBlend, nullptr);
    // The step count is rounded down to a power of two and held between 2 and 64: 12 gives 8, 63
    // gives 32, 1 is raised to 2 and 500 is cut to 64.
    struct Case {
        int steps, bands;
    } cases[] = {{1, 2}, {3, 2}, {4, 4}, {12, 8}, {16, 16}, {63, 32}, {64, 64}, {500, 64}};
    for (const Case& c : cases) {
        RenderSurface surface(4, 128, kWhite);
        bandsOnly.Paint(surface.Dc(), RECT{0, 0, 4, 128}, 0xFF000000, 0xFFFFFFFF, true, c.steps);
        // Black to white gives each band its own grey, even with 64 bands of 2 rows each, so
        // counting distinct colours counts bands.
        std::set<uint32_t> colours;
        for (int y = 0; y < 128; ++y) colours.insert(surface.Pixel(2, y));
        EXPECT_EQ(int(colours.size()), c.bands) << c.steps;
    }
}

TEST(GradientFallbackTest, TranslucentGradientsBlendTheSameWithEitherFallback) {
    // A null pointer stands for a missing system routine, so the four painters cover each mix of
    // system and fallback drawing.
    const GradientPainter painters[] = {
        GradientPainter(nullptr, nullptr),
        GradientPainter(nullptr, &GradientFill),
        GradientPainter(&AlphaBlend, nullptr),
        GradientPainter(&AlphaBlend, &GradientFill),
    };
    for (const GradientPainter& painter : painters) {
        RenderSurface surface(30, 30, kWhite);
        // Opacity (255 + 0) / 2 = 127 of black over white.
        painter.Paint(surface.Dc(), RECT{5, 5, 25, 25}, 0xFF000000, 0x00000000, true, 64);
        for (POINT p : {POINT{5, 5}, POINT{15, 15}, POINT{24, 24}}) {
            uint32_t pixel = surface.Pixel(p.x, p.y);
            // White keeps 255 - 127 = 128 of its 255 levels. Both end colours are black, so each
            // row must give the same grey whether bands or a smooth fill are used.
            EXPECT_NEAR(RenderSurface::Red(pixel), 128, 1);
            EXPECT_NEAR(RenderSurface::Blue(pixel), 128, 1);
            // Translucent drawing must leave an opaque surface opaque.
            EXPECT_EQ(RenderSurface::Alpha(pixel), 255);
        }
        EXPECT_EQ(surface.Pixel(4, 15), kWhite);
        EXPECT_EQ(surface.Pixel(25, 15), kWhite);
    }
}

} // namespace
