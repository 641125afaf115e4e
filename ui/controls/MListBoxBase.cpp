/*
 * Owns the items of a list and carries out their insertion, deletion, selection, editing and
 * drawing for the lists derived from it. The item lock guards the item array, and ItemLocked must
 * be called with it held. Operations change the items under the lock, then update the scroll bar,
 * hide the editor or ask for a repaint after releasing it. For drawing, the base places the
 * visible rows and hands them to the derived class's DrawRowsLocked; for editing, the derived
 * class shapes the editor's rectangle and look.
 */
#include "MListBoxBase.h"

#include <algorithm>
#include <utility>

#include "MRender.h"
#include "Manager.h"
#include "PaintManager.h"

namespace Pelk {
namespace {

// No wrapping, trailing spaces measured.
constexpr INT kTextFlags = 0x1800;
constexpr int kDragPictureMaxWidth = 300;
constexpr int kDragTextMargin = 10;
constexpr int kDragFontGrowth = 2;

} // namespace

MListBoxBase::MListBoxBase(MObject* parent, UINT id, CRect rect, int visible, int rowHeight)
    : MRowList(parent, id, rect, visible, rowHeight),
      m_hoverColor(Manager::GetSelectColor().GetValue()),
      m_selectColor(Manager::GetSelectColor().GetValue()),
      m_format(std::make_unique<Gdiplus::StringFormat>()) {
    SetTextColor(Gdiplus::Color(0xFFFFFFFF));
    m_format->SetAlignment(Gdiplus::StringAlignmentNear);
    m_format->SetLineAlignment(Gdiplus::StringAlignmentCenter);
    m_format->SetFormatFlags(kTextFlags);
}

MListBoxBase::~MListBoxBase() {
    CriticalSection::Guard guard(ItemLock());
    for (ListBoxItem* item : m_items) delete item;
    m_items.clear();
}

int MListBoxBase::RowCountLocked() const { return static_cast<int>(m_items.size()); }

// Gives null for any index outside the list, including the -1 that stands for no row, so callers
// need no range check of their own. The pointer is good only while the lock is held, because a
// delete frees the item.
ListBoxItem* MListBoxBase::ItemLocked(int index) const {
    if (index < 0 || index >= static_cast<int>(m_items.size())) return nullptr;
    return m_items[static_cast<std::size_t>(index)];
}

// --- operations -----------------------------------------------------------------------------

int MListBoxBase::AddString(CString text, int imageIndex) {
    return InsertString(-1, std::move(text), imageIndex, 0);
}

int MListBoxBase::AddString(CString text, long data, int imageIndex) {
    return InsertString(-1, std::move(text), imageIndex, data);
}

// Index -1 appends; 0 to count - 1 inserts before that row; anything else, count included, is
// refused with -1. The result is the index of the last row, not of the new one: inserting at 1
// into three rows returns 3.
int MListBoxBase::InsertString(int index, CString text, int imageIndex, long data) {
    int last = -1;
    {
        CriticalSection::Guard guard(ItemLock());
        const int count = RowCountLocked();
        // The range check and the insert are one step: another thread may
        // be emptying the list.
        if (index < -1 || index > count - 1) return -1;
        auto* item = new ListBoxItem{std::move(text), imageIndex, data, CRect()};
        if (index == -1) {
            m_items.push_back(item);
        } else {
            m_items.insert(m_items.begin() + index, item);
        }
        // Taken under the lock, so the result belongs to this insert even if another thread
        // changes the list straight after.
        last = RowCountLocked() - 1;
    }
    UpdateRowBar();
    if (m_scrollToEndOnInsert) ScrollToEnd();
    RequestRedraw();
    return last;
}

int MListBoxBase::SetItemData(int index, long data) {
    CriticalSection::Guard guard(ItemLock());
    ListBoxItem* item = ItemLocked(index);
    if (!item) return 0;
    item->data = data;
    return 1;
}

long MListBoxBase::GetItemData(int index) {
    CriticalSection::Guard guard(ItemLock());
    ListBoxItem* item = ItemLocked(index);
    // A missing row and a row whose data is 0 both give 0.
    return item ? item->data : 0;
}

// Asks for no repaint, so the new text appears when the list is next drawn.
int MListBoxBase::ModifyItemString(int index, CString text) {
    CriticalSection::Guard guard(ItemLock());
    ListBoxItem* item = ItemLocked(index);
    if (!item) return 0;
    item->text = std::move(text);
    return 1;
}

int MListBoxBase::FindString(CString text) {
    CriticalSection::Guard guard(ItemLock());
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->text.Compare(text.GetString()) == 0) return static_cast<int>(i);
    }
    return -1;
}

