/*
 * Keeps a list of recorded key events, draws them in three columns and lets the delay be edited in
 * place. The rows sit in m_rows behind ItemLock, and MRowList supplies scrolling, hover tracking,
 * the row image and the editor. Mouse moves set m_hover, a press copies it to m_selection, and a
 * press in the delay cell opens the editor on that row. Methods ending in Locked expect the caller
 * to hold the lock. Changes are made under it; editor hiding, scroll bar updates and redraw
 * requests follow once it is released.
 */
#include "CRecordList.h"

#include <algorithm>
#include <cwchar>

#include "CScrollVertical.h"
#include "ControlFactory.h"
#include "Manager.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

constexpr int kRowHeight = 41;
constexpr int kKeyDown = 2;
constexpr int kKeyUp = 3;
// The three columns, in the row's own x.
constexpr int kTextLeft = 0;
constexpr int kTextWidth = 160;
constexpr int kTypeLeft = 180;
constexpr int kTypeWidth = 100;
constexpr int kDelayLeft = 300;
constexpr int kDelayWidth = 120;
constexpr int kDelayLimit = 5;
// A cleared delay stands for the shortest pause a macro keeps.
constexpr int kEmptyDelay = 10;

Gdiplus::RectF Cell(int left, int width, int top, int height) {
    return Gdiplus::RectF(static_cast<Gdiplus::REAL>(left), static_cast<Gdiplus::REAL>(top),
                          static_cast<Gdiplus::REAL>(width), static_cast<Gdiplus::REAL>(height));
}

} // namespace

// Hovered and selected rows start with the same frame colour but keep it in separate fields, which
// DrawRowsLocked chooses between.
CRecordList::CRecordList(MObject* parent, UINT id, CRect rect, int visible)
    : MRowList(parent, id, rect, visible, kRowHeight),
      m_hoverFrameColor(Manager::GetSelectColor().GetValue()),
      m_selectFrameColor(Manager::GetSelectColor().GetValue()) {
    m_format.SetAlignment(Gdiplus::StringAlignmentCenter);
    m_format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    m_format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                            Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    SetTextColor(Gdiplus::Color(0xFFFFFFFF));
}

CRecordList::~CRecordList() {
    // The rows go without a repaint request: the parent may be going too.
    bool editing = false;
    {
        CriticalSection::Guard guard(ItemLock());
        // The editor is detached before the rows are cleared, so it cannot point at a row that is
        // gone. Its window is hidden after the lock is released.
        editing = DetachEditorLocked();
        m_rows.clear();
    }
    if (editing) HideDetachedEditor();
}

// --- rows ---------------------------------------------------------------------------------

int CRecordList::RowCountLocked() const { return static_cast<int>(m_rows.size()); }

// The columns get what the scroll bar leaves: a control 500 wide with a bar 10 thick has 490.
int CRecordList::RowAreaWidth() const { return m_rect.Width() - m_barThickness; }

bool CRecordList::IsRowLocked(int index) const {
    return index >= 0 && index < static_cast<int>(m_rows.size());
}

// The row is filled before the lock is taken, which keeps the locked part short. The index is read
// under the same lock as the insertion, so another thread's row cannot shift the answer. The bar
// is updated before the scroll to the end, which depends on the new row count.
int CRecordList::AddString(CString text, int type, int value, int delay) {
    auto row = std::make_unique<RecordItem>();
    row->text = text;
    row->type = type;
    row->value = value;
    row->delay = delay;
    int index = 0;
    {
        CriticalSection::Guard guard(ItemLock());
        m_rows.push_back(std::move(row));
        index = static_cast<int>(m_rows.size()) - 1;
    }
    UpdateRowBar();
    ScrollToEnd();
    RequestRedraw();
    return index;
}

// Changes the last row, so a delay known only after AddString can still be filled in. An empty
// list answers false and asks for no redraw.
bool CRecordList::UpdateDelayTime(int delay) {
    {
        CriticalSection::Guard guard(ItemLock());
        if (m_rows.empty()) return false;
        m_rows.back()->delay = delay;
    }
    RequestRedraw();
    return true;
}

// Returns copies made under the lock; the caller can read them while the list goes on changing.
std::vector<RecordItem> CRecordList::GetRecordItems() {
    CriticalSection::Guard guard(ItemLock());
    std::vector<RecordItem> rows;
    rows.reserve(m_rows.size());
    for (const auto& row : m_rows) rows.push_back(*row);
    return rows;
}

int CRecordList::GetItemCount() { return RowCount(); }

int CRecordList::SetCurSel(int index) {
    // -1 is accepted and clears the selection. With three rows the valid range is -1 to 2;
    // anything else answers 0 and changes nothing.
    if (index < -1 || index >= RowCount()) return 0;
    if (index == m_selection) return 1;
    m_selection = index;
    RequestRedraw();
    return 1;
}

