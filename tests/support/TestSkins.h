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

// The same with a border of borderWidth pixels of border (0x00RRGGBB)
// around every frame, so that tests see where a nine-grid put the frame's
// edges and whether it stretched them.
std::wstring WriteBorderedStrip(const wchar_t* name, int frameWidth, int height,
                                const std::vector<DWORD>& frames, DWORD border,
                                int borderWidth = 1);

// Removes a skin file written by WriteStrip.
void Remove(const std::wstring& file);

} // namespace TestSkins
