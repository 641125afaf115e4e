/*
 * Lays out a strip of icon tabs, tracks which one is hovered or selected, and keeps the selected
 * tab's page in view. The tab rectangles are the shared ground: PlaceTabs computes them in the
 * coordinates of m_rect, and the mouse, tooltip and drawing code then only reads them. Inserting,
 * deleting, hiding or resizing therefore has to end in a new layout, which RefreshItems does
 * together with repairing the indices and the pages. A mouse release goes through SetSelectItem,
 * which tells the parent, switches the pages and may start the slide. The slide then lives between
 * OnControlTimer, which moves the offset, and DrawSubControls, which paints both pages at it.
 */
#include "MTabCtrl.h"

#include <algorithm>
#include <cwchar>

#include "ControlFactory.h"
#include "MRender.h"
#include "MTabLayout.h"
#include "Manager.h"
#include "MemoryCanvas.h"
#include "PaintManager.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

constexpr int kBands = 3;           // horizontal: normal, hover, pressed
constexpr int kColumns = 4;         // vertical: normal, hover, selected, spare
constexpr int kIconTop = 10;        // horizontal: icon below the band top
constexpr int kTextHeight = 20;
constexpr float kTextSize = 13.0f;
constexpr Gdiplus::ARGB kTextNormal = 0xFFFFFFFF;
constexpr Gdiplus::ARGB kTextLit = 0xFF11A9FD;

// PtInRect leaves out the right and bottom edges, so two tabs that share an edge never both match.
// An empty rectangle contains no point, which is what keeps hidden tabs from being hit.
bool Contains(const RECT& rect, CPoint point) { return ::PtInRect(&rect, point) != FALSE; }

int RectWidth(const RECT& rect) { return rect.right - rect.left; }
int RectHeight(const RECT& rect) { return rect.bottom - rect.top; }

// The size rule: the preferred size, or with a minimum the share of the
// room each tab gets, kept between the minimum and the preferred size.
int RuleSize(int preferred, int minimum, int room, int count) {
    if (minimum <= 0 || count <= 0) return preferred;
    // With a preferred size of 120, a minimum of 60 and a room of 500: three tabs have a share of
    // 166 and get 120, five get their share of 100, and ten have a share of 50 but get 60, so
    // together they run past the room.
    const int share = room / count;
    if (share < minimum) return minimum;
    if (share >= preferred) return preferred;
    return share;
}

} // namespace

