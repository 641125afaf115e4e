#pragma once

// The commands the main window's worker thread runs, one per pass; queued as
// plain ints.
namespace WorkerCommand {
constexpr int StartAudioLight = 1;
constexpr int DeviceArrived = 2;
constexpr int DeviceRemoved = 3;
constexpr int DeviceTypeChanged = 4;
constexpr int ReloadPages = 5;
constexpr int ApplyProfile = 6;
constexpr int ApplyLightMode = 7;
constexpr int SendKeyColors = 8;
constexpr int FactoryReset = 10;
constexpr int CheckSoftwareUpdate = 12;
constexpr int CheckFirmwareUpdate = 13;
constexpr int DownloadSoftwareUpdate = 14;
constexpr int DownloadFirmwareTool = 15;
constexpr int RunFirmwareUpdater = 16;
} // namespace WorkerCommand
