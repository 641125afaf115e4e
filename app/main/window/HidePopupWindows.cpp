#include "window/HidePopupWindows.h"

#include <windows.h>

#include <initializer_list>

namespace {
// Every window of the program is of the library's class.
constexpr const char* kWindowClass = "JorvClient";
constexpr WPARAM kCancelResult = 2;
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
        if (HWND window = FindWindowA(kWindowClass, popup.title)) PostMessageW(window, WM_CLOSE, popup.result, 0);
    for (const char* title : {"KeyboardTip Window", "ComboWnd"})
        if (HWND window = FindWindowA(kWindowClass, title)) ShowWindow(window, SW_HIDE);
}
