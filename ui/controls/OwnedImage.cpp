/*
 * Loads a strip of frames and measures it; both loaders drop the old picture first, so a failed
 * load leaves none, and pass the new one to Take.
 */
#include "OwnedImage.h"

#include "MRender.h"
#include "Manager.h"
#include "ShowModePainter.h"

namespace Pelk {

bool OwnedImage::LoadFile(const wchar_t* file, int states) {
    Reset();
    if (!file || !*file) return false;
    CString path = GetSkinPath();
    path += file;
    return Take(MRender::LoadImageFromFile(path), states);
}

bool OwnedImage::LoadResource(UINT resourceId, CString type, int states) {
    Reset();
    return Take(MRender::LoadImageFromIDResource(resourceId, type, Manager::m_hInstance), states);
}

// Takes ownership: a picture that failed to decode or has no width is deleted here.
bool OwnedImage::Take(Gdiplus::Image* image, int states) {
    if (!image) return false;
    if (image->GetLastStatus() != Gdiplus::Ok || image->GetWidth() == 0) {
        delete image;
        return false;
    }
    m_states = ShowModePainter::UsableStates(states);
    m_image = image;
    // Whole pixels only: 200 wide with m_states 3 gives 66.
    m_frameWidth = static_cast<int>(image->GetWidth()) / m_states;
    m_height = static_cast<int>(image->GetHeight());
    return true;
}

void OwnedImage::Reset() {
    delete m_image;
    m_image = nullptr;
    m_frameWidth = 0;
    m_height = 0;
}

} // namespace Pelk