// The first match from the top wins when several rows carry the same data.
int MListBoxBase::FindItemData(long data) {
    CriticalSection::Guard guard(ItemLock());
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i]->data == data) return static_cast<int>(i);
    }
    return -1;
}

int MListBoxBase::GetItemCount() { return RowCount(); }

int MListBoxBase::SetCurData(long data) {
    const int found = FindItemData(data);
    // Data that is not found leaves the selection alone and returns -1.
    if (found >= 0) SetCurSel(found);
    return found;
}

// Index -1 clears the selection. An unchanged index still returns 1 but causes no repaint, and no
// notification is sent from here.
int MListBoxBase::SetCurSel(int index) {
    if (index < -1 || index >= RowCount()) return 0;
    const int before = m_selection.exchange(index);
    if (before != index) RequestRedraw();
    return 1;
}

int MListBoxBase::DeleteItem(int index) {
    bool editorOpen = false;
    {
        CriticalSection::Guard guard(ItemLock());
        ListBoxItem* item = ItemLocked(index);
        if (!item) return 0;
        // Later rows move up by one, so the old indexes could name the wrong row; both are cleared
        // whichever row is deleted.
        m_hover = -1;
        m_selection = -1;
        m_items.erase(m_items.begin() + index);
        delete item;
        // The edited row is gone or has moved: its text must not land on
        // another row.
        editorOpen = DetachEditorLocked();
    }
    // The flag carries the answer out of the locked block, so that the editor is hidden only after
    // the lock is released.
    if (editorOpen) HideDetachedEditor();
    UpdateRowBar();
    if (m_clearVisibleOnDelete) {
        m_first = -1;
        m_last = -1;
    }
    RequestRedraw();
    return 1;
}

int MListBoxBase::DeleteAllItems() {
    bool editorOpen = false;
    {
        CriticalSection::Guard guard(ItemLock());
        for (ListBoxItem* item : m_items) delete item;
        m_items.clear();
        m_hover = -1;
        m_selection = -1;
        m_first = -1;
        m_last = -1;
        editorOpen = DetachEditorLocked();
    }
    if (editorOpen) HideDetachedEditor();
    UpdateRowBar();
    RequestRedraw();
    return 1;
}

// The index is ignored: the rectangle is empty for every row.
CRect MListBoxBase::GetItemRect(int) { return CRect(0, 0, 0, 0); }

CString MListBoxBase::GetItemText(int index) {
    CriticalSection::Guard guard(ItemLock());
    ListBoxItem* item = ItemLocked(index);
    return item ? item->text : CString();
}

int MListBoxBase::SetImageList(MImageList* list) {
    // The list is borrowed, and this class does not delete it. Null removes the icons, and the
    // editor then no longer skips the icon column.
    m_imageList = list;
    return 1;
}

void MListBoxBase::SwapItem(int first, int second) {
    CriticalSection::Guard guard(ItemLock());
    if (first == second || !ItemLocked(first) || !ItemLocked(second)) return;
    // Only the pointers change places, so text, image index and data move together and nothing is
    // copied.
    std::swap(m_items[static_cast<std::size_t>(first)], m_items[static_cast<std::size_t>(second)]);
}

// --- the editor -------------------------------------------------------------------------------

void MListBoxBase::ShowEdit() {
    if (!m_editEnabled || !m_enabled) return;
    // The list takes the window's focus first: a press elsewhere closes the
    // editor then, and the focus that leaves a container here closes only
    // an earlier edit, not this one.
    if (m_manager && m_manager->GetFocusControl() != this) m_manager->SetFocusControl(this);
    int row = -1;
    CString text;
    {
        CriticalSection::Guard guard(ItemLock());
        row = m_selection;
        ListBoxItem* item = ItemLocked(row);
        if (!item) return;
        text = item->text;
        // Set before OpenEditor's arguments are evaluated, because GetTextRect finds its row
        // through this index.
        m_editIndex = row;
    }
    // The text was copied under the lock, so it stays usable if the row is deleted meanwhile;
    // GetTextRect then gives an empty rectangle for an index past the end.
    OpenEditor(row, GetTextRect(), text, GetEditorLook());
}

void MListBoxBase::HideEdit(int force) {
    if (!m_editEnabled) return;
    CloseEditor(force);
}

// Returns true only when the row exists and its text really changed, so an edit that ends with the
// same text counts as no change.
bool MListBoxBase::CommitEditedRowLocked(int row, const CString& text) {
    ListBoxItem* item = ItemLocked(row);
    if (!item || item->text.Compare(text.GetString()) == 0) return false;
    item->text = text;
    return true;
}