MTabCtrl::MTabCtrl(MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControlFont(parent, id, rect, L"", visible, enabled, 1) {
    m_alignment = 1;
    m_imageStates = 3;
}

MTabCtrl::~MTabCtrl() {
    // A slide may still be running; its timer must not tick on a destroyed strip.
    if (m_manager) m_manager->KillTimer(this);
    // The strip owns the icons InsertItem loaded; they are freed here or, with a single tab, in
    // DeleteItem.
    for (TabItemInfo& item : m_items) delete item.icon;
}

// --- tabs -------------------------------------------------------------------------

int MTabCtrl::InsertItem(UINT id, const wchar_t* text, const wchar_t* iconFile, MControl* page,
                         int frames, int width) {
    TabItemInfo item;
    item.visible = 1;
    item.id = id;
    item.text = text ? text : L"";
    item.tooltip = 0;
    item.page = page;
    // A strip of no frames has no frame width: it counts as one.
    item.iconFrames = frames == -1 ? 3 : std::max(frames, 1);
    // A missing or unreadable icon does not fail the insert: the tab is added without one.
    // GetWidth is checked too, so an image without columns is dropped as well.
    if (iconFile && *iconFile) {
        CString path = GetSkinPath();
        path += iconFile;
        Gdiplus::Image* icon = MRender::LoadImageFromFile(path);
        if (icon && icon->GetLastStatus() == Gdiplus::Ok && icon->GetWidth() > 0) {
            item.icon = icon;
            item.iconHeight = static_cast<int>(icon->GetHeight());
            // The frames lie side by side in one image. A width of 96 with 3 frames gives 32 each;
            // the division rounds down, so with a width of 100 each frame is 33 wide and the last
            // pixel column is not used.
            item.iconFrameWidth = static_cast<int>(icon->GetWidth()) / item.iconFrames;
        } else {
            delete icon;
        }
    }
    const int w = width != 0 ? width : item.iconFrameWidth;
    // Only the width matters here: PlaceTabs reads it back as the common tab size when none is set
    // yet, and then overwrites the rectangle.
    item.tabRect = RECT{m_rect.left, m_rect.top, m_rect.left + w, m_rect.bottom};
    // There is one separator fewer than there are tabs; DeleteItem pops one to keep it so.
    if (!m_items.empty()) m_separators.push_back(RECT{});
    m_items.push_back(item);
    // This has to run before the size rule. With no preferred width set, a first tab of 80 makes
    // m_tabWidth 80 here; the rule then puts it back to 0, and the relayout that follows takes 80
    // again from the placed rectangle.
    PlaceTabs(false, 0);
    for (TabItemInfo& each : m_items) each.markState = 0;
    ApplySizeRule(1);
    RepaintStrip(1);
    return 1;
}

void MTabCtrl::DeleteItem(int index) {
    if (!InRange(index)) return;
    TabItemInfo& item = m_items[index];
    delete item.icon;
    item.icon = nullptr;
    MControl* page = item.page;
    if (page && IsOwnChild(page)) {
        // The focus is taken away first, so that the manager does not go on sending keys to a page
        // that is being removed.
        if (m_manager && m_manager->GetFocusControl() == page) m_manager->SetFocusControl(nullptr);
        RemoveControl(page);
    } else if (page) {
        // A page made elsewhere stays its maker's, but it no longer belongs
        // to a tab: it goes out of sight with its tab.
        ShowPage(page, 0);
    }
    // The item reference is dead from here on, and every later tab moves down by one index. A
    // selected or hovered index now past the end is repaired by RefreshItems below; m_previousTab
    // is repaired here.
    m_items.erase(m_items.begin() + index);
    if (!m_separators.empty()) m_separators.pop_back();
    if (m_previousTab >= GetItemCount()) m_previousTab = -1;
    // No relayout is asked for, since RefreshItems follows in any case and would otherwise run
    // twice.
    ApplySizeRule(0);
    RefreshItems();
}

TabItemInfo* MTabCtrl::GetItemInfo(int index) { return InRange(index) ? &m_items[index] : nullptr; }

int MTabCtrl::GetItemID(int index) const {
    return InRange(index) ? static_cast<int>(m_items[index].id) : 0;
}

int MTabCtrl::SetItemText(int index, CString text) {
    if (!InRange(index)) return 0;
    // Nothing is repainted here. Only a vertical strip draws the text; in both types it is also
    // the hover tooltip.
    m_items[index].text = text;
    return 1;
}

void MTabCtrl::SetItemVisible(int index, int visible) {
    if (!InRange(index)) return;
    m_items[index].visible = visible;
    RefreshItems();
}

int MTabCtrl::GetItemVisible(int index) const { return InRange(index) ? m_items[index].visible : 0; }

// --- layout -----------------------------------------------------------------------

void MTabCtrl::SetItemWidth(int width, int minimum, int relayout) {
    m_preferredWidth = width;
    m_minimumWidth = minimum;
    // Without tabs there is nothing to share the room among. The two sizes are kept, and the next
    // InsertItem applies them through ApplySizeRule.
    if (m_items.empty()) return;
    const int room = m_rect.right - m_paddingRight - m_paddingLeft - m_rect.left;
    const int candidate = RuleSize(width, minimum, room, GetItemCount());
    if (candidate == m_tabWidth) return;
    // Without relayout the rectangles keep their old width until the next RefreshItems, so the
    // caller has to see to that.
    m_tabWidth = candidate;
    if (relayout) RefreshItems();
}

void MTabCtrl::SetItemHeight(int height, int minimum, int relayout) {
    m_preferredHeight = height;
    m_minimumHeight = minimum;
    if (m_items.empty()) return;
    const int room = m_rect.bottom - m_paddingBottom - m_paddingTop - m_rect.top;
    const int candidate = RuleSize(height, minimum, room, GetItemCount());
    if (candidate == m_tabHeight) return;
    m_tabHeight = candidate;
    if (relayout) RefreshItems();
}

void MTabCtrl::ApplySizeRule(int relayout) {
    if (IsHorizontal()) {
        SetItemWidth(m_preferredWidth, m_minimumWidth, relayout);
    } else {
        SetItemHeight(m_preferredHeight, m_minimumHeight, relayout);
    }
}

void MTabCtrl::SetLeftRightPading(int left, int right) {
    // Only stored: the tabs move at the next layout, and the size rule takes the new room into
    // account the next time it runs.
    m_paddingLeft = left;
    m_paddingRight = right;
}

void MTabCtrl::SetTopBottomPading(int top, int bottom) {
    m_paddingTop = top;
    m_paddingBottom = bottom;
}

void MTabCtrl::PlaceTabs(bool skipHidden, int gap) {
    int x = m_rect.left + m_paddingLeft;
    int y = m_rect.top + m_paddingTop;
    for (TabItemInfo& item : m_items) {
        // A hidden tab takes no room: x and y stay put, and the next visible tab moves into its
        // place.
        if (skipHidden && !item.visible) {
            item.tabRect = RECT{};
            continue;
        }
        if (IsHorizontal()) {
            // A size of 0 means not set, and the first tab placed decides it for all: its width
            // comes from the rectangle InsertItem gave it, the strip height from its icon. Later
            // tabs then find the size set and share it.
            if (m_tabWidth == 0) m_tabWidth = RectWidth(item.tabRect);
            if (m_stripHeight == 0) m_stripHeight = item.iconHeight;
            item.tabRect = RECT{x, y, x + m_tabWidth, y + m_stripHeight};
            x += m_tabWidth;
        } else {
            if (m_tabHeight == 0) m_tabHeight = item.iconHeight;
            if (m_stripWidth == 0) m_stripWidth = RectWidth(item.tabRect);
            item.tabRect = RECT{x, y, x + m_stripWidth, y + m_stripHeight};
            y += m_stripHeight + gap;
        }
    }
}

void MTabCtrl::RefreshItems() {
    if (m_tabType != TAB_TYPE_HORIZONTAL && m_tabType != TAB_TYPE_VERTICAL) return;
    PlaceTabs(true, 1);
    // After a delete the index can lie past the end: with tabs 0 to 2 and tab 2 selected, removing
    // one leaves a count of 2, and the last visible tab takes over. With no visible tab left, the
    // selection stays at -1 and ShowPages hides every page.
    if (m_selectTab >= GetItemCount()) {
        // The fall-back selection is silent: nothing was chosen.
        m_selectTab = -1;
        for (int index = GetItemCount() - 1; index >= 0; --index) {
            if (m_items[index].visible) {
                m_selectTab = index;
                break;
            }
        }
    }
    if (m_hoverTab >= GetItemCount()) m_hoverTab = -1;
    ShowPages();
    RepaintStrip(1);
}

void MTabCtrl::SetControlRect(CRect rect) {
    m_rect = rect;
    ApplySizeRule(0);
    RefreshItems();
}

// --- pages ------------------------------------------------------------------------

bool MTabCtrl::IsOwnChild(const MControl* control) {
    // The lock covers the walk over m_children. The pointer is only compared, not followed.
    CriticalSection::Guard guard(m_childLock);
    return std::find(m_children.begin(), m_children.end(), control) != m_children.end();
}

void MTabCtrl::ShowPage(MControl* page, int visible) {
    // Pages already in the wanted state are left alone, so ShowPages can run after every change
    // without needless repaints. The comparison is exact, so callers pass 0 or 1.
    if (!page || page->IsVisible() == visible) return;
    page->SetControlVisible(visible);
    // The repaint goes to the page's own parent, which need not be this strip, because a page may
    // have been made elsewhere.
    if (MObject* parent = page->GetParantObject()) parent->OnControlUpdate(page->GetRect(), 1, page);
}

void MTabCtrl::ShowPages() {
    for (int index = 0; index < GetItemCount(); ++index) {
        ShowPage(m_items[index].page, index == m_selectTab ? 1 : 0);
    }
}

void MTabCtrl::HidePages() {
    for (TabItemInfo& item : m_items) ShowPage(item.page, 0);
}

MControl* MTabCtrl::CreatePanel(const wchar_t* className, UINT id, CRect rect) {
    if (!className || std::wcscmp(className, L"MTabLayout") != 0) return nullptr;
    auto* page = new (std::nothrow) MTabLayout(this, id, rect, 1);
    if (!page) return nullptr;
    // With no manager yet, the page just goes on the child list. In either case it is tied to no
    // tab until it is passed to InsertItem.
    if (m_manager) return AdoptChild(page);
    CriticalSection::Guard guard(m_childLock);
    m_children.push_back(page);
    return page;
}

void MTabCtrl::SetControlVisible(int visible) {
    m_visible = visible;
    if (visible) {
        ShowPages();
    } else {
        HidePages();
    }
}

void MTabCtrl::SetControlWndVisible(int) {}

// --- selection --------------------------------------------------------------------

int MTabCtrl::SetSelectItem(int index) {
    const int before = m_selectTab;
    // Selecting the current tab again does nothing and sends no notification.
    if (index == m_selectTab || !InRange(index)) return before;
    m_previousTab = m_selectTab;
    m_selectTab = index;
    m_hoverTab = -1;
    // The parent is told before the pages change: in its handler GetSelectItem already gives the
    // new index, while the old page is still the one in view.
    SendMessageW(NOTIFY_CLICKED, static_cast<WPARAM>(index), 0);
    ShowPages();
    if (m_animateChange) {
        // A change in the middle of a slide starts over from offset 0, now between the newest pair
        // of tabs.
        m_slideX = 0;
        m_slideY = 0;
        m_running = 1;
        if (m_manager) m_manager->SetTimer(this, kSlideTimerKey, kSlidePeriod);
    }
    RepaintStrip(0);
    return before;
}

void MTabCtrl::RepaintStrip(int flag) {
    // Callers pass 1 when the tabs themselves or their places changed, and 0 when only the hover
    // or the selection did.
    if (m_visible) UpdateControl(flag, 0);
}

// --- notifications ----------------------------------------------------------------

LRESULT MTabCtrl::OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
    return OnMessage(id, code, wParam, lParam);
}

