/*
 * Implements a list of rows with an icon column, hover and selection fills and an in-place editor
 * for the text. Mouse handlers take the row from m_hover, store it as the selection and then
 * notify, so a receiver already finds the new selection. The editor hooks supply colours, band and
 * columns for the edit control, while DrawRowsLocked paints the matching row as an edit box. The
 * list owns both of its images; the base's m_image merely points at m_icon.
 */
#include "DListBox.h"

#include "ControlFactory.h"
#include "MRender.h"
#include "Manager.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

constexpr int kRowHeight = 32;
constexpr int kEditFrames = 4;
constexpr int kEditFrame = 1;
constexpr int kEditCorner = 6;
// The edit box starts a little left of the text column and stops short of
// the row's right edge.
constexpr int kEditBoxLead = 3;
constexpr int kEditBoxTrail = 6;
constexpr int kEditorTrail = 10;
constexpr int kSelectedIconFrame = 1;

COLORREF ToColorref(const Gdiplus::Color& colour) {
    // COLORREF has no alpha, so the colour's transparency is dropped.
    return RGB(colour.GetR(), colour.GetG(), colour.GetB());
}

std::unique_ptr<Gdiplus::Image> LoadSkin(const wchar_t* file) {
    if (!file) return nullptr;
    CString path = GetSkinPath();
    path += file;
    return std::unique_ptr<Gdiplus::Image>(MRender::LoadImageFromFile(path));
}

} // namespace

DListBox::DListBox(MObject* parent, UINT id, CRect rect, int visible)
    : MListBoxBase(parent, id, rect, visible, kRowHeight) {}

DListBox::~DListBox() {
    // The base image pointer is this list's own icon, not the cache's.
    m_image = nullptr;
}

int DListBox::PtInRect(CPoint point) {
    if (!m_visible) return 0;
    return m_rect.PtInRect(point) ? 1 : 0;
}

// --- images ---------------------------------------------------------------------------------

int DListBox::SetImage(const wchar_t* file, int states) {
    std::unique_ptr<Gdiplus::Image> icon = LoadSkin(file);
    // Requiring at least one state also keeps the division below from dividing by zero.
    const bool loaded = icon && icon->GetWidth() > 0 && states > 0;
    // Cleared before m_icon is replaced, since it may point at the icon that is about to be
    // destroyed. A failed load therefore leaves the list without an icon.
    m_image = nullptr;
    m_icon = loaded ? std::move(icon) : nullptr;
    if (!loaded) {
        m_imageWidth = 0;
        m_imageHeight = 0;
        return 0;
    }
    m_image = m_icon.get();
    m_imageStates = states;
    // The states lie side by side: a strip 64 wide with 2 states has frames 32 wide.
    m_imageWidth = static_cast<int>(m_image->GetWidth()) / states;
    m_imageHeight = static_cast<int>(m_image->GetHeight());
    RequestRedraw();
    return 1;
}

int DListBox::SetEditImage(const wchar_t* file, int) {
    std::unique_ptr<Gdiplus::Image> image = LoadSkin(file);
    // Unlike SetImage, a failed load keeps the previous image.
    if (!image || image->GetWidth() == 0) return 0;
    m_editImage = std::move(image);
    // A four-frame strip whatever the caller counts.
    m_editFrameWidth = static_cast<int>(m_editImage->GetWidth()) / kEditFrames;
    m_editFrameHeight = static_cast<int>(m_editImage->GetHeight());
    RequestRedraw();
    return 1;
}

long DListBox::GetCurData() {
    // The lock is held until data has been read, as the item pointer is used after the lookup. No
    // item gives 0.
    CriticalSection::Guard guard(ItemLock());
    ListBoxItem* item = ItemLocked(m_selection);
    return item ? item->data : 0;
}

// --- mouse ----------------------------------------------------------------------------------

int DListBox::OnControlLButtonDown(UINT, CPoint point) {
    if (!m_enabled) return 1;
    // One read serves the test, the selection and the message, so all three speak of the same row.
    const int hover = m_hover;
    if (m_rect.PtInRect(point) && hover != -1) {
        m_selection = hover;
        SendMessageW(NOTIFY_PRESSED, static_cast<WPARAM>(hover), 0);
        HideEdit(0);
    }
    RequestRedraw();
    return 1;
}

int DListBox::OnControlLButtonUp(UINT, CPoint point) {
    if (!m_enabled) return 0;
    const int hover = m_hover;
    if (m_rect.PtInRect(point) && hover != -1) {
        // The row under the pointer at release is selected, which may differ from the one pressed.
        m_selection = hover;
        SendMessageW(NOTIFY_CLICKED, static_cast<WPARAM>(hover), 0);
    }
    return 0;
}

int DListBox::OnControlLButtonDblClk(UINT, CPoint) { return 0; }

