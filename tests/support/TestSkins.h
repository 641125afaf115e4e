#pragma once

#include <windows.h>

#include <string>
#include <vector>

// Skin strips for tests, written as PNG files into the skin folder beside
// the test executables (GetSkinPath()), as the program's own skins lie.
namespace TestSkins {

// Writes a strip of frames.size() frames of frameWidth x height, frame i
// filled with frames[i] (0x00RRGGBB, opaque). Returns the file name relative
// to the skin folder, unique to this test process.
std::wstring WriteStrip(const wchar_t* name, int frameWidth, int height,
                        const std::vector<DWORD>& frames);

// Removes a skin file written by WriteStrip.
void Remove(const std::wstring& file);

} // namespace TestSkins
