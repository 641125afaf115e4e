/*
 * Shows a topmost dialog, feeds it posted or real input and records what its controls report. Each
 * input method pumps the calling thread's queue before it returns, so call them on the thread that
 * made the dialog; the log then already holds what the input caused there. Notifications and
 * repaint requests are appended to one log under a lock and then passed to the base class. The
 * filtered readers work on a copy of that log.
 */
#include "ProbeDialog.h"

#include "MControl.h"
#include "RealInput.h"

ProbeDialog::ProbeDialog(bool layered, int x, int y) : m_uiThread(GetCurrentThreadId()) {
    SetLayeredWindow(layered ? 1 : 0);
    EnableWndDrag(0);
    Create(nullptr, L"probe dialog", WS_POPUP, layered ? WS_EX_LAYERED : 0,
           CRect(x, y, x + kWidth, y + kHeight));
    ::ShowWindow(Handle(), SW_SHOWNOACTIVATE);
    ::SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::UpdateWindow(Handle());
    // Handles what creation and showing left in the queue, so a test starts from a settled window.
    Pump();
}

ProbeDialog::~ProbeDialog() {
    // A test may have destroyed the window already.
    if (Handle() && IsWindow(Handle())) DestroyWindow();
    Pump();
}

Pelk::MControl* ProbeDialog::Make(const wchar_t* className, UINT id, CRect rect,
                                  const wchar_t* title, int visible, int enabled) {
    return CreateControl(className, id, rect, title, visible, enabled);
}

// --- the log ---------------------------------------------------------------------

void ProbeDialog::Record(const Event& event) {
    std::lock_guard<std::mutex> guard(m_logLock);
    m_log.push_back(event);
}

LRESULT ProbeDialog::OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
    // Logged before the base class handles it, so anything that handling sets off comes later in
    // the log.
    Record({Event::Kind::Notify, id, code, wParam, lParam, 0, GetCurrentThreadId()});
    return MDialog::OnMessage(id, code, wParam, lParam);
}

LRESULT ProbeDialog::OnControlUpdate(CRect rect, int flag, Pelk::MControl* control) {
    // A request without a control is logged under id 0.
    Record({Event::Kind::Repaint, control ? control->GetControlID() : 0, 0, 0, 0, flag,
            GetCurrentThreadId()});
    return MDialog::OnControlUpdate(rect, flag, control);
}

void ProbeDialog::RecordRepaint(UINT id, int flag) {
    Record({Event::Kind::Repaint, id, 0, 0, 0, flag, GetCurrentThreadId()});
}

std::vector<ProbeDialog::Event> ProbeDialog::Log() const {
    // The copy is made under the lock, so callers can walk it while other threads go on logging.
    std::lock_guard<std::mutex> guard(m_logLock);
    return m_log;
}

void ProbeDialog::ClearLog() {
    std::lock_guard<std::mutex> guard(m_logLock);
    m_log.clear();
}

std::vector<ProbeDialog::Event> ProbeDialog::Notifications(UINT id) const {
    std::vector<Event> found;
    for (const Event& event : Log()) {
        if (event.kind == Event::Kind::Notify && event.id == id) found.push_back(event);
    }
    return found;
}

std::vector<ProbeDialog::Event> ProbeDialog::Repaints(UINT id) const {
    std::vector<Event> found;
    for (const Event& event : Log()) {
        if (event.kind == Event::Kind::Repaint && event.id == id) found.push_back(event);
    }
    return found;
}

std::string ProbeDialog::Trace(UINT id) const {
    std::string trace;
    // Entries of other controls leave no gap: code 2 from id 7, code 1 from id 8, then flag 1 from
    // id 7 gives "N2 R1" for id 7.
    for (const Event& event : Log()) {
        if (event.id != id) continue;
        if (!trace.empty()) trace += ' ';
        trace += event.kind == Event::Kind::Notify ? 'N' : 'R';
        trace += std::to_string(event.kind == Event::Kind::Notify ? event.code : event.flag);
    }
    return trace;
}

// --- posted input ----------------------------------------------------------------

POINT ProbeDialog::Screen(int x, int y) const {
    POINT point{x, y};
    ::ClientToScreen(Handle(), &point);
    return point;
}

