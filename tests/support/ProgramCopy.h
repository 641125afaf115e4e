#pragma once

#include <windows.h>

#include <string>

// A copy of the program folder in a fresh folder of its own, under a device
// name of its own (so its mutex, window property, settings key, data folder
// and harness pipe touch nothing else), and the runs of that copy.
//
// The copy holds the program's libraries and data folders and one program
// file, Kestrel.exe: the shipped one, or the end-to-end build with the devcon
// stand-in and both driver INF files in driver\x64\. No config.xml is
// copied: each test writes the one it needs.
class ProgramCopy {
public:
    enum class Build { Shipped, EndToEnd };

    // Its traces are those of deviceName: removed before and after.
    explicit ProgramCopy(const wchar_t* folderHint, std::wstring deviceName = defaultName(),
                         Build build = Build::Shipped);
    // Ends a run still going, then removes the copy's settings and data.
    ~ProgramCopy();
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;

    bool Copied() const { return copied_; }
    const std::wstring& Folder() const { return folder_; }
    const std::wstring& DeviceName() const { return deviceName_; }
    // "<folder>driver\x64\" (where the program looks for devcon.exe).
    std::wstring DriverFolder() const { return folder_ + L"driver\\x64\\"; }
    // "<local app data>\<device name> Files\".
    std::wstring DataFolder() const { return dataFolder(deviceName_); }

    bool WriteConfig(const std::string& content);
    // A config.xml that only names the device.
    bool WriteOwnConfig();
    // The shipped config.xml (catalogue, version, addresses) under this
    // copy's name; empty when the shipped file cannot be read.
    std::string ShippedConfig() const;
    bool WriteShippedConfig();

    // Starts Kestrel.exe of the copy from another working folder.
    bool Start();
    // The visible main window (class "JorvClient", the device name as
    // title) once it shows; null when none did within the time or the run ended.
    HWND WaitForMainWindow(DWORD timeout);
    // True with the exit code once the run ended within the time.
    bool WaitForExit(DWORD timeout, int& exitCode);
    bool Running() const;
    DWORD ProcessId() const { return processId_; }
    // Ends a run that is still going (exit code 99).
    void Kill();

    // Starts, and returns the exit code (-1 when it could not start or did
    // not end within a minute, then it is ended).
    int Run();

    std::wstring StoredLcid() const { return storedLcid(deviceName_); }
    bool HasDatabaseFolder() const { return hasDatabaseFolder(deviceName_); }

    // A config.xml that only names the device.
    static std::string ConfigNaming(const std::wstring& deviceName);

    static std::wstring storedLcid(const std::wstring& deviceName);
    static bool hasDatabaseFolder(const std::wstring& deviceName);
    static std::wstring dataFolder(const std::wstring& deviceName);
    // The settings key and the data folder a run under that name makes.
    static void removeTracesOf(const std::wstring& deviceName);

    // Handles this thread's messages while waiting for the handle (or for
    // the time, when it is null); true when the handle was signalled.
    static bool PumpUntil(HANDLE handle, DWORD milliseconds);
    static void PumpFor(DWORD milliseconds) { PumpUntil(nullptr, milliseconds); }

private:
    static std::wstring defaultName();
    bool copyProgramFolder(Build build);
    void removeTraces() const;
    void closeProcess();

    std::wstring folder_;
    std::wstring deviceName_;
    bool copied_ = false;
    HANDLE process_ = nullptr;
    DWORD processId_ = 0;
};
