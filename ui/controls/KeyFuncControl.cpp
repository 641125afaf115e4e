/*
 * Fills, draws and hit-tests a fixed board of buttons and reports presses to the parent.
 * InitItemInfo turns the board table into items whose rectangles are relative to the control;
 * HitRect shifts them into window coordinates for the mouse, while drawing uses them unshifted. A
 * mouse move sets the hover index, a left press copies it to the pressed index and notifies, and
 * GetCurItemData reads the item behind it. The list is used under m_itemLock, but the indexes are
 * atomics that can change without it, so an index is range-checked before it serves as a
 * subscript.
 */
#include "KeyFuncControl.h"

#include <memory>

#include "ControlFactory.h"
#include "ControlListWalk.h"
#include "KeyFuncBoard.h"
#include "MRender.h"
#include "Manager.h"
#include "PaintManager.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

// Child ids by which SetControlRect finds the two bars to dock; children with other ids stay where
// they are.
constexpr UINT kVerticalBarId = 1;
constexpr UINT kHorizontalBarId = 2;
// Codes of the media, volume, browser and launch functions: only their
// buttons carry a tooltip.
constexpr int kFirstSystemCode = 232;
// Up to this width a skin frame is stretched over the button; wider
// buttons draw it as a nine-grid so that their corners keep their shape.
constexpr int kStretchedWidth = 60;
constexpr int kFrameCorner = 8;
// Both the area taken from the icon and the square it is drawn into, so icons are not scaled and a
// larger file shows only its top-left 20 by 20 pixels.
constexpr int kIconSize = 20;
// Frame positions in the skin strip from left to right: with frames 40 pixels wide the pressed one
// begins at x = 80.
constexpr int kFrameNormal = 0;
constexpr int kFrameHover = 1;
constexpr int kFramePressed = 2;

Gdiplus::RectF ToRectF(const CRect& rect) {
    return Gdiplus::RectF(static_cast<Gdiplus::REAL>(rect.left), static_cast<Gdiplus::REAL>(rect.top),
                          static_cast<Gdiplus::REAL>(rect.Width()),
                          static_cast<Gdiplus::REAL>(rect.Height()));
}

} // namespace

KeyFuncControl::KeyFuncControl(MObject* parent, UINT id, CRect rect, int visible)
    : MPanel(parent, id, rect, visible) {}

KeyFuncControl::~KeyFuncControl() { ClearItems(); }

// Runs the control's own rectangle through SetControlRect once the base is initialised, so that
// bars which are already children get docked without waiting for a resize.
void KeyFuncControl::InitControl(PaintManager* manager) {
    MPanel::InitControl(manager);
    SetControlRect(m_rect);
}

void KeyFuncControl::SetControlRect(CRect rect) {
    m_rect = rect;
    // Only docks the bars: the chooser has no content beyond its rectangle.
    WalkControlList(m_children, m_childLock, [&](MControl* child) {
        const UINT id = child->GetControlID();
        if (id != kVerticalBarId && id != kHorizontalBarId) return false;
        // A bar keeps the full length of its side: in a control reaching from x = 0 to 600 with a
        // thickness of 10, the vertical bar covers 590 to 600.
        CRect edge = m_rect;
        if (id == kVerticalBarId) {
            edge.left = m_rect.right - m_barThickness;
        } else {
            edge.top = m_rect.bottom - m_barThickness;
        }
        // The old place has to be read before the bar moves; joined with the new one, a single
        // update repaints both the area it leaves and the area it takes.
        CRect joined;
        const CRect old = child->GetRect();
        joined.UnionRect(&old, &edge);
        child->SetControlRect(edge);
        if (child->IsVisible() && child->GetParantObject()) {
            child->GetParantObject()->OnControlUpdate(joined, 1, child);
        }
        return false;
    });
}

LRESULT KeyFuncControl::OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
    return m_parent ? m_parent->OnBaseMessage(id, code, wParam, lParam) : 0;
}

