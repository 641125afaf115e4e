/*
 * Wraps a Win32 window in a C++ object: it registers the class, creates the window and passes its
 * messages to OnWindowMessage. Create hands the object to CreateWindowExW, and at WM_NCCREATE the
 * window procedure links window and object, so later messages find their way back. Classes of its
 * own go through WndProc; classes built on an existing control go through ControlProc and fall
 * back on the control's procedure. WM_NCDESTROY ends in finishWindow, which cuts the link and
 * clears the handle. The remaining methods forward to the API after a check of the handle.
 */
#include "MWindow.h"

#include "Manager.h"

namespace Pelk {

namespace {

const wchar_t kObjectProperty[] = L"Control";
const wchar_t kDefaultName[] = L"JorvClient";
constexpr DWORD kDefaultStyle = 0x0000080B;
constexpr UINT kClassStyle = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS;
// These keep size, place, z-order and activation as they are. The flag that makes the system
// recompute the frame, SWP_FRAMECHANGED, has to come from the caller's swpFlags.
constexpr UINT kFrameChangeFlags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE;

// A class needs registering once per process, so a second window of the same class counts as
// success. Call it directly on the result of RegisterClassExW, before another API call can change
// the last error.
int registeredOrExisting(ATOM atom) {
    return (atom != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS) ? 1 : 0;
}

// Own classes keep the object in the window's user data. Superclassed controls keep it in a
// property, which leaves the user data to the control's own code.
MWindow* objectOf(HWND hwnd, bool byProperty) {
    if (byProperty) return static_cast<MWindow*>(GetPropW(hwnd, kObjectProperty));
    return reinterpret_cast<MWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void unlink(HWND hwnd, bool byProperty) {
    if (byProperty)
        RemovePropW(hwnd, kObjectProperty);
    else
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
}

// cbSize must be set before the call or GetMonitorInfoW fails. The work area leaves out the
// taskbar, and a window off every screen gets the nearest monitor.
RECT workAreaNear(HWND hwnd) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}

// Centres a span of the given size on [low, high) and keeps it inside [min, max).
int centredStart(LONG low, LONG high, int size, LONG min, LONG max) {
    // Size 300 on 0 to 800 gives 400 - 150 = 250. Size 1000 gives -100, is pulled back to -200 by
    // the upper limit and then raised to 0. The lower limit comes last, so an oversized window
    // keeps its left or top edge in view.
    int start = (low + high) / 2 - size / 2;
    if (start + size > max) start = max - size;
    if (start < min) start = min;
    return start;
}

// Bits are removed first and then added, so a bit in both masks ends up set: old 5, remove 4, add
// 2 gives 3. Returns 1 only when the value differs from the old one; an unchanged style causes no
// frame update.
int modifyLong(HWND hwnd, int index, DWORD remove, DWORD add, UINT swpFlags) {
    DWORD old = static_cast<DWORD>(GetWindowLongW(hwnd, index));
    DWORD style = (old & ~remove) | add;
    if (style == old) return 0;
    SetWindowLongW(hwnd, index, static_cast<LONG>(style));
    if (swpFlags != 0) ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, swpFlags | kFrameChangeFlags);
    return 1;
}

} // namespace

// DefWindowProcW is the fallback for plain windows; RegisterSuperClass replaces it with the
// control's procedure.
MWindow::MWindow() : m_hWndParent(nullptr), m_hWnd(nullptr), m_OldWndProc(DefWindowProcW) {}

// The copy names the same window, but the window's link still points at the source, which goes on
// receiving the messages. The icons are not taken over, since two owners would destroy them twice.
MWindow::MWindow(const MWindow& other)
    : m_hWndParent(other.m_hWndParent), m_hWnd(other.m_hWnd), m_OldWndProc(other.m_OldWndProc) {}

MWindow& MWindow::operator=(const MWindow& other) {
    m_hWndParent = other.m_hWndParent;
    m_hWnd = other.m_hWnd;
    m_OldWndProc = other.m_OldWndProc;
    return *this;
}

void MWindow::destroyIcons() {
    if (m_bigIcon) ::DestroyIcon(m_bigIcon);
    if (m_smallIcon) ::DestroyIcon(m_smallIcon);
    m_bigIcon = m_smallIcon = nullptr;
}

MWindow::~MWindow() {
    // The window keeps showing the icons while it lives.
    if (!isLive()) destroyIcons();
    // An object that goes before its window would leave the window pointing
    // at freed memory; such a window falls back to the default procedure.
    // (Virtual calls see only this class here, so both links are checked.)
    if (!isLive()) return;
    // The comparison matters for copies: one that merely shares the handle must not cut the link
    // of the object that receives the messages.
    if (objectOf(m_hWnd, false) == this) unlink(m_hWnd, false);
    if (objectOf(m_hWnd, true) == this) unlink(m_hWnd, true);
}

