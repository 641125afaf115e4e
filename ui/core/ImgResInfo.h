#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "CString.h"
#include "PelkApi.h"

namespace Pelk {

// One image of a window's image cache: a horizontal strip of equally wide
// state frames. The cache owns the image; controls keep plain pointers to the
// record until the window's paint manager releases its data.
struct PELK_API ImgResInfo {
    Gdiplus::Image* image = nullptr;
    int width = 0;       // one frame: image width / frame count
    int height = 0;      // the strip's height
    int frameCount = 0;  // the count given when the image was first asked for
    CString name;        // the file name (empty for a resource image)
    UINT resourceId = 0; // the resource id (0 for a file image)
};

} // namespace Pelk
