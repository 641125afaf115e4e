/*
 * Draws the rows of an icon list and turns mouse input into selection, editing and notifications.
 * The handlers take the row from the hover index that mouse tracking keeps, not from the click
 * point. A double click on a row selects it and opens the base class's editor, for which this
 * class supplies the colours, the text band and the side margins. Rows are drawn under the item
 * lock, from rectangles the base class has just set.
 */
#include "MListBox.h"

#include "ControlFactory.h"
#include "MImageList.h"
#include "MRender.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

constexpr int kRowHeight = 30;
constexpr Gdiplus::ARGB kHighlightText = 0xFFFFFFFF;
// The editor's background: a light grey.
constexpr COLORREF kEditorBackground = 0x00F8F8F7;
constexpr int kEditFrame = 1;
constexpr int kEditCorner = 6;
constexpr int kEditorLead = 3;
constexpr int kEditorTrail = 1;

COLORREF ToColorref(const Gdiplus::Color& colour) {
    return RGB(colour.GetR(), colour.GetG(), colour.GetB());
}

} // namespace

MListBox::MListBox(MObject* parent, UINT id, CRect rect, int visible)
    : MListBoxBase(parent, id, rect, visible, kRowHeight),
      m_highlightBrush(std::make_unique<Gdiplus::SolidBrush>(Gdiplus::Color(kHighlightText))) {
    // The base class reads both flags: an insert does not scroll to the end, and deleting one row
    // leaves the first and last visible indexes as they are.
    m_scrollToEndOnInsert = false;
    m_clearVisibleOnDelete = false;
}

MListBox::~MListBox() = default;

int MListBox::PtInRect(CPoint point) {
    if (!m_visible) return 0;
    // The bar's strip never counts, shown or not.
    CRect hit = m_rect;
    hit.right -= m_barThickness;
    return hit.PtInRect(point) ? 1 : 0;
}

// --- mouse -----------------------------------------------------------------------------------

int MListBox::OnControlLButtonDown(UINT, CPoint point) {
    if (!m_enabled) return 1;
    if (PtInRect(point)) {
        const int hover = m_hover;
        // Hover is read once, so the selection and the message name the same row. A press below
        // the rows stores -1 and so clears the selection.
        m_selection = hover;
        SendMessageW(NOTIFY_PRESSED, static_cast<WPARAM>(hover), 0);
        HideEdit(0);
        RequestRedraw();
    }
    return 1;
}

int MListBox::OnControlLButtonUp(UINT, CPoint) { return 0; }

int MListBox::OnControlLButtonDblClk(UINT, CPoint point) {
    if (!m_enabled || !PtInRect(point)) return 0;
    const int hover = m_hover;
    bool onRow = false;
    {
        CriticalSection::Guard guard(ItemLock());
        // The hover index alone is not enough: the row must still exist and the point must lie
        // inside it. The lock ends before ShowEdit, which takes it itself.
        onRow = ItemLocked(hover) && RowWindowRect(hover).PtInRect(point);
    }
    if (onRow) {
        m_selection = hover;
        ShowEdit();
        RequestRedraw();
    }
    SendMessageW(NOTIFY_DOUBLE_CLICKED, static_cast<WPARAM>(m_selection.load()), 0);
    return 1;
}

int MListBox::OnControlRButtonUp(UINT, CPoint point) {
    if (!m_enabled) return 0;
    const int hover = m_hover;
    // The selection follows the hover even when the point is outside the list or on no row; only
    // the message below needs both.
    const int before = m_selection.exchange(hover);
    if (PtInRect(point) && hover != -1) SendMessageW(NOTIFY_RBUTTON_UP, static_cast<WPARAM>(hover), 0);
    if (before != hover) RequestRedraw();
    return 1;
}

// --- the editor ---------------------------------------------------------------------------------

MRowList::EditorLook MListBox::GetEditorLook() const {
    EditorLook look;
    look.background = kEditorBackground;
    look.text = ToColorref(m_textColor);
    return look;
}

MListBoxBase::TextBand MListBox::EditorBand(int rowTop) const {
    const int f = m_fontSize;
    const int rh = m_rowHeight;
    // In a 30-pixel row, size 8 gives a band 12 high starting 9 below the row's top, size 14 one
    // 20 high starting at 4, and size 12 one 18 high starting at 6.
    switch (f) {
    case 8:
        return {rowTop + (rh - f - 4) / 2, f + 4};
    case 14:
        return {rowTop - 1 + (rh - f - 6) / 2, f + 6};
    default:
        return {rowTop + (rh - f - 6) / 2, f + 6};
    }
}

void MListBox::NarrowToEditorColumns(CRect& rect) const {
    rect.left += kEditorLead;
    rect.right -= kEditorTrail;
}

// --- drawing -------------------------------------------------------------------------------------

void MListBox::DrawRowsLocked(Gdiplus::Graphics& graphics, const RowView& view) {
    std::unique_ptr<Gdiplus::Font> font = MakeFont(m_fontSize);
    Gdiplus::SolidBrush hoverFill{Gdiplus::Color(m_hoverColor)};
    Gdiplus::SolidBrush selectFill{Gdiplus::Color(m_selectColor)};
    // These are copied once, so that every row of this pass is judged by the same hover, selection
    // and edited row.
    const int hover = m_hover;
    const int selection = m_selection;
    const int edited = m_editIndex;
    MImageList* images = m_imageList;
    CSize iconSize = images ? images->GetIconSize() : CSize(0, 0);
    const int textStart = images ? m_iconColumn : 0;
    for (int row = view.first; row <= view.last; ++row) {
        const ListBoxItem& item = *m_items[static_cast<std::size_t>(row)];
        const CRect& rect = item.rect;
        // Centred in the icon column and in the row: a 16-pixel icon in a 30-pixel row starts 7
        // below its top.
        const CRect icon(rect.left + (m_iconColumn - iconSize.cx) / 2,
                         rect.top + (m_rowHeight - iconSize.cy) / 2,
                         rect.left + (m_iconColumn - iconSize.cx) / 2 + iconSize.cx,
                         rect.top + (m_rowHeight - iconSize.cy) / 2 + iconSize.cy);
        auto drawIcon = [&] {
            if (images && item.imageIndex != -1) images->DrawItemIcon(graphics, icon, item.imageIndex);
        };
        // The edited row gets the skin frame and its icon but no text or highlight, since the
        // editor lies over the text area.
        if (row == edited) {
            if (m_image && m_imageWidth > 0 && m_imageHeight > 0) {
                MRender::DrawImageFrame(graphics, m_image, rect, kEditFrame * m_imageWidth, 0, m_imageWidth,
                                        m_imageHeight, kEditCorner);
            }
            drawIcon();
            continue;
        }
        // Hover comes before selection when a row is both. A null fill also means the ordinary
        // text brush below.
        Gdiplus::SolidBrush* fill = row == hover ? &hoverFill : row == selection ? &selectFill : nullptr;
        if (fill) graphics.FillRectangle(fill, 0, rect.top, view.width, m_rowHeight.load());
        drawIcon();
        const CRect text(textStart, rect.top, view.width, rect.top + m_rowHeight);
        DrawRowText(graphics, *font, item.text, text, fill ? m_highlightBrush.get() : m_textBrush);
    }
}

} // namespace Pelk

PELK_REGISTER_CONTROL(MListBox, Visible)
