/*
 * Turns window messages into calls of virtual handlers, then offers most of them to the embedded
 * paint manager and, if that answers zero, to the base window. WM_CREATE strips the system frame,
 * and OnInitDialog then binds the paint manager to the window and lets InitUI create the controls.
 * Closing with a result takes two posted messages, the library's own and then WM_CLOSE. The
 * methods for controls, background, tooltips and shadow mostly forward to the paint manager, while
 * m_clientRect keeps the last client area read for layout and message placement.
 */
#include "MDialog.h"

#include <windowsx.h>

#include "MAirBladder.h"
#include "MControl.h"
#include "PelkMessages.h"

namespace Pelk {
namespace {

// Every dialog draws its own frame: no system caption or sizing border, and
// the class-specific bit the library's windows carry.
constexpr DWORD kRemovedStyle = WS_CAPTION | WS_THICKFRAME;
constexpr DWORD kAddedStyle = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | 0x0008;
// The default message box: 200 pixels wide, from 60 to 2 pixels above the
// client bottom.
constexpr int kMessageHalfWidth = 100;
constexpr int kMessageLift = 60;
constexpr int kMessageGap = 2;

} // namespace

MDialog::MDialog() = default;

MDialog::~MDialog() = default;

// --- the dispatcher ----------------------------------------------------------

LRESULT MDialog::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Unpacked for every message but meaningful only for the mouse ones. The macros keep the sign,
    // so a captured mouse left of the client area gives a negative x.
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const UINT flags = static_cast<UINT>(wParam);
    // Results of the handlers called before a break are dropped, so an override cannot stop a
    // message by its return value. Only the cases that return directly keep it from the controls.
    switch (message) {
    case WM_NCCREATE:
        // The paint manager released its window data with the last window.
        if (m_windowReleased) return FALSE;
        break;
    case WM_ERASEBKGND:
        return 1;
    case PELK_WM_CLOSE_DIALOG:
        return OnUserCloseWindow(wParam, lParam);
    case WM_CREATE:
        OnCreate(reinterpret_cast<CREATESTRUCTW*>(lParam));
        break;
    case WM_DESTROY:
        OnDestroy();
        break;
    case WM_SIZE:
        OnSize(flags, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        break;
    // An override that calls BeginPaint validates the update region before the paint manager is
    // offered this same message.
    case WM_PAINT:
        OnPaint();
        break;
    case WM_CLOSE:
        OnClose();
        break;
    case WM_WINDOWPOSCHANGING:
        OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    case WM_WINDOWPOSCHANGED:
        OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    case WM_NCACTIVATE:
        OnNcActivate(static_cast<int>(wParam));
        break;
    case WM_TIMER:
        OnTimer(static_cast<UINT>(wParam));
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(flags, point);
        break;
    case WM_LBUTTONDOWN:
        OnLButtonDown(flags, point);
        break;
    case WM_LBUTTONUP:
        OnLButtonUp(flags, point);
        break;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk(flags, point);
        break;
    case WM_RBUTTONDOWN:
        OnRButtonDown(flags, point);
        break;
    case WM_RBUTTONUP:
        OnRButtonUp(flags, point);
        break;
    case WM_RBUTTONDBLCLK:
        OnRButtonDblClk(flags, point);
        break;
    case WM_MOUSEHOVER:
        OnMouseHover(wParam, lParam);
        break;
    case WM_MOUSELEAVE:
        OnMouseLeave(wParam, lParam);
        break;
    default:
        break;
    }
    // Handled or not, the controls see every message; a message they took
    // still reaches the default procedure.
    if (LRESULT result = m_paintManager.OnWindowMessage(message, wParam, lParam)) return result;
    // Reached only when the paint manager answered zero; a non-zero answer has already been
    // returned as the message's result.
    return MWindow::OnWindowMessage(message, wParam, lParam);
}

int MDialog::PreTranslateMessage(MSG* message) {
    return m_paintManager.PreTranslateMessage(message) ? 1 : 0;
}

int MDialog::OnInitDialog() {
    // Init comes before InitUI because controls are created through the paint manager, which must
    // know its window and this dialog by then.
    m_paintManager.Init(m_hWnd, this);
    if (m_hWnd && ::IsWindow(m_hWnd)) ::GetClientRect(m_hWnd, &m_clientRect);
    InitUI(m_clientRect);
    return 1;
}

void MDialog::OnDestroyMessage(HWND hwnd) {
    // The null test matters when the paint manager has no window either, as two nulls would
    // compare equal. Once the flag is set, WM_NCCREATE answers FALSE and creating another window
    // with this object fails.
    if (hwnd && hwnd == m_paintManager.GetPaintWnd()) {
        m_paintManager.DestroyData();
        m_windowReleased = true;
    }
    PostNcDestroy();
}

// --- handlers -----------------------------------------------------------------------

POINT MDialog::GetAirBladderPoint(MControl* control, UINT type) {
    POINT point{0, 0};
    if (!control) return point;
    const CRect rect = control->GetRect();
    point.x = rect.left;
    point.y = rect.bottom;
    // For a control spanning x 10 to 110, type 1 gives 10 + 100 / 2 = 60, type 2 gives 110 and any
    // other type keeps 10. The result is still in client coordinates until ClientToScreen.
    if (type == 1) point.x = rect.left + (rect.right - rect.left) / 2;
    if (type == 2) point.x = rect.right;
    ClientToScreen(&point);
    return point;
}

void MDialog::OnMinimize() { ShowWindow(SW_MINIMIZE); }

void MDialog::OnMaximize() {
    // Acts as a toggle: a maximised window is restored, any other is maximised.
    ShowWindow(m_hWnd && ::IsZoomed(m_hWnd) ? SW_RESTORE : SW_MAXIMIZE);
}

void MDialog::InitUI(CRect) {}
void MDialog::UISize(CRect) {}
LRESULT MDialog::OnMessage(UINT, UINT, WPARAM, LPARAM) { return 0; }

LRESULT MDialog::OnUserCloseWindow(WPARAM result, LPARAM lParam) {
    // The result travels on in WM_CLOSE's wParam. Posting lets the current handler return before
    // the close is processed.
    if (m_hWnd) PostMessageW(WM_CLOSE, result, lParam);
    return 1;
}

int MDialog::OnCreate(CREATESTRUCTW*) {
    // An override that does not call this base version keeps the caption and sizing border.
    const DWORD style = GetStyle();
    ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>((style & ~kRemovedStyle) | kAddedStyle));
    // The frame is recomputed now, so the client area is the whole window
    // before OnInitDialog reads it for InitUI, not after a first resize.
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 1;
}

