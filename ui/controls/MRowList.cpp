/*
 * Gives lists of equal-height rows their scrolling, hit testing, row image and reusable edit
 * window, while a subclass supplies the row count and takes edited text. A drawing starts with
 * PlaceRowsLocked, which turns the bar position into a first row, last row and pixel offset;
 * BeginRowImage and EndRowImage then frame the painting. The same values are stored in atomics, so
 * hover tests answer for what was last drawn. Row data is read under the item lock, and redraw
 * requests and parent notifications wait until it is released. An edit index of -1 means no edit
 * is open, even though the editor window may still exist, hidden.
 */
#include "MRowList.h"

#include <algorithm>

#include "CScrollHorizontal.h"
#include "CScrollVertical.h"
#include "ControlListWalk.h"
#include "MRender.h"
#include "PaintManager.h"
#include "PelkMessages.h"
#include "RowEditor.h"

namespace Pelk {
namespace {

// SetControlRect and OnMessage recognise the two bars by these child ids.
constexpr UINT kVerticalBarId = 1;
constexpr UINT kHorizontalBarId = 2;
constexpr UINT kWheelTowardEnd = 1;
constexpr int kStepsPerNotch = 10;

} // namespace

MRowList::MRowList(MObject* parent, UINT id, CRect rect, int visible, int rowHeight)
    : MPanel(parent, id, rect, visible), m_rowHeight(rowHeight) {
    // The bar shows once there are more rows than fit.
    if (m_vertical->IsVisible()) {
        // Hidden directly, because UpdateRowBar needs RowCountLocked, which is still pure virtual
        // while this base is being constructed.
        m_vertical->SetControlVisible(0);
        if (m_parent) m_parent->OnControlUpdate(m_vertical->GetRect(), 1, m_vertical);
    }
}

MRowList::~MRowList() { RowEditor::Destroy(m_editor); }

// --- rows and scrolling ------------------------------------------------------------------

int MRowList::RowCount() const {
    CriticalSection::Guard guard(m_itemLock);
    return RowCountLocked();
}

int MRowList::RowAreaWidth() const {
    const int width = m_rect.Width();
    return m_vertical->IsVisible() ? width - m_barThickness : width;
}

void MRowList::UpdateRowBar() {
    bool visibilityChanged = false;
    {
        CriticalSection::Guard guard(m_itemLock);
        const int content = RowCountLocked() * m_rowHeight;
        // Rows that fit exactly need no bar: four rows of 25 in a height of 100 hide it, a fifth
        // shows it.
        const int needed = content > m_rect.Height() ? 1 : 0;
        if (m_vertical->IsVisible() != needed) {
            m_vertical->SetControlVisible(needed);
            visibilityChanged = true;
        }
        // Clears an automatic page, so the thumb follows the new range.
        m_vertical->SetScrollMaxRange(content);
    }
    // Runs after the lock is released, since a repaint may take the parent's child lock, which
    // must come before the item lock.
    if (visibilityChanged) m_vertical->UpdateControl(m_vertical->GetRect(), 1, 1);
}

void MRowList::ScrollToEnd() {
    CriticalSection::Guard guard(m_itemLock);
    m_vertical->SetScrollFinalPos();
    // The thumb follows to the end as well.
    m_vertical->SetRange();
}

int MRowList::ScrollByWheel(UINT direction, bool* moved) {
    if (moved) *moved = false;
    bool changed = false;
    {
        CriticalSection::Guard guard(m_itemLock);
        if (RowCountLocked() * m_rowHeight <= m_rect.Height()) return 0;
        const int before = m_vertical->GetScrollCurrentPos();
        const int notch = kStepsPerNotch * m_vertical->GetScrollStep();
        // Computed in 64 bits so that a large step cannot overflow before the clamp. With a step
        // of 1, position 295 and range 300, the wanted 305 becomes 300.
        const long long wanted =
            direction == kWheelTowardEnd ? static_cast<long long>(before) + notch
                                         : static_cast<long long>(before) - notch;
        const int range = std::max(m_vertical->GetScrollMaxRange(), 0);
        m_vertical->SetScrollCurrentPos(static_cast<int>(std::clamp<long long>(wanted, 0, range)));
        changed = m_vertical->GetScrollCurrentPos() != before;
    }
    // The list's redraw covers the bar, which lies inside it.
    if (changed) RequestRedraw();
    if (moved) *moved = changed;
    return 1;
}

// The bar's range is the full content height, but the rows can move only by content less height,
// so the position is scaled. Content 300, height 100 and position 150 of 300 give 200 x 150 / 300
// = 100 pixels.
int MRowList::ContentOffset(int content, int height) const {
    const int range = m_vertical->GetScrollMaxRange();
    if (range < 1) return 0;
    return static_cast<int>(static_cast<long long>(content - height) *
                            m_vertical->GetScrollCurrentPos() / range);
}

MRowList::RowView MRowList::PlaceRowsLocked() {
    RowView view;
    view.count = RowCountLocked();
    view.width = RowAreaWidth();
    view.height = m_rect.Height();
    // Keeps the divisions below valid when the row height was set to 0 or less.
    const int rowHeight = std::max(1, m_rowHeight.load());
    const int offset = ContentOffset(view.count * rowHeight, view.height);
    view.first = std::max(0, offset / rowHeight);
    // With ten rows of 30, height 100 and offset 100, first is 3, last is 200 / 30 = 6 and
    // rowOffset is 10. With no rows, first and last both come out as 0, so a loop over them must
    // check the count too.
    view.last = std::max(0, std::min((view.height + offset) / rowHeight, view.count - 1));
    view.rowOffset = std::max(0, offset - view.first * rowHeight);
    m_first = view.first;
    m_last = view.last;
    m_rowOffset = view.rowOffset;
    m_rowWidth = view.width;
    return view;
}

bool MRowList::BeginRowImage(HDC& hdc, const RowView& view) {
    if (m_update && m_memDC) return false;
    if (view.width <= 0 || view.height <= 0) return false;
    const int rows = view.last - view.first + 1;
    // Partly visible rows are drawn whole, so the image can be taller than the list: rows 3 to 6
    // of height 30 need 120 pixels for a list of 100. EndRowImage picks the visible part by
    // rowOffset.
    const int imageHeight = std::max(view.height, rows * m_rowHeight);
    UpdateMemDC(hdc, view.width, imageHeight);
    if (!m_memDC) return false;
    MRender::FillSolidRect(m_memDC, 0, 0, view.width, imageHeight, RGB(255, 255, 255));
    // What lies under the list shows between and behind the rows.
    MRender::BitBlt(m_memDC, 0, view.rowOffset, view.width, view.height, hdc, m_rect.left, m_rect.top);
    return true;
}

// Also presents a cached image after BeginRowImage returned false. The flush completes GDI's
// batched drawing before the image is read.
void MRowList::EndRowImage(HDC& hdc, const RowView& view) {
    if (!m_memDC || view.width <= 0 || view.height <= 0) return;
    ::GdiFlush();
    MRender::BitBlt(hdc, m_rect.left, m_rect.top, view.width, view.height, m_memDC, 0, view.rowOffset);
}

CRect MRowList::RowImageRect(int index) const {
    const int top = (index - std::max(0, m_first.load())) * m_rowHeight;
    return CRect(0, top, m_rowWidth, top + m_rowHeight);
}

CRect MRowList::RowWindowRect(int index) const {
    CRect rect = RowImageRect(index);
    // Undoes the shift of the image: with first row 3 and offset 10, row 4 lies at 30 in the image
    // and 20 below the list's top.
    rect.OffsetRect(m_rect.left, m_rect.top - m_rowOffset);
    return rect;
}

int MRowList::TrackHover(CPoint point, bool inside) {
    const int before = m_hover;
    {
        CriticalSection::Guard guard(m_itemLock);
        const int count = RowCountLocked();
        const int first = m_first;
        const int last = m_last;
        if (count == 0 || !m_enabled || first < 0 || last < 0) return 0;
        if (!inside) {
            m_hover = -1;
        } else {
            if (before >= first && before <= last && before < count &&
                RowWindowRect(before).PtInRect(point)) {
                return 1;
            }
            int found = -1;
            for (int row = first; row <= last && row < count; ++row) {
                if (RowWindowRect(row).PtInRect(point)) {
                    found = row;
                    break;
                }
            }
            m_hover = found;
        }
    }
    // The lock's scope has ended here, as RequestRedraw requires.
    if (m_hover != before && m_visible) RequestRedraw();
    return 0;
}

void MRowList::RequestRedraw() {
    if (m_visible && m_parent) m_parent->OnControlUpdate(m_rect, 1, this);
}

bool MRowList::IsOnUiThread() const {
    HWND window = m_manager ? m_manager->GetPaintWnd() : nullptr;
    // Without a window there is nothing to post to, so the caller counts as being on the UI
    // thread.
    if (!window || !::IsWindow(window)) return true;
    return ::GetWindowThreadProcessId(window, nullptr) == ::GetCurrentThreadId();
}

// --- panel behaviour ----------------------------------------------------------------------

void MRowList::SetControlRect(CRect rect) {
    m_rect = rect;
    WalkControlList(m_children, m_childLock, [&](MControl* child) {
        const UINT id = child->GetControlID();
        if (id != kVerticalBarId && id != kHorizontalBarId) return false;
        CRect edge = m_rect;
        if (id == kVerticalBarId) {
            edge.left = m_rect.right - m_barThickness;
        } else {
            edge.top = m_rect.bottom - m_barThickness;
        }
        const CRect old = child->GetRect();
        CRect joined;
        // Covers the old and new places, so that the strip the bar leaves is repainted as well.
        joined.UnionRect(&old, &edge);
        child->SetControlRect(edge);
        if (child->IsVisible()) child->UpdateControl(joined, 1, 1);
        return false;
    });
    // Comes last because the bar's visibility depends on the new height.
    UpdateRowBar();
}

int MRowList::DrawSubControls(HDC& hdc, CRect clip) {
    CriticalSection::Guard guard(m_itemLock);
    return MPanel::DrawSubControls(hdc, clip);
}

LRESULT MRowList::OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
    if (code == NOTIFY_SCROLLED && (id == kVerticalBarId || id == kHorizontalBarId)) RequestRedraw();
    return MPanel::OnMessage(id, code, wParam, lParam);
}