CRect MListBoxBase::GetTextRect() {
    CriticalSection::Guard guard(ItemLock());
    const int row = m_editIndex;
    if (!ItemLocked(row)) return CRect();
    // Starts from the whole row, takes off the derived class's side margins and the icon column,
    // then replaces top and bottom with the text band. EditorBand needs the row's own top, so it
    // is called before that is overwritten.
    CRect rect = RowWindowRect(row);
    NarrowToEditorColumns(rect);
    if (m_imageList) rect.left += m_iconColumn;
    const TextBand band = EditorBand(rect.top);
    rect.top = band.top;
    rect.bottom = band.top + band.height;
    return rect;
}

int MListBoxBase::SetControlFocus(int focus) {
    if (!m_enabled) return 0;
    if (focus == 0) {
        // Losing the focus closes the editor with force set, unlike a press inside MListBox, which
        // passes 0.
        HideEdit(1);
        RequestRedraw();
    }
    return 1;
}

// --- pointer, wheel and drag -----------------------------------------------------------------------

int MListBoxBase::OnControlMouseMove(UINT, CPoint point) { return TrackHover(point, PtInRect(point) != 0); }

int MListBoxBase::OnControlScroll(int, UINT direction, CPoint) { return ScrollByWheel(direction); }

HBITMAP MListBoxBase::GetControlDropBitmap() {
    if (!m_enabled || !m_manager) return nullptr;
    CRect part;
    CString text;
    {
        CriticalSection::Guard guard(ItemLock());
        const int row = m_hover;
        ListBoxItem* item = ItemLocked(row);
        if (!item) return nullptr;
        // Dragging a row also selects it. Text and rectangle are copied here because the measuring
        // below runs without the lock.
        m_selection = row;
        text = item->text;
        part = RowWindowRect(row);
    }
    // From window coordinates to the control's own, in which the picture is cut out.
    part.OffsetRect(-m_rect.left, -m_rect.top);
    std::unique_ptr<Gdiplus::Font> font = MakeFont(m_fontSize + kDragFontGrowth);
    const Gdiplus::Size bounds = MRender::GetTextBounds(*font, *m_format, text);
    // The text is measured at the font size plus 2. A 100-pixel text with a 30-pixel icon column
    // gives 100 + 10 + 30 = 140; anything wider than 300 is cut there.
    part.right = part.left + std::min(kDragPictureMaxWidth, bounds.Width + kDragTextMargin + m_iconColumn);
    // Drawn from the cached image, which the drawing makes under the lock.
    return m_manager->GetDropBitmap(this, part, 0);
}

// --- drawing ------------------------------------------------------------------------------------------

std::unique_ptr<Gdiplus::Font> MListBoxBase::MakeFont(int size) {
    Gdiplus::FontFamily* family = GetFontFamily(m_fontName.GetString());
    const auto pixels = static_cast<Gdiplus::REAL>(size);
    // Without a family for the font name, the generic sans serif is used at the same size and
    // style, so the caller gets a font object either way.
    if (family) return std::make_unique<Gdiplus::Font>(family, pixels, m_fontStyle, Gdiplus::UnitPixel);
    return std::make_unique<Gdiplus::Font>(Gdiplus::FontFamily::GenericSansSerif(), pixels, m_fontStyle,
                                           Gdiplus::UnitPixel);
}

void MListBoxBase::DrawRowText(Gdiplus::Graphics& graphics, const Gdiplus::Font& font,
                               const CString& text, const CRect& rect, Gdiplus::Brush* brush) {
    if (text.IsEmpty() || !brush || rect.Width() <= 0) return;
    const Gdiplus::RectF box(static_cast<Gdiplus::REAL>(rect.left), static_cast<Gdiplus::REAL>(rect.top),
                             static_cast<Gdiplus::REAL>(rect.Width()),
                             static_cast<Gdiplus::REAL>(rect.Height()));
    graphics.DrawString(text.GetString(), text.GetLength(), &font, box, m_format.get(), brush);
}

void MListBoxBase::DrawControl(HDC& hdc, CRect) {
    // Held for the whole drawing, so no row can be deleted between placing the rows and painting
    // them.
    CriticalSection::Guard guard(ItemLock());
    const RowView view = PlaceRowsLocked();
    if (BeginRowImage(hdc, view) && view.count > 0) {
        // DrawRowsLocked reads these rectangles, so they must be set first. Rows out of view keep
        // their older ones.
        for (int row = view.first; row <= view.last; ++row) m_items[row]->rect = RowImageRect(row);
        Gdiplus::Graphics graphics(m_memDC);
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        DrawRowsLocked(graphics, view);
    }
    // Reached also when there are no rows or BeginRowImage returns false, so each begin has its
    // end.
    EndRowImage(hdc, view);
}

} // namespace Pelk
