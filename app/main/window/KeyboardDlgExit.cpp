// The exit: the close button's, the tray menu's and the outside request's.
#include "window/KeyboardDlg.h"

#include "Padsim.h"

namespace {
constexpr DWORD kLightThreadBoundMs = 1000;
}

LRESULT KeyboardDlg::OnExitRequest(LPARAM code) {
    if (code == kExitRequestCode) ExitProgram();
    return 0;
}

void KeyboardDlg::ExitProgram() {
    if (!RunExitSteps()) return;
    EndProcess(0);
}

bool KeyboardDlg::RunExitSteps() {
    if (exiting.exchange(true)) return false;
    // Nothing may press a key once the device is reset: the worker (and a
    // macro it plays) and the filter monitor end first. A worker that does
    // not end in time is left; the process ends soon after. On the worker
    // itself there is nothing to wait for: it is here.
    if (IsWorkerThread())
        StopAndWait(0);
    else
        StopAndWait(kWorkerStopBoundMs);
    filter.Stop();
    Padsim::Instance()->ResetAllReports();
    if (filter.Device().IsOpen()) filter.ClearRemapTable();
    keyHook.Uninstall();
    RemoveTrayIcon(trayIcon);
    // The light threads read the device list and the window's members,
    // which go with the process.
    audioCapture.Stop();
    audioCapture.WaitUntilEnded(kLightThreadBoundMs);
    visualizer.Stop();
    screenLight.Stop();
    return true;
}

void KeyboardDlg::EndProcess(UINT exitCode) {
    // At once: no window, worker or store clean-up, and no destructor that
    // would send the driver anything after the clear.
    TerminateProcess(GetCurrentProcess(), exitCode);
}
