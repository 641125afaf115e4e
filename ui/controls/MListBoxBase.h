#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <vector>

#include "ListBoxItem.h"
#include "MRowList.h"
#include "PelkApi.h"

namespace Pelk {

class MImageList;

// What the two list boxes (DListBox and MListBox) share: the rows as owned
// ListBoxItem records under the item lock, the list operations with their
// return values, the drawing of the visible rows into one memory image,
// hover tracking, the wheel, the drag picture and the rename editor over
// the selected row. Each list draws its rows, handles its mouse buttons and
// places its editor itself.
//
// Threads: the operations may be called from any thread (the program fills
// its lists on its worker thread); each holds the item lock only around the
// vector and never while it notifies or asks for a repaint.
class PELK_API MListBoxBase : public MRowList {
public:
    MListBoxBase(MObject* parent, UINT id, CRect rect, int visible, int rowHeight);
    ~MListBoxBase() override;
    MListBoxBase(const MListBoxBase&) = delete;
    MListBoxBase& operator=(const MListBoxBase&) = delete;

    void DrawControl(HDC& hdc, CRect clip) override;
    int SetControlFocus(int focus) override;
    HBITMAP GetControlDropBitmap() override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlScroll(int amount, UINT direction, CPoint point) override;

    // --- operations ------------------------------------------------------------
    int AddString(CString text, int imageIndex);
    int AddString(CString text, long data, int imageIndex);
    // Inserts before index, or appends for -1 (only -1 appends, also on an
    // empty list). Returns the index of the last row whatever the position,
    // or -1 for an index outside -1 .. count - 1.
    int InsertString(int index, CString text, int imageIndex, long data);
    int SetItemData(int index, long data);
    long GetItemData(int index);
    int ModifyItemString(int index, CString text);
    // Exact, case-sensitive.
    int FindString(CString text);
    int FindItemData(long data);
    int GetItemCount();
    int SetCurData(long data);
    // 1, or 0 for an index outside -1 .. count - 1; no notification.
    int SetCurSel(int index);
    int DeleteItem(int index);
    int DeleteAllItems();
    // Always empty: the rows' places are the list's own business.
    CRect GetItemRect(int index);
    CString GetItemText(int index);
    int SetImageList(MImageList* list);
    void SwapItem(int first, int second);
    void EnableShowEdit(int enable) { m_editEnabled = enable; }
    int IsShowEditEnabled() const { return m_editEnabled; }
    // Opens the editor over the selected row.
    void ShowEdit();
    // Closes it; force 0 keeps it open while the edited row is selected.
    void HideEdit(int force);
    // Where the editor goes (window client coordinates): the edited row
    // narrowed to the list's editor columns, one icon column further right
    // with an image list, and the font's band of the row's height; empty
    // while no row is edited.
    CRect GetTextRect();

    void SetHoverColor(Gdiplus::ARGB colour) { m_hoverColor = colour; }
    void SetSelectColor(Gdiplus::ARGB colour) { m_selectColor = colour; }
    Gdiplus::ARGB GetHoverColor() const { return m_hoverColor; }
    Gdiplus::ARGB GetSelectColor() const { return m_selectColor; }
    int GetIconColumnWidth() const { return m_iconColumn; }
    MImageList* GetImageList() const { return m_imageList; }

protected:
    // Draws rows view.first .. view.last into graphics (the memory image);
    // the item lock is held and each row's rect is already set.
    virtual void DrawRowsLocked(Gdiplus::Graphics& graphics, const RowView& view) = 0;
    // The editor's colours and limit.
    virtual EditorLook GetEditorLook() const = 0;

    int RowCountLocked() const override;
    bool CommitEditedRowLocked(int row, const CString& text) override;
    // The row at index, null out of range; item lock held.
    ListBoxItem* ItemLocked(int index) const;
    // The vertical text-rectangle rule: top and height for the font size.
    struct TextBand {
        int top;
        int height;
    };
    // The editor's band in a row at rowTop, by font size and row height.
    virtual TextBand EditorBand(int rowTop) const = 0;
    // The editor's columns in the row's window rectangle.
    virtual void NarrowToEditorColumns(CRect& rect) const = 0;
    // A font of the control's face at size pixels with its style.
    std::unique_ptr<Gdiplus::Font> MakeFont(int size);
    void DrawRowText(Gdiplus::Graphics& graphics, const Gdiplus::Font& font, const CString& text,
                     const CRect& rect, Gdiplus::Brush* brush);

    std::vector<ListBoxItem*> m_items;
    Gdiplus::ARGB m_hoverColor;
    Gdiplus::ARGB m_selectColor;
    std::unique_ptr<Gdiplus::StringFormat> m_format;
    int m_iconColumn = 50;
    MImageList* m_imageList = nullptr;
    int m_editEnabled = 0;
    // The operations that differ between the twins.
    bool m_scrollToEndOnInsert = true;
    bool m_clearVisibleOnDelete = true;
};

} // namespace Pelk
