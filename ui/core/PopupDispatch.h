#pragma once

#include <windows.h>
#include <windowsx.h>

#include "CPoint.h"
#include "CRect.h"
#include "PaintManager.h"
#include "PelkMessages.h"

namespace Pelk {

// The message dispatch of the library's control-carrying popups (the popup
// window base and the popup menu, which share the behaviour without sharing
// a base): the window's own handlers first, then always the paint manager,
// then the default procedure for what the paint manager leaves. The erase
// and the close request (0x442) are answered at once: the popup draws its
// whole client area itself, and a close request must not reach a control.
template <class Popup>
LRESULT DispatchPopupMessage(Popup& popup, PaintManager& paintManager, UINT message, WPARAM wParam,
                             LPARAM lParam, bool& answered) {
    answered = false;
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const UINT flags = static_cast<UINT>(wParam);
    switch (message) {
    case WM_ERASEBKGND:
        answered = true;
        return 1;
    case PELK_WM_CLOSE_DIALOG:
        answered = true;
        return popup.OnUserCloseWindow(wParam, lParam);
    case WM_CREATE:
        popup.OnCreate(reinterpret_cast<CREATESTRUCTW*>(lParam));
        break;
    case WM_DESTROY:
        popup.OnDestroy();
        break;
    case WM_SIZE:
        popup.OnSize(flags, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        break;
    case WM_PAINT:
        popup.OnPaint();
        break;
    case WM_CLOSE:
        popup.OnClose();
        break;
    case WM_WINDOWPOSCHANGING:
        popup.OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    case WM_WINDOWPOSCHANGED:
        popup.OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam));
        break;
    case WM_NCACTIVATE:
        popup.OnNcActivate(static_cast<int>(wParam));
        break;
    case WM_TIMER:
        popup.OnTimer(static_cast<UINT>(wParam));
        break;
    case WM_MOUSEMOVE:
        popup.OnMouseMove(flags, point);
        break;
    case WM_LBUTTONDOWN:
        popup.OnLButtonDown(flags, point);
        break;
    case WM_LBUTTONUP:
        popup.OnLButtonUp(flags, point);
        break;
    case WM_LBUTTONDBLCLK:
        popup.OnLButtonDblClk(flags, point);
        break;
    case WM_RBUTTONDOWN:
        popup.OnRButtonDown(flags, point);
        break;
    case WM_RBUTTONUP:
        popup.OnRButtonUp(flags, point);
        break;
    case WM_RBUTTONDBLCLK:
        popup.OnRButtonDblClk(flags, point);
        break;
    case WM_MOUSEHOVER:
        popup.OnMouseHover(wParam, lParam);
        break;
    case WM_MOUSELEAVE:
        popup.OnMouseLeave(wParam, lParam);
        break;
    default:
        break;
    }
    if (LRESULT result = paintManager.OnWindowMessage(message, wParam, lParam)) {
        answered = true;
        return result;
    }
    return 0;
}

// The popups' style fix-up at WM_CREATE: no caption or sizing border, the
// clipping bits and the class-specific bit the library's windows carry, and
// exactly the tool-window extended style (no taskbar button).
inline void FixPopupStyles(HWND hwnd) {
    if (!hwnd) return;
    const DWORD style = static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_STYLE));
    ::SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>((style & 0xFF3BFFFF) | 0x06000008));
    ::SetWindowLongW(hwnd, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
}

// The handlers the popups share (each popup's own handler forwards here, so
// either class may still be overridden one handler at a time).

// A close is always posted: the request mostly comes from inside a handler
// of one of the popup's own controls, which must return before they go.
template <class Popup>
void PostPopupClose(Popup& popup, WPARAM wParam, LPARAM lParam) {
    popup.PostMessageW(WM_CLOSE, wParam, lParam);
}

// The paint manager takes the window, a press on the background must not
// start moving the popup, and the controls are made for the client area.
template <class Popup>
void InitPopupWindow(Popup& popup, PaintManager& paintManager, HWND hwnd) {
    paintManager.Init(hwnd, &popup);
    paintManager.EnableWndDrag(0);
    CRect client;
    if (hwnd && ::IsWindow(hwnd)) ::GetClientRect(hwnd, &client);
    popup.InitUI(client);
}

// The controls are laid out again for the new client area, which is then
// drawn anew as a whole.
template <class Popup>
void ResizePopup(Popup& popup, HWND hwnd) {
    CRect client;
    const bool live = hwnd && ::IsWindow(hwnd);
    if (live) ::GetClientRect(hwnd, &client);
    popup.UISize(client);
    if (live) ::InvalidateRect(hwnd, nullptr, FALSE);
}

// A moved or resized popup refreshes its frame and passes the new place on
// as WM_MOVE and WM_SIZE. The frame refresh sends WM_WINDOWPOSCHANGED again,
// and so does every UpdateLayeredWindow of a layered popup's paint (whose
// repaint request would come back here): a place already handled is left
// alone, or the rounds would never end. inPosChanged and lastPlace are the
// popup's own state between calls.
template <class Popup>
void PopupPlaceChanged(Popup& popup, HWND hwnd, const WINDOWPOS& position, bool& inPosChanged, CRect& lastPlace) {
    const CRect place(position.x, position.y, position.x + position.cx, position.y + position.cy);
    if (inPosChanged || place == lastPlace) return;
    lastPlace = place;
    if (hwnd && ::IsWindow(hwnd)) {
        inPosChanged = true;
        ::SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOSENDCHANGING);
        inPosChanged = false;
    }
    popup.SendMessageW(WM_MOVE, 0, MAKELPARAM(position.x, position.y));
    popup.SendMessageW(WM_SIZE, 0, MAKELPARAM(position.cx, position.cy));
    popup.OnSize(0, position.cx, position.cy);
}

} // namespace Pelk
