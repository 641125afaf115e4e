// The worker thread's pass: one queued command each time, else the idle
// light frame; the busy dialog's hand-shake with the commands it covers.
#include "window/KeyboardDlg.h"

#include <algorithm>
#include <memory>

#include "KeyboardCtrl.h"
#include "MinimumWait.h"
#include "SpectrumCanvas.h"
#include "dialogs/WaitDlg.h"
#include "worker/TimerPeriod.h"
#include "worker/WorkerCommand.h"

namespace {

constexpr int kAfterBusyCommandMs = 100;

// The commands whose handlers show the busy dialog.
bool HasBusyDialog(int command) {
    return command == WorkerCommand::ApplyProfile || command == WorkerCommand::ApplyLightMode ||
           command == WorkerCommand::SendKeyColors || command == WorkerCommand::FactoryReset;
}

// A colour of 0 or 1 is black to the keyboard: a frame of them is not worth
// streaming.
constexpr COLORREF kFirstVisibleColour = 2;

} // namespace

UINT KeyboardDlg::RunBusyCommand(int command) {
    // Queued and recorded under one lock, so the worker can never finish
    // the command and find the previous dialog instead of this one.
    WaitDlg* dialog = commandQueue.PushWithBusyDialog(command, std::make_unique<WaitDlg>());
    return dialog->ShowCentered(GetSafeHwnd());
}

void KeyboardDlg::WorkerRun() {
    TimerPeriod period;
    int command = 0;
    if (commandQueue.Front(command)) {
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
            if (HasBusyDialog(command)) CloseBusyDialog();
            return;
        }
        // A device command keeps the window from starting another one meanwhile.
        EnableWindow(0);
        RunDeviceCommand(command);
        if (HasBusyDialog(command)) {
            CloseBusyDialog();
            WaitAtLeast(kAfterBusyCommandMs);
        }
        EnableWindow(1);
        commandQueue.PopFront();
    } else {
        if (!devicesOpened) return;
        if (::IsWindowVisible(GetSafeHwnd()) && currentTab == kLightingTab && deviceType < kFirstFamilyLast) {
            TimerPeriod framePeriod;
            if (lightModeAttributes & (kMusicLightAttribute | kScreenLightAttribute)) RenderLightFrame();
        }
    }
    // One queued macro a pass. Its playback through the virtual device
    // belongs to the remapped-key code; until that is built here the id is
    // only taken, so the queue cannot grow without end.
    int macroId = 0;
    commandQueue.TakeMacro(macroId);
}

void KeyboardDlg::RunDeviceCommand(int command) {
    switch (command) {
    case WorkerCommand::ReloadPages:
        ReloadPages();
        break;
    case WorkerCommand::ApplyProfile:
        if (IsFirstFamily()) ApplyProfile();
        else if (IsSecondFamily()) ApplyProfileV2();
        break;
    case WorkerCommand::ApplyLightMode:
        if (IsFirstFamily()) SendLightMode();
        else if (IsSecondFamily()) SendLightModeV2();
        break;
    case WorkerCommand::SendKeyColors:
        // The colour table goes out whatever the family.
        SendKeyColorTable();
        break;
    case WorkerCommand::FactoryReset:
        FactoryReset();
        break;
    default:
        break;
    }
}

void KeyboardDlg::RenderLightFrame() {
    // The layout reader keeps the grid within 8 by 32; a grid set any other
    // way is read no further than that either.
    const int rows = std::min(keyGrid.rows, KeyGrid::kRows);
    const int columns = std::min(keyGrid.columns, KeyGrid::kColumns);
    if (rows <= 0 || columns <= 0 || !lightPicture) return;

    const bool screen = (lightModeAttributes & kScreenLightAttribute) != 0;
    // Whole frames only: copies taken under each source's own lock.
    uint32_t cells[ScreenLight::CellCount] = {};
    std::unique_ptr<SpectrumCanvas> canvas;
    if (screen) {
        screenLight.CopyCells(cells);
    } else {
        canvas = std::make_unique<SpectrumCanvas>();
        visualizer.CopyFrontCanvas(*canvas);
    }

    bool colourSet = false;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const uint8_t key = keyGrid.cells[r][c];
            if (key == KeyGrid::kNoKey) continue;
            COLORREF colour = 0;
            if (screen) {
                if (c >= ScreenLight::MaxColumns) continue;
                colour = cells[ScreenLight::CellIndex(c, r)];
            } else {
                const int bandRow = bandRows[r];
                const int bandColumn = bandColumns[c];
                if (bandRow < 0 || bandRow >= SpectrumCanvas::Rows || bandColumn < 0 ||
                    bandColumn >= SpectrumCanvas::Columns)
                    continue;
                colour = canvas->Pixel(bandRow, bandColumn);
            }
            lightPicture->SetKeyColor(key, colour);
            if (colour >= kFirstVisibleColour) colourSet = true;
        }
    }
    lightPicture->UpdateControl(1, 0);
    if (colourSet && connectionMode == 0) StreamKeyColors();
}