LRESULT MRowList::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // lParam names the list that posted the message, so other lists receiving it leave their
    // editors alone.
    if (message == DropEditorMessage() && lParam == reinterpret_cast<LPARAM>(this)) {
        // Reopened meanwhile: the new edit keeps its window.
        if (m_editIndex < 0) HideEditorWindow();
        return 1;
    }
    return MPanel::OnWindowMessage(message, wParam, lParam);
}

// --- the in-place editor ---------------------------------------------------------------------

UINT MRowList::DropEditorMessage() {
    static const UINT message = ::RegisterWindowMessageW(L"PelkRowListDropEditor");
    return message;
}

HWND MRowList::GetEditorWindow() const { return RowEditor::Window(m_editor); }

void MRowList::OpenEditor(int row, CRect rect, const CString& text, const EditorLook& look) {
    m_editIndex = row;
    if (!m_editor) {
        // The index is already set at this point, so a failed creation must reset it to -1.
        m_editor = RowEditor::Create(this, &m_editor, rect, look.background, look.text, look.limit,
                                     look.numberOnly);
        if (!m_editor) {
            m_editIndex = -1;
            return;
        }
    } else {
        if (m_manager && m_manager->IsLayered()) {
            CRect window;
            m_manager->GetWindowRect(window);
            rect.OffsetRect(window.left, window.top);
        }
        RowEditor::Move(m_editor, rect);
    }
    RowEditor::ShowWithText(m_editor, text);
    m_focused = 1;
}

