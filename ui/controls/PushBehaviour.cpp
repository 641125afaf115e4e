/*
 * Turns mouse events into button looks and notifications for its owner. m_state holds the look,
 * and the mouse handlers return 1 when it changed, after asking for a repaint. A click needs a
 * press first: LButtonDown sets the pressed state, and LButtonUp reports a click only from that
 * state with the pointer inside.
 */
#include "PushBehaviour.h"

#include "MControl.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

constexpr int kNormal = 0;
constexpr int kHover = 1;
constexpr int kPressed = 2;
constexpr int kDisabled = 3;

} // namespace

void PushBehaviour::ShowCursor(bool hand) {
    if (m_cursor != Cursor::Hand) return;
    m_owner.SetCursorEx(hand ? L"hand" : L"arrow");
    ::SetCursor(m_owner.GetCursor());
}

void PushBehaviour::Repaint() { m_owner.UpdateControl(0, 0); }

int PushBehaviour::MouseMove(CPoint point) {
    // The pressed look holds until the release, even when the pointer leaves.
    if (!m_owner.IsEnabled() || m_state == kPressed) return 0;
    const bool inside = m_owner.GetRect().PtInRect(point) != FALSE;
    ShowCursor(inside);
    const int state = inside ? kHover : kNormal;
    if (state == m_state) return 0;
    m_state = state;
    Repaint();
    return 1;
}

int PushBehaviour::LButtonDown(CPoint point) {
    if (!m_owner.IsEnabled() || !m_owner.GetRect().PtInRect(point)) return 0;
    ShowCursor(true);
    const bool changed = m_state != kPressed;
    m_state = kPressed;
    // Sent on each accepted press, even when the look was already pressed, and before the repaint.
    m_owner.SendMessageW(NOTIFY_PRESSED, 0, 0);
    if (!changed) return 0;
    Repaint();
    return 1;
}

int PushBehaviour::LButtonUp(CPoint point, bool* clicked) {
    if (clicked) *clicked = false;
    if (!m_owner.IsEnabled()) return 0;
    const bool inside = m_owner.GetRect().PtInRect(point) != FALSE;
    const int before = m_state;
    m_state = inside ? kHover : kNormal;
    if (m_state == before) return 0;
    const bool click = before == kPressed && inside;
    // m_order puts the click notice on one side of the repaint, never both; *clicked is written
    // after the handler has run.
    if (click && m_order == ClickOrder::BeforeRepaint) m_owner.SendMessageW(NOTIFY_CLICKED, 0, 0);
    Repaint();
    if (click && m_order == ClickOrder::AfterRepaint) m_owner.SendMessageW(NOTIFY_CLICKED, 0, 0);
    if (clicked) *clicked = click;
    return 1;
}

void PushBehaviour::EnabledChanged(int enabled) {
    m_state = enabled ? kNormal : kDisabled;
    Repaint();
}

} // namespace Pelk
