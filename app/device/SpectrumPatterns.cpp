/*
 * Render turns the brightness into a factor k, chooses a painter by pattern number and overwrites
 * the whole canvas. Patterns that vary only by column compute row 0 and copy it down. The wheel
 * and sine patterns read tables that are built on first use and depend on neither hue nor
 * brightness, so these two are applied afresh in each frame.
 */
#include "SpectrumPatterns.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kColumns = SpectrumCanvas::Columns;
constexpr int kRows = SpectrumCanvas::Rows;

// Indexed by pattern number. Red is the low byte, so 0x0040FF is red 255, green 64, blue 0.
constexpr uint32_t kSolidColours[9] = {
    0x000000, 0xFFFFFF, 0x0000FF, 0x0040FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF0040,
};

struct BandList {
    int count;
    uint32_t colours[6];  // colours[0] at the bottom
};

// Indexed by pattern number minus 9. Lists with three colours leave the other slots zero, and
// count keeps them from being read.
constexpr BandList kBandLists[6] = {
    {3, {0x00FF00, 0x00FFFF, 0x0000FF}},
    {3, {0x00FF00, 0xFFFFFF, 0x0000FF}},
    {3, {0xFF0000, 0xFFFF00, 0xFFFFFF}},
    {3, {0x0000FF, 0xFFFFFF, 0xFF0000}},
    {6, {0x0000FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF}},
    {6, {0xFF00FF, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF}},
};

void FillRow(SpectrumCanvas& canvas, int row, uint32_t colour) {
    std::fill_n(canvas.Row(row), kColumns, colour);
}

void Fill(SpectrumCanvas& canvas, uint32_t colour) {
    std::fill_n(canvas.pixels, SpectrumCanvas::PixelCount, colour);
}

// Patterns whose rows are all equal: row 0 is computed, the others copied.
void CopyFirstRowDown(SpectrumCanvas& canvas) {
    for (int row = 1; row < kRows; ++row)
        std::memcpy(canvas.Row(row), canvas.Row(0), sizeof(uint32_t) * kColumns);
}

// Paints horizontal bands into rows 1 to 63 and a separate left-to-right sequence into row 0. The
// colours are scaled once up front, so the loops only pick an index.
void RenderBands(const BandList& list, int k, SpectrumCanvas& canvas) {
    const int count = list.count;
    uint32_t scaled[6];
    for (int i = 0; i < count; ++i)
        scaled[i] = SpectrumPatterns::Scale(list.colours[i], k);

    const float perRow = static_cast<float>(count) / 63.0f;
    for (int row = 1; row < kRows; ++row) {
        // With three colours, row 1 gives 2.95 and so index 2, the top colour; row 22 gives 1.95
        // and index 1; row 63 gives about 0 and index 0. The clamp absorbs rounding at the ends.
        int index = static_cast<int>(static_cast<float>(count) - perRow * static_cast<float>(row));
        FillRow(canvas, row, scaled[std::clamp(index, 0, count - 1)]);
    }
    // Row 0 runs from the top colour at both ends to the bottom one in the middle.
    const float perColumn = static_cast<float>(count) / 128.0f;
    uint32_t* top = canvas.Row(0);
    for (int column = 0; column < kColumns; ++column) {
        // With three colours, column 0 gives 3, which is cut to index 2; column 127 gives 0.02 and
        // index 0; column 128 starts again at 0 and column 255 gives 2.98 and index 2.
        int index = column < 128
            ? std::min(static_cast<int>(static_cast<float>(count) - perColumn * static_cast<float>(column)), count - 1)
            : static_cast<int>(static_cast<float>(column - 128) * perColumn);
        top[column] = scaled[std::clamp(index, 0, count - 1)];
    }
}

void RenderSineRainbow(float hue, int k, SpectrumCanvas& canvas) {
    uint32_t* top = canvas.Row(0);
    for (int column = 0; column < kColumns; ++column)
        top[column] = SpectrumPatterns::SineRainbowColor(column, hue, k);
    CopyFirstRowDown(canvas);
}