// --- the items --------------------------------------------------------------------------

void KeyFuncControl::InitItemInfo() {
    // Emptying the list first makes board entry i become item i, which the index sent with
    // NOTIFY_PRESSED depends on.
    ClearItems();
    std::size_t count = 0;
    const KeyFuncBoardEntry* board = KeyFuncBoard(count);
    for (std::size_t i = 0; i < count; ++i) {
        const KeyFuncBoardEntry& entry = board[i];
        AddKeyItem(entry.caption, entry.value, CRect(entry.rect), entry.icon);
    }
}

// The item is filled completely before it enters the list, so no other thread meets a half-built
// one. secondValue and thirdValue stay 0, so SetItemCheckByItemData finds a board item only when
// both are passed as 0.
void KeyFuncControl::AddKeyItem(CString description, int value, CRect rect, CString iconFile) {
    auto item = std::make_unique<KeyFuncItem>();
    item->description = description;
    item->value = value;
    item->rect = rect;
    if (!iconFile.IsEmpty()) {
        // Loaded before the lock is taken: the worker may be waiting on it.
        item->icon = MRender::LoadImageFromFile(GetSkinPath() + iconFile);
    }
    // A second InitItemInfo can meet a worker's SetItemCheckByItemData.
    CriticalSection::Guard guard(m_itemLock);
    m_items.push_back(std::move(item));
}

// The items are swapped into a local vector that outlives the guard, so their icons are deleted
// after the lock is released. The indexes are reset in the same locked step, since they would
// otherwise point into the next list. No repaint is requested.
void KeyFuncControl::ClearItems() {
    std::vector<std::unique_ptr<KeyFuncItem>> gone;
    {
        CriticalSection::Guard guard(m_itemLock);
        gone.swap(m_items);
        m_tooltipItem = -1;
        m_hoverIndex = -1;
        m_pressedIndex = -1;
        m_checkedIndex = -1;
    }
}

void KeyFuncControl::SetItemDesc(int value, CString text) {
    CriticalSection::Guard guard(m_itemLock);
    for (auto& item : m_items) {
        if (item->value == value) {
            item->description = text;
            return;
        }
    }
}

// Both marks go before the search, so a value without a match leaves the board unmarked. As the
// pressed mark goes too, GetCurItemData returns false afterwards: the parent has to read a press
// before it moves the check.
void KeyFuncControl::SetItemCheckByItemData(int value, int second, int third) {
    m_pressedIndex = -1;
    m_checkedIndex = -1;
    if (value != 0) {
        CriticalSection::Guard guard(m_itemLock);
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            const KeyFuncItem& item = *m_items[i];
            if (item.value == value && item.secondValue == second && item.thirdValue == third) {
                m_checkedIndex = static_cast<int>(i);
                break;
            }
        }
    }
    // Requested with the lock released, because painting takes it again in DrawItems.
    UpdateControl(1, 0);
}

// The index is copied once, as the atomic could change between the check and the access. On false
// none of the outputs has been written.
bool KeyFuncControl::GetCurItemData(int&, int& value, int& second, int& third,
                                    CString& description) {
    CriticalSection::Guard guard(m_itemLock);
    const int pressed = m_pressedIndex;
    if (!IsItem(pressed)) return false;
    const KeyFuncItem& item = *m_items[pressed];
    value = item.value;
    second = item.secondValue;
    third = item.thirdValue;
    description = item.description;
    return true;
}

// Rejects -1 as well as an index left from a longer list. It reads the list's size, so call it
// under the lock.
bool KeyFuncControl::IsItem(int index) const {
    return index >= 0 && index < static_cast<int>(m_items.size());
}

// With no vertical offset, an item at (10, 20) in a chooser placed at (100, 50) is hit from (110,
// 70) on.
CRect KeyFuncControl::HitRect(const KeyFuncItem& item) const {
    CRect rect(item.rect);
    rect.OffsetRect(m_rect.left, m_rect.top - VerticalOffset());
    return rect;
}

