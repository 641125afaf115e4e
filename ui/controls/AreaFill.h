#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "CRect.h"
#include "PelkApi.h"

namespace Pelk {

// The look that background areas and text areas share: a colour blended
// over what lies beneath with a transparency fading from one edge to the
// other, or an opaque fill with an optional one-pixel frame.
struct PELK_API AreaFill {
    // 1: the transparency changes from top to bottom; 0: from left to
    // right; any other value draws no fade.
    int direction = 1;
    // Percent at the top (left) and bottom (right) edge; 0 opaque, 100 none.
    int startTransparency = 80;
    int endTransparency = 80;
    COLORREF fill = 0x00FFFFFF;
    int frame = 0;
    Gdiplus::Color frameColour{0xFF050505};

    bool IsOpaque() const { return startTransparency == 0 && endTransparency == 0; }

    // Into dc, which holds what lies beneath over rect (the area's own
    // coordinates): the fade while either transparency is set, else the
    // opaque fill and, with the frame on, the frame.
    void Draw(HDC dc, const CRect& rect) const;
    // The opaque fill and the frame only, whatever the transparencies.
    void DrawOpaque(HDC dc, const CRect& rect) const;

private:
    void DrawFade(HDC dc, const CRect& rect) const;
};

} // namespace Pelk
