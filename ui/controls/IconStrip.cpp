/*
 * Loads a skin image and measures one frame of it; each failed step returns the empty strip, so
 * callers need test only image.
 */
#include "IconStrip.h"

#include "CString.h"
#include "MRender.h"
#include "Manager.h"

namespace Pelk {

IconStrip IconStrip::Load(const wchar_t* file, int frames) {
    IconStrip strip;
    if (!file || !*file || frames < 1) return strip;
    CString path = GetSkinPath();
    path += file;
    Gdiplus::Image* image = MRender::LoadImageFromFile(path);
    if (!image) return strip;
    if (image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0) {
        delete image;
        return strip;
    }
    strip.image = image;
    // Integer division: 100 pixels in 3 frames give 33, leaving one pixel over.
    strip.frameWidth = static_cast<int>(image->GetWidth()) / frames;
    strip.height = static_cast<int>(image->GetHeight());
    return strip;
}

} // namespace Pelk
