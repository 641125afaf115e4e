#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "PelkApi.h"

namespace Pelk {

// A strip a control loads for itself from the skin folder (not through the
// window's image cache): the caller owns the image.
struct PELK_API IconStrip {
    Gdiplus::Image* image = nullptr;
    int frameWidth = 0; // image width / frames
    int height = 0;

    // Null image when the file does not load or frames is below 1 (a strip
    // of no frames has no frame width).
    static IconStrip Load(const wchar_t* file, int frames);
};

} // namespace Pelk