void RenderHueColumns(float hue, int k, SpectrumCanvas& canvas) {
    uint32_t* top = canvas.Row(0);
    for (int column = 0; column < kColumns; ++column) {
        // The hue falls by one degree per column: at hue 0, column 0 has 256 and column 255 has 1.
        // At hue 200, column 0 has 456, which wraps to 96.
        int columnHue = static_cast<int>(static_cast<float>(256 - column) + hue) % 360;
        // Brightness enters as the HSV value, so no Scale call follows.
        top[column] = SpectrumPatterns::HsvToColor(columnHue, 255, k);
    }
    CopyFirstRowDown(canvas);
}

// The angle of every pixel around a centre, in whole degrees 0..359; it does
// not depend on the hue, so it is computed once per centre.
class WheelAngles {
public:
    // The centre row may lie outside the canvas: 64 is one below the last row, which leaves only
    // the upper half of the wheel visible.
    explicit WheelAngles(int centreRow) {
        for (int row = 0; row < kRows; ++row) {
            for (int column = 0; column < kColumns; ++column) {
                double angle = std::atan2(static_cast<double>(row - centreRow), static_cast<double>(column - 128));
                // Adding 180 moves atan2's range to 0..360, and the remainder folds 360 back to 0.
                // Straight left of the centre gives 360 and so 0; the centre pixel itself has
                // atan2(0, 0) = 0 and so 180. The result must stay below 360 because it indexes
                // colourOfAngle.
                degrees[row * kColumns + column] =
                    static_cast<short>(static_cast<int>(angle * 57.295827908797776 + 180) % 360);
            }
        }
    }
    int operator[](int pixel) const { return degrees[pixel]; }

private:
    short degrees[SpectrumCanvas::PixelCount];
};

void RenderHueWheel(const WheelAngles& angles, float hue, int k, SpectrumCanvas& canvas) {
    // Pixels of the same angle share their colour: 360 conversions per frame.
    uint32_t colourOfAngle[360];
    // The sum may pass 359 because HsvToColor wraps it: angle 300 at hue 200 is 500, which becomes
    // 140.
    for (int angle = 0; angle < 360; ++angle)
        colourOfAngle[angle] = SpectrumPatterns::HsvToColor(static_cast<int>(static_cast<float>(angle) + hue), 255, k);
    for (int pixel = 0; pixel < SpectrumCanvas::PixelCount; ++pixel)
        canvas.pixels[pixel] = colourOfAngle[angles[pixel]];
}

// Both tables are built on the first call, whichever centre is asked for. Any row other than 32
// gets the table for 64.
const WheelAngles& WheelAroundRow(int centreRow) {
    static const WheelAngles middle(32);
    static const WheelAngles bottom(64);
    return centreRow == 32 ? middle : bottom;
}

// The rainbow's colour for each whole angle, computed once: three sines per
// angle instead of three per pixel.
class SineRainbowTable {
public:
    SineRainbowTable() {
        // Negative angles have their own entries, because the remainder in SineRainbowColor keeps
        // its sign: 359 + 1 + 359 = 719 entries, with angle 0 at index 359.
        for (int degrees = -359; degrees <= 359; ++degrees) {
            // 2.0933335 is 2 × 3.14 / 3 in single precision; the sines are double.
            float theta = static_cast<float>(degrees) / 360.0f * 2.0f * 3.14f;
            // Moves the sine from -1..1 to 0..254. Angle 0 gives red 127, green 16 and blue 237,
            // as the other two channels are shifted by a third of a turn each way.
            int red = static_cast<int>((std::sin(static_cast<double>(theta)) + 1) * 127);
            int green = static_cast<int>((std::sin(static_cast<double>(theta - 2.0933335f)) + 1) * 127);
            int blue = static_cast<int>((std::sin(static_cast<double>(theta + 2.0933335f)) + 1) * 127);
            colours[degrees + 359] = SpectrumPatterns::Rgb(red, green, blue);
        }
    }
    uint32_t operator()(int degrees) const { return colours[degrees + 359]; }

private:
    uint32_t colours[719];
};

