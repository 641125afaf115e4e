/*
 * Hosts child controls and background areas in one rectangle and turns scroll bar positions into
 * pixel offsets. The constructor puts both bars first in m_children, so they share the list, its
 * lock and its walks with the other children. Children's notifications climb through OnBaseMessage
 * and OnMessage to the parent, and their repaint requests climb through OnControlUpdate. The
 * offsets are subtracted from repaint areas and added to mouse points, so a change to one side
 * needs the same change on the other.
 */
#include "MPanel.h"

#include <algorithm>

#include "CScrollHorizontal.h"
#include "CScrollVertical.h"
#include "ControlFactory.h"
#include "ControlListWalk.h"

namespace Pelk {
namespace {

// SetControlRect recognises the bars by these two ids, so another child with id 1 or 2 would be
// moved to the panel's edge like a bar.
constexpr UINT kVerticalBarId = 1;
constexpr UINT kHorizontalBarId = 2;
constexpr UINT kWheelTowardUser = 1;

// A child's repaint request goes to the child's own parent, which is this
// panel unless the factory was given another.
void RepaintInParent(MControl* child, CRect rect) {
    if (MObject* parent = child->GetParantObject()) parent->OnControlUpdate(rect, 1, child);
}

// Rectangles that only touch along an edge do not meet, and neither does an empty one, since
// IntersectRect reports FALSE for both.
bool RectsMeet(const RECT& a, const RECT& b) {
    RECT meet;
    return ::IntersectRect(&meet, &a, &b) != FALSE;
}

// The content offset of one direction: how far the bar's position has
// moved content of size `content` through a view of size `view`.
int ContentOffset(int content, int view, const MScroll* bar) {
    const int range = bar->GetScrollMaxRange();
    // Content that fits is not shifted, and a range of 0 or less must stop here because the next
    // line divides by it.
    if (content <= view || range <= 0) return 0;
    // Content 500 in a view of 200 with range 500 and position 250 gives 300 * 250 / 500 = 150
    // pixels. At the full range the offset is 300, which brings the end of the content to the end
    // of the view. The product is formed in 64 bits so that large sizes do not overflow.
    return static_cast<int>(static_cast<long long>(content - view) * bar->GetScrollCurrentPos() / range);
}

} // namespace

MPanel::MPanel(MObject* parent, UINT id, CRect rect, int visible)
    : MControlFont(parent, id, rect, L"", visible, 1, 1) {
    m_doubleClick = 1;
    m_vertical = new CScrollVertical(this, kVerticalBarId, CRect(-m_barThickness, 0, 0, 0), 1);
    m_horizontal = new CScrollHorizontal(this, kHorizontalBarId, CRect(0, -m_barThickness, 0, 0), 1);
    m_children.push_back(m_vertical);
    m_children.push_back(m_horizontal);
    // Must come after both bars are created and listed, because it walks the list to place them
    // and then uses both pointers. During construction the call reaches this class's version, not
    // a subclass's override.
    SetControlRect(rect);
}

MPanel::~MPanel() = default;

MControl* MPanel::GetScrollVertical() const { return m_vertical; }

MControl* MPanel::GetScrollHorizontal() const { return m_horizontal; }

// --- the factory ------------------------------------------------------------------

MControl* MPanel::CreateControl(unsigned int kind, MObject* parent, const wchar_t* className,
                                unsigned int id, CRect rect, const wchar_t* title, int visible,
                                int enabled) {
    std::size_t count = 0;
    const ControlFactoryRow* table = ControlFactory::PanelTable(count);
    MControl* control =
        ControlFactory::Construct(table, count, className, parent, id, rect, title, visible, enabled);
    // Without a control from the factory nothing is listed, and the caller gets null.
    if (!control) return nullptr;
    if (kind != 0 && kind != 1) {
        if (m_manager) control->SetManager(m_manager);
        return control;
    }
    if (m_manager) return kind == 0 ? AdoptArea(control) : AdoptChild(control);
    // Without a window yet the control is only listed: it gets no manager
    // and no InitControl, and this panel's InitControl will not run it later.
    auto& list = kind == 0 ? m_areas : m_children;
    // The lock is chosen by the same test as the list above; the two must keep matching, or the
    // list would change under the wrong lock.
    CriticalSection::Guard guard(kind == 0 ? m_areaLock : m_childLock);
    list.push_back(control);
    return control;
}

MControl* MPanel::CreateArea(const wchar_t* className, unsigned int id, CRect rect,
                             const wchar_t* title, int visible, int enabled) {
    return CreateControl(0, this, className, id, rect, title, visible, enabled);
}

MControl* MPanel::CreateControl(const wchar_t* className, unsigned int id, CRect rect,
                                const wchar_t* title, int visible, int enabled) {
    return CreateControl(1, this, className, id, rect, title, visible, enabled);
}

int MPanel::OnControlKeyUp(UINT, UINT, UINT) { return 0; }

// --- notifications and repaints ------------------------------------------------------

LRESULT MPanel::OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
    // Goes through the virtual OnMessage, so a subclass that overrides it sees each child's report
    // before the parent does. The id handed on is still the child's, not the panel's.
    return OnMessage(id, code, wParam, lParam);
}

