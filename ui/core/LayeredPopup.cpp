/*
 * Routes window messages to overridable handlers and keeps the popup from taking activation.
 * OnWindowMessage calls the matching handler, drops its result and passes the message on to the
 * previous procedure; only the erase and the library's close request are answered at once.
 * OnCreate and OnSize give the window its borderless style and rounded shape. Subclasses do the
 * drawing and can lay the loaded skin down first with DrawBackground.
 */
#include "LayeredPopup.h"

#include <windowsx.h>

#include "MRender.h"
#include "Manager.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

// Caption and thick frame off; clip flags on.
constexpr DWORD kKeptStyle = 0xFF3BFFFF;
constexpr DWORD kAddedStyle = 0x06000008;
constexpr int kRoundCorner = 3;

} // namespace

LayeredPopup::LayeredPopup() = default;
LayeredPopup::~LayeredPopup() = default;

LRESULT LayeredPopup::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // A handler may end the window: what follows uses copies only.
    const HWND hwnd = m_hWnd;
    const WNDPROC previous = m_OldWndProc;
    // The signed macros matter: a point left of or above the client area comes out negative, not
    // near 65535. WM_SIZE reuses the same two words as width and height.
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const UINT flags = static_cast<UINT>(wParam);
    switch (message) {
    // Nonzero tells the system that the background is dealt with, so nothing is filled in before
    // the paint.
    case WM_ERASEBKGND: return 1;
    case PELK_WM_CLOSE_DIALOG: return OnUserCloseWindow(wParam, lParam);
    case WM_CREATE: OnCreate(reinterpret_cast<CREATESTRUCTW*>(lParam)); break;
    case WM_DESTROY: OnDestroy(); break;
    case WM_SIZE: OnSize(flags, point.x, point.y); break;
    // The handle of the other window in wParam is not passed on: overrides of both focus handlers
    // get null from here.
    case WM_SETFOCUS: OnSetFocus(nullptr); break;
    case WM_KILLFOCUS: OnKillFocus(nullptr); break;
    case WM_PAINT: OnPaint(); break;
    // OnClose cannot veto the close by its result, since WM_CLOSE still goes on to the previous
    // procedure.
    case WM_CLOSE: OnClose(); break;
    case WM_WINDOWPOSCHANGING:
        // Whatever shows or moves the popup, its creation visible included:
        // it never takes activation from the window it stands over.
        if (auto* position = reinterpret_cast<WINDOWPOS*>(lParam)) position->flags |= SWP_NOACTIVATE;
        // Called after the flag is set, so an override sees the final flags. The system reads the
        // structure back, so what an override changes in it counts too.
        OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    case WM_WINDOWPOSCHANGED: OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam)); break;
    case WM_NCACTIVATE: OnNcActivate(static_cast<int>(wParam)); break;
    // For WM_TIMER wParam is the timer's id, so flags is that id here.
    case WM_TIMER: OnTimer(flags); break;
    case WM_MOUSEMOVE: OnMouseMove(flags, point); break;
    case WM_LBUTTONDOWN: OnLButtonDown(flags, point); break;
    case WM_LBUTTONUP: OnLButtonUp(flags, point); break;
    case WM_LBUTTONDBLCLK: OnLButtonDblClk(flags, point); break;
    case WM_RBUTTONDOWN: OnRButtonDown(flags, point); break;
    case WM_RBUTTONUP: OnRButtonUp(flags, point); break;
    case WM_RBUTTONDBLCLK: OnRButtonDblClk(flags, point); break;
    case WM_MOUSEHOVER: OnMouseHover(flags, lParam); break;
    case WM_MOUSELEAVE: OnMouseLeave(flags, lParam); break;
    default: break;
    }
    return ::CallWindowProcW(previous, hwnd, message, wParam, lParam);
}

// The three showing commands listed become one that does not activate; SW_HIDE and the rest go
// through unchanged.
int LayeredPopup::ShowWindow(int show) {
    switch (show) {
    case SW_SHOW:
    case SW_SHOWNORMAL:
    case SW_RESTORE:
        show = SW_SHOWNOACTIVATE;
        break;
    default:
        break;
    }
    return MWindow::ShowWindow(show);
}

void LayeredPopup::OnDestroyMessage(HWND) { PostNcDestroy(); }