LRESULT MTabCtrl::OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
    // The sender's id is passed on unchanged, so the parent can tell a page's message from the
    // strip's own.
    return m_parent ? m_parent->OnBaseMessage(id, code, wParam, lParam) : 0;
}

LRESULT MTabCtrl::OnControlUpdate(CRect rect, int flag, MControl* control) {
    if (!control) return 0;
    if (flag) control->SetUpdate(0, 0);
    // The strip's own look is unchanged: its parent only repaints the area.
    return m_parent ? m_parent->OnControlUpdate(rect, 0, this) : 0;
}

// --- tooltip ----------------------------------------------------------------------

void MTabCtrl::SetTabTooltip(int index, CString text) {
    // The same index is ignored until another one is asked for or the pointer leaves the strip's
    // rectangle, which resets the memory to -1. InsertItem turns the tooltip flag off, so it must
    // first be set through GetItemInfo.
    if (index == m_lastTooltipRequest) return;
    if (InRange(index) && m_items[index].tooltip) {
        ::OutputDebugStringA("SetTooltip \n");
        SetTooltip(text, CRect(m_items[index].tabRect));
    }
    m_lastTooltipRequest = index;
}

void MTabCtrl::ClearTabTooltip() {}

int MTabCtrl::PtInTabButton(CPoint point, TabItemInfo& item) {
    // The mark rectangle is relative to the strip's corner, unlike tabRect; a copy is shifted so
    // that the item keeps its own.
    RECT mark = item.markRect;
    ::OffsetRect(&mark, m_rect.left, m_rect.top);
    return Contains(mark, point) ? 1 : 0;
}

