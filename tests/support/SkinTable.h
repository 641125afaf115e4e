#pragma once

#include <string>
#include <vector>

// The skin set's table (data/skins/skins.txt in the source folder): one
// entry for every file the build renders into the program folder's
// skins\theme1\.
struct SkinEntry {
    std::wstring output;   // under skins\theme1\, with backslashes
    std::wstring source;   // the SVG under data/skins/theme1/
    int width = 0;         // of the file; of one frame for a GIF
    int height = 0;
    int columns = 1;       // frames across (the frame count of a strip or GIF)
    int rows = 1;          // frames down (more than 1 only for a grid)
    bool grid = false;     // given as COLUMNSxROWS

    bool IsGif() const;
    bool IsIcon() const;
    // The file's full path in the program folder.
    std::wstring Path() const;
};

namespace SkinTable {

// The entries in table order; lines that cannot be read are returned in
// errors (one text each) rather than dropped.
std::vector<SkinEntry> Read(std::vector<std::wstring>* errors = nullptr);

} // namespace SkinTable