// PtInRect leaves out the right and bottom edges, so buttons that merely touch never both match;
// of overlapping ones the lower index wins.
int KeyFuncControl::ItemAt(CPoint point) const {
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (HitRect(*m_items[i]).PtInRect(point)) return static_cast<int>(i);
    }
    return -1;
}

// --- input ------------------------------------------------------------------------------

void KeyFuncControl::ShowCursor(const wchar_t* name) {
    SetCursorEx(name);
    ::SetCursor(GetCursor());
}

// The remembered item goes with the tooltip; otherwise returning to the same button would not show
// its text again.
void KeyFuncControl::ForgetTooltip() {
    m_tooltipItem = -1;
    ClearTooltip();
}

// Returns 1 only while the pointer stays on the button already hovered, and 0 for the move that
// finds a new one. The hovered item is tested first, which spares the list scan for moves within
// one button.
int KeyFuncControl::OnControlMouseMove(UINT, CPoint point) {
    if (!m_enabled) return 0;
    const int oldHover = m_hoverIndex;
    if (m_rect.PtInRect(point)) {
        bool onHovered = false;
        bool showTip = false;
        CString tip;
        CRect tipRect;
        {
            // Text and rectangle are copied under the lock, while the cursor and tooltip calls
            // wait until it is released.
            CriticalSection::Guard guard(m_itemLock);
            const int hover = m_hoverIndex;
            if (IsItem(hover) && HitRect(*m_items[hover]).PtInRect(point)) {
                onHovered = true;
                const KeyFuncItem& item = *m_items[hover];
                if (item.value >= kFirstSystemCode && !item.description.IsEmpty() &&
                    m_tooltipItem != hover) {
                    m_tooltipItem = hover;
                    showTip = true;
                    tip = item.description;
                    tipRect = HitRect(item);
                }
            }
        }
        if (onHovered) {
            ShowCursor(L"hand");
            if (showTip) SetTooltip(tip, tipRect);
            return 1;
        }
        if (m_hoverIndex != -1) {
            m_hoverIndex = -1;
            ShowCursor(L"arrow");
            ForgetTooltip();
        }
        // The hand and the tooltip follow with the next move that stays on it.
        CriticalSection::Guard guard(m_itemLock);
        m_hoverIndex = ItemAt(point);
    } else {
        ShowCursor(L"arrow");
        // Cleared only when the manager names this control as the tooltip's owner, so that another
        // control's tooltip survives.
        if (m_manager && m_manager->GetTooltipCtrlID() == static_cast<int>(m_id)) ForgetTooltip();
        m_hoverIndex = -1;
    }
    if (m_hoverIndex != oldHover && m_visible) UpdateControl(1, 0);
    return 0;
}

// The button comes from the last move's hover index; the point itself is not hit-tested again. The
// pressed index is stored before the notification so that a parent answering it with
// GetCurItemData finds this button.
int KeyFuncControl::OnControlLButtonDown(UINT, CPoint point) {
    if (!m_enabled) return 1;
    if (m_rect.PtInRect(point)) {
        const int hover = m_hoverIndex;
        m_pressedIndex = hover;
        SendMessageW(NOTIFY_PRESSED, static_cast<WPARAM>(hover), 0);
    }
    if (m_visible) UpdateControl(1, 0);
    return 1;
}

// The pressed index is kept on release, so the button goes on showing its pressed frame and its
// data stays readable.
int KeyFuncControl::OnControlLButtonUp(UINT, CPoint) { return 0; }

// The wheel is taken so that it scrolls nothing behind the chooser either.
int KeyFuncControl::OnControlScroll(int, UINT, CPoint) { return 1; }

// --- drawing ----------------------------------------------------------------------------

