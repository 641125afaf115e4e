/*
 * Turns the input calls of test controls into entries of one shared log. Handlers go through
 * Record, which adds the control's id and appends, so the log keeps the order of calls across
 * controls. Mouse handlers return 1, while scroll and key handlers answer by their switches.
 * Nothing here empties the log, so entries carry over until a caller clears Log().
 */
#include "RecordingControl.h"

#include "PaintManager.h"

COLORREF RecordingControl::NextColour = RGB(200, 40, 40);

// NextColour is copied here, so changing it later leaves existing controls as they are.
RecordingControl::RecordingControl(Pelk::MObject* parent, UINT id, CRect rect, int visible, int enabled)
    : MControl(parent, id, rect, visible, enabled, 1), m_colour(NextColour) {}

std::vector<RecordingControl::Entry>& RecordingControl::Log() {
    static std::vector<Entry> log;
    return log;
}

std::vector<RecordingControl::Entry> RecordingControl::Calls(Call call) {
    std::vector<Entry> found;
    for (const Entry& entry : Log()) {
        if (entry.call == call) found.push_back(entry);
    }
    return found;
}

std::vector<RecordingControl::Entry> RecordingControl::Calls(UINT id, Call call) {
    std::vector<Entry> found;
    for (const Entry& entry : Log()) {
        if (entry.id == id && entry.call == call) found.push_back(entry);
    }
    return found;
}

void RecordingControl::Record(Call call, CPoint point, UINT value, UINT extra) {
    Log().push_back({m_id, call, point, value, extra});
}

void RecordingControl::DrawControl(HDC& hdc, CRect) {
    HBRUSH brush = CreateSolidBrush(m_colour);
    // Fills the whole m_rect and ignores the clip rectangle passed in.
    FillRect(hdc, &m_rect, brush);
    DeleteObject(brush);
}

int RecordingControl::SetControlFocus(int focus) {
    // The log gets the focus value as passed, while m_focused is reduced to 0 or 1.
    Record(Call::Focus, CPoint(), static_cast<UINT>(focus));
    m_focused = focus ? 1 : 0;
    return MControl::SetControlFocus(focus);
}

HBITMAP RecordingControl::GetControlDropBitmap() {
    return m_manager ? m_manager->GetDropBitmap(this, CRect(0, 0, m_rect.Width(), m_rect.Height()), 0)
                     : nullptr;
}

int RecordingControl::OnControlMouseMove(UINT, CPoint point) {
    Record(Call::Move, point);
    return 1;
}

int RecordingControl::OnControlLButtonDown(UINT, CPoint point) {
    Record(Call::Down, point);
    return 1;
}

int RecordingControl::OnControlLButtonUp(UINT, CPoint point) {
    Record(Call::Up, point);
    return 1;
}

int RecordingControl::OnControlLButtonDblClk(UINT, CPoint point) {
    Record(Call::DoubleClick, point);
    return 1;
}

int RecordingControl::OnControlRButtonDown(UINT, CPoint point) {
    Record(Call::RightDown, point);
    return 1;
}

int RecordingControl::OnControlRButtonUp(UINT, CPoint point) {
    Record(Call::RightUp, point);
    return 1;
}

int RecordingControl::OnControlScroll(int, UINT direction, CPoint point) {
    Record(Call::Scroll, point, direction);
    // The entry is written even when the scroll is passed on, so one scroll can appear under
    // several ids.
    return m_takeScrolls ? 1 : 0;
}

int RecordingControl::OnControlKeyDown(UINT vk, UINT, UINT modifiers) {
    Record(Call::Key, CPoint(), vk, modifiers);
    return m_takeKeys ? 1 : 0;
}
