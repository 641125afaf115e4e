#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "CRect.h"
#include "PelkApi.h"

namespace Pelk {

// How a picture fills its control.
enum enumShowMode {
    SHOW_MODE_NATURAL = 0,     // own size, placed by the alignment
    SHOW_MODE_TILE = 1,        // repeated from the top-left corner, cut at the edges
    SHOW_MODE_STRETCH = 2,     // stretched over the control
    SHOW_MODE_NINE_GRID = 3,   // nine-grid with one corner size
    SHOW_MODE_NINE_GRID_MID = 4, // nine-grid with four margins
    SHOW_MODE_SOURCE_RECT = 5, // a chosen part of the image, stretched
};

// The show-mode drawing that the picture classes share: the first frame of
// an image drawn into a width x height area at (0, 0) of a memory image.
struct PELK_API ShowModePainter {
    enumShowMode mode = SHOW_MODE_NATURAL;
    int corner = 4;
    int marginLeft = 0;
    int marginTop = 0;
    int marginRight = 0;
    int marginBottom = 0;
    CRect sourceRect;      // mode 5 only
    UINT alignment = 0;    // 0 left, 2 right, else centred
    UINT vAlignment = 4;   // 0 top, 8 bottom, else centred

    // Takes a mode and the nine-grid corner; false when neither changes
    // what is drawn, so that the control redraws only after a change.
    bool ChangeMode(enumShowMode newMode, int newCorner);
    // Nine-grid with four margins.
    void SetMargins(int left, int top, int right, int bottom);

    // Nothing for no image, an empty frame or another mode.
    void Draw(Gdiplus::Graphics& graphics, Gdiplus::Image* image, int frameWidth, int frameHeight,
              int width, int height) const;
    // As Draw, placed by the control's own alignment rather than the
    // painter's.
    void DrawAligned(Gdiplus::Graphics& graphics, Gdiplus::Image* image, int frameWidth,
                     int frameHeight, int width, int height, UINT horizontal,
                     UINT vertical) const;

    // Part of an image stretched over dst without the fade towards
    // transparency that sampling past the part's border would give its
    // edges (the part is mirrored at its border instead).
    static void DrawStretched(Gdiplus::Graphics& graphics, Gdiplus::Image* image, const CRect& dst,
                              int srcX, int srcY, int srcWidth, int srcHeight);

    // A state count below 1 has no frame width: it counts as one frame.
    static int UsableStates(int states) { return states < 1 ? 1 : states; }

private:
    void DrawNatural(Gdiplus::Graphics& graphics, Gdiplus::Image* image, int fw, int fh, int width,
                     int height) const;
    static void DrawTiled(Gdiplus::Graphics& graphics, Gdiplus::Image* image, int fw, int fh,
                          int width, int height);
};

} // namespace Pelk
