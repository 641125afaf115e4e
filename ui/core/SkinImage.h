#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <memory>

#include "CString.h"
#include "MRender.h"

namespace Pelk {

// One skin image a window owns, with its size; empty until a load succeeds.
// A failed load leaves it empty, whatever it held before.
class SkinImage {
public:
    // A file path as given (callers prefix the skin folder).
    bool LoadFile(const CString& path) { return Take(MRender::LoadImageFromFile(path)); }
    bool LoadResource(UINT id, const CString& type, HINSTANCE module) {
        return Take(MRender::LoadImageFromIDResource(id, type, module));
    }
    void Reset() { Take(nullptr); }

    // Loaded and decoded without error.
    bool IsGood() const { return m_image && m_image->GetLastStatus() == Gdiplus::Ok; }
    Gdiplus::Image* Get() const { return m_image.get(); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    bool Take(Gdiplus::Image* image) {
        if (image && image->GetLastStatus() != Gdiplus::Ok) {
            delete image;
            image = nullptr;
        }
        m_image.reset(image);
        m_width = image ? static_cast<int>(image->GetWidth()) : 0;
        m_height = image ? static_cast<int>(image->GetHeight()) : 0;
        return image != nullptr;
    }

    std::unique_ptr<Gdiplus::Image> m_image;
    int m_width = 0;
    int m_height = 0;
};

} // namespace Pelk