const wchar_t* MWindow::GetWindowClassName() const { return kDefaultName; }
const wchar_t* MWindow::GetSuperClassName() const { return nullptr; }

// The result is the API's: whether the window was visible before, not whether the call worked.
int MWindow::ShowWindow(int show) { return hasHandle() ? ::ShowWindow(m_hWnd, show) : 0; }

// The end of the chain for messages nobody else handled. CallWindowProcW is required because a
// procedure read from class information may be a special handle and not a callable address.
LRESULT MWindow::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcW(m_OldWndProc, m_hWnd, message, wParam, lParam);
}

// A nonzero result tells ShowModal that the message is dealt with, so it is neither translated nor
// dispatched.
int MWindow::PreTranslateMessage(MSG*) { return 0; }
int MWindow::OnInitDialog() { return 1; }
void MWindow::OnDestroyMessage(HWND) {}

// The zeroed structure leaves the class without background brush and cursor, so the system neither
// erases the background nor sets a class cursor.
int MWindow::RegisterWindowClass() {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = kClassStyle;
    windowClass.lpfnWndProc = WndProc;
    windowClass.hInstance = Manager::m_hInstance;
    windowClass.lpszClassName = GetWindowClassName();
    return registeredOrExisting(RegisterClassExW(&windowClass));
}

// Clones an existing class under a new name with ControlProc in front. System classes are looked
// up first, then those of the application module; 0 when neither knows the name.
int MWindow::RegisterSuperClass() {
    const wchar_t* super = GetSuperClassName();
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    if (!GetClassInfoExW(nullptr, super, &windowClass) &&
        !GetClassInfoExW(Manager::m_hInstance, super, &windowClass))
        return 0;
    // Saved before the next line overwrites it. Each object needs its own copy, so the lookup runs
    // on every Create, even when the class is registered already.
    m_OldWndProc = windowClass.lpfnWndProc;
    windowClass.lpfnWndProc = ControlProc;
    windowClass.hInstance = Manager::m_hInstance;
    windowClass.lpszClassName = GetWindowClassName();
    return registeredOrExisting(RegisterClassExW(&windowClass));
}

// An object with a live window gets that handle back and the other arguments are ignored. Null
// means that registration or creation failed. OnInitDialog runs after CreateWindowExW has
// returned, hence after WM_CREATE, and its result is not used.
HWND MWindow::Create(HWND parent, const wchar_t* name, DWORD style, DWORD exStyle, CRect rect, HMENU menu) {
    if (isLive()) return m_hWnd;
    m_hWndParent = parent;
    int registered = GetSuperClassName() ? RegisterSuperClass() : RegisterWindowClass();
    if (!registered) return nullptr;
    // The window procedure already stores the handle at WM_NCCREATE, so
    // everything sent during creation reaches the object.
    m_hWnd = CreateWindowExW(exStyle, GetWindowClassName(), name, style, rect.left, rect.top, rect.Width(),
                             rect.Height(), parent, menu, Manager::m_hInstance, this);
    // Initialisation expects a window; a failed creation skips it.
    if (m_hWnd) OnInitDialog();
    return m_hWnd;
}

HWND MWindow::Create(HWND parent, const wchar_t* name, DWORD style, DWORD exStyle, CRect rect) {
    return Create(parent, name, style, exStyle, rect, nullptr);
}

HWND MWindow::Create(HWND parent) { return Create(parent, CRect(0, 0, 800, 600)); }

HWND MWindow::Create(HWND parent, CRect rect) {
    return Create(parent, kDefaultName, kDefaultStyle, 0, rect, nullptr);
}

// WM_NCDESTROY is the last message a window gets, and it does not pass through OnWindowMessage.
// The previous procedure runs first, while object and link still exist; the result is held in a
// local because the object may be gone by the return.
LRESULT MWindow::finishWindow(MWindow* window, HWND hwnd, WPARAM wParam, LPARAM lParam, bool byProperty) {
    LRESULT result = CallWindowProcW(window->m_OldWndProc, hwnd, WM_NCDESTROY, wParam, lParam);
    unlink(hwnd, byProperty);
    if (window->m_hWnd == hwnd) {
        window->m_hWnd = nullptr;
        window->destroyIcons();
    }
    // Last: a window object may delete itself here.
    window->OnDestroyMessage(hwnd);
    return result;
}

