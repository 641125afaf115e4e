// The main window and its keyboards: device-interface notifications, the
// rescans they start on the worker, what the window shows then, and the
// teardown's order against the threads and devices it stops.
#include <gtest/gtest.h>

#include <windows.h>
#include <dbt.h>

#include <cstring>
#include <vector>

#include "CArea.h"
#include "CDeviceCtrl.h"
#include "MTabCtrl.h"
#include "MTabLayout.h"
#include "MainWindowRig.h"
#include "dialogs/WaitDlg.h"
#include "TabItemInfo.h"

namespace {

// A device-interface broadcast as the system builds it: the header and the
// path with its terminating zero.
std::vector<uint8_t> Broadcast(const std::wstring& path, DWORD type = DBT_DEVTYP_DEVICEINTERFACE) {
    // offsetof stops at dbcc_name, so the one-character array that the structure declares at its
    // end is not counted twice. The added 1 covers the terminator: a path of 3 characters adds 4 *
    // 2 = 8 bytes to the header.
    const size_t size = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + (path.size() + 1) * sizeof(wchar_t);
    std::vector<uint8_t> bytes(size, 0);
    auto* broadcast = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(bytes.data());
    broadcast->dbcc_size = static_cast<DWORD>(size);
    // The layout stays that of a device interface whatever the type says. The volume case below
    // therefore still carries a matching path, and its type is the sole ground for ignoring it.
    broadcast->dbcc_devicetype = type;
    std::memcpy(broadcast->dbcc_name, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    return bytes;
}

// SendMessageW comes back after the handler has run, so the by-value buffer stays alive for the
// whole call and the caller can look at the queue at once.
LRESULT SendDeviceChange(KeyboardDlg* window, WPARAM event, std::vector<uint8_t> broadcast) {
    return SendMessageW(window->GetSafeHwnd(), WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(broadcast.data()));
}

// The shipped catalogue's USB mode of the QK720, as Windows names it.
const std::wstring kUsbPath = L"\\\\?\\hid#vid_deed&pid_0720&mi_00&col01#7&1a2b3c4d&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
// This form spells the ids as vid&02deed_pid&0720, which does not contain vid_deed&pid_0720. The
// table below appends that plain text, so a search for the ids alone would match and the case
// shows that the path is still passed over.
const std::wstring kBlePath =
    L"\\\\?\\hid#{00001812-0000-1000-8000-00805f9b34fb}_dev_vid&02deed_pid&0720#8&1&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
const std::wstring kOtherPath = L"\\\\?\\hid#vid_046d&pid_c52b&mi_00#7&2&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";

// Gives the commands queued since start-up, in order. The erasing works on a local copy, so the
// window's queue keeps its entries and can be read again.
std::vector<int> Queued(KeyboardDlg* window) {
    std::vector<int> commands = window->commandQueue.Commands();
    // The start-up's own two come first.
    EXPECT_GE(commands.size(), 2u);
    // EXPECT_GE above reports a short queue but does not return, so the count is capped to keep
    // the erase inside the vector.
    commands.erase(commands.begin(), commands.begin() + std::min<size_t>(2, commands.size()));
    return commands;
}

// gtest builds a new fixture for each test, so no test sees the rig of another.
class MainWindowDevicesTest : public testing::Test {
protected:
    MainWindowRig rig;
};

} // namespace

// Every case sends one notification to a newly opened window and compares the commands behind the
// two start-up ones: 2 for an arrival, 3 for a removal, nothing when the notification is ignored.
// The idle worker leaves the commands in the queue to be read.
TEST_F(MainWindowDevicesTest, InterfaceNotificationsQueueOneRescanForAConfiguredKeyboard) {
    struct Case {
        const char* label;
        WPARAM event;
        std::wstring path;
        DWORD type;
        bool usbConnected;          // the USB mode was seen by a scan
        // Null keeps the configured text, while L"" is a real replacement, so the test below must
        // be on the pointer and not on the length.
        const wchar_t* usbInterface; // replaces the USB mode's text when set
        std::vector<int> queued;
        int usbConnectedAfter;
    };
    // The paths are in lower case and still match the configured text, but a lower-case text does
    // not match them: the text of a mode has to be stored in upper case. A removal also needs the
    // mode's connected flag, which it clears.
    const Case cases[] = {
        {"arrival of the USB mode", DBT_DEVICEARRIVAL, kUsbPath, DBT_DEVTYP_DEVICEINTERFACE, false, nullptr, {2}, 0},
        {"a Bluetooth LE path", DBT_DEVICEARRIVAL, kBlePath + L"vid_deed&pid_0720", DBT_DEVTYP_DEVICEINTERFACE, false,
         nullptr, {}, 0},
        {"another vendor's keyboard", DBT_DEVICEARRIVAL, kOtherPath, DBT_DEVTYP_DEVICEINTERFACE, false, nullptr, {}, 0},
        {"removal of a mode never connected", DBT_DEVICEREMOVECOMPLETE, kUsbPath, DBT_DEVTYP_DEVICEINTERFACE, false,
         nullptr, {}, 0},
        {"removal of the connected mode", DBT_DEVICEREMOVECOMPLETE, kUsbPath, DBT_DEVTYP_DEVICEINTERFACE, true, nullptr,
         {3}, 0},
        {"a volume", DBT_DEVICEARRIVAL, kUsbPath, DBT_DEVTYP_VOLUME, false, nullptr, {}, 0},
        {"another event", DBT_DEVICEQUERYREMOVE, kUsbPath, DBT_DEVTYP_DEVICEINTERFACE, true, nullptr, {}, 1},
        {"an empty interface text matches everything", DBT_DEVICEARRIVAL, kOtherPath, DBT_DEVTYP_DEVICEINTERFACE, false,
         L"", {2}, 0},
        {"a lower-case text never matches", DBT_DEVICEARRIVAL, kUsbPath, DBT_DEVTYP_DEVICEINTERFACE, false,
         L"vid_deed&pid_0720", {}, 0},
    };
    for (const Case& c : cases) {
        KeyboardDlg* window = rig.Open(std::make_unique<IdleWorkerDlg>());
        ASSERT_EQ(window->modes.size(), 4u);
        // The reference points into the window's own list, so it is used up before rig.Close();
        // the teardown empties that list.
        DeviceModeInfo& usb = window->modes[0];
        usb.connected = c.usbConnected ? 1 : 0;
        if (c.usbInterface) usb.hidInterface = c.usbInterface;
        EXPECT_EQ(SendDeviceChange(window, c.event, Broadcast(c.path, c.type)), 0) << c.label;
        EXPECT_EQ(Queued(window), c.queued) << c.label;
        EXPECT_EQ(usb.connected, c.usbConnectedAfter) << c.label;
        rig.Close();
    }
}

// One notification that fits two modes must give one command, so an arrival and a removal leave
// {2, 3} and not {2, 2, 3, 3}.
TEST_F(MainWindowDevicesTest, TwoModesWithOneTextQueueOneRescan) {
    KeyboardDlg* window = rig.Open(std::make_unique<IdleWorkerDlg>());
    window->modes[1].hidInterface = window->modes[0].hidInterface;
    // Both flags start at 1, so that a removal which went on past the first match would show as a
    // cleared flag on the second mode.
    window->modes[0].connected = window->modes[1].connected = 1;
    SendDeviceChange(window, DBT_DEVICEARRIVAL, Broadcast(kUsbPath));
    SendDeviceChange(window, DBT_DEVICEREMOVECOMPLETE, Broadcast(kUsbPath));
    EXPECT_EQ(Queued(window), (std::vector<int>{2, 3}));
    EXPECT_EQ(window->modes[0].connected, 0);
    EXPECT_EQ(window->modes[1].connected, 1) << "the first match alone is taken";
}

TEST_F(MainWindowDevicesTest, ABroadcastWithoutItsTerminatorIsReadWithinItsSize) {
    KeyboardDlg* window = rig.Open(std::make_unique<IdleWorkerDlg>());
    // This broadcast is never sent; it lends its size to the longer one.
    std::vector<uint8_t> bytes = Broadcast(L"\\\\?\\hid#vid_deed&pid_07");
    // The size claims less than the text: the matching part lies beyond it.
    std::vector<uint8_t> longer = Broadcast(L"\\\\?\\hid#vid_deed&pid_0720#x");
    // The shorter text has 23 characters, so its size covers 24 with the terminator. Taking one
    // wchar_t off leaves 23: the claimed text ends at pid_07 with no zero after it, while the
    // buffer goes on with 20#x. A reader that looked for the zero would find the full match.
    reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(longer.data())->dbcc_size =
        reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(bytes.data())->dbcc_size - sizeof(wchar_t);
    SendDeviceChange(window, DBT_DEVICEARRIVAL, longer);
    EXPECT_TRUE(Queued(window).empty());
}

// Runs the real worker from notification to display. The broadcast merely starts the rescan;
// whether a keyboard is there is decided by the interfaces of the fake HID backend.
TEST_F(MainWindowDevicesTest, AnArrivingKeyboardShowsItsPagesAndItsRemovalTheHomePage) {
    KeyboardDlg* window = rig.Open();
    Pelk::MTabCtrl* tabs = window->mainTabs;
    // The start-up commands have to be finished first, or their results could be taken for those
    // of the notification.
    ASSERT_TRUE(MainWindowRig::PumpUntil([&] { return window->commandQueue.IsEmpty() && window->audioLightStarted; }));
    EXPECT_FALSE(tabs->IsVisible());
    EXPECT_FALSE(window->devicesOpened);

    const std::string usb = FakeHidBackend::MakePath(0xDEED, 0x0720, 0, 1);
    // The interface is added before the notification is sent, because the worker may rescan at
    // once and would otherwise find nothing.
    rig.keyboards->AddInterface(FakeHidBackend::VendorInterface(0xDEED, 0x0720, usb));
    SendDeviceChange(window, DBT_DEVICEARRIVAL, Broadcast(kUsbPath));
    ASSERT_TRUE(MainWindowRig::PumpUntil([&] { return tabs->IsVisible() && window->commandQueue.IsEmpty(); }));
    EXPECT_TRUE(window->devicesOpened);
    EXPECT_TRUE(window->deviceConnected);
    EXPECT_EQ(window->connectionMode, 0);
    EXPECT_EQ(window->modes[0].connected, 1);
    EXPECT_EQ(window->deviceList->GetConnectCount(), 1);
    EXPECT_EQ(tabs->GetSelectItem(), 1) << "the key page";
    EXPECT_TRUE(window->keyPage->IsVisible());
    EXPECT_FALSE(window->homePage->IsVisible());
    EXPECT_TRUE(window->tabStripBackground->IsVisible());
    EXPECT_EQ(tabs->GetItemInfo(4)->tabRect.top, 604);
    EXPECT_EQ(tabs->GetItemInfo(4)->tabRect.bottom, 674);
    EXPECT_EQ(window->menuFlags, 0x47);

    // Same order as for the arrival: the rescan must already find the interface gone.
    rig.keyboards->RemoveInterface(usb);
    SendDeviceChange(window, DBT_DEVICEREMOVECOMPLETE, Broadcast(kUsbPath));
    ASSERT_TRUE(MainWindowRig::PumpUntil([&] { return !tabs->IsVisible() && window->commandQueue.IsEmpty(); }));
    EXPECT_FALSE(window->devicesOpened);
    EXPECT_EQ(tabs->GetSelectItem(), 0);
    EXPECT_TRUE(window->homePage->IsVisible());
    EXPECT_FALSE(window->tabStripBackground->IsVisible());
    EXPECT_EQ(window->modes[0].connected, 0);
}

namespace {

// Logs each worker pass, after it ran.
class LoggedWorkerDlg : public KeyboardDlg {
public:
    explicit LoggedWorkerDlg(EventLog& log) : log(log) {}
    // The entry is written after the base pass returns, so the last "worker pass" in the log marks
    // the end of the last pass and not its start.
    void WorkerRun() override {
        KeyboardDlg::WorkerRun();
        log.Append("worker pass");
    }
    // Held by reference, so the log must outlive the window and its worker thread.
    EventLog& log;
};

} // namespace

// The worker, the filter, the key output and the tray write into one log, so the order of the
// teardown's steps can be read from the positions of their entries.
TEST_F(MainWindowDevicesTest, TheTeardownStopsFilterAndWorkerBeforeItReleasesTheKeys) {
    KeyboardDlg* window = rig.Open(std::make_unique<LoggedWorkerDlg>(rig.log));
    ASSERT_TRUE(MainWindowRig::PumpUntil([&] { return rig.log.Count("worker pass") >= 3; }));
    EXPECT_EQ(rig.filter.Opens().size(), 3u) << "read, write and read/write handles";
    EXPECT_EQ(rig.filter.Requests().size(), 0u) << "no table is loaded at start-up";
    // Drops the start-up entries, so that the positions and counts below belong to the teardown
    // alone.
    rig.log.Clear();

    rig.Close();
    const std::vector<std::string> entries = rig.log.Entries();
    std::string joined;
    for (const std::string& entry : entries) joined += entry + "\n";

    const int clear = rig.log.IndexOf("filter ioctl 0x22A000 1024");
    const int firstRelease = rig.log.IndexOf("padsim write");
    const int lastPass = rig.log.LastIndexOf("worker pass");
    const int trayGone = rig.log.IndexOf("tray delete");
    // An absent entry has a negative position, which would pass the less-than checks below.
    // lastPass needs no such check: without a pass after the clearing there is nothing that could
    // come too late.
    ASSERT_GE(clear, 0) << joined;
    ASSERT_GE(firstRelease, 0) << joined;
    ASSERT_GE(trayGone, 0) << joined;
    EXPECT_LT(lastPass, firstRelease) << joined;
    EXPECT_LT(clear, firstRelease) << joined;
    EXPECT_EQ(rig.log.Count("padsim write"), 4) << "all four reports released once\n" << joined;
    EXPECT_LT(rig.log.LastIndexOf("padsim write"), trayGone) << joined;
    // The teardown's clear, and the filter object's own as it goes.
    const std::vector<RecordingFilterBackend::Request> clears = rig.filter.Requests(0x22A000);
    ASSERT_EQ(clears.size(), 2u);
    for (const RecordingFilterBackend::Request& request : clears)
        EXPECT_EQ(request.input, std::vector<uint8_t>(1024, 0));
    EXPECT_EQ(rig.filter.HandlesOpen(), 0) << "the control device is closed with the window object";
}

TEST_F(MainWindowDevicesTest, APostedCloseRunsTheTeardownOnceWhileTheControlsStillExist) {
    KeyboardDlg* window = rig.Open(std::make_unique<LoggedWorkerDlg>(rig.log));
    // Kept aside because the wait below asks about the handle after its window is gone.
    const HWND hwnd = window->GetSafeHwnd();
    ASSERT_TRUE(MainWindowRig::PumpUntil([&] { return rig.log.Count("worker pass") >= 2; }));
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    ASSERT_TRUE(MainWindowRig::PumpUntil([&] { return !IsWindow(hwnd); }));
    EXPECT_FALSE(window->IsRunning());
    EXPECT_FALSE(window->audioCapture.IsRunning());
    EXPECT_TRUE(window->keyboards.empty());
    EXPECT_TRUE(window->modes.empty());
    // A second request on a window already destroyed must add neither another clear nor another
    // tray delete.
    window->DestroyWindow();
    // One clear and not two as in the test above, since the window object, and with it the filter
    // object, is still alive here.
    EXPECT_EQ(rig.filter.Requests(0x22A000).size(), 1u) << "the teardown ran once";
    EXPECT_EQ(rig.log.Count("tray delete"), 1);
}

TEST_F(MainWindowDevicesTest, ADeviceCommandWithoutAKeyboardIsDroppedAndItsBusyDialogEnds) {
    KeyboardDlg* window = rig.Open();
    ASSERT_TRUE(MainWindowRig::PumpUntil([&] { return window->commandQueue.IsEmpty() && window->audioLightStarted; }));
    ASSERT_FALSE(window->devicesOpened);
    for (int command : {6, 7, 8, 10}) {
        // The queue takes the dialog over and hands back a plain pointer to show it with.
        WaitDlg* busy = window->commandQueue.PushWithBusyDialog(command, std::make_unique<WaitDlg>());
        // The worker may drop the command before the dialog's window exists:
        // the dialog ends as soon as it appears.
        EXPECT_EQ(busy->ShowCentered(window->GetSafeHwnd()), 1u) << command;
        // Empties the queue before the next command, so that each one is tried alone.
        EXPECT_TRUE(MainWindowRig::PumpUntil([&] { return window->commandQueue.IsEmpty(); })) << command;
    }
}