void MTabCtrl::SetAirBladderInfo(CRect, CString) {}

// --- mouse and keys ---------------------------------------------------------------

int MTabCtrl::OnControlMouseMove(UINT, CPoint point) {
    const int remembered = m_hoverTab;
    if (m_rect.PtInRect(point)) {
        if (m_hoverTab >= 0 && InRange(m_hoverTab)) {
            const TabItemInfo& hovered = m_items[m_hoverTab];
            if (Contains(hovered.tabRect, point)) {
                // The first move onto a tab only sets the hover; the next one inside it shows the
                // tooltip, and m_tooltipTab keeps further moves from showing it again.
                if (m_tooltipTab != m_hoverTab) {
                    m_tooltipTab = m_hoverTab;
                    SetTooltip(hovered.text, CRect(hovered.tabRect));
                }
                return 0;
            }
            m_hoverTab = -1;
            m_tooltipTab = -1;
        }
        if (m_manager) m_manager->ClearTooltip();
        if (m_hoverTab < 0) {
            for (int index = 0; index < GetItemCount(); ++index) {
                if (Contains(m_items[index].tabRect, point)) {
                    m_hoverTab = index;
                    break;
                }
            }
        }
    } else {
        m_hoverTab = -1;
        m_lastTooltipRequest = -1;
        // Outside the strip the tooltip may by now belong to another control, so it is cleared
        // only while it carries this strip's id.
        if (m_manager && m_manager->GetTooltipCtrlID() == static_cast<int>(m_id)) ClearTooltip();
        m_tooltipTab = -1;
    }
    if (m_hoverTab != remembered && m_visible) {
        UpdateControl(0, 0);
        return 1;
    }
    return 0;
}

