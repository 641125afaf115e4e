/*
 * Withholds the ordinary child drawing pass from a page whose content overflows, and limits mouse
 * hits to points that one of the children accepts.
 */
#include "MTabLayout.h"

#include "ControlFactory.h"

namespace Pelk {

MTabLayout::MTabLayout(MObject* parent, UINT id, CRect rect, int visible)
    : MPanel(parent, id, rect, visible) {
    m_imageStates = 1;
    m_runTimer = 1;
}

MTabLayout::~MTabLayout() = default;

void MTabLayout::DrawControl(HDC&, CRect) {}

int MTabLayout::DrawSubControls(HDC& hdc, CRect clip) {
    // Content larger than a scrolling page is drawn by its own scrolling.
    if (m_scrollEnabled &&
        (m_rect.Height() < m_virtualHeight || m_rect.Width() < m_virtualWidth)) {
        return 1;
    }
    return MControl::DrawSubControls(hdc, clip);
}

int MTabLayout::OnCheckMouseResponse(UINT, CPoint point) {
    // The lock is held for the whole walk, so code that takes the same lock cannot change
    // m_children under it; null entries are skipped.
    CriticalSection::Guard guard(m_childLock);
    for (MControl* child : m_children) {
        if (child && child->PtInRect(point)) return 1;
    }
    return 0;
}

} // namespace Pelk

PELK_REGISTER_CONTROL(MTabLayout, Visible)