void ProbeDialog::Post(UINT message, WPARAM wParam, int x, int y) {
    const POINT screen = Screen(x, y);
    SetCursorPos(screen.x, screen.y);
    ::PostMessageW(Handle(), message, wParam, MAKELPARAM(x, y));
    Pump();
}

void ProbeDialog::MoveTo(int x, int y) { Post(WM_MOUSEMOVE, 0, x, y); }

void ProbeDialog::Press(int x, int y) {
    // The move goes first and is handled on its own, so the control has seen the pointer arrive
    // before the button goes down.
    Post(WM_MOUSEMOVE, 0, x, y);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, x, y);
}

void ProbeDialog::Release(int x, int y) { Post(WM_LBUTTONUP, 0, x, y); }

void ProbeDialog::Click(int x, int y) {
    Press(x, y);
    Release(x, y);
}

void ProbeDialog::Wheel(int x, int y, int delta) {
    // Post() does not fit here, because WM_MOUSEWHEEL carries screen coordinates where the other
    // mouse messages carry client ones. The delta travels as a signed high word: -120 is sent as
    // 0xFF88.
    const POINT screen = Screen(x, y);
    SetCursorPos(screen.x, screen.y);
    ::PostMessageW(Handle(), WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)),
                 MAKELPARAM(screen.x, screen.y));
    Pump();
}

void ProbeDialog::Key(WORD vk) {
    ::PostMessageW(Handle(), WM_KEYDOWN, vk, 1);
    ::PostMessageW(Handle(), WM_KEYUP, vk, 0xC0000001);
    // TranslateMessage may queue a WM_CHAR for the key; the same pump handles that too.
    Pump();
}

int ProbeDialog::OnMouseLeave(WPARAM wParam, LPARAM lParam) {
    ++m_mouseLeaves;
    return MDialog::OnMouseLeave(wParam, lParam);
}

void ProbeDialog::LeaveWindow() {
    RECT frame;
    ::GetWindowRect(Handle(), &frame);
    // Taken before the cursor moves, so only a leave that comes after this point ends the wait,
    // which gives up after 3000 ms.
    const int before = m_mouseLeaves;
    // Beside the window's bottom-right corner, on the screen.
    RealInput::MoveTo(POINT{frame.right + 20, frame.bottom + 20});
    // The system tells the window once it sees the cursor outside, which
    // can take a while when other windows come and go.
    const DWORD start = GetTickCount();
    while (m_mouseLeaves == before && GetTickCount() - start < 3000) PumpFor(10);
}

// --- real input ----------------------------------------------------------------------

void ProbeDialog::RealMoveTo(int x, int y) {
    RealInput::MoveTo(Screen(x, y));
    // Real input reaches the queue some time after it is injected, so a single Pump() could run
    // too early.
    PumpFor(60);
}

void ProbeDialog::RealClick(int x, int y) {
    RealMoveTo(x, y);
    RealInput::Button(MOUSEEVENTF_LEFTDOWN);
    PumpFor(60);
    RealInput::Button(MOUSEEVENTF_LEFTUP);
    PumpFor(60);
}

void ProbeDialog::RealKey(WORD vk, WORD modifier) {
    ::SetForegroundWindow(Handle());
    ::SetFocus(Handle());
    // Lets the activation and focus messages be handled before the key arrives.
    PumpFor(30);
    RealInput::Press(vk, modifier);
    PumpFor(60);
}

// --- messages and readback --------------------------------------------------------------

void ProbeDialog::Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void ProbeDialog::PumpFor(DWORD milliseconds) {
    // Pumps at least once, even for 0 ms. The unsigned difference stays right when the tick count
    // wraps: from 0xFFFFFFF0 to 0x10 is 32 ms.
    const DWORD start = GetTickCount();
    do {
        Pump();
        Sleep(5);
    } while (GetTickCount() - start < milliseconds);
    // Takes what arrived during the last sleep.
    Pump();
}

ClientPixels ProbeDialog::Capture() {
    // Waiting paint messages are handled first, so the pixels show the current state.
    Pump();
    return ClientPixels::Read(Handle());
}