int MTabCtrl::OnControlLButtonDown(UINT, CPoint) {
    m_tabPressed = 1;
    return 0;
}

int MTabCtrl::OnControlLButtonUp(UINT, CPoint point) {
    if (point.x <= 0 || point.y <= 0) return 0;
    if (InRange(m_hoverTab) && Contains(m_items[m_hoverTab].tabRect, point)) {
        SetSelectItem(m_hoverTab);
        RepaintStrip(0);
    }
    m_tabPressed = 0;
    RepaintStrip(0);
    return 0;
}

int MTabCtrl::OnCheckMouseResponse(UINT, CPoint point) {
    CRect area = m_rect;
    if (IsHorizontal()) {
        // Only the tab row, or the tab column in a vertical strip, is tested closely below; there,
        // a point between or behind the tabs is answered with 0.
        area.bottom = area.top + m_stripHeight;
    } else {
        area.right = area.left + m_stripWidth;
    }
    // Below or beside the tabs lie the pages: the strip takes the mouse
    // there and hands it on to them.
    if (!area.PtInRect(point)) return 1;
    for (const TabItemInfo& item : m_items) {
        if (item.visible && Contains(item.tabRect, point)) return 1;
    }
    return 0;
}

int MTabCtrl::OnControlScroll(int amount, UINT direction, CPoint point) {
    if (!InRange(m_selectTab)) return 0;
    const TabItemInfo& selected = m_items[m_selectTab];
    // The wheel reaches the page only while the pointer is over the selected tab itself.
    if (!selected.page || !Contains(selected.tabRect, point)) return 0;
    return selected.page->OnScroll(amount, direction, point);
}

int MTabCtrl::OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) {
    if (!InRange(m_selectTab) || !m_items[m_selectTab].page) return 0;
    return m_items[m_selectTab].page->OnKeyDown(vk, repeat, modifiers);
}

int MTabCtrl::OnControlKeyUp(UINT, UINT, UINT) { return 0; }

// --- slide ------------------------------------------------------------------------

