#pragma once

#include <windows.h>

#include <string>
#include <vector>

// The keys of a shipped keyboard layout (layouts\<name>.xml in the program
// folder) with its picture, read the way the program fills its keyboard
// picture: for tests that need a full-size key table whose picture was
// drawn from the same rectangles.
struct LayoutKeyTable {
    struct Key {
        unsigned long code = 0;
        std::wstring name;
        std::wstring description;
        RECT rect{}; // picture coordinates
    };

    int width = 0;
    int height = 0;
    // Relative to the skin folder ("keyboard\QK720.png").
    std::wstring picture;
    std::vector<Key> keys;

    // Empty keys when the layout does not load.
    static LayoutKeyTable Read(const wchar_t* layout);
};
