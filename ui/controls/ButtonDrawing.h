#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "CRect.h"
#include "CString.h"
#include "PelkApi.h"

namespace Pelk {

class MControlFont;

// What the buttons draw alike into their state slices: a skin frame as a
// nine-grid or at its own size, and a title in the control's font, centred
// and sinking one pixel in the pressed slice. Stateless.
class PELK_API ButtonDrawing {
public:
    ButtonDrawing() = delete;

    static constexpr int kNormal = 0;
    static constexpr int kHover = 1;
    static constexpr int kPressed = 2;
    static constexpr int kDisabled = 3;
    // The text colour of the disabled slice.
    static constexpr Gdiplus::ARGB kDisabledText = 0xFF808080;
    // No wrapping, trailing spaces measured.
    static constexpr int kTextFlags = Gdiplus::StringFormatFlagsNoWrap |
                                      Gdiplus::StringFormatFlagsMeasureTrailingSpaces;

    // Skin frame `frame` of the control's strip, nine-grid over target.
    static void DrawFrameNineGrid(Gdiplus::Graphics& graphics, MControlFont& control, int frame,
                                  const CRect& target, int corner);
    // Skin frame `frame` of image (frames frameWidth × frameHeight) at its own
    // size with its top-left corner at (x, y).
    static void DrawFrameAtOwnSize(Gdiplus::Graphics& graphics, Gdiplus::Image* image, int frame,
                                   int frameWidth, int frameHeight, int x, int y);
    // text centred both ways in layout, in the control's font and rendering
    // hint: the text colour, or grey in the disabled slice; moved by (1, 1)
    // in the pressed slice.
    static void DrawCentredTitle(Gdiplus::Graphics& graphics, MControlFont& control,
                                 const CString& text, CRect layout, int slice);
    // The control's font (its face from the window's fonts, its size in
    // pixels, its style); a sans-serif stand-in for a face the window lacks.
    static Gdiplus::Font* CreateFont(MControlFont& control);
};

} // namespace Pelk