LRESULT MPanel::OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
    return m_parent ? m_parent->OnBaseMessage(id, code, wParam, lParam) : 0;
}

LRESULT MPanel::OnControlUpdate(CRect rect, int flag, MControl* control) {
    if (!control) return 0;
    if (flag) control->SetUpdate(0, 0);
    CRect area = rect;
    if (m_initialised) {
        // Also reached from the multimedia tick, which holds the tick lock:
        // the child lock comes after it, as everywhere in the library.
        CriticalSection::Guard guard(m_childLock);
        // Siblings later in the list than the child have their cached images marked stale where
        // they overlap it, and the area grows to cover them. The bars come first in the list, so a
        // repaint of a bar can mark any later child. A control that is not in the list marks no
        // siblings.
        auto from = std::find(m_children.begin(), m_children.end(), control);
        if (from != m_children.end()) {
            for (auto later = from + 1; later != m_children.end(); ++later) {
                MControl* sibling = *later;
                if (!sibling || !sibling->IsVisible()) continue;
                const CRect siblingRect = sibling->GetRect();
                if (!RectsMeet(siblingRect, rect)) continue;
                sibling->SetUpdate(0, 0);
                area.UnionRect(&area, &siblingRect);
            }
        }
    }
    // Turns content coordinates into the panel's visible ones: with a vertical offset of 150, a
    // child at y 200 is refreshed at y 50.
    area.OffsetRect(-HorizontalOffset(), -VerticalOffset());
    area.UnionRect(&area, &m_rect);
    // What is drawn after the panel in its parent (a control over a page)
    // copied the old look beneath it: the parent marks it and invalidates.
    if (m_parent) {
        m_parent->OnControlUpdate(area, 0, this);
    } else {
        InvalidateRect(&area, 1);
    }
    return 0;
}

// --- initialisation and drawing ---------------------------------------------------------

void MPanel::InitControl(PaintManager* manager) {
    // From here on OnControlUpdate also looks at overlapping siblings; before this it marks only
    // the control it was given.
    m_initialised = 1;
    m_vertical->SetManager(manager);
    m_horizontal->SetManager(manager);
}

void MPanel::DrawControl(HDC&, CRect) {}

bool MPanel::IsScrolled() const {
    return m_scrollEnabled &&
           (m_virtualHeight > m_rect.Height() || m_virtualWidth > m_rect.Width());
}

int MPanel::VerticalOffset() const { return ContentOffset(m_virtualHeight, m_rect.Height(), m_vertical); }

int MPanel::HorizontalOffset() const {
    return ContentOffset(m_virtualWidth, m_rect.Width(), m_horizontal);
}

int MPanel::DrawSubControls(HDC& hdc, CRect clip) {
    // A scrolled panel answers 1 without calling the base class, so its children are not drawn by
    // this call.
    if (IsScrolled()) return 1;
    return MControlFont::DrawSubControls(hdc, clip);
}

// --- input ------------------------------------------------------------------------------

