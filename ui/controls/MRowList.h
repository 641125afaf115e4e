#pragma once

#include <windows.h>

#include <atomic>

#include "CRect.h"
#include "CString.h"
#include "CriticalSection.h"
#include "MPanel.h"
#include "PelkApi.h"

namespace Pelk {

class CEditWindow;

// The base of the panel lists whose rows all have one height: the row
// scrolling by the panel's vertical bar and the wheel, the visible-row
// window that drawing and hit tests share, hover tracking, and the in-place
// editor (the library's CEditWindow) laid over one row. The rows themselves
// belong to the subclass, under the item lock this base owns.
//
// Threads: drawing, input and the editor run on the UI thread. An owner may
// fill and empty the rows from another thread; the subclass does that under
// the item lock, re-evaluates the bar with UpdateRowBar and asks for a
// redraw with RequestRedraw, and closes the editor with DropEditor. None of
// them may hold the item lock while they notify the parent or ask for a
// repaint: the UI thread takes the parent's child lock before the item lock.
class PELK_API MRowList : public MPanel {
public:
    MRowList(MObject* parent, UINT id, CRect rect, int visible, int rowHeight);
    ~MRowList() override;
    MRowList(const MRowList&) = delete;
    MRowList& operator=(const MRowList&) = delete;

    // Docks the bars along the right and bottom edges, then re-evaluates
    // the vertical bar for the rows.
    void SetControlRect(CRect rect) override;
    // The bars are drawn with the item lock held, so that a refill on
    // another thread never shows half-updated bar state.
    int DrawSubControls(HDC& hdc, CRect clip) override;
    // A moved bar (code 8 from child 1 or 2) redraws the rows; every child
    // notification then goes to the parent unchanged.
    LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
    // Finishes on the UI thread an editor close that DropEditor started
    // on another thread.
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

    int GetCurSel() const { return m_selection; }
    void SetItemHeight(int height) { m_rowHeight = height; }
    int GetItemHeight() const { return m_rowHeight; }
    // The row under the pointer, -1 for none.
    int GetHoverIndex() const { return m_hover; }
    // The row the editor is open over, -1 for none.
    int GetEditIndex() const { return m_editIndex; }
    // The first and last row of the last drawing; -1 before it.
    int GetFirstVisible() const { return m_first; }
    int GetLastVisible() const { return m_last; }
    // The editor's native window; null before the first edit.
    HWND GetEditorWindow() const;

protected:
    // What one drawing shows: rows first .. last (-1 when there are no
    // rows), the memory image from y = rowOffset on, width x height.
    struct RowView {
        int count = 0;
        int first = -1;
        int last = -1;
        int rowOffset = 0;
        int width = 0;
        int height = 0;
    };

    // How the editor looks and what it accepts (COLORREF colours).
    struct EditorLook {
        COLORREF background = 0x00FDA810;
        COLORREF text = 0x00FFFFFF;
        int limit = 10;
        int numberOnly = 0;
    };

    // --- rows and scrolling (the subclass's rows) -----------------------------------
    // The number of rows; called with the item lock held.
    virtual int RowCountLocked() const = 0;
    CriticalSection& ItemLock() const { return m_itemLock; }
    int RowCount() const;
    // The pixel width of the rows: the list's width less the bar while it
    // shows. The record list keeps the bar's width free always.
    virtual int RowAreaWidth() const;

    // Shows the vertical bar only while the rows are higher than the list,
    // gives it the rows' height as its range and recomputes its thumb.
    // Takes the item lock itself; call it without the lock.
    void UpdateRowBar();
    // Moves the bar to its end, so that the last rows come into view.
    void ScrollToEnd();
    // One wheel notch: 10 bar steps towards the end for direction 1, else
    // towards the start; 0 when the rows fit, else 1. moved tells whether
    // the position changed (the list then redraws).
    int ScrollByWheel(UINT direction, bool* moved = nullptr);
    // (content - height) x bar position / bar range, 0 for a range below 1.
    int ContentOffset(int content, int height) const;

    // Computes and stores the visible rows for a drawing; item lock held.
    RowView PlaceRowsLocked();
    // Sizes the memory image for view and copies what lies under the list
    // into it; false when the cached image is still valid (nothing to draw).
    bool BeginRowImage(HDC& hdc, const RowView& view);
    // Copies the memory image from the row offset on to the list's place.
    void EndRowImage(HDC& hdc, const RowView& view);
    // A row's place in the memory image, and in the window, by the last
    // drawing's first row and row offset.
    CRect RowImageRect(int index) const;
    CRect RowWindowRect(int index) const;

    // Hover tracking for a move to point (inside tells whether the point
    // counts as in the list): keeps the hover row while the point stays in
    // it (returns 1), else finds the visible row under it (or -1) and
    // redraws when that changed (returns 0). Returns 0 at once while there
    // are no rows, the list is disabled or not drawn yet.
    int TrackHover(CPoint point, bool inside);

    // Asks the parent to draw the list anew (flag 1) when it is visible.
    // Any thread; never with the item lock held.
    void RequestRedraw();
    bool IsOnUiThread() const;

    // --- the in-place editor ------------------------------------------------
    // Opens the editor over rect (window client coordinates) with text. The
    // first time it makes the editor with look; later it moves the same
    // window there (in screen coordinates on a layered window). Then the
    // text, the caret after it, the keyboard focus and the focused flag.
    // UI thread; row becomes the edit index.
    void OpenEditor(int row, CRect rect, const CString& text, const EditorLook& look);
    // Closes the editor unless force is 0 and the edited row is the
    // selected one (a press on the edited row keeps it open). A text that
    // the row takes (CommitEditedRowLocked) is reported as (0 .. 29, 0, row)
    // and redrawn. The editor window is hidden and kept. UI thread; returns
    // 1 when it closed.
    int CloseEditor(int force);
    // The edited row takes text; true when that changed the row. The item
    // lock is held and row is a valid index.
    virtual bool CommitEditedRowLocked(int row, const CString& text) = 0;
    // Closes the editor without committing, from any thread: the edit index
    // is cleared under the item lock; the window is hidden at once on the UI
    // thread, else by a message posted to it (a thread that holds the item
    // lock must never wait for the UI thread).
    void DropEditor();
    // DropEditor in two steps, for a subclass that removes rows: the first
    // in the same locked section as the removal (true when an edit was
    // open), the second after the lock is released.
    bool DetachEditorLocked();
    void HideDetachedEditor();
    // Hides the editor's window and takes the keyboard focus back from it.
    void HideEditorWindow();

    std::atomic<int> m_hover{-1};
    std::atomic<int> m_selection{-1};
    std::atomic<int> m_first{-1};
    std::atomic<int> m_last{-1};
    std::atomic<int> m_editIndex{-1};
    std::atomic<int> m_rowHeight;
    std::atomic<int> m_rowOffset{0};
    std::atomic<int> m_rowWidth{0};
    CEditWindow* m_editor = nullptr;

private:
    static UINT DropEditorMessage();

    mutable CriticalSection m_itemLock;
};

} // namespace Pelk