int MDialog::OnSize(UINT, int, int) {
    const bool live = m_hWnd && ::IsWindow(m_hWnd);
    if (!live || !::IsIconic(m_hWnd)) SetupBackTranslucent();
    if (live) ::GetClientRect(m_hWnd, &m_clientRect);
    // A minimised window has an empty client area; skipping it spares UISize from laying out
    // controls in no space.
    if (m_clientRect.Width() > 1 && m_clientRect.Height() > 1) UISize(m_clientRect);
    if (live) ::InvalidateRect(m_hWnd, &m_clientRect, FALSE);
    return 0;
}

// These defaults do nothing, so an override has no need to call them.
int MDialog::OnMouseMove(UINT, CPoint) { return 0; }
int MDialog::OnMouseLeave(WPARAM, LPARAM) { return 0; }
int MDialog::OnMouseHover(WPARAM, LPARAM) { return 0; }
int MDialog::OnMouseWheel(UINT, short, CPoint) { return 0; }
int MDialog::OnLButtonDown(UINT, CPoint) { return 0; }
int MDialog::OnLButtonUp(UINT, CPoint) { return 0; }
int MDialog::OnLButtonDblClk(UINT, CPoint) { return 0; }
int MDialog::OnRButtonDown(UINT, CPoint) { return 0; }
int MDialog::OnRButtonUp(UINT, CPoint) { return 0; }
int MDialog::OnRButtonDblClk(UINT, CPoint) { return 0; }
int MDialog::OnKeyDown(UINT, UINT, UINT) { return 0; }
int MDialog::OnNcHitTest(CPoint) { return 0; }
int MDialog::OnGetMinMaxInfo(MINMAXINFO*) { return 0; }
int MDialog::OnNcCalcSize(int, NCCALCSIZE_PARAMS*) { return 0; }
int MDialog::OnNcActivate(int) { return 0; }
int MDialog::OnWindowPosChanging(WINDOWPOS*) { return 1; }
int MDialog::OnWindowPosChanged(WINDOWPOS*) { return 1; }
int MDialog::OnPaint() { return 0; }
void MDialog::OnTimer(UINT) {}
int MDialog::OnNcPaint() { return 0; }
int MDialog::OnClose() { return 1; }
int MDialog::OnDestroy() { return 0; }
int MDialog::PostNcDestroy() { return 0; }

