#pragma once

#include <windows.h>

#include "PelkApi.h"

namespace Pelk {

// The HSL colour model of the library's colour pickers. Colours are
// 0x00BBGGRR; hue, saturation and lightness are floats from 0 to 1. Every
// step is done in 32-bit floats and every conversion to an integer truncates,
// so that the pickers land on the same bytes wherever they run (in doubles a
// few colours come out one step higher).

// One channel of the HSL to RGB conversion, p and q the two levels and h the
// channel's hue.
PELK_API float HueToRgbChannel(float p, float q, float h);

PELK_API void RgbToHsl(COLORREF colour, float& hue, float& saturation, float& lightness);

PELK_API COLORREF HslToRgb(float hue, float saturation, float lightness);

} // namespace Pelk