int MTabCtrl::OnControlTimer() {
    if (!m_running || m_previousTab < 0) return 0;
    const int size = IsHorizontal() ? m_rect.Width() : m_rect.Height();
    // At least a pixel a tick, so that a strip under ten pixels ends its
    // slide too.
    const int step = std::max(1, size / m_slideSteps);
    int& offset = IsHorizontal() ? m_slideX : m_slideY;
    bool ended = false;
    // Going to a higher index the offset grows, going to a lower one it falls below zero. For a
    // size of 400 the step is 40 and the tenth tick ends it; for 405 the step is still 40, so an
    // eleventh is needed.
    if (m_selectTab > m_previousTab) {
        offset += step;
        ended = offset >= size;
    } else {
        offset -= step;
        ended = size + offset < 1;
    }
    if (ended) {
        // Cleared before the repaint below, so an offset that overshot the size, such as 440 for
        // 405, is not drawn: DrawSubControls already takes the normal path.
        m_running = 0;
        // The next animated change starts it again.
        if (m_manager) m_manager->KillTimer(this, kSlideTimerKey);
    }
    if (m_visible && m_parent) m_parent->OnControlUpdate(m_updateRect, 0, this);
    return 1;
}

int MTabCtrl::DrawSubControls(HDC& hdc, CRect clip) {
    // While a slide runs, both pages are painted here in place of the base class's drawing of the
    // children.
    if (!m_running) return MControlFont::DrawSubControls(hdc, clip);
    if (!InRange(m_previousTab) || !InRange(m_selectTab)) return 0;
    MControl* oldPage = m_items[m_previousTab].page;
    MControl* newPage = m_items[m_selectTab].page;
    if (!oldPage || !newPage) return 0;
    DrawSlide(hdc, oldPage, newPage);
    return 1;
}

void MTabCtrl::DrawSlide(HDC& hdc, MControl* oldPage, MControl* newPage) {
    // The canvases reach from 0 to the strip's far corner, not just over its own size, so that the
    // pages can draw at their usual coordinates without a shift.
    const int canvasWidth = m_rect.right;
    const int canvasHeight = m_rect.bottom;
    if (canvasWidth <= 0 || canvasHeight <= 0) return;
    MemoryCanvas oldCanvas(hdc, canvasWidth, canvasHeight);
    MemoryCanvas newCanvas(hdc, canvasWidth, canvasHeight);
    if (!oldCanvas.IsValid() || !newCanvas.IsValid()) return;
    const int L = m_rect.left;
    const int T = m_rect.top;
    const int W = m_rect.Width();
    const int H = m_rect.Height();
    ::BitBlt(oldCanvas.Dc(), L, T, W, H, hdc, L, T, SRCCOPY);
    ::BitBlt(newCanvas.Dc(), L, T, W, H, hdc, L, T, SRCCOPY);
    const CRect whole = m_rect;
    HDC oldDc = oldCanvas.Dc();
    HDC newDc = newCanvas.Dc();
    // ShowPages has already hidden the old page, so it is shown just long enough to be drawn. The
    // calls end with the old page hidden and the new one visible, as ShowPages left them.
    oldPage->SetControlVisible(1);
    newPage->SetControlVisible(0);
    oldPage->Draw(oldDc, whole);
    oldPage->SetControlVisible(0);
    newPage->SetControlVisible(1);
    newPage->Draw(newDc, whole);

    if (IsHorizontal()) {
        const int d = m_slideX;
        const int oldTop = oldPage->GetRect().top;
        const int newTop = newPage->GetRect().top;
        const int oldRows = m_rect.bottom - oldTop;
        const int newRows = m_rect.bottom - newTop;
        // With a width of 400 and an offset of 120, the old page's columns from 120 on fill the
        // left 280, and the first 120 columns of the new page follow on the right. At -120 the old
        // page starts 120 further right, and the new page's last 120 columns fill the left. An
        // offset of 0 shows the old page alone.
        if (d > 0) {
            ::BitBlt(hdc, L, oldTop, W - d, oldRows, oldDc, L + d, oldTop, SRCCOPY);
            ::BitBlt(hdc, L + W - d, newTop, d, newRows, newDc, L, newTop, SRCCOPY);
        } else {
            ::BitBlt(hdc, L - d, oldTop, W + d, oldRows, oldDc, L, oldTop, SRCCOPY);
            ::BitBlt(hdc, L, newTop, -d, newRows, newDc, L + W + d, newTop, SRCCOPY);
        }
    } else {
        const int d = m_slideY;
        const int oldLeft = oldPage->GetRect().left;
        const int newLeft = newPage->GetRect().left;
        const int oldColumns = m_rect.right - oldLeft;
        const int newColumns = m_rect.right - newLeft;
        if (d > 0) {
            ::BitBlt(hdc, oldLeft, T, oldColumns, H - d, oldDc, oldLeft, T + d, SRCCOPY);
            ::BitBlt(hdc, newLeft, T + H - d, newColumns, d, newDc, newLeft, T, SRCCOPY);
        } else {
            ::BitBlt(hdc, oldLeft, T - d, oldColumns, H + d, oldDc, oldLeft, T, SRCCOPY);
            ::BitBlt(hdc, newLeft, T, newColumns, -d, newDc, newLeft, T + H + d, SRCCOPY);
        }
    }
}

