#pragma once

#include <windows.h>
#include <gdiplus.h>

#include "MControlFont.h"
#include "PelkApi.h"

namespace Pelk {

// A colour wheel: its skin image stretched over the control, and a ring
// thumb at the last picked point. A click within 65 pixels of the centre,
// or a drag of the thumb, picks the colour shown under the cursor (the
// wheel's own under the thumb's ring) and reports NOTIFY_COLOR_CHANGED with
// (0, colour); a colour that cannot be read changes nothing.
//
// UI thread only.
class PELK_API CirclePalette : public MControlFont {
public:
    static constexpr int kRadius = 65;

    CirclePalette(MObject* parent, UINT id, CRect rect, int visible, int enabled);
    ~CirclePalette() override;
    CirclePalette(const CirclePalette&) = delete;
    CirclePalette& operator=(const CirclePalette&) = delete;

    const wchar_t* GetClassNameW() const override { return L"CirclePalette"; }
    void DrawControl(HDC& hdc, CRect clip) override;
    void SetControlRect(CRect rect) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;

    // Takes the point when it lies within the radius; always 0.
    int MoveThumbPos(CPoint point);
    // The distance of a window point from the centre, truncated.
    int GetDistanse(CPoint point) const;
    COLORREF GetSelectColor() const { return m_selectColor; }
    int GetThumbState() const { return m_thumbState; }
    CRect GetThumbRect() const { return m_thumbRect; }

private:
    static constexpr int kDragSlack = 5;

    // What the window shows at the cursor's position, the thumb's ring left
    // out; CLR_INVALID when it cannot be read.
    COLORREF ColorUnderCursor() const;
    // The wheel's drawing at a window point; CLR_INVALID without a skin or
    // where it is not opaque.
    COLORREF WheelColourAt(CPoint point) const;
    void RenderCache(HDC cache, int width, int height);

    int m_thumbState = 0;
    CRect m_thumbRect;
    COLORREF m_selectColor = 0x000000FF;
    int m_lastX = 0;
    int m_lastY = 0;
};

} // namespace Pelk