int MRowList::CloseEditor(int force) {
    if (!force && m_editIndex == m_selection) return 0;
    m_focused = 0;
    if (!m_editor) {
        m_editIndex = -1;
        return 1;
    }
    CString text;
    RowEditor::GetText(m_editor, text);
    int committed = -1;
    {
        CriticalSection::Guard guard(m_itemLock);
        // The exchange claims the edit once: a DropEditor that came first leaves -1 and nothing is
        // committed. The row is checked against the current count because another thread may have
        // removed rows since the editor opened.
        const int row = m_editIndex.exchange(-1);
        if (row >= 0 && row < RowCountLocked() && CommitEditedRowLocked(row, text)) committed = row;
    }
    if (committed >= 0) {
        SendMessageW(NOTIFY_EDIT_CLOSED, 0, static_cast<LPARAM>(committed));
        RequestRedraw();
    }
    HideEditorWindow();
    return 1;
}

void MRowList::DropEditor() {
    bool open = false;
    {
        CriticalSection::Guard guard(m_itemLock);
        open = DetachEditorLocked();
    }
    if (open) HideDetachedEditor();
}

bool MRowList::DetachEditorLocked() { return m_editIndex.exchange(-1) >= 0; }

void MRowList::HideDetachedEditor() {
    m_focused = 0;
    if (IsOnUiThread()) {
        HideEditorWindow();
    } else if (m_manager) {
        // The edit index is already -1 here. The handler tests it again, since an edit may open
        // before the message arrives.
        m_manager->PostMessageW(DropEditorMessage(), 0, reinterpret_cast<LPARAM>(this));
    }
}

void MRowList::HideEditorWindow() {
    HWND editor = RowEditor::Window(m_editor);
    if (!editor) return;
    // Asked before hiding, because hiding the window can itself move the focus.
    const bool hadFocus = ::GetFocus() == editor;
    RowEditor::Hide(m_editor);
    // Keys typed next belong to the window again, not to a hidden editor.
    if (hadFocus && m_manager && m_manager->GetPaintWnd()) ::SetFocus(m_manager->GetPaintWnd());
}

} // namespace Pelk
