/*
 * Keeps a drop-down's items and draws them as rows of equal height, scrolled by the panel's
 * vertical bar. ContentOffset turns the bar's position into pixels; RenderRows uses it to find the
 * visible rows and records each one's rectangle. Mouse moves search those rectangles for the
 * hovered row, a press selects that row, and a release reports it to the parent. Hit testing
 * therefore depends on an earlier paint. The item lock guards the changes to the item list and the
 * loops that walk it.
 */
#include "CComboBoxList.h"

#include <algorithm>

#include "ButtonDrawing.h"
#include "CScrollHorizontal.h"
#include "CScrollVertical.h"
#include "ControlFactory.h"
#include "Manager.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

constexpr UINT kVerticalBarId = 1;
constexpr UINT kWheelTowardEnd = 1;
// The rows appear only from the sixth item on to need the bar (five fit).
constexpr int kRowsWithoutBar = 5;
// A filled row leaves this much of the list's edge on either side.
constexpr int kFillInset = 2;

} // namespace

// The last argument is ignored. Hover and selection start out in the same colour, both taken from
// Manager.
CComboBoxList::CComboBoxList(MObject* parent, UINT id, CRect rect, int visible, int)
    : MPanel(parent, id, rect, visible),
      m_hoverColour(Manager::GetSelectColor()),
      m_selectColour(Manager::GetSelectColor()) {
    MControlFont::SetTextColor(Gdiplus::Color(0xFFFFFFFF));
    // The panel has put the vertical bar along the right edge, where the
    // rows leave it room: with more rows than fit it is shown there, and
    // its thumb is dragged and its track clicked as on any list. The rows
    // never scroll sideways.
    m_horizontal->SetControlRect(CRect());
}

CComboBoxList::~CComboBoxList() = default;

// --- items ----------------------------------------------------------------------------

int CComboBoxList::AddItem(const wchar_t* text, LONG data, const wchar_t* icon, Gdiplus::Color colour) {
    // The item is completed before the lock is taken, so the lock covers no more than the
    // insertion. Null text or icon becomes an empty string.
    auto item = std::make_unique<ComboItem>();
    item->text = text ? text : L"";
    item->icon = icon ? icon : L"";
    item->colour = colour.GetValue();
    item->data = data;
    {
        CriticalSection::Guard guard(m_itemLock);
        m_items.push_back(std::move(item));
    }
    // Up to five items the bar is left untouched; from the sixth on, each addition updates its
    // range.
    if (GetItemCount() > kRowsWithoutBar) UpdateBar();
    return GetItemCount() - 1;
}

int CComboBoxList::DelAllItems() {
    if (m_items.empty()) return 0;
    {
        CriticalSection::Guard guard(m_itemLock);
        m_items.clear();
    }
    // Both indexes would otherwise point into the emptied list, and a later release would report a
    // row that is gone.
    m_hover = m_selected = -1;
    m_title.Empty();
    Redraw();
    return 0;
}

void CComboBoxList::SetTextColor(Gdiplus::Color colour) { MControlFont::SetTextColor(colour); }

// --- the bar ------------------------------------------------------------------------------

void CComboBoxList::UpdateBar() {
    const int rows = GetListHeight();
    // Heights are compared in pixels, so the bar appears only when the rows are taller than the
    // list.
    m_vertical->SetVisible(rows > m_rect.Height() ? 1 : 0);
    m_vertical->SetScrollMaxRange(rows);
    m_vertical->SetRange();
}

bool CComboBoxList::BarShown() const { return m_vertical->IsVisible() != 0; }

int CComboBoxList::GetScrollPos() const { return m_vertical->GetScrollCurrentPos(); }

int CComboBoxList::ContentOffset() const {
    const int range = m_vertical->GetScrollMaxRange();
    // Guards the division below while the bar has no range.
    if (range <= 0) return 0;
    const int hidden = std::max(GetListHeight() - m_rect.Height(), 0);
    // Scales the bar's position to the part of the rows that does not fit. With rows of 200, a
    // list of 100 and a range of 200, position 50 gives 100 * 50 / 200 = 25, and position 200
    // gives the full 100. The product is formed in 64 bits so that it cannot overflow.
    return static_cast<int>(static_cast<long long>(hidden) * m_vertical->GetScrollCurrentPos() / range);
}

