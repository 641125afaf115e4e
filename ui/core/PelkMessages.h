#pragma once

#include <windows.h>

namespace Pelk {

// The notification codes a control reports through its parent's
// OnBaseMessage (control id, code, wParam, lParam).
enum NotifyCode : UINT {
    NOTIFY_PRESSED = 1,         // pressed or selected
    NOTIFY_CLICKED = 2,         // clicked, released or an item chosen
    NOTIFY_DOUBLE_CLICKED = 3,
    NOTIFY_RBUTTON_UP = 5,
    NOTIFY_TOGGLED = 7,         // toggled from the keyboard, or a menu item pressed
    NOTIFY_SCROLLED = 8,        // the scroll position changed
    NOTIFY_TAB = 9,             // tab pressed, or an edit's icon pressed
    NOTIFY_DROPDOWN_CLOSED = 22, // the drop-down window of a combo box was destroyed
    NOTIFY_SELECTION_ENDED = 24, // a rubber-band selection on the keyboard picture ended
    NOTIFY_TEXT_CHANGED = 26,   // an edit's text changed
    NOTIFY_COLOR_CHANGED = 27,
    NOTIFY_SPIN_CHANGED = 28,   // a spin box's value changed
    NOTIFY_EDIT_CLOSED = 29,
    NOTIFY_EDIT_OPENED = 30,
    NOTIFY_ICON_RELEASED = 31,  // an edit's icon released
};

// The lParam with which a combo box's drop-down list reports a picked row
// (NOTIFY_CLICKED, wParam the row).
constexpr LPARAM NOTIFY_FROM_DROPDOWN_LIST = 19;

// A dialog's close request, posted by DoOK, DoCancel, DoYes, DoNo and
// DoClose: wParam becomes the result of ShowModal.
constexpr UINT PELK_WM_CLOSE_DIALOG = 0x442;

// WM_COMMAND, WM_CTLCOLOREDIT and WM_CTLCOLORSTATIC of a native child window
// are reflected back to that child as the message plus this offset.
constexpr UINT PELK_WM_REFLECT_OFFSET = 0x2000;
constexpr UINT PELK_WM_REFLECTED_COMMAND = WM_COMMAND + PELK_WM_REFLECT_OFFSET;
constexpr UINT PELK_WM_REFLECTED_CTLCOLOREDIT = WM_CTLCOLOREDIT + PELK_WM_REFLECT_OFFSET;
constexpr UINT PELK_WM_REFLECTED_CTLCOLORSTATIC = WM_CTLCOLORSTATIC + PELK_WM_REFLECT_OFFSET;

// Win32 timers the paint manager runs on its window for itself; control
// timers never get these ids.
constexpr UINT PELK_TIMER_CARET = 6553;           // caret blink
constexpr UINT PELK_TIMER_MESSAGE_SHOWN = 66;     // end of an overlay message's display time
constexpr UINT PELK_TIMER_OVERLAY_FADE = 88;      // fade-out of the overlay
constexpr UINT PELK_TIMER_PROGRESS_ADVANCE = 99;  // advance of the shown progress

} // namespace Pelk
