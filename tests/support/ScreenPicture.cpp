/*
 * Takes a picture from a window or an image file and reduces parts of it to numbers that can be
 * compared. Both factories leave either width_ times height_ pixels, row by row, or an empty
 * picture. The rectangle measures call inside first and return -1 if it fails, which matters
 * because At has no bounds check. FromFile relies on GDI+ having been started already.
 */
#include "ScreenPicture.h"

#include <algorithm>
#include <cstdlib>

#include <gdiplus.h>

#include "Manager.h"
#include "PngFile.h"
#include "ScreenPixels.h"

ScreenPicture ScreenPicture::Of(HWND window) {
    ScreenPicture picture;
    RECT frame{};
    GetWindowRect(window, &frame);
    picture.width_ = frame.right - frame.left;
    picture.height_ = frame.bottom - frame.top;
    picture.pixels_ = ScreenPixels::CaptureWindow(window);
    // CaptureWindow asks for the window rectangle again, so a resize in between can make the
    // counts disagree; the picture is then left empty rather than skewed.
    if (picture.pixels_.size() != static_cast<size_t>(picture.width_) * picture.height_) {
        picture.width_ = picture.height_ = 0;
        picture.pixels_.clear();
    }
    return picture;
}

ScreenPicture ScreenPicture::FromFile(const std::wstring& path) {
    ScreenPicture picture;
    Gdiplus::Bitmap bitmap(path.c_str());
    if (bitmap.GetLastStatus() != Gdiplus::Ok) return picture;
    picture.width_ = static_cast<int>(bitmap.GetWidth());
    picture.height_ = static_cast<int>(bitmap.GetHeight());
    picture.pixels_.resize(static_cast<size_t>(picture.width_) * picture.height_);
    for (int y = 0; y < picture.height_; ++y) {
        for (int x = 0; x < picture.width_; ++x) {
            Gdiplus::Color colour;
            bitmap.GetPixel(x, y, &colour);
            // Dropping alpha gives file pixels the same 0x00RRGGBB form as screen pixels.
            picture.pixels_[static_cast<size_t>(y) * picture.width_ + x] = colour.GetValue() & 0x00FFFFFF;
        }
    }
    return picture;
}

int ScreenPicture::Brightness(int x, int y) const {
    const DWORD colour = At(x, y);
    // Integer division rounds down: 0x00FF8000 gives (255 + 128 + 0) / 3 = 127.
    return static_cast<int>(((colour >> 16) & 0xFF) + ((colour >> 8) & 0xFF) + (colour & 0xFF)) / 3;
}

// Right and bottom are exclusive, so they may equal the width and height. Refusing empty
// rectangles also keeps MeanBrightness from dividing by zero.
bool ScreenPicture::inside(const RECT& rect) const {
    return rect.left >= 0 && rect.top >= 0 && rect.right <= width_ && rect.bottom <= height_ &&
           rect.left < rect.right && rect.top < rect.bottom;
}

double ScreenPicture::MeanBrightness(const RECT& rect) const {
    if (!inside(rect)) return -1;
    double sum = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x) sum += Brightness(x, y);
    return sum / ((rect.right - rect.left) * (rect.bottom - rect.top));
}

int ScreenPicture::Bright(const RECT& rect, int threshold) const {
    if (!inside(rect)) return -1;
    int count = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x) count += Brightness(x, y) > threshold ? 1 : 0;
    return count;
}

int ScreenPicture::Differences(const ScreenPicture& other, const RECT& rect, int tolerance) const {
    if (!inside(rect) || !other.inside(rect)) return -1;
    int count = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            const DWORD a = At(x, y);
            const DWORD b = other.At(x, y);
            for (int shift = 0; shift < 24; shift += 8) {
                if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
                    tolerance) {
                    ++count;
                    // One channel is enough, so a pixel counts once. At tolerance 24, channels 0
                    // and 24 still match, but 0 and 25 differ.
                    break;
                }
            }
        }
    }
    return count;
}

std::wstring ScreenPicture::Save(const std::wstring& name) const {
    if (pixels_.empty()) return std::wstring();
    const std::wstring folder = std::wstring(Pelk::GetModulePath().GetString()) + L"test-shots";
    // This also fails when the folder already exists, so its result does not decide whether saving
    // goes on.
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring path = folder + L"\\" + name + L".png";
    return PngFile::Save(pixels_, width_, height_, path) ? path : std::wstring();
}