void CComboBoxList::SetControlRect(CRect rect) {
    if (rect == m_rect) return;
    // The base call comes first because UpdateBar measures against m_rect.
    MPanel::SetControlRect(rect);
    UpdateBar();
}

// --- drawing ----------------------------------------------------------------------------

void CComboBoxList::Redraw() {
    // The repaint goes through the parent, so a hidden list or one without a parent asks for none.
    if (m_visible && m_parent) m_parent->OnControlUpdate(m_rect, 1, this);
}

void CComboBoxList::DrawControl(HDC& hdc, CRect) {
    // The handle is copied so that the callback can capture it by value; RenderRows reads the
    // background from it.
    HDC target = hdc;
    DrawCachedFrame(hdc, 0, 1, [this, target](HDC cache, int width, int height) {
        RenderRows(cache, target, width, height);
    });
}

void CComboBoxList::RenderRows(HDC cache, HDC target, int width, int height) {
    {
        // White lies under the copied background, in case the copy brings nothing. The block ends
        // the Graphics object before GDI draws on the same device context.
        Gdiplus::Graphics white(cache);
        Gdiplus::SolidBrush brush(Gdiplus::Color(0xFFFFFFFF));
        white.FillRectangle(&brush, 0, 0, width, height);
    }
    ::BitBlt(cache, 0, 0, width, height, target, m_rect.left, m_rect.top, SRCCOPY);

    const int textWidth = width - (BarShown() ? m_barThickness : 0);
    const int offset = ContentOffset();
    {
        Gdiplus::Graphics graphics(cache);
        graphics.SetTextRenderingHint(m_renderingHint);
        std::unique_ptr<Gdiplus::Font> font(ButtonDrawing::CreateFont(*this));
        Gdiplus::StringFormat format;
        format.SetAlignment(Gdiplus::StringAlignmentNear);
        format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        format.SetFormatFlags(ButtonDrawing::kTextFlags);
        Gdiplus::SolidBrush text(m_textColor);
        Gdiplus::SolidBrush highlightText(m_highlightTextColour);
        Gdiplus::SolidBrush hover(m_hoverColour);
        Gdiplus::SolidBrush select(m_selectColour);

        // Held through the whole loop, since an insertion or a clear on another thread would
        // invalidate the items being drawn.
        CriticalSection::Guard guard(m_itemLock);
        const int count = static_cast<int>(m_items.size());
        m_firstVisible = count ? offset / kRowHeight : -1;
        m_rowOffset = count ? offset % kRowHeight : 0;
        // The last row is the one holding the bottom pixel. With rows 20 high, an offset of 30 and
        // a height of 100, the first row is 1, cut by 10, and the last is (30 + 99) / 20 = 6,
        // unless the items end sooner. An empty list gives -1, which also keeps the mouse search
        // from running.
        m_lastVisible = count ? std::min(count - 1, (offset + height - 1) / kRowHeight) : -1;
        for (int row = std::max(m_firstVisible, 0); count && row <= m_lastVisible; ++row) {
            ComboItem& item = *m_items[row];
            const int y = row * kRowHeight - offset;
            // Stored in the coordinates of the mouse points, hence the m_rect offset, while
            // drawing uses y within the cache. Rows out of view keep whatever rectangle they had
            // before.
            item.rowRect.SetRect(m_rect.left, m_rect.top + y, m_rect.right - m_barThickness,
                                 m_rect.top + y + kRowHeight);
            // Selection wins over hover when a row is both.
            Gdiplus::SolidBrush* fill = row == m_selected ? &select : row == m_hover ? &hover : nullptr;
            if (fill) graphics.FillRectangle(fill, kFillInset, y, textWidth - 2 * kFillInset, kRowHeight);
            // A row without text still shows its fill.
            if (item.text.IsEmpty() || !font) continue;
            const Gdiplus::RectF box(0.0f, static_cast<Gdiplus::REAL>(y), static_cast<Gdiplus::REAL>(textWidth),
                                     static_cast<Gdiplus::REAL>(kRowHeight));
            graphics.DrawString(item.text.GetString(), item.text.GetLength(), font.get(), box, &format,
                                fill ? &highlightText : &text);
        }
    }
    // Text drawn through GDI onto the 32-bit cache may leave alpha 0, which
    // a layered drop-down shows as a hole: the whole list is opaque.
    ::GdiFlush();
    if (m_memBits) {
        const std::size_t count = static_cast<std::size_t>(m_memWidth) * m_memHeight;
        for (std::size_t i = 0; i < count; ++i) m_memBits[i] |= 0xFF000000u;
    }
}

