#pragma once

#include <windows.h>
#include <shellapi.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "DesktopInputLock.h"
#include "EventLog.h"
#include "FakeAudioSystem.h"
#include "FakeHidBackend.h"
#include "FakePadsim.h"
#include "ImportPatch.h"
#include "RecordingFilterBackend.h"
#include "window/KeyboardDlg.h"

// A main window in the test process over fakes of everything it drives: the
// keyboards (FakeHidBackend), the virtual HID device (FakePadsim, present),
// the filter's control device (RecordingFilterBackend), the sound system
// (FakeAudioSystem) and the notification area (the program's calls of
// Shell_NotifyIconW are caught). Padsim writes, filter requests and tray
// calls all go into one log.
class MainWindowRig {
public:
    MainWindowRig();
    ~MainWindowRig();
    MainWindowRig(const MainWindowRig&) = delete;
    MainWindowRig& operator=(const MainWindowRig&) = delete;

    // Makes the window as the program does (without running its loop), for
    // a window object of the rig's making or of the test's.
    KeyboardDlg* Open(std::unique_ptr<KeyboardDlg> window = nullptr);
    // The window's teardown and destruction.
    void Close();
    KeyboardDlg* Window() const { return window_.get(); }

    // Handles this thread's messages until the condition holds; false when
    // it still does not after timeoutMs.
    static bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 20000);
    static void Pump(DWORD milliseconds);

    // Every NOTIFYICONDATAW the program handed to the shell, with its message.
    struct TrayCall {
        DWORD message;
        NOTIFYICONDATAW data;
    };
    static std::vector<TrayCall> TrayCalls();
    static void ClearTrayCalls();

    // The main window takes the activation when it shows: tests that type or
    // hover in windows of their own wait until it is gone.
    DesktopInputLock desktop;
    EventLog log;
    FakeAudioSystem audio;
    std::shared_ptr<FakeHidBackend> keyboards = FakeHidBackend::Create();
    RecordingFilterBackend filter{&log};

private:
    std::unique_ptr<KeyboardDlg> window_;
    ImportPatch trayPatch_;
};

// A window whose worker passes do nothing: what the window queued stays in
// its queue for the test to read.
class IdleWorkerDlg : public KeyboardDlg {
public:
    void WorkerRun() override {}
};

// The virtual HID device every rig uses: present, with its writes logged.
FakePadsim& RigPadsim();