void KeyFuncControl::DrawControl(HDC& hdc, CRect) {
    m_strip.Paint(hdc, 1, 0, [this](Gdiplus::Graphics& graphics, int, const CRect&) {
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        graphics.SetSmoothingMode(Gdiplus::SmoothingModeHighQuality);
        DrawItems(graphics);
    });
}

// A button 60 pixels wide is stretched, one of 61 goes through the nine-grid. Without a skin image
// only icons and captions appear.
void KeyFuncControl::DrawItemFrame(Gdiplus::Graphics& graphics, const CRect& rect, int frame) {
    if (!m_image || m_imageWidth <= 0 || m_imageHeight <= 0) return;
    const int srcX = frame * m_imageWidth;
    if (rect.Width() > kStretchedWidth) {
        MRender::DrawImageFrame(graphics, m_image, rect, srcX, 0, m_imageWidth, m_imageHeight,
                                kFrameCorner);
        return;
    }
    // Mirroring at the frame's border keeps the next frame of the strip from
    // bleeding into the stretched edges.
    // A scaled side reaches a quarter pixel past both ends: Wine's GDI+
    // rounds the start of a scaled rectangle up and would leave its first
    // column or row undrawn. Sides at their own size stay exact.
    Gdiplus::ImageAttributes mirrored;
    mirrored.SetWrapMode(Gdiplus::WrapModeTileFlipXY);
    Gdiplus::RectF target = ToRectF(rect);
    // Inflate widens both ends: a 40 by 40 frame on a button of 50 by 40 gets a target 50.5 wide
    // and still 40 high.
    target.Inflate(rect.Width() != m_imageWidth ? 0.25f : 0.0f,
                   rect.Height() != m_imageHeight ? 0.25f : 0.0f);
    graphics.DrawImage(m_image, target, static_cast<Gdiplus::REAL>(srcX), 0.0f,
                       static_cast<Gdiplus::REAL>(m_imageWidth),
                       static_cast<Gdiplus::REAL>(m_imageHeight), Gdiplus::UnitPixel, &mirrored);
}

void KeyFuncControl::DrawItems(Gdiplus::Graphics& graphics) {
    Gdiplus::FontFamily* family = GetFontFamily(m_fontName.GetString());
    const auto size = static_cast<Gdiplus::REAL>(m_fontSize);
    // Without the configured family the generic sans serif steps in, so captions are still drawn.
    Gdiplus::Font font(family ? family : Gdiplus::FontFamily::GenericSansSerif(), size,
                       Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                          Gdiplus::StringFormatFlagsMeasureTrailingSpaces);

    CriticalSection::Guard guard(m_itemLock);
    // Each index is read once, so the whole board is drawn from one set of values even if a worker
    // moves the check meanwhile.
    const int checked = m_checkedIndex;
    const int pressed = m_pressedIndex;
    const int hover = m_hoverIndex;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const KeyFuncItem& item = *m_items[i];
        const CRect rect(item.rect);
        const int index = static_cast<int>(i);
        // Checked and pressed share a frame and win over hover, so pointing at the assigned button
        // does not change its look.
        const int frame = index == checked || index == pressed ? kFramePressed
                          : index == hover                     ? kFrameHover
                                                               : kFrameNormal;
        DrawItemFrame(graphics, rect, frame);
        if (item.icon) {
            const int x = rect.left + (rect.Width() - kIconSize) / 2;
            const int y = rect.top + (rect.Height() - kIconSize) / 2;
            graphics.DrawImage(item.icon, Gdiplus::Rect(x, y, kIconSize, kIconSize), 0, 0, kIconSize,
                               kIconSize, Gdiplus::UnitPixel);
        } else if (!item.description.IsEmpty() && m_textBrush) {
            graphics.DrawString(item.description.GetString(), item.description.GetLength(), &font,
                                ToRectF(rect), &format, m_textBrush);
        }
    }
}

} // namespace Pelk

PELK_REGISTER_CONTROL(KeyFuncControl, Visible)
