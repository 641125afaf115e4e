// The paint manager's control timers (Win32 timers on the paint window), the
// multimedia tick of animated controls, and the window's tooltip.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>

#include "ControlListWalk.h"
#include "MControl.h"
#include "PaintManager.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

constexpr UINT kTooltipToolId = 1313;
constexpr UINT kControlTimerIds = 240;
// Win32 timer ids the manager keeps for itself: the caret blink and the
// message and progress overlay.
constexpr UINT kReservedTimerIds[] = {PELK_TIMER_MESSAGE_SHOWN, PELK_TIMER_OVERLAY_FADE,
                                      PELK_TIMER_PROGRESS_ADVANCE};

bool IsReservedTimerId(UINT id) {
    return std::find(std::begin(kReservedTimerIds), std::end(kReservedTimerIds), id) !=
           std::end(kReservedTimerIds);
}

void EnsureCommonControls() {
    static const bool initialised = [] {
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
        return ::InitCommonControlsEx(&controls) != FALSE;
    }();
    (void)initialised;
}

TOOLINFOW MakeToolInfo(HWND window, UINT flags, const wchar_t* text) {
    TOOLINFOW tool{};
    // The layout without the reserved last member, which every version of
    // the common controls accepts.
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = flags;
    tool.hwnd = window;
    tool.uId = kTooltipToolId;
    tool.lpszText = const_cast<wchar_t*>(text);
    return tool;
}

} // namespace

// --- control timers ----------------------------------------------------------------

int PaintManager::SetTimer(MControl* control, UINT key, UINT ms) {
    CriticalSection::Guard guard(m_timerLock);
    for (ControlTimer* timer : m_timers) {
        if (timer->control != control || timer->window != m_paintWnd || timer->key != key) continue;
        if (!timer->stopped) return 0;
        if (!::SetTimer(m_paintWnd, timer->id, ms, nullptr)) return 0;
        timer->stopped = 0;
        return 1;
    }
    // Ids come from a ring of 240; one that the manager keeps for itself or
    // that a record still holds is skipped, so every id names one timer.
    UINT id = 0;
    bool found = false;
    for (UINT tries = 0; tries < kControlTimerIds && !found; ++tries) {
        id = (m_timerCounter + 1) % kControlTimerIds;
        m_timerCounter = id;
        found = !IsReservedTimerId(id) &&
                std::none_of(m_timers.begin(), m_timers.end(),
                             [id](const ControlTimer* timer) { return timer->id == id; });
    }
    if (!found || !::SetTimer(m_paintWnd, id, ms, nullptr)) return 0;
    m_timers.push_back(new ControlTimer{m_paintWnd, key, id, 0, control});
    return 1;
}

int PaintManager::KillTimer(MControl* control, UINT key) {
    CriticalSection::Guard guard(m_timerLock);
    for (ControlTimer* timer : m_timers) {
        if (timer->control == control && timer->window == m_paintWnd && timer->key == key &&
            !timer->stopped) {
            if (HasWindow()) ::KillTimer(m_paintWnd, timer->id);
            timer->stopped = 1;
            return 1;
        }
    }
    return 0;
}

UINT PaintManager::GetTimerId(MControl* control, UINT key) {
    CriticalSection::Guard guard(m_timerLock);
    for (const ControlTimer* timer : m_timers) {
        if (timer->control == control && timer->window == m_paintWnd && timer->key == key &&
            !timer->stopped) {
            return timer->id;
        }
    }
    return 0;
}

void PaintManager::KillTimer(MControl* control) {
    CriticalSection::Guard guard(m_timerLock);
    std::erase_if(m_timers, [&](ControlTimer* timer) {
        if (timer->control != control || timer->window != m_paintWnd) return false;
        if (!timer->stopped && HasWindow()) ::KillTimer(m_paintWnd, timer->id);
        delete timer;
        return true;
    });
}

void PaintManager::ClearTimers() {
    CriticalSection::Guard guard(m_timerLock);
    for (ControlTimer* timer : m_timers) {
        if (!timer->stopped && timer->window == m_paintWnd && HasWindow()) {
            ::KillTimer(m_paintWnd, timer->id);
        }
        delete timer;
    }
    m_timers.clear();
}

void PaintManager::OnTimer(UINT id) {
    // The caret and overlay ids come first: a control never holds one.
    if (OnOwnTimer(id)) return;
    std::vector<MControl*> due;
    {
        CriticalSection::Guard guard(m_timerLock);
        for (ControlTimer* timer : m_timers) {
            if (timer->window == m_paintWnd && timer->id == id && !timer->stopped) {
                due.push_back(timer->control);
            }
        }
    }
    // The lock is not held while a control runs: its timer code may set or
    // kill timers and remove controls, and a tick may be waiting for a list
    // lock that this thread holds further up.
    for (MControl* control : due) {
        bool running = false;
        {
            CriticalSection::Guard guard(m_timerLock);
            running = std::any_of(m_timers.begin(), m_timers.end(), [&](const ControlTimer* timer) {
                return timer->control == control && timer->id == id && !timer->stopped;
            });
        }
        // The record's control's own timer code only: its ticking children
        // belong to the multimedia tick, not to this timer.
        if (control && running && !IsRetired(control)) control->OnControlTimer();
    }
}

