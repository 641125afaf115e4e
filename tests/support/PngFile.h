#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <string>
#include <vector>

// Pictures that tests save for a person to look at (screenshots of test
// windows beside the test programs) or hand to the code under test (skins).
namespace PngFile {

// Saves width x height pixels (0x00RRGGBB, top row first) as a PNG file.
bool Save(const std::vector<DWORD>& pixels, int width, int height, const std::wstring& path);

// Saves a GDI+ bitmap, with its alpha, as a PNG file.
bool Save(Gdiplus::Bitmap& bitmap, const std::wstring& path);

} // namespace PngFile
