#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "AreaFill.h"
#include "MControl.h"
#include "PelkApi.h"
#include "StateStrip.h"

namespace Pelk {

// A filled rectangle laid behind the controls: a colour blended over the
// parent's background with a transparency that may fade from the top to the
// bottom, or an opaque fill with an optional one-pixel frame. The factories
// make it enabled whatever the caller asks.
//
// UI thread only.
class PELK_API CArea : public MControl {
public:
    CArea(MObject* parent, UINT id, CRect rect, int visible, int enabled);
    ~CArea() override;
    CArea(const CArea&) = delete;
    CArea& operator=(const CArea&) = delete;

    void DrawControl(HDC& hdc, CRect clip) override;

    // Transparencies in percent (0 opaque, 100 invisible) at the top and the
    // bottom, and the fill (COLORREF); re-renders.
    void SetTransparent(int start, int end, COLORREF fill);
    // The frame is drawn only while both transparencies are 0; re-renders.
    void SetFrame(int frame, Gdiplus::Color colour, int unused);
    const AreaFill& GetFill() const { return m_fill; }

private:
    AreaFill m_fill;
    StateStrip m_strip{*this};
};

} // namespace Pelk
