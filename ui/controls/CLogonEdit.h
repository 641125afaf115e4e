#pragma once

#include "MRichEdit.h"

namespace Pelk {

// A single-line windowless rich edit with an icon at its left, an underline
// and a floating label (the tip text): the label stands where the text will
// be while the field is empty and moves small to the top-left corner once
// there is text. It shows no hover, press or disabled look. Made only with
// its constructor.
//
// UI thread only.
class PELK_API CLogonEdit : public MRichEdit {
public:
    CLogonEdit(MObject* parent, UINT id, CRect rect, const wchar_t* text, int visible, int enabled);
    ~CLogonEdit() override;
    CLogonEdit(const CLogonEdit&) = delete;
    CLogonEdit& operator=(const CLogonEdit&) = delete;

    void DrawControl(HDC& hdc, CRect clip) override;
    void SetControlRect(CRect rect) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;

    // Where the label is drawn in the control (its layout box, relative to
    // the control) and its font size in pixels, by whether there is text.
    RECT GetLabelBox() const;
    int GetLabelFontSize() const;

private:
    void DrawLabel(HDC cache, int width, int height);
};

} // namespace Pelk
