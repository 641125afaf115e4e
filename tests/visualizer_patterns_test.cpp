// The colour patterns and the frame composition, with colours worked out
// by hand from the documented integer formulas.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "SpectrumPatterns.h"
#include "Visualizer.h"

namespace {

// Renders into a new canvas on each call, so pixels left by an earlier pattern cannot make a later
// check pass.
std::unique_ptr<SpectrumCanvas> RenderedCanvas(int pattern, int brightness, float hue) {
    auto canvas = std::make_unique<SpectrumCanvas>();
    SpectrumPatterns::Render(pattern, brightness, hue, *canvas);
    return canvas;
}

// Comparing each row with row 0 is enough: rows that all equal the first also equal one another.
bool RowsAreEqual(const SpectrumCanvas& canvas) {
    for (int row = 1; row < SpectrumCanvas::Rows; ++row)
        for (int column = 0; column < SpectrumCanvas::Columns; ++column)
            if (canvas.Pixel(row, column) != canvas.Pixel(0, column))
                return false;
    return true;
}

// Colours hold red in the lowest byte, then green, then blue: hue 0 gives 0x0000FF and hue 120
// gives 0x00FF00. Hue 480 must give the same green, as 480 - 360 = 120. With saturation 0 the hue
// has no effect and each channel is the value itself, 90 = 0x5A.
TEST(SpectrumPatternsTest, HsvFollowsTheIntegerFormula) {
    struct Case { int hue, saturation, value; uint32_t expected; };
    const Case cases[] = {
        {0, 255, 255, 0x0000FF},   {120, 255, 255, 0x00FF00}, {30, 255, 255, 0x007FFF},
        {200, 128, 200, 0xC8A664}, {359, 255, 255, 0x0500FF}, {89, 255, 255, 0x00FF84},
        {340, 255, 255, 0x5500FF}, {190, 255, 255, 0xFFD400}, {0, 255, 127, 0x00007F},
        {480, 255, 255, 0x00FF00}, {77, 0, 90, 0x5A5A5A},
    };
    for (const auto& test : cases)
        EXPECT_EQ(SpectrumPatterns::HsvToColor(test.hue, test.saturation, test.value), test.expected)
            << test.hue << ", " << test.saturation << ", " << test.value;
}

TEST(SpectrumPatternsTest, BrightnessScalesEachChannelByK) {
    EXPECT_EQ(SpectrumPatterns::BrightnessFactor(100), 255);
    EXPECT_EQ(SpectrumPatterns::BrightnessFactor(50), 127);
    EXPECT_EQ(SpectrumPatterns::BrightnessFactor(33), 84);
    EXPECT_EQ(SpectrumPatterns::BrightnessFactor(0), 0);

    struct Case { int pattern, brightness; uint32_t expected; };
    // Full brightness gives 0xFE and not 0xFF in the fixed colours: 255 * 255 / 256 is 254 in
    // whole numbers. At 50 percent 255 * 127 / 256 gives 126 = 0x7E. Pattern 19 differs because
    // the factor serves as its HSV value, so it reaches 0xFF and 0x7F.
    const Case cases[] = {
        {0, 100, 0x000000}, {1, 100, 0xFEFEFE}, {2, 100, 0x0000FE}, {3, 100, 0x003FFE},
        {4, 100, 0x00FEFE}, {5, 100, 0x00FE00}, {6, 100, 0xFEFE00}, {7, 100, 0xFE0000},
        {8, 50, 0x7E001F},  {1, 0, 0x000000},   {19, 100, 0x0000FF}, {19, 50, 0x00007F},
    };
    for (const auto& test : cases) {
        auto canvas = RenderedCanvas(test.pattern, test.brightness, 0.0f);
        // The two opposite corners and one inner pixel stand for the whole canvas, since these
        // patterns have a single colour.
        EXPECT_EQ(canvas->Pixel(0, 0), test.expected) << "pattern " << test.pattern;
        EXPECT_EQ(canvas->Pixel(63, 255), test.expected) << "pattern " << test.pattern;
        EXPECT_EQ(canvas->Pixel(31, 77), test.expected) << "pattern " << test.pattern;
    }
}

TEST(SpectrumPatternsTest, ThreeBandsStackGreenYellowRed) {
    auto canvas = RenderedCanvas(9, 100, 0.0f);
    for (int row = 1; row < 64; ++row) {
        // Three bands of 21 rows: 1 to 21 red, 22 to 42 yellow, 43 to 63 green. Row 0 follows
        // another rule and is checked on its own below.
        uint32_t expected = row <= 21 ? 0x0000FE : row <= 42 ? 0x00FEFE : 0x00FE00;
        EXPECT_EQ(canvas->Pixel(row, 0), expected) << "row " << row;
        EXPECT_EQ(canvas->Pixel(row, 200), expected) << "row " << row;
    }
    // Row 0 runs from red at both ends to green in the middle.
    for (int column = 0; column < 256; ++column) {
        // The colours spread outwards from the centre because row 0 serves as the bass meter,
        // which grows from the middle: green in columns 86 to 170, yellow up to 43 and 213, red
        // beyond.
        int index = column <= 42 ? 2 : column <= 85 ? 1 : column <= 170 ? 0 : column <= 213 ? 1 : 2;
        const uint32_t colours[] = {0x00FE00, 0x00FEFE, 0x0000FE};
        EXPECT_EQ(canvas->Pixel(0, column), colours[index]) << "column " << column;
    }
}

TEST(SpectrumPatternsTest, SixBandsCoverTheirRowRanges) {
    auto canvas = RenderedCanvas(13, 100, 0.0f);
    // Index 5 (magenta) at the top down to index 0 (red) at the bottom.
    const uint32_t colours[] = {0x0000FE, 0x00FEFE, 0x00FE00, 0xFEFE00, 0xFE0000, 0xFE00FE};
    // The last row of each colour index, falling as the index rises, because index 5 is at the
    // top. The bands are 10 or 11 rows high, as 63 rows do not divide evenly by 6.
    const int lastRowOfIndex[] = {63, 52, 42, 31, 21, 10};
    for (int row = 1; row < 64; ++row) {
        int index = 0;
        // Moves on while the row still fits into the next band up. Row 30 passes 52, 42 and 31 but
        // not 21, so it stops at index 3. The test for 5 comes first and keeps the read inside the
        // array.
        while (index < 5 && row <= lastRowOfIndex[index + 1])
            ++index;
        EXPECT_EQ(canvas->Pixel(row, 9), colours[index]) << "row " << row;
    }
}

TEST(SpectrumPatternsTest, SineRainbowMovesWithTheHueAndHasEqualRows) {
    struct Case { int column; float hue; uint32_t expected; };
    // At hue 0 the first and last columns have the same colour, so the rainbow closes on itself.
    // The hue 37.5 case shows that a fractional hue is accepted.
    const Case cases[] = {
        {0, 0.0f, 0xEC0F7E},   {1, 0.0f, 0xEA0E80},    {100, 0.0f, 0x00ABCE}, {200, 0.0f, 0xD2A501},
        {255, 0.0f, 0xEC0F7E}, {0, 37.5f, 0xFC4C31},   {100, 200.0f, 0xEE7912},
    };
    for (const auto& test : cases) {
        auto canvas = RenderedCanvas(15, 100, test.hue);
        EXPECT_EQ(canvas->Pixel(0, test.column), test.expected) << "column " << test.column << " hue " << test.hue;
        EXPECT_TRUE(RowsAreEqual(*canvas));
    }
    auto solid = RenderedCanvas(20, 100, 0.0f);
    EXPECT_EQ(solid->Pixel(0, 0), 0xEA0E80u) << "pattern 20 is column 1 of the rainbow everywhere";
    EXPECT_EQ(solid->Pixel(63, 255), 0xEA0E80u);
}

TEST(SpectrumPatternsTest, HueColumnsAndHueWheels) {
    auto columns = RenderedCanvas(16, 100, 0.0f);
    // The three columns fit a hue of 256 - column: 256 - 16 = 240, 256 - 136 = 120, 256 - 196 =
    // 60. The pattern's own hue is added to that, so column 16 becomes 340 when it is 100.
    EXPECT_EQ(columns->Pixel(0, 16), 0xFF0000u);   // hue 240
    EXPECT_EQ(columns->Pixel(40, 136), 0x00FF00u); // hue 120
    EXPECT_EQ(columns->Pixel(63, 196), 0x00FFFFu); // hue 60
    EXPECT_TRUE(RowsAreEqual(*columns));
    EXPECT_EQ(RenderedCanvas(16, 100, 100.0f)->Pixel(5, 16), 0x5500FFu);  // hue 340

    struct Case { int pattern, row, column; float hue; uint32_t expected; };
    // The hue is the angle around a centre at column 128 plus 180, in row 32 for pattern 17 and
    // row 64 for pattern 18. The point straight above either centre must therefore give the same
    // colour, hue 89.
    const Case wheel[] = {
        {17, 32, 200, 0.0f, 0xFFFF00},   // angle 0: hue 180
        {17, 32, 0, 0.0f, 0x0000FF},     // angle 180 with the slightly large factor: 360 wraps to 0
        {17, 0, 128, 0.0f, 0x00FF84},    // straight up: hue 89
        {17, 10, 20, 0.0f, 0x002FFF},    // hue 11
        {18, 63, 128, 0.0f, 0x00FF84},   // around row 64
        {18, 40, 250, 0.0f, 0xCCFF00},   // hue 168
        {17, 32, 200, 10.0f, 0xFFD400},  // moved by the hue: 190
    };
    for (const auto& test : wheel) {
        auto canvas = RenderedCanvas(test.pattern, 100, test.hue);
        EXPECT_EQ(canvas->Pixel(test.row, test.column), test.expected)
            << "pattern " << test.pattern << " at " << test.row << ", " << test.column;
    }
    EXPECT_EQ(RenderedCanvas(19, 100, 120.0f)->Pixel(12, 34), 0x00FF00u);
}

TEST(SpectrumPatternsTest, UnknownPatternsLeaveTheCanvasAsItWas) {
    // The numbers lie just past the last pattern, below zero and far out of range. The marks in
    // the first and last pixel would be lost if an unknown pattern cleared or filled the canvas.
    for (int pattern : {21, 22, -1, 1000}) {
        SpectrumCanvas canvas;
        canvas.pixels[0] = 0x123456;
        canvas.pixels[SpectrumCanvas::PixelCount - 1] = 0x654321;
        SpectrumPatterns::Render(pattern, 100, 0.0f, canvas);
        EXPECT_EQ(canvas.pixels[0], 0x123456u);
        EXPECT_EQ(canvas.pixels[SpectrumCanvas::PixelCount - 1], 0x654321u);
    }
}

// Fills the foreground and background canvases with two different solid colours, so each composed
// pixel tells which of them it came from. The tests then set levels directly and compose without
// any audio.
class VisualizerCompositionTest : public testing::Test {
protected:
    void SetUp() override {
        visualizer->RenderPattern(1, 100, visualizer->foregroundCanvas);  // lit: 0xFEFEFE
        visualizer->RenderPattern(7, 100, visualizer->backgroundCanvas);  // unlit: 0xFE0000
    }
    std::unique_ptr<Visualizer> visualizer = std::make_unique<Visualizer>();
};

TEST_F(VisualizerCompositionTest, ABarLightsTheRowsBelowItsLevel) {
    visualizer->displayLevels[40] = 0.5f;
    visualizer->displayLevels[41] = 1.0f;
    visualizer->ComposeFrame(0.0f);
    const SpectrumCanvas& frame = *visualizer->backCanvas;
    for (int row = 0; row < 64; ++row) {
        // A row is lit when it is greater than 64 * (1 - level). Level 0.5 gives 32, so rows 33 to
        // 63 are lit; level 1.0 gives 0, so row 1 is the first. Column 39 has level 0 and stays
        // dark.
        EXPECT_EQ(frame.Pixel(row, 40), row >= 33 ? 0xFEFEFEu : 0xFE0000u) << "row " << row;
        EXPECT_EQ(frame.Pixel(row, 41), row >= 1 ? 0xFEFEFEu : 0xFE0000u) << "row 0 is never lit by a bar";
        EXPECT_EQ(frame.Pixel(row, 39), 0xFE0000u);
    }
}

TEST_F(VisualizerCompositionTest, TheTopRowIsABassMeterGrowingFromTheMiddle) {
    // One low band drives the whole top row. Level 0.20 lights columns 108 to 147, which is 20 on
    // each side of the middle between 127 and 128.
    visualizer->displayLevels[5] = 0.20f;
    visualizer->ComposeFrame(0.0f);
    const SpectrumCanvas& frame = *visualizer->backCanvas;
    for (int column = 0; column < 256; ++column)
        EXPECT_EQ(frame.Pixel(0, column), column >= 108 && column <= 147 ? 0xFEFEFEu : 0xFE0000u)
            << "column " << column;
}

TEST_F(VisualizerCompositionTest, FramesArePublishedAlternatelyAndTheHueTurns) {
    visualizer->foregroundPattern = 19;
    visualizer->hue = 357.0f;
    // Both pointers are noted before the first frame, as each RenderFrame exchanges their roles.
    SpectrumCanvas* first = visualizer->backCanvas;
    SpectrumCanvas* second = visualizer->frontCanvas;

    visualizer->RenderFrame();
    EXPECT_EQ(visualizer->frontCanvas.load(), first);
    EXPECT_EQ(visualizer->backCanvas, second);
    // The limit is tested before drawing and not after the step, so the hue may rest at 362
    // between frames. The next frame then sets it to 0, not to the remainder 2, and adds 5.
    EXPECT_FLOAT_EQ(visualizer->hue, 362.0f);

    visualizer->RenderFrame();
    EXPECT_EQ(visualizer->frontCanvas.load(), second);
    EXPECT_FLOAT_EQ(visualizer->hue, 5.0f) << "wrapped to 0 before the frame, then one step";
    EXPECT_EQ(visualizer->foregroundCanvas.Pixel(10, 10), 0x0000FFu) << "drawn with hue 0";

    auto copy = std::make_unique<SpectrumCanvas>();
    visualizer->CopyFrontCanvas(*copy);
    // The second frame was drawn into this canvas, so the copy must match it byte for byte.
    EXPECT_EQ(std::memcmp(copy->pixels, second->pixels, sizeof(copy->pixels)), 0);
    EXPECT_EQ(copy->Pixel(30, 30), 0x000000u) << "silence with the black default background";
}

} // namespace