int DListBox::OnControlRButtonUp(UINT, CPoint point) {
    if (!m_enabled) return 0;
    const int selection = m_hover;
    // The hovered row becomes the selection even when it is -1, which clears it; the old value
    // decides whether a redraw is needed.
    const int before = m_selection.exchange(selection);
    if (m_rect.PtInRect(point)) {
        SendMessageW(NOTIFY_RBUTTON_UP, static_cast<WPARAM>(selection), 0);
    }
    if (before != selection) RequestRedraw();
    return 1;
}

// --- the editor -------------------------------------------------------------------------------

MRowList::EditorLook DListBox::GetEditorLook() const {
    EditorLook look;
    look.background = m_editBackground;
    look.text = ToColorref(m_textColor);
    return look;
}

MListBoxBase::TextBand DListBox::EditorBand(int rowTop) const {
    const int f = m_fontSize;
    const int rh = m_rowHeight;
    // The band is a little taller than the font and centred in the row, with sizes 14 and 16
    // raised by one pixel. In a 32-pixel row, size 14 gives rowTop - 1 + 6 = rowTop + 5 with
    // height 20, and size 12 gives rowTop + 7 with height 18.
    switch (f) {
    case 8:
        return {rowTop + (rh - f - 4) / 2, f + 4};
    case 14:
        return {rowTop - 1 + (rh - f - 6) / 2, f + 6};
    case 16:
        return {rowTop - 1 + (rh - f - 8) / 2, f + 8};
    default:
        return {rowTop + (rh - f - 6) / 2, f + 6};
    }
}

void DListBox::NarrowToEditorColumns(CRect& rect) const {
    // Leaves the icon column free on the left, so the icon stays visible beside the editor.
    rect.left += m_iconColumn;
    rect.right -= kEditorTrail;
}

// --- drawing ----------------------------------------------------------------------------------

void DListBox::DrawRowIcon(Gdiplus::Graphics& graphics, const CRect& row, bool selected) {
    if (!m_image || m_imageWidth <= 0 || m_imageHeight <= 0) return;
    // A strip with a single state has no frame 1, so a selected row then keeps frame 0.
    const int frame = selected && m_imageStates > kSelectedIconFrame ? kSelectedIconFrame : 0;
    // Centred in the icon column: a 16-pixel icon in a 32-pixel column starts 8 pixels in.
    const int x = row.left + (m_iconColumn - m_imageWidth) / 2;
    const int y = row.top + (m_rowHeight - m_imageHeight) / 2;
    graphics.DrawImage(m_image, Gdiplus::Rect(x, y, m_imageWidth, m_imageHeight), frame * m_imageWidth, 0,
                       m_imageWidth, m_imageHeight, Gdiplus::UnitPixel);
}

void DListBox::DrawRowsLocked(Gdiplus::Graphics& graphics, const RowView& view) {
    std::unique_ptr<Gdiplus::Font> font = MakeFont(m_fontSize);
    Gdiplus::SolidBrush hoverFill{Gdiplus::Color(m_hoverColor)};
    Gdiplus::SolidBrush selectFill{Gdiplus::Color(m_selectColor)};
    // Hover, selection and edited row are read once, so the whole pass draws from one set of
    // values.
    const int hover = m_hover;
    const int selection = m_selection;
    const int edited = m_editIndex;
    // Both ends are included and index m_items unchecked: the caller must pass a valid range and
    // hold the item lock, which is not taken here.
    for (int row = view.first; row <= view.last; ++row) {
        const ListBoxItem& item = *m_items[static_cast<std::size_t>(row)];
        const CRect& rect = item.rect;
        const bool selected = row == selection;
        // The edited row gets its icon and the edit box but no fill and no text.
        if (m_editEnabled && row == edited) {
            DrawRowIcon(graphics, rect, selected);
            if (m_editImage && m_editFrameWidth > 0) {
                CRect box = rect;
                // The box reaches 3 pixels left of the text column and ends 6 short of the row:
                // with a 32-pixel icon column it starts at rect.left + 29.
                box.left = rect.left + m_iconColumn - kEditBoxLead;
                box.right = rect.right - kEditBoxTrail;
                MRender::DrawImageFrame(graphics, m_editImage.get(), box, kEditFrame * m_editFrameWidth, 0,
                                        m_editFrameWidth, m_editFrameHeight, kEditCorner);
            }
            continue;
        }
        // Hover wins over selection when a row is both.
        Gdiplus::SolidBrush* fill = row == hover ? &hoverFill : selected ? &selectFill : nullptr;
        // Starts one pixel in and is one pixel narrower, so the fill still ends at the same right
        // edge.
        if (fill) graphics.FillRectangle(fill, rect.left + 1, rect.top, view.width - 1, m_rowHeight.load());
        DrawRowIcon(graphics, rect, selected);
        const CRect text(m_iconColumn, rect.top, view.width, rect.top + m_rowHeight);
        DrawRowText(graphics, *font, item.text, text, m_textBrush);
    }
}

} // namespace Pelk

PELK_REGISTER_CONTROL(DListBox, Visible)