// --- the controls' parent ---------------------------------------------------------------

const wchar_t* MDialog::GetClassNameW() const { return L"MDialog"; }

LRESULT MDialog::OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
    // Control notifications enter through the parent interface and reach the dialog's subclass
    // here; its result goes back to the sender.
    return OnMessage(id, code, wParam, lParam);
}

LRESULT MDialog::OnControlUpdate(CRect rect, int flag, MControl* control) {
    return m_paintManager.OnControlUpdate(rect, flag, control);
}

// --- controls ------------------------------------------------------------------------------

MControl* MDialog::CreateControl(const wchar_t* className, UINT id, CRect rect,
                                 const wchar_t* title, int visible, int enabled) {
    // The leading 1 is what sets this apart from CreateArea, which passes 0. The dialog names
    // itself as the parent.
    return m_paintManager.CreateControl(1, this, className, id, rect, title, visible, enabled);
}

MControl* MDialog::CreateArea(const wchar_t* className, UINT id, CRect rect,
                              const wchar_t* title, int visible, int enabled) {
    return m_paintManager.CreateControl(0, this, className, id, rect, title, visible, enabled);
}

MControl* MDialog::GetControl(UINT id) { return m_paintManager.GetControl(id); }

std::vector<MControl*>* MDialog::GetControls() { return m_paintManager.GetControls(); }

void MDialog::SetFocusControl(MControl* control) { m_paintManager.SetFocusControl(control); }

// --- ending the modal loop -------------------------------------------------------------------

void MDialog::PostResult(WPARAM result) {
    // DoYes, for example, posts IDYES here; OnUserCloseWindow receives it and posts WM_CLOSE with
    // the same value. Without a window the result is dropped.
    if (m_hWnd && m_hWnd != INVALID_HANDLE_VALUE) PostMessageW(PELK_WM_CLOSE_DIALOG, result, 0);
}

void MDialog::DoOK() { PostResult(IDOK); }
void MDialog::DoCancel() { PostResult(IDCANCEL); }
// Gives the same result as DoCancel, so the caller of the modal loop cannot tell the two apart.
void MDialog::DoClose() { PostResult(IDCANCEL); }
void MDialog::DoYes() { PostResult(IDYES); }
void MDialog::DoNo() { PostResult(IDNO); }

// --- timers ------------------------------------------------------------------------------------

void MDialog::SetMTimer(UINT ms) { m_paintManager.SetMTimer(ms); }

void MDialog::KillMTimer(UINT id) { m_paintManager.KillMTimer(id); }

// --- look of the window ----------------------------------------------------------------------

int MDialog::LoadBKImage(CString file) { return m_paintManager.LoadBKImage(file); }

int MDialog::LoadBKImage(UINT resourceId, CString type) {
    return m_paintManager.LoadBKImage(resourceId, type);
}

void MDialog::SetBackMode(enumBackMode mode, int value) { m_paintManager.SetBackMode(mode, value); }

void MDialog::SetScrollResID(UINT verticalId, UINT horizontalId) {
    m_paintManager.SetScrollResID(verticalId, horizontalId);
}

void MDialog::SetLayeredWindow(int layered) { m_paintManager.SetLayeredWindow(layered); }

