/*
 * Maps focus, enable, move and press events of the owning control to a frame of its strip. Pointer
 * events pass through ShowState, which repaints just when the frame differs; focus and enable
 * changes ask for a repaint regardless.
 */
#include "CheckBoxInput.h"

namespace Pelk {

using Look = CheckBoxLook;

// The frame falls back to resting even when the check is unchanged: Assign(1) gives frame 4.
bool CheckBoxInput::Assign(int check) {
    const bool changed = check != m_check;
    m_check = check;
    m_state = Look::Resting(check, 1);
    return changed;
}

bool CheckBoxInput::ShowState(int state) {
    if (state == m_state) return false;
    m_state = state;
    m_owner.UpdateControl(0, 0);
    return true;
}

int CheckBoxInput::OnFocus(int focus) {
    if (!m_owner.IsVisible() || !m_owner.IsEnabled()) return 0;
    m_keyboardToggle = focus;
    m_owner.UpdateControl(1, 0);
    return 1;
}

void CheckBoxInput::OnEnabled(int enabled) {
    m_state = Look::Resting(m_check, enabled);
    m_owner.UpdateControl(0, 0);
}

int CheckBoxInput::OnMouseMove(CPoint point) {
    // During a press the pressed frame stays until OnLButtonUp clears m_pressing.
    if (!m_owner.IsEnabled() || m_pressing) return 0;
    const bool inside = m_owner.GetRect().PtInRect(point) != FALSE;
    return ShowState(inside ? Look::Hover(m_check) : Look::Resting(m_check, 1)) ? 1 : 0;
}

int CheckBoxInput::OnLButtonDown(CPoint point) {
    if (!m_owner.IsEnabled() || !m_owner.GetRect().PtInRect(point)) return 0;
    m_pressing = 1;
    // A press on a checked box hands the space bar to it.
    if (m_check) m_keyboardToggle = 1;
    return ShowState(Look::Pressed(m_check)) ? 1 : 0;
}

} // namespace Pelk
