// The paint manager's message dispatch and the routing of mouse, wheel and
// key input to its top-level controls, with hover, capture and focus.
#include <windows.h>
#include <commctrl.h>
#include <windowsx.h>

#include "ControlListWalk.h"
#include "MControl.h"
#include "PaintManager.h"
#include "PelkMessages.h"
#include "UiThreadDispatch.h"

namespace Pelk {
namespace {

// Milliseconds of rest before the system reports a hover; TrackMouseEvent takes it along with the
// request for WM_MOUSELEAVE.
constexpr DWORD kHoverTime = 400;
// Given to a control as the pointer position when the pointer is gone or a press is called off, so
// that the control finds the point outside itself.
const CPoint kOutside(-1, -1);

// The high bit of GetKeyState is the down state, the low bit the toggle. The state is the one that
// belongs to the message being handled, not the key's state at this instant.
bool KeyIsDown(int vk) { return (::GetKeyState(vk) & 0x8000) != 0; }

// Whether control is root or lies in root's tree of children.
bool LiesWithin(MControl* control, MControl* root) {
    // Climbs from control towards the top and ends without a match at the first parent that is no
    // MControl, where the cast gives null. A null control or root gives false, and a control lies
    // within itself.
    for (MControl* at = control; at && root; at = dynamic_cast<MControl*>(at->GetParantObject())) {
        if (at == root) return true;
    }
    return false;
}

// A press that reaches the control holding the focus, or the container it
// sits in, keeps the focus where it is: the container's routing hands it to
// the child pressed, and a child pressed again must not lose it on the way
// (a list's editor would close under the press that keeps it open).
bool PressKeepsFocus(MControl* focus, MControl* hover, UINT flags, CPoint point) {
    // Apart from the focus test, these are the conditions under which OnLButtonDown and
    // OnRButtonDown hand the press to the hover control. Focus is therefore kept only for a press
    // that the hover control is in a position to receive.
    return focus && hover && hover->IsVisible() && hover->GetRresponse() && hover->PtInRect(point) &&
           hover->OnCheckMouseResponse(flags, point) && LiesWithin(focus, hover);
}

} // namespace

LRESULT PaintManager::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    // Controls removed while this runs are deleted when the thread's
    // outermost dispatch has returned: one of them may be the control whose
    // handler removed it, or the owner of the window dispatching now.
    UiThreadDispatch::Enter();
    const LRESULT result = Dispatch(message, wParam, lParam);
    if (UiThreadDispatch::Leave()) {
        DeleteRetired();
        UiThreadDispatch::RunDeferred();
    }
    return result;
}

LRESULT PaintManager::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    // Answered ahead of the control walk, so no control gets to see or take it.
    if (message == ReapMessage()) return 1;
    HideAirBladderAsFocusMoves(message, wParam);
    // The registration holds references to this manager, which goes with
    // the window: it must not outlive the window, whoever takes the message.
    if (message == WM_DESTROY) RevokeDropTarget();
    // Also handled before the walk: the message is just a wake-up call, and the notifications
    // themselves wait in the queue that DeliverPostedNotifies empties.
    if (message == PostedNotifyMessage()) {
        DeliverPostedNotifies();
        return 1;
    }
    // A control that takes the message takes it from this manager; the
    // window's default processing still sees it.
    const bool taken = WalkControlList(m_controls, m_controlLock, [&](MControl* control) {
        return control->OnWindowMessage(message, wParam, lParam) != 0;
    });
    if (taken) return 0;
    // The macros keep the sign. During a capture the pointer may be 5 pixels left of the window,
    // which arrives as 0xFFFB and must become -5, not 65531. For WM_MOUSEWHEEL the point is in
    // screen coordinates; OnMouseWheel converts it.
    const CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const UINT flags = static_cast<UINT>(wParam);
    switch (message) {
    case WM_CREATE:
    case WM_DESTROY:
    case WM_SIZE:
    case WM_CHAR:
    case WM_MOUSEHOVER:
        return 1;
    case WM_PAINT:
        return OnPaint() ? 1 : 0;
    case WM_GETMINMAXINFO:
        return OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
    case WM_NCDESTROY:
        DestroyData();
        return 1;
    case WM_NCACTIVATE:
        return OnNcActivate(static_cast<int>(wParam));
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        return OnKeyDown(static_cast<UINT>(wParam), lParam);
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return OnKeyUp(static_cast<UINT>(wParam), lParam);
    // Reflects the message to the child window that caused it, at a shifted number, and returns
    // the child's answer, which for the colour messages is the background brush. Menu and
    // accelerator commands carry no window in lParam and give 0.
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        return lParam ? ::SendMessageW(reinterpret_cast<HWND>(lParam), message + PELK_WM_REFLECT_OFFSET,
                                       wParam, lParam)
                      : 0;
    case WM_TIMER:
        OnTimer(static_cast<UINT>(wParam));
        return 0;
    case WM_MOUSEMOVE:
        return OnMouseMove(flags, point);
    case WM_LBUTTONDOWN:
        return OnLButtonDown(flags, point);
    case WM_LBUTTONUP:
        return OnLButtonUp(flags, point);
    case WM_LBUTTONDBLCLK:
        return OnLButtonDblClk(flags, point);
    case WM_RBUTTONDOWN:
        return OnRButtonDown(flags, point);
    case WM_RBUTTONUP:
        return OnRButtonUp(flags, point);
    case WM_RBUTTONDBLCLK:
        return OnRButtonDblClk(flags, point);
    case WM_MOUSEWHEEL:
        // The high word is a signed distance: a notch towards the user arrives as 0xFF88 and has
        // to be read as -120.
        return OnMouseWheel(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), point);
    case WM_MOUSELEAVE:
        return OnMouseLeave(flags, lParam);
    default:
        return 0;
    }
}

