/*
 * Writes pictures as PNG files through GDI+, which must be running before either overload is
 * called. The pixel overload wraps its buffer in a bitmap and hands that to the other, which looks
 * up the PNG encoder and saves.
 */
#include "PngFile.h"

namespace PngFile {
namespace {

bool PngEncoder(CLSID& clsid) {
    UINT count = 0, size = 0;
    Gdiplus::GetImageEncodersSize(&count, &size);
    // Sized in bytes, not count: the strings the entries point to lie in the same buffer.
    std::vector<BYTE> buffer(size);
    auto* encoders = reinterpret_cast<Gdiplus::ImageCodecInfo*>(buffer.data());
    Gdiplus::GetImageEncoders(count, size, encoders);
    for (UINT i = 0; i < count; ++i) {
        if (std::wstring(encoders[i].MimeType) == L"image/png") {
            clsid = encoders[i].Clsid;
            return true;
        }
    }
    return false;
}

} // namespace

bool Save(Gdiplus::Bitmap& bitmap, const std::wstring& path) {
    CLSID png;
    return PngEncoder(png) && bitmap.Save(path.c_str(), &png, nullptr) == Gdiplus::Ok;
}

bool Save(const std::vector<DWORD>& pixels, int width, int height, const std::wstring& path) {
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * height) return false;
    // The bitmap uses the caller's pixels in place, so they must outlive it.
    Gdiplus::Bitmap bitmap(width, height, width * 4, PixelFormat32bppRGB,
                           reinterpret_cast<BYTE*>(const_cast<DWORD*>(pixels.data())));
    return Save(bitmap, path);
}

} // namespace PngFile