// --- drawing ----------------------------------------------------------------------

void MTabCtrl::DrawControl(HDC& hdc, CRect) {
    if (IsHorizontal()) {
        DrawHorizontal(hdc);
    } else if (m_tabType == TAB_TYPE_VERTICAL) {
        DrawVertical(hdc);
    }
}

void MTabCtrl::CopyTabLook(HDC& hdc, int index, int sourceX, int sourceY) {
    if (!InRange(index) || !m_items[index].visible) return;
    // Tab rectangles include the strip's position but the cached image starts at 0, so the corner
    // is subtracted. For a strip at x 50 with bands of 40, the lit look of a tab at x 130 is
    // copied from x 80 in the second band.
    const RECT& tab = m_items[index].tabRect;
    ::BitBlt(hdc, tab.left, tab.top, RectWidth(tab), RectHeight(tab), m_memDC,
             sourceX + tab.left - m_rect.left, sourceY + tab.top - m_rect.top, SRCCOPY);
}

void MTabCtrl::DrawHorizontal(HDC& hdc) {
    const int width = m_rect.Width();
    const int band = m_stripHeight;
    if (width <= 0 || band <= 0) return;
    if (!m_update || !m_memDC) {
        // Room for two sets of the three bands, the drawn one and its copy below: 240 rows for a
        // band of 40. Each band starts as what is already painted behind the strip, so that has to
        // be in hdc before this runs.
        UpdateMemDC(hdc, width, 2 * kBands * band);
        if (!m_memDC) return;
        for (int state = 0; state < kBands; ++state) {
            ::BitBlt(m_memDC, 0, state * band, width, band, hdc, m_rect.left, m_rect.top, SRCCOPY);
        }
        {
            // The inner block ends the Graphics object before BitBlt reads the same DC, so that
            // its drawing is complete by then.
            Gdiplus::Graphics graphics(m_memDC);
            for (int state = 0; state < kBands; ++state) {
                // An icon taller than its band keeps out of the next band.
                graphics.SetClip(Gdiplus::Rect(0, state * band, width, band));
                // This must step exactly as PlaceTabs does, hidden tabs left out, or CopyTabLook
                // would cut the looks at the wrong places.
                int x = m_paddingLeft;
                for (const TabItemInfo& item : m_items) {
                    if (!item.visible) continue;
                    if (item.icon) {
                        // Only the second band uses the icon's second frame, if it has one.
                        // Hovered and selected tabs are both copied from that band.
                        const int frame = state == 1 && item.iconFrames > 1 ? 1 : 0;
                        const int fw = item.iconFrameWidth;
                        const int fh = item.iconHeight;
                        graphics.DrawImage(item.icon,
                                           Gdiplus::Rect(x + (m_tabWidth - fw) / 2,
                                                         state * band + m_paddingTop + kIconTop, fw,
                                                         fh),
                                           frame * fw, 0, fw, fh, Gdiplus::UnitPixel);
                    }
                    x += m_tabWidth;
                }
            }
        }
        // A clean copy of the three bands.
        ::BitBlt(m_memDC, 0, kBands * band, width, kBands * band, m_memDC, 0, 0, SRCCOPY);
    }
    ::BitBlt(hdc, m_rect.left, m_rect.top, width, band, m_memDC, 0, 0, SRCCOPY);
    CopyTabLook(hdc, m_hoverTab, 0, band);
    CopyTabLook(hdc, m_selectTab, 0, band);
}

