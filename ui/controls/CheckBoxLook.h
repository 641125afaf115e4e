#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "CRect.h"
#include "PelkApi.h"

namespace Pelk {

class MControlFont;

// What check boxes and radio buttons share: eight state frames, four
// unchecked (normal, hover, pressed, disabled) then the same four checked,
// and the box drawn at its own size, vertically centred at the slice's
// left. Stateless.
class PELK_API CheckBoxLook {
public:
    CheckBoxLook() = delete;

    static constexpr int kSlices = 8;
    static constexpr int kNormal = 0;
    static constexpr int kHover = 1;
    static constexpr int kPressed = 2;
    static constexpr int kDisabled = 3;
    // Added to a state when the box is checked.
    static constexpr int kChecked = 4;
    // The title colour of the two disabled slices.
    static constexpr Gdiplus::ARGB kDisabledText = 0xFE808080;
    static constexpr int kTextGap = 8;

    // The state of a check with the pointer elsewhere.
    static int Resting(int check, int enabled) {
        return (check ? kChecked : 0) + (enabled ? kNormal : kDisabled);
    }
    static int Hover(int check) { return (check ? kChecked : 0) + kHover; }
    static int Pressed(int check) { return (check ? kChecked : 0) + kPressed; }
    static bool IsDisabledSlice(int slice) { return slice % kChecked == kDisabled; }

    // Frame `slice` of the control's strip at its own size at the slice's
    // left, at y = (height - frame height) / 2.
    static void DrawBox(Gdiplus::Graphics& graphics, MControlFont& control, int slice,
                        const CRect& sliceRect);
    // The title's colour in a slice.
    static Gdiplus::Color TitleColour(MControlFont& control, int slice);
};

} // namespace Pelk
