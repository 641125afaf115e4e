/*
 * Finds a modal window by title and steps it from a 20 ms thread timer. The timer's id leads
 * OnTick through t_steppers to the object, and Tick then runs the step or, past the limit, asks
 * the window to close. A stepper has to be destroyed on the thread that made it, since both the
 * timer and the map entry belong to that thread.
 */
#include "ModalStepper.h"

#include <map>

namespace {

constexpr UINT kTickMs = 20;

// Thread timers carry no user data: the timer id finds its stepper. Only the
// thread that made a stepper ticks it.
thread_local std::map<UINT_PTR, ModalStepper*> t_steppers;

struct Search {
    const wchar_t* title;
    HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<Search*>(context);
    wchar_t className[64] = {};
    wchar_t title[128] = {};
    GetClassNameW(window, className, 64);
    GetWindowTextW(window, title, 128);
    if (wcscmp(className, L"JorvClient") == 0 && wcscmp(title, search->title) == 0 && IsWindowVisible(window)) {
        search->found = window;
        // FALSE ends the enumeration at the first match.
        return FALSE;
    }
    return TRUE;
}

} // namespace

ModalStepper::ModalStepper(const wchar_t* title, Step step, DWORD limitMs)
    : m_title(title), m_step(std::move(step)), m_limitMs(limitMs), m_start(GetTickCount64()) {
    m_timer = SetTimer(nullptr, 0, kTickMs, &ModalStepper::OnTick);
    t_steppers[m_timer] = this;
}

ModalStepper::~ModalStepper() {
    KillTimer(nullptr, m_timer);
    t_steppers.erase(m_timer);
}

HWND ModalStepper::FindOwnWindow(const wchar_t* title) {
    Search search{title, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), &MatchWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void CALLBACK ModalStepper::OnTick(HWND, UINT, UINT_PTR id, DWORD) {
    auto found = t_steppers.find(id);
    if (found != t_steppers.end()) found->second->Tick();
}

void ModalStepper::Tick() {
    if (m_inStep || m_finished) return;
    HWND window = FindOwnWindow(m_title.c_str());
    if (!window) return;
    // Checked only once a window is found, because the close needs a target. Past the limit, each
    // further tick that finds the window posts again and the step is not reached.
    if (GetTickCount64() - m_start > m_limitMs) {
        m_timedOut = true;
        PostMessageW(window, WM_CLOSE, kTimedOut, 0);
        return;
    }
    m_inStep = true;
    m_finished = m_step(window);
    m_inStep = false;
}