LRESULT CALLBACK MWindow::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MWindow* window = nullptr;
    if (message == WM_NCCREATE) {
        window = static_cast<MWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        if (window) {
            window->m_hWnd = hwnd;
            // From here on objectOf finds the object. WM_NCCREATE itself then continues to
            // OnWindowMessage below.
            SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
        }
    } else {
        window = objectOf(hwnd, false);
    }
    // Some messages, such as WM_GETMINMAXINFO, can arrive before WM_NCCREATE, when no object is
    // linked yet. The same path serves a window whose object was deleted first.
    if (!window) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) return finishWindow(window, hwnd, wParam, lParam, false);
    return window->OnWindowMessage(message, wParam, lParam);
}

// The counterpart of WndProc for superclassed controls: the same steps, with the link kept in the
// window property.
LRESULT CALLBACK MWindow::ControlProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MWindow* window = nullptr;
    if (message == WM_NCCREATE) {
        window = static_cast<MWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        if (window) {
            SetPropW(hwnd, kObjectProperty, window);
            window->m_hWnd = hwnd;
        }
    } else {
        window = objectOf(hwnd, true);
    }
    if (!window) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) return finishWindow(window, hwnd, wParam, lParam, true);
    return window->OnWindowMessage(message, wParam, lParam);
}

// Disables the owner and pumps the thread's messages until the window is gone. The result is the
// wParam of a posted WM_CLOSE, so posting it with wParam 2 returns 2. A WM_CLOSE that is sent
// bypasses the queue and leaves the result at 0, as does a plain DestroyWindow. Without a live
// window the result is 0xFFFFFFFF.
UINT MWindow::ShowModal(int show) {
    if (!isLive()) return 0xFFFFFFFF;
    // The loop works on its own copy of the handle: a window object may
    // delete itself when its window goes, and after that nothing here may
    // touch the object again.
    HWND hwnd = m_hWnd;
    UINT result = 0;
    HWND owner = ::GetWindow(hwnd, GW_OWNER);
    ::ShowWindow(hwnd, show);
    ::EnableWindow(owner, FALSE);

    MSG message{};
    bool quit = false;
    while (::IsWindow(hwnd)) {
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        // 0 means WM_QUIT and -1 an error; in both cases the loop ends although the window may
        // still exist.
        if (got == 0) {
            quit = true;
            break;
        }
        if (got == -1) break;
        if (message.message == WM_CLOSE && message.hwnd == hwnd) {
            result = static_cast<UINT>(message.wParam);
            // Enabled before the window goes, so that the owner is the
            // window the system activates next.
            ::EnableWindow(owner, TRUE);
            ::SetFocus(owner);
        }
        // A message sent from another thread inside GetMessageW may have
        // destroyed the window already.
        bool translate = !::IsWindow(hwnd) || PreTranslateMessage(&message) == 0;
        if (translate) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    ::EnableWindow(owner, TRUE);
    ::SetFocus(owner);
    // GetMessageW took WM_QUIT off the queue, so it is posted again with its exit code; otherwise
    // the outer message loop would never end.
    if (quit) PostQuitMessage(static_cast<int>(message.wParam));
    return result;
}

// Centres on the given window if it is live, else on the parent of a child or the owner of a
// top-level window. A child is placed in its parent's client coordinates and a top-level window in
// screen coordinates, as SetWindowPos expects.
void MWindow::CenterWindow(MWindow* center) {
    if (!isLive()) return;
    DWORD style = GetStyle();
    bool child = (style & WS_CHILD) != 0;
    HWND parent = child ? ::GetParent(m_hWnd) : nullptr;
    HWND centreOn = (center && center->isLive()) ? center->m_hWnd : nullptr;
    if (!centreOn) centreOn = child ? parent : ::GetWindow(m_hWnd, GW_OWNER);

    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    RECT area{};
    RECT centring{};
    if (child) {
        ::GetClientRect(parent, &area);
        ::GetClientRect(centreOn, &centring);
        // The two points are the rectangle's corners. This step lets a child be centred on a
        // window other than its parent.
        MapWindowPoints(centreOn, parent, reinterpret_cast<POINT*>(&centring), 2);
    } else {
        DWORD centreStyle = centreOn ? static_cast<DWORD>(GetWindowLongW(centreOn, GWL_STYLE)) : 0;
        // A hidden or minimised window has no useful place on screen, so the work area of this
        // window's own monitor is used instead.
        if (centreOn && (centreStyle & WS_VISIBLE) && !(centreStyle & WS_MINIMIZE)) {
            area = workAreaNear(centreOn);
            ::GetWindowRect(centreOn, &centring);
        } else {
            area = workAreaNear(m_hWnd);
            centring = area;
        }
    }

    int width = window.right - window.left;
    int height = window.bottom - window.top;
    // Centring on 100 to 900 within 0 to 1920, a width of 300 gives 500 - 150 = 350.
    int x = centredStart(centring.left, centring.right, width, area.left, area.right);
    int y = centredStart(centring.top, centring.bottom, height, area.top, area.bottom);
    ::SetWindowPos(m_hWnd, nullptr, x, y, -1, -1, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MWindow::BringToTop() {
    if (!isLive()) return;
    HWND foreground = GetForegroundWindow();
    DWORD foregroundThread = foreground ? GetWindowThreadProcessId(foreground, nullptr) : 0;
    DWORD ownThread = GetWindowThreadProcessId(m_hWnd, nullptr);
    // With no foreground window, or one of the same thread, there is no other input queue to
    // attach to.
    if (foregroundThread == ownThread || foregroundThread == 0) {
        SetForegroundWindow(m_hWnd);
    } else {
        // The system lets only the foreground thread hand the foreground on.
        AttachThreadInput(foregroundThread, ownThread, TRUE);
        AllowSetForegroundWindow(ASFW_ANY);
        SetForegroundWindow(m_hWnd);
        // Must pair with the attach above: while attached, both threads share focus and input
        // state.
        AttachThreadInput(foregroundThread, ownThread, FALSE);
    }
    ::ShowWindow(m_hWnd, (GetStyle() & WS_MINIMIZE) ? SW_RESTORE : SW_SHOW);
}

// WM_SETICON does not copy the icon, so this object owns both handles and must keep them until the
// window is gone or shows another one.
void MWindow::SetIcon(UINT resourceId) {
    if (!isLive()) return;
    struct IconSize {
        WPARAM kind;
        int width;
        int height;
    };
    const IconSize sizes[] = {
        {ICON_BIG, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON)},
        {ICON_SMALL, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)},
    };
    for (const IconSize& size : sizes) {
        auto icon = static_cast<HICON>(LoadImageW(Manager::m_hInstance, MAKEINTRESOURCEW(resourceId),
                                                  IMAGE_ICON, size.width, size.height, LR_DEFAULTCOLOR));
        // A missing resource leaves the window's present icon alone.
        if (!icon) continue;
        ::SendMessageW(m_hWnd, WM_SETICON, size.kind, reinterpret_cast<LPARAM>(icon));
        // Each load is a new icon of ours: the one it replaces goes.
        HICON& kept = size.kind == ICON_BIG ? m_bigIcon : m_smallIcon;
        // Destroyed only after WM_SETICON, when the window no longer uses it.
        if (kept && kept != icon) ::DestroyIcon(kept);
        kept = icon;
    }
}

HWND MWindow::GetSafeHwnd() const { return m_hWnd; }
// The parent as passed to Create; a later change of parent is not reflected.
HWND MWindow::GetParentHwnd() const { return m_hWndParent; }

DWORD MWindow::GetStyle() const {
    return hasHandle() ? static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_STYLE)) : 0;
}

