/*
 * Draws strips of plainly coloured frames, with or without a border, and saves them as PNG files
 * in the skin folder. WriteStrip is the bordered version with a border width of 0, and both return
 * the bare file name that Remove takes.
 */
#include "TestSkins.h"

#include <gdiplus.h>
#include <shlobj.h>

#include "Manager.h"
#include "PngFile.h"
#include "TestEnvironment.h"

namespace TestSkins {

std::wstring WriteStrip(const wchar_t* name, int frameWidth, int height,
                        const std::vector<DWORD>& frames) {
    return WriteBorderedStrip(name, frameWidth, height, frames, 0, 0);
}

std::wstring WriteBorderedStrip(const wchar_t* name, int frameWidth, int height,
                                const std::vector<DWORD>& frames, DWORD border, int borderWidth) {
    const std::wstring folder = Pelk::GetSkinPath().GetString();
    SHCreateDirectoryExW(nullptr, folder.substr(0, folder.size() - 1).c_str(), nullptr);
    const std::wstring file = TestEnvironment::DeviceName() + L"-" + name + L".png";

    Gdiplus::Bitmap strip(frameWidth * static_cast<int>(frames.size()), height, PixelFormat32bppARGB);
    {
        // The inner block ends the Graphics object before the strip is saved, so all drawing has
        // reached the bitmap.
        Gdiplus::Graphics graphics(&strip);
        Gdiplus::SolidBrush edge(Gdiplus::Color(0xFF000000u | border));
        for (size_t i = 0; i < frames.size(); ++i) {
            const int left = static_cast<int>(i) * frameWidth;
            Gdiplus::SolidBrush brush(Gdiplus::Color(0xFF000000u | frames[i]));
            if (borderWidth > 0) graphics.FillRectangle(&edge, left, 0, frameWidth, height);
            // Painted over the edge colour: a 10 x 8 frame with a border of 1 gets an 8 x 6
            // inside, and the rest stays visible.
            graphics.FillRectangle(&brush, left + borderWidth, borderWidth,
                                   frameWidth - 2 * borderWidth, height - 2 * borderWidth);
        }
    }
    return PngFile::Save(strip, folder + file) ? file : std::wstring();
}

void Remove(const std::wstring& file) {
    DeleteFileW((std::wstring(Pelk::GetSkinPath().GetString()) + file).c_str());
}

} // namespace TestSkins
