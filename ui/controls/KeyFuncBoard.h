#pragma once

#include <windows.h>

#include <cstddef>

namespace Pelk {

// One button of the chooser's fixed board, as InitItemInfo lays it out.
struct KeyFuncBoardEntry {
    const wchar_t* caption; // empty for the icon buttons
    int value;
    RECT rect;              // relative to the chooser's top-left corner
    const wchar_t* icon;    // under the skin folder; empty for none
};

// The 122 buttons in index order: 18 icon buttons for media, volume,
// browser and launch functions, then a full 104-key keyboard.
const KeyFuncBoardEntry* KeyFuncBoard(std::size_t& count);

} // namespace Pelk