// A move is tried in order as the start of a drag, as a move inside the current hover control, and
// last as a search for a new hover control among all top-level controls.
int PaintManager::OnMouseMove(UINT flags, CPoint point) {
    // Leave tracking is a single-shot request that ends when WM_MOUSELEAVE is posted. OnMouseLeave
    // clears the flag, so the next move asks again.
    if (!m_mouseTracking && HasWindow()) {
        TRACKMOUSEEVENT track{sizeof(track), TME_HOVER | TME_LEAVE, m_paintWnd, kHoverTime};
        m_mouseTracking = ::TrackMouseEvent(&track) ? 1 : 0;
    }
    // m_lastMouse holds the point of the press that armed the drag, so the distance is measured
    // from there and not from the previous move. The button test stops a drag whose release went
    // unseen.
    if (m_dragArmed && (flags & MK_LBUTTON) && PastDragDistance(point)) {
        m_lastMouse = point;
        if (m_dragBitmap) {
            RunControlDrag();
            return 1;
        }
        // A control without a picture has nothing to carry.
        m_dragArmed = 0;
    }
    // While the pointer stays inside the hover control, that control alone gets the move and the
    // list is not walked.
    if (m_hoverControl) {
        if (m_hoverControl->PtInRect(point) && m_hoverControl->OnCheckMouseResponse(flags, point) &&
            m_mouseTracking) {
            m_hoverControl->OnMouseMove(flags, point);
            return 1;
        }
        ClearTooltip();
    }
    // With the left button down the pressed control remains the hover control even when the
    // pointer is off it. OnLButtonUp relies on this to deliver the release to the control that got
    // the press.
    if (m_leftPressed) return 1;
    // Without tracking no WM_MOUSELEAVE would come to end a hover, so none is begun.
    if (!m_mouseTracking) {
        m_hoverControl = nullptr;
        return 1;
    }
    MControl* hover = nullptr;
    // Controls get the move whether or not the pointer is over them, which lets the one just left
    // see that the point is now outside. Where controls overlap, the last one visited that
    // contains the point and responds becomes the hover control.
    WalkControlList(m_controls, m_controlLock, [&](MControl* control) {
        control->OnMouseMove(flags, point);
        if (control->PtInRect(point) && control->GetRresponse()) hover = control;
        return false;
    });
    // A handler may have removed the control the pointer is over.
    m_hoverControl = hover && !IsRetired(hover) ? hover : nullptr;
    return 1;
}

int PaintManager::OnMouseLeave(UINT, LPARAM) {
    ClearTooltip();
    m_mouseTracking = 0;
    // The pressed control is kept for its release, which can still arrive through the capture.
    if (m_leftPressed) return 1;
    if (MControl* hover = m_hoverControl) {
        // Cleared before the call, so that a handler that comes back into this manager finds no
        // hover control.
        m_hoverControl = nullptr;
        hover->OnMouseMove(0, kOutside);
    }
    return 1;
}

