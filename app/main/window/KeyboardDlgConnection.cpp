// Which configured keyboard is connected, and what the window shows for it;
// arrivals and removals of HID interfaces.
#include "window/KeyboardDlg.h"

#include <dbt.h>

#include <cwchar>

#include "BatteryCtrl.h"
#include "CArea.h"
#include "CDeviceCtrl.h"
#include "HidDeviceList.h"
#include "LanguageTexts.h"
#include "MPicture.h"
#include "MTabCtrl.h"
#include "MTabLayout.h"
#include "MText.h"
#include "window/HidePopupWindows.h"
#include "worker/WorkerCommand.h"

namespace {

// Paths of Bluetooth LE HID devices carry the HID service's UUID; they never
// start a rescan.
constexpr const wchar_t* kBleHidServiceUuid = L"00001812-0000-1000-8000-00805F9B34FB";
constexpr int kConnectedCaption = 60;
constexpr int kNotConnectedCaption = 61;
constexpr int kKeysPageTitle = 51;
constexpr int kNoTypeLimit = 300;

CString Text(int id) {
    CString text;
    return GetLangString(text, id, L"KB.DIALOG");
}

// The interface path of a broadcast, read no further than the broadcast's
// own size says (it may come from another process).
CString InterfacePath(const DEV_BROADCAST_DEVICEINTERFACE_W* broadcast) {
    const size_t nameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
    if (broadcast->dbcc_size <= nameOffset) return CString();
    const size_t capacity = (broadcast->dbcc_size - nameOffset) / sizeof(wchar_t);
    const size_t length = wcsnlen(broadcast->dbcc_name, capacity);
    return CString(broadcast->dbcc_name, static_cast<int>(length));
}

} // namespace

void KeyboardDlg::OpenConfiguredDevices() {
    deviceConnected = false;
    HidDeviceList& list = HidDeviceList::Instance();
    list.CloseAll();
    list.Scan();
    list.SetOpened(true);
    list.SetCurrentType(0);
    list.ForgetCurrentDevice();
    std::vector<HidDeviceRecord*> records;
    list.GetDevices(records);
    deviceList->ResetAllState();
    for (DeviceModeInfo& mode : modes) {
        if (list.FindDevice(mode.vid, mode.pid, mode.name, mode.mode) < 0) continue;
        deviceConnected = true;
        mode.connected = 1;
        deviceList->SetDeviceState(mode.deviceType, 1);
    }
    devicesOpened = !records.empty();
}

void KeyboardDlg::UpdateConnectionState() {
    HidePopupWindows();
    if (!devicesOpened) {
        ShowHomeOnly();
        return;
    }
    HidDeviceList& list = HidDeviceList::Instance();
    list.SetCurrentType(kStartDeviceType);
    list.ForgetCurrentDevice();
    connectionMode = list.GetConnectionMode();
    homeHeading->SetTitle(Text(kConnectedCaption));
    UpdateTabsForDeviceType();
    const int mode = connectionMode;
    if (mode == 0 || mode == -1 || deviceConnected) {
        ShowConnectedPages();
        return;
    }
    ShowHomeOnly();
}

void KeyboardDlg::ShowConnectedPages() {
    mainTabs->SetVisible(1);
    tabStripBackground->SetVisible(1);
    battery->SetVisible(1);
    connectionPicture->SetVisible(1);
    pageTitle->SetTitle(Text(kKeysPageTitle));
    pageIcon->SetImage(L"icon\\icon_keyboard.png", 1);
    const int mode = connectionMode;
    if ((mode != 1 && mode != 2) || deviceType < kNoTypeLimit) mainTabs->SetSelectItem(kKeysTab);
    PlaceSettingsTabAtFoot();
    mainTabs->UpdateControl(1, 0);
    tabStripBackground->UpdateControl(1, 0);
    QueueCommand(WorkerCommand::CheckFirmwareUpdate);
    QueueCommand(WorkerCommand::ReloadPages);
}

void KeyboardDlg::ShowHomeOnly() {
    homeHeading->SetTitle(Text(kNotConnectedCaption));
    mainTabs->SetSelectItem(kHomeTab);
    mainTabs->SetVisible(0);
    // A hidden strip hides every page of it, the home page too, which is
    // the one page shown without a keyboard.
    homePage->SetVisible(1);
    shadedArea->SetVisible(0);
    tabStripBackground->SetVisible(0);
    battery->SetVisible(0);
    connectionPicture->SetVisible(0);
    pageTitle->SetTitle(L"");
    pageIcon->SetImage(L"", 1);
    mainTabs->UpdateControl(1, 0);
    tabStripBackground->UpdateControl(1, 0);
}

LRESULT KeyboardDlg::OnDeviceChange(WPARAM event, LPARAM broadcast) {
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(broadcast);
    if ((event == DBT_DEVICEARRIVAL || event == DBT_DEVICEREMOVECOMPLETE) && header &&
        header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE)
        OnDeviceInterfaceChange(reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(header), event);
    return 0;
}

void KeyboardDlg::OnDeviceInterfaceChange(const DEV_BROADCAST_DEVICEINTERFACE_W* broadcast, WPARAM event) {
    if (!broadcast) return;
    CString path = InterfacePath(broadcast);
    path.MakeUpper();
    if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) return;
    const bool arrival = event == DBT_DEVICEARRIVAL;
    for (DeviceModeInfo& mode : modes) {
        if (!arrival && !mode.connected) continue;
        if (path.Find(kBleHidServiceUuid) >= 0) return;
        // The catalogue's texts are compared as they stand: written in upper
        // case, they match the upper-cased path.
        if (path.Find(mode.hidInterface) < 0) continue;
        if (!arrival) mode.connected = 0;
        QueueCommand(arrival ? WorkerCommand::DeviceArrived : WorkerCommand::DeviceRemoved);
        return;
    }
}