int MPanel::OnMousePointChange(CPoint& point) {
    if (!IsScrolled()) return 0;
    // The reverse of the shift in OnControlUpdate: with an offset of 150, a click at y 40 becomes
    // y 190 in the content. The caller's point is changed in place.
    point.x += HorizontalOffset();
    point.y += VerticalOffset();
    return 1;
}

int MPanel::OnCheckMouseResponse(UINT, CPoint) { return 1; }

LRESULT MPanel::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return WalkControlList(m_children, m_childLock, [&](MControl* child) {
        return child->OnWindowMessage(message, wParam, lParam) != 0;
    }) ? 1 : 0;
}

int MPanel::OnControlScroll(int, UINT direction, CPoint) {
    if (!m_scrollEnabled || m_virtualHeight < m_rect.Height()) return 0;
    const int before = m_vertical->GetScrollCurrentPos();
    const int step = m_vertical->GetScrollStep();
    const int wanted = direction == kWheelTowardUser ? before + step : before - step;
    // One call moves one step, whatever the amount, and the position stays within the range: at
    // 490 of 500 with step 20, the wanted 510 becomes 500. The inner max keeps the clamp's bounds
    // in order when the range is negative.
    m_vertical->SetScrollCurrentPos(std::clamp(wanted, 0, std::max(m_vertical->GetScrollMaxRange(), 0)));
    // The position is read back and compared, so a turn of the wheel at either end repaints
    // nothing, yet the method still returns 1.
    if (m_vertical->GetScrollCurrentPos() != before) {
        if (m_visible && m_parent) m_parent->OnControlUpdate(m_rect, 1, this);
        if (m_vertical->IsVisible()) RepaintInParent(m_vertical, m_vertical->GetRect());
    }
    return 1;
}

// --- state -------------------------------------------------------------------------------

void MPanel::ShowBarFor(MControl* bar, bool needed) {
    const int visible = needed ? 1 : 0;
    if (bar->IsVisible() == visible) return;
    bar->SetControlVisible(visible);
    // Also needed when the bar was just hidden, so that the place it covered is redrawn.
    RepaintInParent(bar, bar->GetRect());
}

void MPanel::SetControlRect(CRect rect) {
    m_rect = rect;
    // Clears the virtual size, so a size set before this call is lost.
    m_virtualHeight = 0;
    m_virtualWidth = 0;
    WalkControlList(m_children, m_childLock, [&](MControl* child) {
        const UINT id = child->GetControlID();
        if (id == kVerticalBarId || id == kHorizontalBarId) {
            CRect edge = m_rect;
            if (id == kVerticalBarId) {
                // With the panel's right edge at 300 and a thickness of 7, the bar spans x 293 to
                // 300 over the full height. The horizontal bar likewise takes the full width, so
                // the two share the bottom right corner.
                edge.left = m_rect.right - m_barThickness;
            } else {
                edge.top = m_rect.bottom - m_barThickness;
            }
            CRect joined;
            const CRect old = child->GetRect();
            // Old and new place together, so that the strip the bar has left is repainted too.
            joined.UnionRect(&old, &edge);
            child->SetControlRect(edge);
            if (child->IsVisible()) RepaintInParent(child, joined);
        }
        return false;
    });
    ShowBarFor(m_vertical, m_virtualHeight > m_rect.Height());
    m_vertical->SetScrollMaxRange(m_virtualHeight);
    ShowBarFor(m_horizontal, m_virtualWidth > m_rect.Width());
    m_horizontal->SetScrollMaxRange(m_virtualWidth);
}

void MPanel::SetControlVisible(int visible) {
    m_visible = visible;
    SetControlWndVisible(visible);
}

void MPanel::SetControlWndVisible(int) {}

void MPanel::SetControlEnabled(int enabled) {
    m_enabled = enabled;
    WalkControlList(m_children, m_childLock, [&](MControl* child) {
        // Only children whose state differs are changed and repainted. Their earlier states are
        // not remembered: enabling the panel also enables a child that had been disabled on its
        // own. The bars are in this list and follow along; areas are not touched.
        if (child->IsEnabled() != enabled) {
            child->SetControlEnabled(enabled);
            if (child->IsVisible()) RepaintInParent(child, child->GetRect());
        }
        return false;
    });
}

int MPanel::OnControlTimer() { return 0; }

} // namespace Pelk