void MTabCtrl::RenderVerticalColumn(Gdiplus::Graphics& graphics, int column) {
    const int columnX = column * m_stripWidth;
    const int tabWidth = TabWidth();
    const int tabHeight = TabHeight();
    Gdiplus::FontFamily* family = GetFontFamily(m_fontName.GetString());
    for (const TabItemInfo& item : m_items) {
        // A tab without an icon is skipped altogether, its text included.
        if (!item.visible || !item.icon) continue;
        const int fw = item.iconFrameWidth;
        const int fh = item.iconHeight;
        const int tabTop = item.tabRect.top - m_rect.top;
        // In a tab 80 high with an icon of 32, the icon starts at (80 - 32 - 25) / 2 = 11 and ends
        // at 43; the text box starts at (80 - 32 - 20) / 2 + 32 + 3 = 49 and ends at 69.
        graphics.DrawImage(item.icon,
                           Gdiplus::Rect(columnX + m_paddingLeft + (tabWidth - fw) / 2,
                                         tabTop + (tabHeight - fh - 25) / 2, fw, fh),
                           column * fw, 0, fw, fh, Gdiplus::UnitPixel);
        if (item.text.IsEmpty() || !family) continue;
        Gdiplus::Font font(family, kTextSize, m_fontStyle, Gdiplus::UnitPixel);
        Gdiplus::StringFormat format;
        format.SetAlignment(Gdiplus::StringAlignmentCenter);
        format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap |
                              Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
        Gdiplus::SolidBrush brush(Gdiplus::Color(column == 0 ? kTextNormal : kTextLit));
        const Gdiplus::RectF box(static_cast<float>(columnX + m_paddingLeft),
                                 static_cast<float>(tabTop + (tabHeight - fh - 20) / 2 + fh + 3),
                                 static_cast<float>(tabWidth), static_cast<float>(kTextHeight));
        graphics.DrawString(item.text.GetString(), -1, &font, box, &format, &brush);
    }
}

void MTabCtrl::DrawVertical(HDC& hdc) {
    const int stripWidth = m_stripWidth;
    const int height = m_rect.Height();
    if (stripWidth <= 0 || height <= 0) return;
    if (!m_update || !m_memDC) {
        // The columns stand side by side, each as wide as the strip and as high as the whole
        // control, so a tab keeps its y in each of them and only x changes.
        UpdateMemDC(hdc, kColumns * stripWidth, height);
        if (!m_memDC) return;
        for (int column = 0; column < kColumns; ++column) {
            ::BitBlt(m_memDC, column * stripWidth, 0, stripWidth, height, hdc, m_rect.left,
                     m_rect.top, SRCCOPY);
        }
        Gdiplus::Graphics graphics(m_memDC);
        graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
        for (int column = 0; column < kColumns; ++column) RenderVerticalColumn(graphics, column);
    }
    ::BitBlt(hdc, m_rect.left, m_rect.top, stripWidth, height, m_memDC, 0, 0, SRCCOPY);
    CopyTabLook(hdc, m_hoverTab, stripWidth, 0);
    // Copied last, so that the selected look wins when the pointer is over the selected tab.
    CopyTabLook(hdc, m_selectTab, 2 * stripWidth, 0);
}

} // namespace Pelk

PELK_REGISTER_CONTROL(MTabCtrl, VisibleEnabled)
