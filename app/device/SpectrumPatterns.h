#pragma once

#include <cstdint>

#include "SpectrumCanvas.h"

// The visualizer's 21 colour patterns (0..20) and the integer colour
// arithmetic they share. Colours are 0x00BBGGRR.
//   0-8   solid colours          9-14  stacked colour bands
//   15    sine rainbow by column 16    HSV hue by column
//   17,18 HSV hue wheel around (128, 32) and (128, 64)
//   19    solid HSV hue          20    the sine-rainbow colour of column 1
// Patterns 15 to 19 move with the hue (degrees). Any other number leaves the
// canvas as it is.
class SpectrumPatterns {
public:
    static constexpr int Count = 21;

    SpectrumPatterns() = delete;

    // Brightness 0..100 (values outside are taken as the nearest end).
    static void Render(int pattern, int brightness, float hue, SpectrumCanvas& canvas);

    // k = trunc(brightness × 2.55): 255 at 100, 127 at 50.
    static int BrightnessFactor(int brightness);
    // Each channel becomes channel × k / 256 (so 255 at k = 255 gives 254).
    static uint32_t Scale(uint32_t colour, int k);
    // Hue in degrees (≥ 0), saturation and value 0..255, integer arithmetic.
    static uint32_t HsvToColor(int hue, int saturation, int value);
    static uint32_t SineRainbowColor(int column, float hue, int k);

    static uint32_t Rgb(int red, int green, int blue) {
        return static_cast<uint32_t>(red) | static_cast<uint32_t>(green) << 8 |
               static_cast<uint32_t>(blue) << 16;
    }
};
