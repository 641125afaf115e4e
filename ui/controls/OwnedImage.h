#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "CString.h"
#include "PelkApi.h"

namespace Pelk {

// An image a picture control loads for itself (not through the window's
// image cache) and deletes with itself: a strip of equally wide frames.
class PELK_API OwnedImage {
public:
    OwnedImage() = default;
    ~OwnedImage() { Reset(); }
    OwnedImage(const OwnedImage&) = delete;
    OwnedImage& operator=(const OwnedImage&) = delete;

    // From the skin folder; false (and empty) when it does not load. A
    // state count below 1 counts as one frame.
    bool LoadFile(const wchar_t* file, int states);
    // From a resource of the application module.
    bool LoadResource(UINT resourceId, CString type, int states);
    void Reset();
    // Into the drawing fields of the control that owns it; the control's
    // state count stays as it was while nothing is loaded.
    void Mirror(Gdiplus::Image*& image, int& frameWidth, int& height, int& states) const {
        image = m_image;
        frameWidth = m_frameWidth;
        height = m_height;
        if (m_image) states = m_states;
    }

    Gdiplus::Image* Image() const { return m_image; }
    int FrameWidth() const { return m_frameWidth; }
    int Height() const { return m_height; }
    int States() const { return m_states; }

private:
    bool Take(Gdiplus::Image* image, int states);

    Gdiplus::Image* m_image = nullptr;
    int m_frameWidth = 0;
    int m_height = 0;
    int m_states = 1;
};

} // namespace Pelk
