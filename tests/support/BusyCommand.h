#pragma once

#include <windows.h>

#include "window/KeyboardDlg.h"

// Runs window->RunBusyCommand(command) on this (the UI) thread; when its busy
// dialog is still up after timeoutMs, closes it from outside so the test
// fails instead of hanging. The dialog's result: 1 when the worker closed
// it, kBusyDialogTimedOut when the watchdog had to.
constexpr UINT kBusyDialogTimedOut = 0xDEAD;
UINT RunBusyCommandWithin(KeyboardDlg* window, int command, DWORD timeoutMs = 30000);
// The same for a dialog of the caller's making.
class WaitDlg;
UINT ShowBusyDialogWithin(WaitDlg* dialog, HWND parent, DWORD timeoutMs = 30000);