int CRecordList::DeleteItem(int index) {
    bool editing = false;
    std::unique_ptr<RecordItem> gone;
    {
        CriticalSection::Guard guard(ItemLock());
        if (!IsRowLocked(index)) return 0;
        // Hover and selection are dropped rather than shifted: after row 2 goes, the old row 3
        // answers to index 2, and a kept index would name the wrong row.
        m_hover = -1;
        m_selection = -1;
        // The typed delay belonged to a row whose index no longer holds.
        editing = DetachEditorLocked();
        // Moved out so that the row is destroyed when the method returns, not while the lock is
        // held.
        gone = std::move(m_rows[index]);
        m_rows.erase(m_rows.begin() + index);
    }
    if (editing) HideDetachedEditor();
    UpdateRowBar();
    RequestRedraw();
    return 1;
}

int CRecordList::DeleteAllItems() {
    bool editing = false;
    std::vector<std::unique_ptr<RecordItem>> gone;
    {
        CriticalSection::Guard guard(ItemLock());
        // The swap empties the list in one step, and the old rows are destroyed at return, outside
        // the lock. The visible range is reset with them because its indices no longer name rows.
        gone.swap(m_rows);
        m_hover = -1;
        m_selection = -1;
        m_first = -1;
        m_last = -1;
        editing = DetachEditorLocked();
    }
    if (editing) HideDetachedEditor();
    UpdateRowBar();
    RequestRedraw();
    return 1;
}

void CRecordList::SwapItem(int first, int second) {
    CriticalSection::Guard guard(ItemLock());
    // An index out of range, or the same index twice, is ignored without an answer to the caller.
    if (!IsRowLocked(first) || !IsRowLocked(second) || first == second) return;
    // Exchanges the owning pointers, so the items themselves do not move in memory.
    std::swap(m_rows[first], m_rows[second]);
}

int CRecordList::SetImageList(MImageList* images) {
    m_images = images;
    return 1;
}

// --- input --------------------------------------------------------------------------------

int CRecordList::OnControlMouseMove(UINT, CPoint point) {
    return TrackHover(point, m_rect.PtInRect(point) != FALSE);
}

int CRecordList::OnControlLButtonDown(UINT, CPoint point) {
    if (!m_enabled) return 1;
    const int oldSelection = m_selection;
    if (m_rect.PtInRect(point)) {
        // The row comes from the last hover tracking, not from this point; a press below the rows
        // can therefore select -1. The local copy keeps the reported index fixed while the calls
        // below run.
        const int selection = m_hover;
        m_selection = selection;
        bool inDelayCell = false;
        {
            // The lock covers the hit test alone. Editor calls and the notification run without
            // it, since a handler may call back into the list.
            CriticalSection::Guard guard(ItemLock());
            if (IsRowLocked(selection)) {
                CRect cell = RowWindowRect(selection);
                // The delay cell in window coordinates: with m_rect.left 10 it runs from 310 up
                // to, but not including, 430.
                cell.left = m_rect.left + kDelayLeft;
                cell.right = m_rect.left + kDelayLeft + kDelayWidth;
                inDelayCell = cell.PtInRect(point) != FALSE;
            }
        }
        // A press in another row takes the delay typed so far first, also
        // when it opens the edit there.
        const int edited = m_editIndex;
        if (edited != -1 && edited != selection) HideEdit(1);
        if (inDelayCell) {
            ShowEdit();
        } else {
            HideEdit(0);
        }
        SendMessageW(NOTIFY_PRESSED, static_cast<WPARAM>(selection), 0);
    }
    // Compared after the notification, so a selection changed by the handler, for example by
    // DeleteItem, is also seen here.
    if (m_selection != oldSelection && m_visible) RequestRedraw();
    return 1;
}

int CRecordList::OnControlLButtonUp(UINT, CPoint) { return 0; }

int CRecordList::OnControlLButtonDblClk(UINT, CPoint) { return 0; }

int CRecordList::OnControlRButtonUp(UINT, CPoint point) {
    if (!m_enabled) return 0;
    const int oldSelection = m_selection;
    const int selection = m_hover;
    m_selection = selection;
    // The selection follows the hovered row in any case, but the notification needs a release
    // inside the control and on a row.
    if (m_rect.PtInRect(point) && selection != -1) {
        SendMessageW(NOTIFY_RBUTTON_UP, static_cast<WPARAM>(selection), 0);
    }
    if (m_selection != oldSelection && m_visible) RequestRedraw();
    return 1;
}

int CRecordList::OnControlScroll(int, UINT direction, CPoint) {
    bool moved = false;
    const int taken = ScrollByWheel(direction, &moved);
    // The editor was placed over its row's old position, so it is closed once the rows have really
    // moved.
    if (moved) HideEdit(1);
    return taken;
}

int CRecordList::SetControlFocus(int focus) {
    if (!m_enabled) return 0;
    // Gaining focus needs no work; losing it closes the editor and redraws.
    if (focus) return 1;
    HideEdit(1);
    RequestRedraw();
    return 1;
}

// --- the delay edit -------------------------------------------------------------------------

