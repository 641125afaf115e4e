/*
 * Draws a keyboard control off screen and compares or stores the resulting pixels. The constructor
 * puts the control on a hidden dialog, Fill gives it a layout's keys, and Draw returns the surface
 * as one vector, row after row. PixelDifference::Of compares two such vectors, and ReferenceImage
 * writes them to PNG files and loads them back. A vector does not carry its width, so callers pass
 * that along. GDI+ must be started before Save or Load is used.
 */
#include "KeyboardRender.h"

#include <gdiplus.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "KeyboardCtrl.h"
#include "PngFile.h"

namespace {

constexpr UINT kKeyboardId = 60;

} // namespace

KeyboardRender::KeyboardRender(CRect control, int width, int height) : m_surface(width, height) {
    EnableWndDrag(0);
    // Never shown: the picture draws into the test's surface only.
    Create(nullptr, L"keyboard render", WS_POPUP, 0, CRect(0, 0, width, height));
    // The cast gives null if the control was not created or has another type; Fill and Draw need
    // it non-null.
    m_keyboard = dynamic_cast<Pelk::KeyboardCtrl*>(CreateControl(L"KeyboardCtrl", kKeyboardId, control, L"", 1, 1));
}

KeyboardRender::~KeyboardRender() {
    if (GetSafeHwnd() && ::IsWindow(GetSafeHwnd())) DestroyWindow();
}

void KeyboardRender::Fill(const LayoutKeyTable& table) {
    m_keyboard->ClearItem();
    m_keyboard->SetKeyboardImage(table.picture.c_str());
    m_keyboard->SetWidthAndHeight(table.width, table.height);
    for (const LayoutKeyTable::Key& key : table.keys) {
        m_keyboard->AddKeyItem(key.name.c_str(), key.description.c_str(), key.code, CRect(key.rect), L"");
    }
}

std::vector<uint32_t> KeyboardRender::Draw() {
    m_surface.Fill(m_background);
    const int width = m_surface.Width();
    const int height = m_surface.Height();
    // GDI may hold drawing calls in a batch, so they are flushed before the pixels are read.
    m_keyboard->DrawControl(m_surface.Dc(), CRect(0, 0, width, height));
    ::GdiFlush();
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = m_surface.Pixel(x, y);
    }
    return pixels;
}

PixelDifference PixelDifference::Of(const std::vector<uint32_t>& expected, const std::vector<uint32_t>& actual,
                                    int width, int tolerance) {
    PixelDifference difference;
    // An empty expected picture counts as a size difference, which is how a failed Load shows up.
    // Only pixel counts are compared, so both pictures must be width pixels wide.
    if (expected.size() != actual.size() || expected.empty() || width <= 0) {
        difference.sizeDiffers = true;
        return difference;
    }
    for (size_t i = 0; i < expected.size(); ++i) {
        int largest = 0;
        // A pixel counts by its worst channel: 0xFF102030 against 0xFF122530 differs by 2 in red
        // and 5 in green, so it passes with tolerance 5 and not with 4.
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = static_cast<int>((expected[i] >> shift) & 0xFF);
            const int b = static_cast<int>((actual[i] >> shift) & 0xFF);
            largest = std::max(largest, std::abs(a - b));
        }
        // Updated before the tolerance test, so small differences are reported even when over
        // stays 0.
        difference.largest = std::max(difference.largest, largest);
        if (largest <= tolerance) continue;
        if (difference.over++ == 0) {
            // With width 960, index 1925 is x 5, y 2.
            difference.firstX = static_cast<int>(i % static_cast<size_t>(width));
            difference.firstY = static_cast<int>(i / static_cast<size_t>(width));
            difference.expected = expected[i];
            difference.actual = actual[i];
        }
    }
    return difference;
}

std::string PixelDifference::Describe() const {
    if (sizeDiffers) return "the pictures differ in size (or the reference did not load)";
    std::ostringstream text;
    text << over << " pixels apart, largest channel difference " << largest;
    if (over > 0) {
        // std::hex stays in force on the stream, so the decimal coordinates go first.
        text << "; first at (" << firstX << ", " << firstY << "): expected 0x" << std::hex << expected
             << ", drawn 0x" << actual;
    }
    return text.str();
}

namespace ReferenceImage {

bool Save(const std::vector<uint32_t>& pixels, int width, int height, const std::wstring& path) {
    if (width <= 0 || height <= 0 || pixels.size() < static_cast<size_t>(width) * height) return false;
    // The bitmap uses the vector's memory without copying it, so pixels must outlive it. The
    // positive stride means top row first.
    Gdiplus::Bitmap bitmap(width, height, width * 4, PixelFormat32bppARGB,
                           reinterpret_cast<BYTE*>(const_cast<uint32_t*>(pixels.data())));
    return PngFile::Save(bitmap, path);
}

std::vector<uint32_t> Load(const std::wstring& path, int width, int height) {
    Gdiplus::Bitmap bitmap(path.c_str());
    if (bitmap.GetLastStatus() != Gdiplus::Ok || static_cast<int>(bitmap.GetWidth()) != width ||
        static_cast<int>(bitmap.GetHeight()) != height) {
        return {};
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    Gdiplus::BitmapData data{};
    data.Width = static_cast<UINT>(width);
    data.Height = static_cast<UINT>(height);
    data.Stride = width * 4;
    data.PixelFormat = PixelFormat32bppARGB;
    data.Scan0 = pixels.data();
    Gdiplus::Rect all(0, 0, width, height);
    // With a user input buffer, LockBits converts the file's pixels to ARGB straight into the
    // vector; UnlockBits is still needed to end the lock.
    if (bitmap.LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                        PixelFormat32bppARGB, &data) != Gdiplus::Ok) {
        return {};
    }
    bitmap.UnlockBits(&data);
    return pixels;
}

} // namespace ReferenceImage
