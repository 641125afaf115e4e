// The device catalogue (config.xml) as the main window takes it in.
#include "window/KeyboardDlg.h"

#include <dbt.h>

#include "CDeviceCtrl.h"
#include "DeviceCatalogue.h"
#include "HidDeviceList.h"
#include "MText.h"
#include "Manager.h"

namespace {
// GUID_DEVINTERFACE_HID.
constexpr GUID kHidInterfaceClass = {0x4D1E55B2, 0xF16F, 0x11CF, {0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30}};
} // namespace

// Copies both lists into the window first, because the SelectDeviceType call at the end searches
// keyboards for a name and a layout file. InitUI must have run, since the device list and the
// labels are used directly here.
void KeyboardDlg::LoadConfigXml() {
    DeviceCatalogue catalogue;
    catalogue.Read(Pelk::GetModulePath() + L"config.xml");
    keyboards = catalogue.keyboards;
    modes = catalogue.modes;
    for (const DeviceModeInfo& keyboard : keyboards)
        deviceList->AddDevice(keyboard.name, 0, 0, keyboard.deviceType, false);
    for (const DeviceModeInfo& mode : modes) {
        HidDeviceList::Instance().AddSupportedDevice(
            {mode.vid, mode.pid, mode.name, mode.deviceType, mode.mode, mode.hidInterface});
    }
    // The optional values replace a member or a label only when the catalogue gives them; an
    // absent one leaves what was there.
    if (catalogue.softwareVersion) {
        softwareVersion = *catalogue.softwareVersion;
        CString label;
        label.Format(L"Ver: %s", softwareVersion.GetString());
        versionLabel->SetTitle(label);
    }
    if (catalogue.websiteUrl) websiteUrl = *catalogue.websiteUrl;
    if (catalogue.storeUrl) storeUrl = *catalogue.storeUrl;
    if (catalogue.upgradeUrl) upgradeUrl = *catalogue.upgradeUrl;
    if (catalogue.notice) noticeLabel->SetTitle(*catalogue.notice);

    SelectDeviceType(kStartDeviceType);
    RegisterDeviceNotifications();
}

void KeyboardDlg::RegisterDeviceNotifications() {
    // Only one handle is kept, so a second registration would overwrite it and the first could no
    // longer be released.
    if (deviceNotification) return;
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = kHidInterfaceClass;
    // With a window handle as recipient, the arrivals and removals come as WM_DEVICECHANGE, which
    // the dispatch table hands to OnDeviceChange.
    deviceNotification = RegisterDeviceNotificationW(m_hWnd, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}