void CRecordList::GetTextRect(CRect& rect) {
    rect.SetRectEmpty();
    CriticalSection::Guard guard(ItemLock());
    const int edited = m_editIndex;
    if (!IsRowLocked(edited)) return;
    const CRect row = RowWindowRect(edited);
    // Centres the editor on the text line. Row top 100, row height 41 and font size 12 give 100 +
    // 14 - 3 = 111, and the bottom is 126. With no row being edited the rectangle stays empty.
    const int top = row.top + (m_rowHeight - m_fontSize) / 2 - 3;
    rect = CRect(m_rect.left + kDelayLeft, top, m_rect.left + kDelayLeft + kDelayWidth,
                 top + m_fontSize + 3);
}

void CRecordList::ShowEdit() {
    const int selection = m_selection;
    if (!m_enabled || selection == -1 || m_hover == -1) return;
    CString delay;
    {
        CriticalSection::Guard guard(ItemLock());
        if (!IsRowLocked(selection)) return;
        // Must be set before GetTextRect below, which finds the row through m_editIndex and would
        // otherwise give an empty or another row's rectangle.
        m_editIndex = selection;
        delay.Format(L"%d", m_rows[selection]->delay);
    }
    CRect rect;
    GetTextRect(rect);
    EditorLook look;
    look.limit = kDelayLimit;
    look.numberOnly = 1;
    OpenEditor(selection, rect, delay, look);
}

// Reads leading digits and stops at the first other character: "12a" gives 12, while "a" and "-5"
// give 0. Only an empty text gives 10.
int CRecordList::ParseDelay(const CString& text) {
    if (text.IsEmpty()) return kEmptyDelay;
    long long value = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        const wchar_t ch = text.GetAt(i);
        if (ch < L'0' || ch > L'9') break;
        // Capping at every digit holds the value at the largest int, so the next multiplication by
        // ten cannot overflow long long however long the text is.
        value = std::min<long long>(value * 10 + (ch - L'0'), 0x7FFFFFFF);
    }
    return static_cast<int>(value);
}

// Answers true only when the delay really changed. The row index is not checked here, so the
// caller must pass a valid one along with holding the lock.
bool CRecordList::CommitEditedRowLocked(int row, const CString& text) {
    const int delay = ParseDelay(text);
    if (delay == m_rows[row]->delay) return false;
    m_rows[row]->delay = delay;
    return true;
}

void CRecordList::HideEdit(int force) { CloseEditor(force); }

// --- drawing --------------------------------------------------------------------------------

void CRecordList::DrawControl(HDC& hdc, CRect) {
    // Held for the whole paint, because the drawing loop works on references into m_rows that a
    // deletion would invalidate.
    CriticalSection::Guard guard(ItemLock());
    const RowView view = PlaceRowsLocked();
    if (BeginRowImage(hdc, view) && view.count > 0) {
        Gdiplus::Graphics graphics(m_memDC);
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        DrawRowsLocked(graphics, view);
    }
    // Runs also when there are no rows or the row image was not begun, since it stands outside the
    // condition.
    EndRowImage(hdc, view);
}

void CRecordList::DrawRowsLocked(Gdiplus::Graphics& graphics, const RowView& view) {
    Gdiplus::FontFamily* family = GetFontFamily(m_fontName.GetString());
    Gdiplus::Font font(family ? family : Gdiplus::FontFamily::GenericSansSerif(),
                       static_cast<Gdiplus::REAL>(m_fontSize), m_fontStyle, Gdiplus::UnitPixel);
    const int rowHeight = m_rowHeight;
    const int selected = m_selection;
    const int hover = m_hover;
    for (int i = view.first; i <= view.last && i < view.count; ++i) {
        RecordItem& row = *m_rows[i];
        const CRect rect = RowImageRect(i);
        row.rect = rect;
        Gdiplus::Brush* brush = m_textBrush;
        if (i == selected || i == hover) {
            brush = &m_highlightBrush;
            const Gdiplus::Pen pen(Gdiplus::Color(i == selected ? m_selectFrameColor : m_hoverFrameColor),
                                   1.0f);
            graphics.DrawRectangle(&pen, 0, rect.top, view.width - 2, rowHeight - 1);
        }
        // A normal row without a text brush is skipped. Selected and hovered rows use a member
        // brush, so they always get past this.
        if (!brush) continue;
        if (!row.text.IsEmpty()) {
            graphics.DrawString(row.text.GetString(), row.text.GetLength(), &font,
                                Cell(kTextLeft, kTextWidth, rect.top, rowHeight), &m_format, brush);
        }
        // Types other than 2 and 3 leave the middle cell blank, while the delay is drawn for them
        // as well.
        const wchar_t* kind = row.type == kKeyDown ? L"Key Down" : row.type == kKeyUp ? L"Key Up" : L"";
        if (*kind) {
            graphics.DrawString(kind, static_cast<int>(std::wcslen(kind)), &font,
                                Cell(kTypeLeft, kTypeWidth, rect.top, rowHeight), &m_format, brush);
        }
        CString delay;
        delay.Format(L"%d", row.delay);
        graphics.DrawString(delay.GetString(), delay.GetLength(), &font,
                            Cell(kDelayLeft, kDelayWidth, rect.top, rowHeight), &m_format, brush);
    }
}

} // namespace Pelk

PELK_REGISTER_CONTROL(CRecordList, Visible)
