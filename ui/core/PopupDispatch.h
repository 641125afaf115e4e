#pragma once

#include <windows.h>
#include <windowsx.h>

#include "CPoint.h"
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

} // namespace Pelk
