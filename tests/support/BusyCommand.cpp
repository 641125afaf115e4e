/*
 * Runs a blocking call on the calling thread beside a watchdog thread that waits on an event.
 * Guarded sets the event once the call returns; each timeout before that posts WM_CLOSE to the
 * matching windows and waits again.
 */
#include "BusyCommand.h"

#include <functional>
#include <thread>

#include "dialogs/WaitDlg.h"

namespace {

BOOL CALLBACK CloseBusyDialogs(HWND window, LPARAM) {
    wchar_t title[32] = {};
    GetWindowTextW(window, title, 32);
    if (lstrcmpW(title, L"WaitDlg") == 0) PostMessageW(window, WM_CLOSE, kBusyDialogTimedOut, 0);
    return TRUE;
}

UINT Guarded(const std::function<UINT()>& show, DWORD timeoutMs) {
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Taken here because inside the lambda it would name the watchdog's own thread.
    const DWORD uiThread = GetCurrentThreadId();
    std::thread watchdog([=] {
        while (WaitForSingleObject(done, timeoutMs) == WAIT_TIMEOUT) EnumThreadWindows(uiThread, CloseBusyDialogs, 0);
    });
    const UINT result = show();
    SetEvent(done);
    // The watchdog waits on this handle, so it must finish before CloseHandle.
    watchdog.join();
    CloseHandle(done);
    return result;
}

} // namespace

UINT RunBusyCommandWithin(KeyboardDlg* window, int command, DWORD timeoutMs) {
    return Guarded([&] { return window->RunBusyCommand(command); }, timeoutMs);
}

UINT ShowBusyDialogWithin(WaitDlg* dialog, HWND parent, DWORD timeoutMs) {
    return Guarded([&] { return dialog->ShowCentered(parent); }, timeoutMs);
}
