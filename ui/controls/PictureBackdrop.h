#pragma once

#include <windows.h>

namespace Pelk {

class MControl;

// The picture controls lie over what the window holds beneath them. When the
// control's memory image is stale or missing, this sizes it to width x height
// and copies that backdrop into it. Returns the memory DC to draw the picture
// over, or null when the image is still current or could not be made (the
// control's own memory DC then tells the two apart).
HDC PictureBackdrop(MControl& control, HDC& hdc, int width, int height);

} // namespace Pelk