void MDialog::EnableWndDrag(int drag) { m_paintManager.EnableWndDrag(drag); }

void MDialog::SetupBackTranslucent() {
    if (!m_hWnd || !::IsWindow(m_hWnd)) return;
    // Alpha wins over the colour key: with alpha 128 the key is not applied. The defaults, 255 and
    // white, mean "off", so white cannot serve as a key. Keep alpha within 0 to 255, since the
    // cast to BYTE would turn 256 into 0.
    if (m_alpha != 255) {
        ModifyExStyle(0, WS_EX_LAYERED, 0);
        ::SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(m_alpha), LWA_ALPHA);
    } else if (m_colorKey != 0xFFFFFF) {
        ModifyExStyle(0, WS_EX_LAYERED, 0);
        ::SetLayeredWindowAttributes(m_hWnd, m_colorKey, 255, LWA_COLORKEY);
    }
}

void MDialog::SetupRegion(int) {}

// --- messages, progress and tooltips ------------------------------------------------------

void MDialog::SetMessage(CString text, CRect rect, MsgLevel level) {
    if (rect.IsRectEmpty()) {
        if (m_hWnd && ::IsWindow(m_hWnd)) ::GetClientRect(m_hWnd, &m_clientRect);
        // In an 800 by 600 client area the middle is 400, so the box runs from x 300 to 500 and y
        // 540 to 598 before the offset. A rect supplied by the caller is used as it is, without
        // the offset.
        const int middle = m_clientRect.Width() / 2;
        rect.SetRect(middle - kMessageHalfWidth, m_clientRect.bottom - kMessageLift, middle + kMessageHalfWidth,
                     m_clientRect.bottom - kMessageGap);
        rect.OffsetRect(0, m_messageOffset);
    }
    m_paintManager.SetMessage(text, rect, level);
}

void MDialog::SetProgress(int percent, CString text, CRect rect) {
    m_paintManager.SetProgress(percent, text, rect);
}

void MDialog::SetTooltip(CString text, CRect rect) { m_paintManager.SetTooltip(text, rect); }

void MDialog::ClearTooltip() { m_paintManager.ClearTooltip(); }

int MDialog::SetAirBladderMsg(const wchar_t* text, POINT point, AIRBLADDER_TYPE type) {
    // Also catches the (0, 0) that GetAirBladderPoint returns for a null control.
    if (point.x == 0 || point.y == 0) return 0;
    m_paintManager.SetAirBladderMsg(text, point, type, AIRBLADDER_MODE_BELOW);
    // The text is set before the balloon is shown. The result is 1 even when there is no balloon
    // to show.
    if (MAirBladder* balloon = m_paintManager.GetAirBladder()) balloon->ShowWindow(SW_SHOW);
    return 1;
}

// --- the drop shadow ---------------------------------------------------------------------------

void MDialog::CreateShadow(int show, bool flag) { m_paintManager.CreateShadow(show, flag); }
// SetSize and SetPosition here concern the shadow, not the dialog window.
int MDialog::SetSize(int size) { return m_paintManager.SetSize(size); }
int MDialog::SetSharpness(UINT sharpness) { return m_paintManager.SetSharpness(sharpness); }
int MDialog::SetDarkness(UINT darkness) { return m_paintManager.SetDarkness(darkness); }
int MDialog::SetPosition(int x, int y) { return m_paintManager.SetPosition(x, y); }
int MDialog::SetShadowColor(COLORREF colour) { return m_paintManager.SetShadowColor(colour); }

void MDialog::SetShadowImage(const wchar_t* file, CRect corners) {
    m_paintManager.SetShadowImage(file, corners);
}

// A literal 0 as the first argument matches this overload and the file one equally well and does
// not compile; pass a typed UINT.
void MDialog::SetShadowImage(UINT resourceId, CRect corners) {
    m_paintManager.SetShadowImage(resourceId, corners);
}

void MDialog::SetShadowShow(int show) { m_paintManager.SetShadowShow(show); }

} // namespace Pelk
