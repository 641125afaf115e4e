// The worker thread's pass: one queued command each time.
#include "window/KeyboardDlg.h"

#include <mmsystem.h>

#include "worker/WorkerCommand.h"

namespace {

// Holds the 1 ms system timer period for one pass, so that the pass's pauses
// are accurate, and gives it back on every path.
constexpr DWORD kAfterDeviceCommandMs = 100;

// The device commands whose handlers show the busy dialog.
bool HasBusyDialog(int command) {
    return command == WorkerCommand::ApplyProfile || command == WorkerCommand::ApplyLightMode ||
           command == WorkerCommand::SendKeyColors || command == WorkerCommand::FactoryReset;
}

class TimerPeriod {
public:
    TimerPeriod() { timeBeginPeriod(1); }
    ~TimerPeriod() { timeEndPeriod(1); }
    TimerPeriod(const TimerPeriod&) = delete;
    TimerPeriod& operator=(const TimerPeriod&) = delete;
};

} // namespace

void KeyboardDlg::WorkerRun() {
    TimerPeriod period;
    int command = 0;
    if (!commandQueue.Front(command)) return;

    // These run whether or not a keyboard is open.
    switch (command) {
    case WorkerCommand::StartAudioLight:
        StartAudioLight();
        break;
    case WorkerCommand::DeviceArrived:
    case WorkerCommand::DeviceRemoved:
        OpenConfiguredDevices();
        UpdateConnectionState();
        break;
    default:
        break;
    }
    if (!devicesOpened || !deviceConnected) {
        commandQueue.PopFront();
        if (HasBusyDialog(command)) commandQueue.CloseBusyDialog();
        return;
    }
    // A device command keeps the window from starting another one meanwhile.
    EnableWindow(0);
    if (HasBusyDialog(command)) {
        commandQueue.CloseBusyDialog();
        Sleep(kAfterDeviceCommandMs);
    }
    EnableWindow(1);
    commandQueue.PopFront();
}

void KeyboardDlg::StartAudioLight() {
    if (audioLightStarted.exchange(true)) return;
    OpenConfiguredDevices();
    UpdateConnectionState();
    visualizer.Init();
    visualizer.Start();
    // It renders once the lighting page turns it on.
    visualizer.enabled = false;
}

void KeyboardDlg::OnAudioSamples(const short*, int, int, int, int) {}