DWORD MWindow::GetExStyle() const {
    return hasHandle() ? static_cast<DWORD>(GetWindowLongW(m_hWnd, GWL_EXSTYLE)) : 0;
}

// 1 when the style changed; 0 when it was the same already or there is no handle.
int MWindow::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
    return hasHandle() ? modifyLong(m_hWnd, GWL_STYLE, remove, add, swpFlags) : 0;
}

int MWindow::ModifyExStyle(DWORD remove, DWORD add, UINT swpFlags) {
    return hasHandle() ? modifyLong(m_hWnd, GWL_EXSTYLE, remove, add, swpFlags) : 0;
}

int MWindow::GetClientRect(RECT* rect) { return isLive() ? ::GetClientRect(m_hWnd, rect) : 0; }
int MWindow::GetWindowRect(RECT* rect) { return isLive() ? ::GetWindowRect(m_hWnd, rect) : 0; }

void MWindow::SetWindowTextW(const wchar_t* text) {
    if (isLive()) ::SetWindowTextW(m_hWnd, text);
}

// Without a live window the caller's text stays as it was.
void MWindow::GetWindowTextW(CString& text) {
    if (!isLive()) return;
    int length = ::GetWindowTextLengthW(m_hWnd);
    wchar_t* buffer = text.GetBuffer(length);
    // The API's size includes the terminating null, hence length + 1. The reported length may
    // exceed the real one, so the string is cut to the count actually read.
    int read = ::GetWindowTextW(m_hWnd, buffer, length + 1);
    text.ReleaseBuffer(read);
}

