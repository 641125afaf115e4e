#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <memory>

#include "MListBoxBase.h"
#include "PelkApi.h"

namespace Pelk {

// The owner-drawn list: 32-pixel text rows, each with the same small icon
// left of its text (frame 1 on the selected row), the row under the pointer
// and the selected row filled, and a rename editor laid over the selected
// row (ShowEdit) on the edit-box skin. Made by the panel factory only
// ("DListBox").
//
// Notifications: 1 (row, 0) left press on a row, 2 (row, 0) left release
// on a row, 5 (selection, 0) right release in the list, 26 from the
// editor, 29 (0, row) a renamed row, and the bar's 8 passed on.
class PELK_API DListBox : public MListBoxBase {
public:
    DListBox(MObject* parent, UINT id, CRect rect, int visible);
    ~DListBox() override;
    DListBox(const DListBox&) = delete;
    DListBox& operator=(const DListBox&) = delete;

    int PtInRect(CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    int OnControlLButtonDblClk(UINT flags, CPoint point) override;
    int OnControlRButtonUp(UINT flags, CPoint point) override;
    // The row icon, loaded from the skin folder by the list itself.
    int SetImage(const wchar_t* file, int states) override;
    using MListBoxBase::SetImage;

    // The edit-box strip drawn under the editor (four frames).
    int SetEditImage(const wchar_t* file, int count);
    // The data of the selected row; 0 without a valid selection.
    long GetCurData();
    void SetEditBkColor(COLORREF colour) { m_editBackground = colour; }
    COLORREF GetEditBkColor() const { return m_editBackground; }

protected:
    void DrawRowsLocked(Gdiplus::Graphics& graphics, const RowView& view) override;
    EditorLook GetEditorLook() const override;
    TextBand EditorBand(int rowTop) const override;
    void NarrowToEditorColumns(CRect& rect) const override;

private:
    void DrawRowIcon(Gdiplus::Graphics& graphics, const CRect& row, bool selected);

    COLORREF m_editBackground = 0x00351806;
    std::unique_ptr<Gdiplus::Image> m_editImage;
    int m_editFrameWidth = 0;
    int m_editFrameHeight = 0;
    std::unique_ptr<Gdiplus::Image> m_icon;
};

} // namespace Pelk
