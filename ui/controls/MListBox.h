#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <memory>

#include "MListBoxBase.h"
#include "PelkApi.h"

namespace Pelk {

// The list with per-row icons from a lent image list: 30-pixel rows, white
// text on the hovered and the selected row, the editor opened by a double
// click on a row over the skin image's frame 1. Its hit area ends 7 pixels
// short of its right edge, bar or not. Made by both factories ("MListBox").
//
// Notifications: 1 (hover, 0) left press in the list (also -1), 3
// (selection, 0) double click in the list, 5 (row, 0) right release on a
// row, 26 and 29 from the editor, the bar's 8 passed on; never 2.
class PELK_API MListBox : public MListBoxBase {
public:
    MListBox(MObject* parent, UINT id, CRect rect, int visible);
    ~MListBox() override;
    MListBox(const MListBox&) = delete;
    MListBox& operator=(const MListBox&) = delete;

    int PtInRect(CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    int OnControlLButtonDblClk(UINT flags, CPoint point) override;
    int OnControlRButtonUp(UINT flags, CPoint point) override;

    Gdiplus::SolidBrush* GetHighlightBrush() const { return m_highlightBrush.get(); }

protected:
    void DrawRowsLocked(Gdiplus::Graphics& graphics, const RowView& view) override;
    EditorLook GetEditorLook() const override;
    TextBand EditorBand(int rowTop) const override;
    void NarrowToEditorColumns(CRect& rect) const override;

private:
    // The text of the hovered and the selected row, whatever SetTextColor
    // gives the others.
    std::unique_ptr<Gdiplus::SolidBrush> m_highlightBrush;
};

} // namespace Pelk
