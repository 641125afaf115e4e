#include "window/HidePopupWindows.h"

#include <windows.h>

#include <initializer_list>

namespace {

// Every window of the program is of the library's class.
constexpr const char* kWindowClass = "JorvClient";
constexpr WPARAM kCancelResult = 2;

// The first top-level window of that title that belongs to this process:
// another running copy (of another device name) keeps its popups.
HWND FindOwnPopup(const char* title) {
    const DWORD self = GetCurrentProcessId();
    HWND window = nullptr;
    while ((window = FindWindowExA(nullptr, window, kWindowClass, title))) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == self) return window;
    }
    return nullptr;
}

} // namespace

void HidePopupWindows() {
    struct Closed {
        const char* title;
        WPARAM result;
    };
    const Closed closed[] = {
        {"CloseWindowTipDlg", 0}, {"CustomKeyDlg", 0}, {"MessageBox", kCancelResult},
        {"WaitDlg", 0},           {"Menu Window", 0},
    };
    for (const Closed& popup : closed)
        if (HWND window = FindOwnPopup(popup.title)) PostMessageW(window, WM_CLOSE, popup.result, 0);
    for (const char* title : {"KeyboardTip Window", "ComboWnd"})
        if (HWND window = FindOwnPopup(title)) ShowWindow(window, SW_HIDE);
}
