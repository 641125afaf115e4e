/*
 * Converts colours between RGB bytes and HSL floats. HslToRgb derives two levels from saturation
 * and lightness and asks HueToRgbChannel for each channel, with the hue shifted by a third for red
 * and blue. RgbToHsl goes the other way from the largest and smallest channel. Both treat greys
 * first, where hue has no meaning.
 */
#include "ColorModel.h"

#include <algorithm>

namespace Pelk {
namespace {

constexpr float kOneThird = 0.33333334f;
constexpr float kTwoThirds = 0.6666667f;

// Truncates: 0.5 gives 127.5 and so 127.
BYTE ToByte(float channel) { return static_cast<BYTE>(static_cast<int>(channel * 255.0f)); }

// How far a channel lies from the maximum, in the units the hue is built of.
float Distance(float maximum, float channel, float delta) {
    // delta must not be zero; RgbToHsl returns early for greys.
    return ((maximum - channel) / 6.0f + delta / 2.0f) / delta;
}

} // namespace

float HueToRgbChannel(float p, float q, float h) {
    // One turn is added or removed at most, enough for a hue from 0 to 1 shifted by a third.
    if (h < 0.0f) h += 1.0f;
    if (h > 1.0f) h -= 1.0f;
    // The channel rises from p to q in the first sixth, holds q up to one half, falls back by two
    // thirds and then stays at p.
    if (6.0f * h < 1.0f) return p + (q - p) * 6.0f * h;
    if (2.0f * h < 1.0f) return q;
    if (3.0f * h < 2.0f) return p + (q - p) * (kTwoThirds - h) * 6.0f;
    return p;
}

COLORREF HslToRgb(float hue, float saturation, float lightness) {
    if (saturation == 0.0f) {
        const BYTE grey = ToByte(lightness);
        return RGB(grey, grey, grey);
    }
    // Full saturation at lightness 0.5 gives q = 1.5 - 0.5 = 1 and p = 0.
    const float q = lightness < 0.5f ? (1.0f + saturation) * lightness
                                     : (saturation + lightness) - saturation * lightness;
    const float p = 2.0f * lightness - q;
    const BYTE red = ToByte(HueToRgbChannel(p, q, hue + kOneThird));
    const BYTE green = ToByte(HueToRgbChannel(p, q, hue));
    const BYTE blue = ToByte(HueToRgbChannel(p, q, hue - kOneThird));
    return RGB(red, green, blue);
}

void RgbToHsl(COLORREF colour, float& hue, float& saturation, float& lightness) {
    const float r = GetRValue(colour) / 255.0f;
    const float g = GetGValue(colour) / 255.0f;
    const float b = GetBValue(colour) / 255.0f;
    const float minimum = std::min({r, g, b});
    const float maximum = std::max({r, g, b});
    lightness = (maximum + minimum) / 2.0f;
    if (maximum == minimum) {
        hue = 0.0f;
        saturation = 0.0f;
        return;
    }
    const float delta = maximum - minimum;
    saturation = lightness < 0.5f ? delta / (maximum + minimum) : delta / (2.0f - maximum - minimum);
    const float dr = Distance(maximum, r, delta);
    const float dg = Distance(maximum, g, delta);
    const float db = Distance(maximum, b, delta);
    if (r == maximum) {
        hue = db - dg;
    } else if (g == maximum) {
        hue = kOneThird + dr - db;
    } else {
        hue = kTwoThirds + dg - dr;
    }
    // Reds leaning to blue come out negative: (1, 0, 0.5) gives 0.583 - 0.667 = -0.083, which
    // wraps to 0.917.
    if (hue < 0.0f) hue += 1.0f;
    if (hue > 1.0f) hue -= 1.0f;
}

} // namespace Pelk
