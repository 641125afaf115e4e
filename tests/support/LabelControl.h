#pragma once

#include "MControlFont.h"

// A static text: its title in its font, colour and alignment over a plain
// background, drawn with GDI+ as the library's text controls draw.
class LabelControl : public Pelk::MControlFont {
public:
    LabelControl(Pelk::MObject* parent, UINT id, CRect rect, const wchar_t* title, int visible);

    void SetBackground(Gdiplus::Color colour) { m_background = colour; }
    // Whether the last draw found a font family for the control's face.
    bool HadFont() const { return m_hadFont; }
    void DrawControl(HDC& hdc, CRect clip) override;

    // Draws the text the way DrawControl does, onto any graphics.
    void PaintText(Gdiplus::Graphics& graphics, const Gdiplus::RectF& box);

private:
    Gdiplus::Color m_background{255, 255, 255, 255};
    bool m_hadFont = false;
};
