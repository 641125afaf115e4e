// The main window's teardown: every thread that reaches the window, its
// controls or the device list ends before any of them goes.
#include "window/KeyboardDlg.h"

#include "Padsim.h"

namespace {
// A worker still in its pass after the bound would go on reading members
// that are about to be freed: the process ends instead.
constexpr UINT kWorkerStuckExitCode = 1;
} // namespace

void KeyboardDlg::Teardown() {
    if (tornDown) return;
    tornDown = true;
    audioCapture.Stop();
    if (driverRemapMode) StopFilter();
    if (!StopAndWait(kWorkerStopBoundMs)) TerminateProcess(GetCurrentProcess(), kWorkerStuckExitCode);
    audioCapture.WaitUntilEnded(INFINITE);
    visualizer.Stop();
    screenLight.Stop();
    // Only now can nothing press a key any more.
    Padsim::Instance()->ResetAllReports();
    RemoveTrayIcon(trayIcon);
    if (deviceNotification) {
        UnregisterDeviceNotification(deviceNotification);
        deviceNotification = nullptr;
    }
    keyboards.clear();
    modes.clear();
}