uint32_t SineRainbowOfAngle(int degrees) {
    static const SineRainbowTable table;
    return table(degrees);
}

} // namespace

// The clamp keeps k within 0..255, which Rgb relies on: it does not mask its channels, so a larger
// value would spill into the next one.
int SpectrumPatterns::BrightnessFactor(int brightness) {
    return static_cast<int>(static_cast<float>(std::clamp(brightness, 0, 100)) * 2.55f);
}

uint32_t SpectrumPatterns::Scale(uint32_t colour, int k) {
    // The division drops the fraction: channel 64 at k = 127 gives 8128 / 256 = 31.
    int red = static_cast<int>(colour & 0xFF) * k / 256;
    int green = static_cast<int>(colour >> 8 & 0xFF) * k / 256;
    int blue = static_cast<int>(colour >> 16 & 0xFF) * k / 256;
    return Rgb(red, green, blue);
}

uint32_t SpectrumPatterns::HsvToColor(int hue, int saturation, int value) {
    if (saturation == 0)
        return Rgb(value, value, value);
    hue %= 360;
    // The remainder of a negative hue is negative, so it is lifted into 0..359: -30 becomes 330.
    // Without this the sector would be wrong.
    if (hue < 0)
        hue += 360;
    int sector = hue / 60;
    // f is the position within the 60-degree sector, 0..59, and 15360 is 60 × 256. Hue 90 with
    // saturation and value 255 gives sector 1 and f = 30, then p = 255 / 256 = 0 and q = 255 ×
    // 7710 / 15360 = 127, so the colour is red 127, green 255, blue 0.
    int f = hue - 60 * sector;
    int p = ((256 - saturation) * value) / 256;
    int q = value * (15360 - saturation * f) / 15360;
    int t = value * (15360 - saturation * (60 - f)) / 15360;
    switch (sector) {
    case 0: return Rgb(value, t, p);
    case 1: return Rgb(q, value, p);
    case 2: return Rgb(p, value, t);
    case 3: return Rgb(p, q, value);
    case 4: return Rgb(t, p, value);
    // Sector 5, hues 300 to 359; the wrap above rules out any other value.
    default: return Rgb(value, p, q);
    }
}

uint32_t SpectrumPatterns::SineRainbowColor(int column, float hue, int k) {
    // 1.41176474 is 360 / 255 in single precision; the remainder keeps the
    // dividend's sign, so the angle lies in -359 .. 359.
    int degrees = static_cast<int>(1.41176474f * static_cast<float>(column) - hue) % 360;
    uint32_t colour = SineRainbowOfAngle(degrees);
    int red = static_cast<int>(colour & 0xFF) * k / 256;
    int green = static_cast<int>(colour >> 8 & 0xFF) * k / 256;
    int blue = static_cast<int>(colour >> 16 & 0xFF) * k / 256;
    return Rgb(red, green, blue);
}

void SpectrumPatterns::Render(int pattern, int brightness, float hue, SpectrumCanvas& canvas) {
    const int k = BrightnessFactor(brightness);
    if (pattern >= 0 && pattern <= 8) {
        Fill(canvas, Scale(kSolidColours[pattern], k));
        return;
    }
    switch (pattern) {
    case 9: case 10: case 11: case 12: case 13: case 14:
        // Maps patterns 9..14 to list indexes 0..5.
        RenderBands(kBandLists[pattern - 9], k, canvas);
        break;
    case 15:
        RenderSineRainbow(hue, k, canvas);
        break;
    case 16:
        RenderHueColumns(hue, k, canvas);
        break;
    case 17:
        RenderHueWheel(WheelAroundRow(32), hue, k, canvas);
        break;
    case 18:
        RenderHueWheel(WheelAroundRow(64), hue, k, canvas);
        break;
    case 19:
        Fill(canvas, HsvToColor(static_cast<int>(hue), 255, k));
        break;
    case 20:
        // Takes one column's colour for the whole canvas. It follows the hue too: at hue 90 the
        // angle is 1.41 - 90, cut to -88.
        Fill(canvas, SineRainbowColor(1, hue, k));
        break;
    default:
        break;
    }
}