// Takes the focus from a control other than the one under the pointer. The member is cleared
// first, so code run by SetControlFocus already finds the focus gone.
void PaintManager::DropFocusOnPress() {
    if (m_focusControl && m_focusControl != m_hoverControl) {
        MControl* focus = m_focusControl;
        m_focusControl = nullptr;
        focus->SetControlFocus(0);
    }
}

int PaintManager::OnLButtonDown(UINT flags, CPoint point) {
    // Must be decided before DropFocusOnPress, which clears the m_focusControl it looks at.
    const bool keepFocus = PressKeepsFocus(m_focusControl, m_hoverControl, flags, point);
    if (!keepFocus) DropFocusOnPress();
    // Read after the focus was dropped, since the handler that lost the focus may have changed the
    // hover control.
    MControl* hover = m_hoverControl;
    if (hover && hover->IsVisible() && hover->GetRresponse() && hover->PtInRect(point) &&
        hover->OnCheckMouseResponse(flags, point)) {
        // Arms the drag and takes the control's picture now; OnMouseMove starts the drag once the
        // pointer has gone far enough. The manager owns one picture at a time, so that of the
        // previous press is deleted first.
        if (hover->IsDragDrop() && hover->IsEnabled()) {
            m_dragArmed = 1;
            m_lastMouse = point;
            if (m_dragBitmap) ::DeleteObject(m_dragBitmap);
            m_dragBitmap = hover->GetControlDropBitmap();
        }
        // Set ahead of the handler: if the handler runs a message loop that sees the release,
        // RouteButtonRelease clears the flag, and setting it afterwards would leave the button
        // down for good.
        m_leftPressed = 1;
        if (!keepFocus) m_focusControl = hover;
        const int handled = hover->OnLButtonDown(flags, point);
        // Reads m_hoverControl afresh because the handler may have removed the control or cleared
        // the hover. When the capture is taken here the press ends here, whatever the handler
        // returned.
        if (!m_captured &&
            (!m_hoverControl || m_hoverControl->OnCheckMouseResponse(flags, point))) {
            SetCapture();
            m_captured = 1;
            return 1;
        }
        if (handled) return 1;
    }
    // Reached when no control could receive the press, or when one left it unhandled and no
    // capture was taken above. The press is then passed off as one on the caption, so the system
    // moves the window; its move loop needs the mouse, hence the release of the capture first.
    if (m_windowDrag && HasWindow()) {
        ::ReleaseCapture();
        ::SendMessageW(m_paintWnd, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
    }
    return 1;
}

// Ends the capture before the control hears of the release, so its handler may open a window or
// take the capture itself. A right release leaves the left button's press and an armed drag
// untouched.
int PaintManager::RouteButtonRelease(UINT flags, CPoint point, bool left) {
    if (m_captured) {
        ::ReleaseCapture();
        m_captured = 0;
    }
    if (left) {
        m_leftPressed = 0;
        m_dragArmed = 0;
    }
    return DeliverToHover(flags, point, left ? &MControl::OnLButtonUp : &MControl::OnRButtonUp);
}

int PaintManager::RouteDoubleClick(UINT flags, CPoint point, bool left) {
    return DeliverToHover(flags, point, left ? &MControl::OnLButtonDblClk : &MControl::OnRButtonDblClk);
}

// Releases and double clicks go to the control under the last press or move;
// it stops being the hover control when the point has left it.
int PaintManager::DeliverToHover(UINT flags, CPoint point, int (MControl::*handler)(UINT, CPoint)) {
    MControl* hover = m_hoverControl;
    if (!hover) return 1;
    // A control hidden or made unresponsive since the press gets no call and stops being the hover
    // control.
    if (!hover->IsVisible() || !hover->GetRresponse()) {
        m_hoverControl = nullptr;
        return 1;
    }
    // Copied before the call because the handler may move or remove the control. Afterwards only
    // this copy and the pointer's value are used, without touching the control again.
    const CRect before = hover->GetRect();
    (hover->*handler)(flags, point);
    if (!before.PtInRect(point) && m_hoverControl == hover) m_hoverControl = nullptr;
    return 1;
}

int PaintManager::OnLButtonUp(UINT flags, CPoint point) { return RouteButtonRelease(flags, point, true); }
int PaintManager::OnRButtonUp(UINT flags, CPoint point) { return RouteButtonRelease(flags, point, false); }
int PaintManager::OnLButtonDblClk(UINT flags, CPoint point) { return RouteDoubleClick(flags, point, true); }
int PaintManager::OnRButtonDblClk(UINT flags, CPoint point) { return RouteDoubleClick(flags, point, false); }

// Follows the left press in focus and capture, but arms no drag, marks no button as pressed and
// does not move the window.
int PaintManager::OnRButtonDown(UINT flags, CPoint point) {
    const bool keepFocus = PressKeepsFocus(m_focusControl, m_hoverControl, flags, point);
    if (!keepFocus) DropFocusOnPress();
    MControl* hover = m_hoverControl;
    if (hover && hover->IsVisible() && hover->GetRresponse() && hover->PtInRect(point) &&
        hover->OnCheckMouseResponse(flags, point)) {
        if (!keepFocus) m_focusControl = hover;
        hover->OnRButtonDown(flags, point);
        if (!m_captured &&
            (!m_hoverControl || m_hoverControl->OnCheckMouseResponse(flags, point))) {
            SetCapture();
            m_captured = 1;
        }
    }
    return 1;
}

int PaintManager::OnMouseWheel(UINT, short delta, CPoint screenPoint) {
    CPoint point = screenPoint;
    if (HasWindow()) ::ScreenToClient(m_paintWnd, &point);
    // One notch is 120, and the division drops the remainder: 240 gives 2 steps, -120 gives -1,
    // and 60 gives 0, which is reported as not taken.
    const int steps = delta / 120;
    if (steps == 0) return 0;
    // 1 stands for a turn towards the user, 0 for one away from it; zero steps have already
    // returned.
    const UINT direction = steps <= 0 ? 1 : 0;
    int taken = 0;
    // Each notch is offered anew, first to the hover control and, if that declines, to the list.
    // The hover control is read again each time since a scroll handler may change it.
    for (int step = 0; step < (steps < 0 ? -steps : steps); ++step) {
        if (m_hoverControl && m_hoverControl->OnScroll(1, direction, point)) {
            taken = 1;
            continue;
        }
        if (WalkControlList(m_controls, m_controlLock, [&](MControl* control) {
                return control->OnScroll(1, direction, point) != 0;
            })) {
            taken = 1;
        }
    }
    return taken;
}

// The values are the virtual key codes of Alt, Control and Shift, not separate flags: each
// contains 0x10. Compare the whole result, as PreTranslateMessage does, rather than testing a bit.
UINT PaintManager::KeyModifiers() {
    UINT modifiers = 0;
    if (KeyIsDown(VK_MENU)) modifiers |= 0x12;
    if (KeyIsDown(VK_CONTROL)) modifiers |= 0x11;
    if (KeyIsDown(VK_SHIFT)) modifiers |= 0x10;
    return modifiers;
}

int PaintManager::OnKeyDown(UINT vk, LPARAM) {
    const UINT modifiers = KeyModifiers();
    // The control under the pointer is asked before the others. The key counts as handled even if
    // nobody takes it.
    if (m_hoverControl && m_hoverControl->OnKeyDown(vk, 1, modifiers)) return 1;
    WalkControlList(m_controls, m_controlLock, [&](MControl* control) {
        return control->OnKeyDown(vk, 1, modifiers) != 0;
    });
    return 1;
}

int PaintManager::OnKeyUp(UINT, LPARAM) { return 0; }

int PaintManager::OnCreate(CREATESTRUCTW*) { return 1; }
int PaintManager::OnSize(UINT, int, int) { return 1; }
int PaintManager::OnMouseHover(UINT, LPARAM) { return 1; }
int PaintManager::OnNcHitTest(CPoint) { return 1; }
int PaintManager::OnNcCalcSize(int, NCCALCSIZE_PARAMS*) { return 1; }
int PaintManager::OnWindowPosChanging(WINDOWPOS*) { return 1; }
int PaintManager::OnNcPaint() { return 1; }
int PaintManager::OnDestroy() { return 1; }

int PaintManager::OnWindowPosChanged(WINDOWPOS* position) {
    if (!position || !HasWindow()) return 1;
    ::SetWindowPos(m_paintWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_FRAMECHANGED | SWP_NOSENDCHANGING);
    ::SendMessageW(m_paintWnd, WM_MOVE, 0, MAKELPARAM(position->x, position->y));
    ::SendMessageW(m_paintWnd, WM_SIZE, 0, MAKELPARAM(position->cx, position->cy));
    return 1;
}

// A window that becomes inactive forgets its pointer state. A pressed control gets its release at
// a point outside itself, a merely hovered one gets a move there; the hover member is cleared
// before either call.
int PaintManager::OnNcActivate(int active) {
    if (!active) {
        m_mouseTracking = 0;
        m_captured = 0;
        MControl* hover = m_hoverControl;
        m_hoverControl = nullptr;
        if (m_leftPressed) {
            m_leftPressed = 0;
            if (hover) hover->OnLButtonUp(0, kOutside);
        } else if (hover) {
            hover->OnMouseMove(0, kOutside);
        }
    }
    if (HasWindow()) {
        ::InvalidateRect(m_paintWnd, nullptr, m_layered ? TRUE : FALSE);
    }
    return 1;
}

// Null takes the focus away. The member already names the new control when the old one is told of
// its loss, and the early return spares a control a repeated call.
void PaintManager::SetFocusControl(MControl* control) {
    if (control == m_focusControl) return;
    MControl* old = m_focusControl;
    m_focusControl = control;
    if (old) old->SetControlFocus(0);
    if (control) control->SetControlFocus(1);
}

// Finds the next tab stop in list order, or in reverse, wrapping at the end. With A, B, C and the
// focus on C, a forward search meets C last and the second pass returns A. Backward, step 0 is the
// last index, so from B the search goes C, B, A and returns A.
MControl* PaintManager::FindFocusable(bool forward) {
    CriticalSection::Guard guard(m_controlLock);
    auto qualifies = [](MControl* control) {
        return control && control->IsVisible() && control->IsEnabled() && control->IsTabStop();
    };
    const int count = static_cast<int>(m_controls.size());
    auto at = [&](int step) { return m_controls[forward ? step : count - 1 - step]; };
    bool metFocus = false;
    for (int step = 0; step < count; ++step) {
        MControl* control = at(step);
        // Tested before the focus is matched, so the focus control is not its own successor in
        // this pass.
        if (metFocus && qualifies(control)) return control;
        if (control == m_focusControl) metFocus = true;
    }
    // A focus control that is not in the top-level list, such as a container's child, offers no
    // place to continue from. With no focus at all the search starts at the first control.
    if (!metFocus && m_focusControl) return nullptr;
    // May come back to the focus control when it is the sole tab stop; PreTranslateMessage then
    // sees no change and lets the key through.
    for (int step = 0; step < count; ++step) {
        if (qualifies(at(step))) return at(step);
    }
    return nullptr;
}

MControl* PaintManager::GetNextFocusableControl() { return FindFocusable(true); }

MControl* PaintManager::GetPrevFocusableControl() { return FindFocusable(false); }

int PaintManager::PreTranslateMessage(MSG* message) {
    if (!message) return 0;
    if ((message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN) &&
        message->wParam == VK_TAB) {
        const UINT modifiers = KeyModifiers();
        MControl* found = nullptr;
        bool search = true;
        // Tab alone goes forward and Shift+Tab backward. Other combinations, Alt+Tab among them,
        // are left to their normal handling.
        if (modifiers == 0) {
            found = GetNextFocusableControl();
        } else if (modifiers == 0x10) {
            found = GetPrevFocusableControl();
        } else {
            search = false;
        }
        if (search && found != m_focusControl) {
            SetFocusControl(found);
            return 1;
        }
    }
    switch (message->message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
        // A tooltip window learns of mouse messages meant for another window only if they are
        // relayed. The message is not consumed: 0 is returned and it goes on to its own window.
        if (m_tooltipWnd && ::IsWindow(m_tooltipWnd)) {
            ::SendMessageW(m_tooltipWnd, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(message));
        }
        break;
    default:
        break;
    }
    return 0;
}

} // namespace Pelk