// --- mouse ------------------------------------------------------------------------------

int CComboBoxList::OnControlMouseMove(UINT, CPoint point) {
    if (m_items.empty()) return 0;
    int hover = -1;
    if (m_rect.PtInRect(point)) {
        CriticalSection::Guard guard(m_itemLock);
        const int count = static_cast<int>(m_items.size());
        // The row hovered last is tried first, which saves the search while the pointer stays
        // within it. The bound check matters because m_hover may outlive a change of the list.
        if (m_hover >= 0 && m_hover < count && m_items[m_hover]->rowRect.PtInRect(point)) {
            hover = m_hover;
        } else {
            for (int row = std::max(m_firstVisible, 0); row <= m_lastVisible && row < count; ++row) {
                if (m_items[row]->rowRect.PtInRect(point)) {
                    hover = row;
                    break;
                }
            }
        }
    }
    // The lock is already released here; the repaint ends up in RenderRows, which takes it itself.
    if (hover != m_hover) {
        m_hover = hover;
        Redraw();
    }
    return 1;
}

int CComboBoxList::OnControlLButtonDown(UINT, CPoint) {
    if (m_items.empty()) return 0;
    // The row comes from the last mouse move, not from the point passed in. A press with no row
    // hovered clears the selection.
    if (m_selected != m_hover) {
        m_selected = m_hover;
        Redraw();
    }
    return 0;
}

int CComboBoxList::OnControlLButtonUp(UINT, CPoint) {
    // The point is not checked: whatever row is selected is reported, with its index in the first
    // parameter and the drop-down mark in the second.
    if (m_selected != -1 && m_parent) {
        m_parent->OnBaseMessage(m_id, NOTIFY_CLICKED, static_cast<WPARAM>(m_selected), NOTIFY_FROM_DROPDOWN_LIST);
    }
    return 0;
}

int CComboBoxList::OnControlScroll(int, UINT direction, CPoint) {
    if (GetListHeight() <= m_rect.Height()) return 0;
    const int before = m_vertical->GetScrollCurrentPos();
    const int step = 2 * m_vertical->GetScrollStep();
    const int wanted = direction == kWheelTowardEnd ? before + step : before - step;
    // The upper bound is kept at 0 or more because std::clamp requires its limits in order. A
    // wheel turn at either end leaves the position unchanged and causes no repaint, yet still
    // returns 1.
    m_vertical->SetScrollCurrentPos(std::clamp(wanted, 0, std::max(m_vertical->GetScrollMaxRange(), 0)));
    if (m_vertical->GetScrollCurrentPos() != before) Redraw();
    return 1;
}

LRESULT CComboBoxList::OnMessage(UINT id, UINT code, WPARAM, LPARAM) {
    // Redrawing is enough after a scroll, since the offset is read from the bar at each paint.
    // Notifications are not forwarded to MPanel.
    if (id == kVerticalBarId && code == NOTIFY_SCROLLED) Redraw();
    return 1;
}

} // namespace Pelk

// VisibleEnabled goes with the constructor's two trailing flags.
PELK_REGISTER_CONTROL(CComboBoxList, VisibleEnabled)
