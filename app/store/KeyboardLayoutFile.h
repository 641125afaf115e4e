#pragma once

#include <optional>
#include <vector>

#include "CRect.h"
#include "CString.h"

// One keyboard's layout file (layouts\<name>.xml): its tabs, firmware
// update data, lighting defaults and modes, the keyboard picture and its
// keys. Children of "device.info" are searched in the file format's order,
// each search going on behind the element found last; an element that stands
// too early is not seen.
class KeyboardLayoutFile {
public:
    struct Firmware {
        CString version;
        CString file;
        CString url;
    };
    struct LightMode {
        CString name;
        int mode = 0;
        int attribute = 0;
    };
    struct Light {
        bool rgbKeyboard = false;
        int defaultMode = 0;
        int defaultBrightness = 0;
        int defaultSpeed = 0;
        int brightnessMax = 0;
        int speedMax = 0;
        std::vector<LightMode> modes;
    };
    struct Picture {
        CRect rect;      // where the picture stands on its page
        CString image;   // file name below the skin folder's "keyboard\"
        int width = 0;
        int height = 0;
        int rows = 0;    // of the key grid
        int columns = 0;
    };
    struct Key {
        unsigned long code = 0;
        CString name;
        CString desc;
        int keyIndex = 0;
        int row = 0;
        int column = 0;
        CRect rect;      // on the picture
    };

    // The menu bits the "menu" element gives: key tab and the settings tab's
    // picture always, the macro and lighting tabs when asked.
    static constexpr int kMenuKeys = 0x01;
    static constexpr int kMenuMacros = 0x02;
    static constexpr int kMenuLighting = 0x04;
    static constexpr int kMenuSettingsPicture = 0x40;

    // False when the file does not load, is not well-formed or has no
    // "device.info" at the top; nothing is filled then.
    bool Read(const wchar_t* path);

    std::optional<int> menuFlags;
    std::optional<Firmware> firmware;
    std::optional<Light> light;
    std::optional<Picture> picture;
    std::vector<Key> keys; // in file order
};

// "x#y#width#height" -> (x, y, x + width, y + height); a part without its "#"
// reads as 0 and leaves the text whole for the next part.
CRect ParseRectAttribute(const CString& text);
// "r,c" or "r,cc": the row from the first character, the column from the last
// one (three characters) or the last two.
void ParseRowColAttribute(const CString& text, int& row, int& column);
// "keyboard\" + the image name.
CString MakeKeyboardImagePath(const CString& image);