void LayeredPopup::Place(int x, int y, int width, int height) {
    if (::IsWindow(m_hWnd)) {
        ::SetWindowPos(m_hWnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// Posting lets the sender's call return before the close is handled, so the window is not torn
// down underneath it.
LRESULT LayeredPopup::OnUserCloseWindow(WPARAM wParam, LPARAM lParam) {
    PostMessageW(WM_CLOSE, wParam, lParam);
    return 1;
}

void LayeredPopup::CloseWindow() { PostMessageW(WM_CLOSE, 0, 0); }

int LayeredPopup::OnCreate(CREATESTRUCTW*) {
    // Changes the style by mask: 0x14CF0000 loses the bits 0x00C40000 to become 0x140B0000, then
    // gains the added ones for 0x160B0008. The extended style is replaced, not merged, so other
    // extended bits given at creation are lost; LayeredFrame adds WS_EX_LAYERED when it first
    // presents.
    const DWORD style = static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE));
    ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>((style & kKeptStyle) | kAddedStyle));
    ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
    return 1;
}

int LayeredPopup::OnSize(UINT, int, int) {
    // A minimised window's rectangle is not its real size, so the region is left alone until it is
    // restored. A corner of 0 gives a plain rectangle.
    if (!::IsIconic(m_hWnd)) SetupRegion(::IsZoomed(m_hWnd) ? 0 : kRoundCorner);
    InvalidateRect(static_cast<const RECT*>(nullptr), FALSE);
    return 1;
}

int LayeredPopup::OnMouseMove(UINT, CPoint) { return 0; }
int LayeredPopup::OnMouseLeave(UINT, LPARAM) { return 0; }
int LayeredPopup::OnMouseHover(UINT, LPARAM) { return 0; }
int LayeredPopup::OnMouseWheel(UINT, short, CPoint) { return 0; }
int LayeredPopup::OnLButtonDown(UINT, CPoint) { return 0; }
int LayeredPopup::OnLButtonUp(UINT, CPoint) { return 0; }
int LayeredPopup::OnLButtonDblClk(UINT, CPoint) { return 0; }
int LayeredPopup::OnRButtonDown(UINT, CPoint) { return 0; }
int LayeredPopup::OnRButtonUp(UINT, CPoint) { return 0; }
int LayeredPopup::OnRButtonDblClk(UINT, CPoint) { return 0; }
int LayeredPopup::OnKeyDown(UINT, UINT, UINT) { return 0; }
int LayeredPopup::OnNcHitTest(CPoint) { return 0; }
int LayeredPopup::OnGetMinMaxInfo(MINMAXINFO*) { return 0; }
int LayeredPopup::OnNcCalcSize(int, NCCALCSIZE_PARAMS*) { return 0; }
int LayeredPopup::OnNcActivate(int) { return 1; }
int LayeredPopup::OnSetFocus(MWindow*) { return 1; }
int LayeredPopup::OnKillFocus(MWindow*) { return 1; }
int LayeredPopup::OnWindowPosChanging(WINDOWPOS*) { return 0; }
int LayeredPopup::OnWindowPosChanged(WINDOWPOS*) { return 1; }
int LayeredPopup::OnPaint() { return 1; }
void LayeredPopup::OnTimer(UINT) {}
int LayeredPopup::OnNcPaint() { return 0; }
int LayeredPopup::OnClose() { return 1; }
int LayeredPopup::PostNcDestroy() { return 0; }
int LayeredPopup::OnDestroy() { return 0; }

// The file name is appended to the skin path as it is, so the separator must already be in one of
// the two.
int LayeredPopup::LoadBKImage(CString file) {
    return m_background.LoadFile(GetSkinPath() + file) ? 1 : 0;
}

int LayeredPopup::LoadBKImage(UINT resourceId, CString type) {
    return m_background.LoadResource(resourceId, type, Manager::m_hInstance) ? 1 : 0;
}

void LayeredPopup::SetBackMode(enumBackMode mode, int value) {
    m_backMode = mode;
    m_backValue = value;
}

// Must run again after each change of size, because a region keeps its old measure and would clip
// a grown window. For a 200 x 100 window the region is made from (0, 0) to (201, 101).
void LayeredPopup::SetupRegion(int corner) {
    RECT window{};
    if (!GetWindowRect(&window)) return;
    // The region's right and bottom edges are exclusive.
    HRGN region = ::CreateRoundRectRgn(0, 0, window.right - window.left + 1, window.bottom - window.top + 1,
                                       corner, corner);
    // Deleted only when the system refuses it: after a success the handle is no longer ours to
    // free.
    if (region && !::SetWindowRgn(m_hWnd, region, TRUE)) ::DeleteObject(region);
}

// Without a loaded skin this draws nothing, so a subclass that needs a backing must fill one
// itself, as LoadingWnd does.
void LayeredPopup::DrawBackground(Gdiplus::Graphics& graphics, const CRect& rect, int corner) {
    if (!m_background.IsGood()) return;
    MRender::DrawImageFrame(graphics, m_background.Get(), rect, 0, 0, m_background.Width(),
                            m_background.Height(), corner);
}

} // namespace Pelk