// --- multimedia tick -------------------------------------------------------------------

void PaintManager::SetMTimer(UINT ms) {
    // One tick per window: a second call replaces the first timer.
    const UINT previous = m_tickTimerId.exchange(0);
    if (previous) TqTimer::KillTimer(previous);
    m_ticksStopped = false;
    m_tickTimerId = static_cast<UINT>(TqTimer::SetTimer(ms, CString(), 0));
}

void PaintManager::KillMTimer(UINT id) { TqTimer::KillTimer(id); }

void PaintManager::KillMTimer() { TqTimer::KillTimer(); }

int PaintManager::AddMTimer(MControl* control) {
    // Queued, never waiting for the tick: the next tick takes it in.
    CriticalSection::Guard guard(m_tickAddLock);
    m_tickAdds.push_back(control);
    return 1;
}

void PaintManager::TakeTickAdds() {
    CriticalSection::Guard guard(m_tickAddLock);
    m_ticked.insert(m_ticked.end(), m_tickAdds.begin(), m_tickAdds.end());
    m_tickAdds.clear();
}

int PaintManager::DeleteZdTimer(MControl* control) {
    {
        CriticalSection::Guard guard(m_tickAddLock);
        auto waiting = std::find(m_tickAdds.begin(), m_tickAdds.end(), control);
        if (waiting != m_tickAdds.end()) {
            m_tickAdds.erase(waiting);
            return 1;
        }
    }
    CriticalSection::Guard guard(m_tickLock);
    auto found = std::find(m_ticked.begin(), m_ticked.end(), control);
    if (found == m_ticked.end()) return 0;
    m_ticked.erase(found);
    return 1;
}

void PaintManager::OnMTimer(UINT id) {
    if (m_ticksStopped || id == 0 || id != m_tickTimerId) return;
    // A window hidden to the tray or minimised shows nothing that moves,
    // while a dialog parent alone answers visible for its controls.
    if (!HasWindow() || !::IsWindowVisible(m_paintWnd) || ::IsIconic(m_paintWnd)) return;
    CriticalSection::Guard guard(m_tickLock);
    TakeTickAdds();
    WalkControlList(m_ticked, m_tickLock, [this](MControl* control) {
        if (control->IsRunTimer() && control->IsVisible() && control->IsParentVisible() &&
            !IsRetired(control)) {
            control->OnTimer();
        }
        return false;
    });
}

// --- tooltip ---------------------------------------------------------------------------

void PaintManager::SetTooltip(const wchar_t* text, CRect) {
    if (!text || !*text) {
        if (m_tooltipWnd && ::IsWindow(m_tooltipWnd)) {
            TOOLINFOW tool = MakeToolInfo(m_paintWnd, 0, L"");
            ::SendMessageW(m_tooltipWnd, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
            ::SendMessageW(m_tooltipWnd, TTM_ACTIVATE, FALSE, 0);
        }
        return;
    }
    if (m_tooltipWnd && ::IsWindow(m_tooltipWnd)) {
        TOOLINFOW tool = MakeToolInfo(m_paintWnd, TTF_TRACK | TTF_ABSOLUTE | TTF_PARSELINKS, text);
        ::SendMessageW(m_tooltipWnd, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
        ::SendMessageW(m_tooltipWnd, TTM_ACTIVATE, TRUE, 0);
        return;
    }
    if (!HasWindow()) return;
    EnsureCommonControls();
    m_tooltipWnd = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, L"tooltips_class32",
                                     WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_paintWnd,
                                     nullptr, nullptr, nullptr);
    if (!m_tooltipWnd) return;
    ::SendMessageW(m_tooltipWnd, TTM_SETMAXTIPWIDTH, 0, 256);
    ::SendMessageW(m_tooltipWnd, TTM_SETTIPBKCOLOR, 0xFFFFFF, 0);
    TOOLINFOW tool = MakeToolInfo(m_paintWnd, TTF_PARSELINKS, L"");
    ::GetClientRect(m_paintWnd, &tool.rect);
    ::SendMessageW(m_tooltipWnd, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    tool.lpszText = const_cast<wchar_t*>(text);
    ::SendMessageW(m_tooltipWnd, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    if (::GetACP() == 936) {
        RECT margin{2, 3, 0, 0};
        ::SendMessageW(m_tooltipWnd, TTM_SETMARGIN, 0, reinterpret_cast<LPARAM>(&margin));
    }
    ::SendMessageW(m_tooltipWnd, TTM_ACTIVATE, TRUE, 0);
}

void PaintManager::ClearTooltip() {
    if (m_tooltipWnd && ::IsWindow(m_tooltipWnd)) {
        TOOLINFOW tool = MakeToolInfo(m_paintWnd, 0, L"");
        ::SendMessageW(m_tooltipWnd, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
        ::SendMessageW(m_tooltipWnd, TTM_ACTIVATE, FALSE, 0);
    }
    m_tooltipOwner = 0;
}

} // namespace Pelk