// -1 stands for no window, as 0 is a valid length for empty text.
int MWindow::GetWindowTextLengthW() { return isLive() ? ::GetWindowTextLengthW(m_hWnd) : -1; }

// As in the API, nonzero means the window was disabled before, not that the call succeeded.
int MWindow::EnableWindow(int enable) { return isLive() ? ::EnableWindow(m_hWnd, enable) : 0; }
int MWindow::IsWindowEnabled() { return isLive() ? ::IsWindowEnabled(m_hWnd) : 0; }
int MWindow::IsWindowVisible() { return isLive() ? ::IsWindowVisible(m_hWnd) : 0; }
int MWindow::IsIconic() { return isLive() ? ::IsIconic(m_hWnd) : 0; }

void MWindow::InvalidateRect(CRect rect, int erase) {
    if (isLive()) ::InvalidateRect(m_hWnd, &rect, erase);
}

// A null rect invalidates the whole client area, which the overload taking a CRect cannot express.
void MWindow::InvalidateRect(const RECT* rect, int erase) {
    if (isLive()) ::InvalidateRect(m_hWnd, rect, erase);
}

HWND MWindow::SetCapture() { return isLive() ? ::SetCapture(m_hWnd) : nullptr; }
// Releases the calling thread's capture, whichever of its windows holds it.
int MWindow::ReleaseCapture() { return isLive() ? ::ReleaseCapture() : 0; }
HWND MWindow::SetFocus() { return isLive() ? ::SetFocus(m_hWnd) : nullptr; }

// An id already in use by this window replaces that timer. 0 means failure or no live window.
UINT MWindow::SetTimer(UINT id, UINT ms, TIMERPROC proc) {
    return isLive() ? static_cast<UINT>(::SetTimer(m_hWnd, id, ms, proc)) : 0;
}

int MWindow::KillTimer(UINT id) { return isLive() ? ::KillTimer(m_hWnd, id) : 0; }

int MWindow::ClientToScreen(POINT* point) { return isLive() ? ::ClientToScreen(m_hWnd, point) : 0; }
int MWindow::ScreenToClient(POINT* point) { return isLive() ? ::ScreenToClient(m_hWnd, point) : 0; }

// Treats the rectangle as two points, left-top and right-bottom. With the client origin at (100,
// 50), 10, 10, 30, 40 becomes 110, 60, 130, 90. If the first corner fails, the second is not
// tried.
int MWindow::ClientToScreen(RECT* rect) {
    if (!isLive() || !rect) return 0;
    auto* corners = reinterpret_cast<POINT*>(rect);
    return (::ClientToScreen(m_hWnd, &corners[0]) && ::ClientToScreen(m_hWnd, &corners[1])) ? 1 : 0;
}

int MWindow::ScreenToClient(RECT* rect) {
    if (!isLive() || !rect) return 0;
    auto* corners = reinterpret_cast<POINT*>(rect);
    return (::ScreenToClient(m_hWnd, &corners[0]) && ::ScreenToClient(m_hWnd, &corners[1])) ? 1 : 0;
}

int MWindow::SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return isLive() ? ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags) : 0;
}

int MWindow::MoveWindow(int x, int y, int width, int height, int repaint) {
    return isLive() ? ::MoveWindow(m_hWnd, x, y, width, height, repaint) : 0;
}

// Turns edges into a size: 10, 20, 110, 70 moves the window to (10, 20) with 100 x 50.
int MWindow::MoveWindow(const RECT* rect, int repaint) {
    if (!rect) return 0;
    return MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
}

LRESULT MWindow::SendMessageW(UINT message, WPARAM wParam, LPARAM lParam) {
    return hasHandle() ? ::SendMessageW(m_hWnd, message, wParam, lParam) : 0;
}

// The result only tells whether the message was queued, not what the window answered.
LRESULT MWindow::PostMessageW(UINT message, WPARAM wParam, LPARAM lParam) {
    return hasHandle() ? ::PostMessageW(m_hWnd, message, wParam, lParam) : 0;
}

// The window gets WM_NCDESTROY before this returns, so an object that deletes itself in
// OnDestroyMessage is gone by then and the caller must not touch it.
int MWindow::DestroyWindow() { return isLive() ? ::DestroyWindow(m_hWnd) : 0; }

// Looks only at the stored value, whereas isLive also asks the system whether the window still
// exists.
bool MWindow::hasHandle() const { return m_hWnd != nullptr && m_hWnd != INVALID_HANDLE_VALUE; }

bool MWindow::isLive() const { return m_hWnd != nullptr && ::IsWindow(m_hWnd); }

} // namespace Pelk
