/*
 * Draws the state box and picks the title colour for a slice of the strip check boxes and radio
 * buttons share.
 */
#include "CheckBoxLook.h"

#include "ButtonDrawing.h"
#include "MControlFont.h"

namespace Pelk {

void CheckBoxLook::DrawBox(Gdiplus::Graphics& graphics, MControlFont& control, int slice,
                           const CRect& sliceRect) {
    const CSize frame = control.GetImageSize();
    // A 16-pixel frame in a 20-pixel slice lands at y 2.
    const int y = (sliceRect.Height() - frame.cy) / 2;
    ButtonDrawing::DrawFrameAtOwnSize(graphics, control.GetImage(), slice, frame.cx, frame.cy,
                                      sliceRect.left, y);
}

Gdiplus::Color CheckBoxLook::TitleColour(MControlFont& control, int slice) {
    // Slices 3 and 7 are the disabled ones.
    return IsDisabledSlice(slice) ? Gdiplus::Color(kDisabledText) : control.GetTextColor();
}

} // namespace Pelk
