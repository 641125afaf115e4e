#pragma once

#include <windows.h>
#include <gdiplus.h>

#include <memory>
#include <vector>

#include "CString.h"
#include "MRowList.h"
#include "PelkApi.h"
#include "RecordItem.h"

namespace Pelk {

class MImageList;

// The list of a macro's recorded events: one row per event with its text,
// its kind ("Key Down", "Key Up") and its delay in milliseconds. Only the
// visible rows are drawn; the list scrolls by pixels with its vertical bar
// and the wheel. A press in the selected row's delay cell opens a number
// edit over the cell (one native CEditWindow, shown, moved and hidden but
// kept between uses); a press in another row, a wheel step that moves the
// list, Enter and the loss of the focus close it, and a changed delay is
// reported as NOTIFY_EDIT_CLOSED with the row.
//
// Threads: input, drawing and the edit run on the UI thread; a worker may
// empty and refill the list (DeleteAllItems, AddString) while any thread
// reads a copy of it (GetRecordItems). The item lock of the row-list base guards the rows and
// is never held while the parent is notified or asked to repaint.
class PELK_API CRecordList : public MRowList {
public:
    CRecordList(MObject* parent, UINT id, CRect rect, int visible);
    ~CRecordList() override;
    CRecordList(const CRecordList&) = delete;
    CRecordList& operator=(const CRecordList&) = delete;

    void DrawControl(HDC& hdc, CRect clip) override;
    int SetControlFocus(int focus) override;
    int OnControlMouseMove(UINT flags, CPoint point) override;
    int OnControlLButtonDown(UINT flags, CPoint point) override;
    int OnControlLButtonUp(UINT flags, CPoint point) override;
    int OnControlLButtonDblClk(UINT flags, CPoint point) override;
    int OnControlScroll(int amount, UINT direction, CPoint point) override;
    int OnControlRButtonUp(UINT flags, CPoint point) override;

    // Appends a row and scrolls to it; the new row's index.
    int AddString(CString text, int type, int value, int delay);
    // The last row's delay; false when there is no row.
    bool UpdateDelayTime(int delay);
    int GetItemCount();
    int SetCurSel(int index);
    int DeleteItem(int index);
    int DeleteAllItems();
    void SwapItem(int first, int second);
    int SetImageList(MImageList* images);
    // A copy of the rows' values as they are now, taken under the row lock:
    // a worker's refill frees the rows themselves at any time.
    std::vector<RecordItem> GetRecordItems();
    void ShowEdit();

protected:
    int RowCountLocked() const override;
    // The bar's width stays free whether the bar shows or not.
    int RowAreaWidth() const override;
    bool CommitEditedRowLocked(int row, const CString& text) override;

private:
    void HideEdit(int force);
    void GetTextRect(CRect& rect);
    bool IsRowLocked(int index) const;
    void DrawRowsLocked(Gdiplus::Graphics& graphics, const RowView& view);
    // A typed delay: its leading digits, 0 without any; an empty text is 10.
    static int ParseDelay(const CString& text);

    std::vector<std::unique_ptr<RecordItem>> m_rows;
    Gdiplus::ARGB m_hoverFrameColor;
    Gdiplus::ARGB m_selectFrameColor;
    Gdiplus::SolidBrush m_highlightBrush{Gdiplus::Color(0xFFFFFFFF)};
    Gdiplus::StringFormat m_format;
    MImageList* m_images = nullptr;
};

} // namespace Pelk
