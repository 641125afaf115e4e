#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <functional>

#include "CRect.h"
#include "PelkApi.h"

namespace Pelk {

class MControl;

// The cached look of a control with states: every state is drawn once, side
// by side, into the control's memory image (slices × width by height), each
// slice over a copy of what the window holds beneath the control, and each
// paint copies out only the slice of the current state. A state change is
// then a repaint (OnControlUpdate flag 0: another slice is copied), a change
// of look a re-render (flag 1: the paint manager marks the cache stale and
// the next paint draws every slice anew).
//
// Used on the window's thread, from the owner's DrawControl.
class PELK_API StateStrip {
public:
    // Draws one slice: sliceRect is the slice's place in the memory image
    // (x = slice × width, y = 0), where the graphics draw.
    using SliceRenderer =
        std::function<void(Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect)>;

    explicit StateStrip(MControl& owner) : m_owner(owner) {}
    StateStrip(const StateStrip&) = delete;
    StateStrip& operator=(const StateStrip&) = delete;

    // Copies slice `shown` (clamped to the strip) to the control's place in
    // target, rendering all `slices` slices first while the cache is stale
    // or was rendered with another slice count.
    void Paint(HDC& target, int slices, int shown, const SliceRenderer& render);

private:
    void Render(HDC& target, int slices, int width, int height, const SliceRenderer& render);

    MControl& m_owner;
    int m_renderedSlices = 0;
};

} // namespace Pelk
