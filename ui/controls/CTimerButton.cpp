/*
 * Runs a push button with a countdown shared by two threads: the UI thread starts and stops it,
 * and the tick thread redraws it and clicks when the time is up. The running flag and the start
 * time are the shared state and are accessed atomically. Whichever side takes the flag from 1 to 0
 * decides who reports the click. Drawing asks for the shown text anew, so each update brings the
 * current seconds.
 */
#include "CTimerButton.h"

#include <atomic>

#include "ButtonDrawing.h"
#include "ControlFactory.h"
#include "PaintManager.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

constexpr int kSlices = 4;
constexpr Gdiplus::ARGB kFocusColour = 0xFE4CFF29;
constexpr int kFocusInset = 6;
constexpr int kFocusTop = 2;

} // namespace

CTimerButton::CTimerButton(MObject* parent, UINT id, CRect rect, const wchar_t* title,
                           int visible, int enabled)
    : MControlFont(parent, id, rect, title, visible, enabled, 1) {
    m_alignment = 1;
    SetRunTimer(1);
    if (!enabled) m_push.SetState(ButtonDrawing::kDisabled);
}

CTimerButton::~CTimerButton() = default;

int CTimerButton::IsRunning() const {
    return std::atomic_ref<int>(const_cast<int&>(m_running)).load();
}

int CTimerButton::SetRun(int run) {
    if (!m_enabled) return IsRunning();
    // The start time is stored before the flag: a tick that sees the new flag must not measure
    // from the previous start, or it could click at once.
    std::atomic_ref<DWORD>(m_startTime).store(m_clock());
    std::atomic_ref<int>(m_running).store(run);
    UpdateControl(1, 0);
    return run;
}

CString CTimerButton::GetShownText() const {
    if (m_title.IsEmpty() || !IsRunning()) return m_title;
    // Unsigned subtraction stays right when the clock wraps: from 0xFFFFFF00 to 0x00000100 gives
    // 512 ms.
    const DWORD elapsed = m_clock() - std::atomic_ref<DWORD>(const_cast<DWORD&>(m_startTime)).load();
    // Both parts are cut to whole seconds, so 999 ms still shows 10, 1000 ms shows 9 and 9999 ms
    // shows 1.
    int seconds = static_cast<int>(kCountdownMs / 1000) - static_cast<int>(elapsed / 1000);
    // A late tick must not show the count below zero.
    if (seconds < 0) seconds = 0;
    CString text;
    text.Format(L"%s(%ds)", m_title.GetString(), seconds);
    return text;
}

int CTimerButton::OnControlTimer() {
    // A hidden button neither redraws nor clicks, but its start time stands: shown again after the
    // ten seconds, it clicks on its next tick.
    if (!IsRunning() || !m_visible) return 0;
    UpdateControl(1, 0);
    const DWORD elapsed = m_clock() - std::atomic_ref<DWORD>(m_startTime).load();
    if (elapsed > kCountdownMs) {
        int running = 1;
        // Only the one that stops the countdown clicks: a user's click on
        // the UI thread may have stopped it a moment before.
        if (std::atomic_ref<int>(m_running).compare_exchange_strong(running, 0) && m_manager) {
            m_manager->PostNotify(this, NOTIFY_CLICKED, 0, 0);
        }
    }
    return 1;
}

void CTimerButton::DrawControl(HDC& hdc, CRect) {
    m_strip.Paint(hdc, kSlices, m_push.State(),
                  [this](Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect) {
                      DrawSlice(graphics, slice, sliceRect);
                  });
}

void CTimerButton::DrawSlice(Gdiplus::Graphics& graphics, int slice, const CRect& sliceRect) {
    ButtonDrawing::DrawFrameNineGrid(graphics, *this, slice, sliceRect, m_corner);
    if (m_focused) {
        Gdiplus::Pen pen(Gdiplus::Color(kFocusColour), 1.0f);
        pen.SetDashStyle(Gdiplus::DashStyleDot);
        // The inset is taken off both sides: a slice 100 by 30 gets a focus rectangle 88 wide and
        // 26 high.
        graphics.DrawRectangle(&pen, sliceRect.left + kFocusInset, kFocusTop,
                               sliceRect.Width() - 2 * kFocusInset,
                               sliceRect.Height() - 2 * kFocusTop);
    }
    ButtonDrawing::DrawCentredTitle(graphics, *this, GetShownText(), sliceRect, slice);
}

int CTimerButton::SetControlFocus(int focus) {
    if (!m_enabled) return 0;
    if (focus == m_focused) return 1;
    m_focused = focus;
    UpdateControl(1, 0);
    return 1;
}

void CTimerButton::SetControlEnabled(int enabled) {
    if (m_enabled == enabled) return;
    m_enabled = enabled;
    m_push.EnabledChanged(enabled);
}

int CTimerButton::OnControlMouseMove(UINT, CPoint point) { return m_push.MouseMove(point); }

int CTimerButton::OnControlLButtonDown(UINT, CPoint point) { return m_push.LButtonDown(point); }

int CTimerButton::OnControlLButtonUp(UINT, CPoint point) {
    // The user's click ends the countdown before it is reported, so no tick
    // clicks a second time.
    if (m_enabled && m_push.State() == ButtonDrawing::kPressed && m_rect.PtInRect(point)) {
        std::atomic_ref<int>(m_running).store(0);
    }
    return m_push.LButtonUp(point);
}

int CTimerButton::OnControlKeyDown(UINT vk, UINT repeat, UINT modifiers) {
    return MControlFont::OnControlKeyDown(vk, repeat, modifiers);
}

} // namespace Pelk

PELK_REGISTER_CONTROL(CTimerButton, TitleVisibleEnabled)
