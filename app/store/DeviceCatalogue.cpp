/*
 * Loads the catalogue in one forward walk: Read opens the document, hands each keyboard to
 * ReadKeyboard, then takes the version, addresses and notice from the software element. Both lists
 * are emptied first, so a failed load leaves no old records in them.
 */
#include "DeviceCatalogue.h"

#include "CatalogueNumbers.h"
#include "XmlDocument.h"

namespace {

void ReadKeyboard(XmlDocument& document, std::vector<DeviceModeInfo>& keyboards,
                  std::vector<DeviceModeInfo>& modes) {
    // One record serves the keyboard and then its modes, which inherit deviceType and deviceInfo;
    // the keyboard's stored copy keeps mode, vid and pid at 0.
    DeviceModeInfo record;
    record.name = document.GetAttribute(L"name");
    record.deviceType = ReadDecimalAttribute(document.GetAttribute(L"device_type"));
    record.deviceInfo = document.GetAttribute(L"device_info");
    keyboards.push_back(record);

    document.EnterElement();
    while (document.FindElement(L"mode")) {
        // Every mode sets all six fields anew, so a missing attribute never
        // keeps the previous mode's value.
        record.mode = ReadDecimalAttribute(document.GetAttribute(L"value"));
        record.desc = document.GetAttribute(L"desc");
        record.vid = static_cast<int>(ReadHexAttribute(document.GetAttribute(L"vid")));
        record.pid = static_cast<int>(ReadHexAttribute(document.GetAttribute(L"pid")));
        // Replaces the keyboard's name, which is already stored in the other list.
        record.name = document.GetAttribute(L"product_name");
        record.hidInterface = document.GetAttribute(L"hid_interface");
        modes.push_back(record);
    }
    // Back at the keyboard's level, so the caller's loop can find the next one.
    document.LeaveElement();
}

std::optional<CString> ReadUrl(XmlDocument& document, const wchar_t* element) {
    if (!document.FindElement(element)) return std::nullopt;
    return document.GetAttribute(L"url");
}

} // namespace

bool DeviceCatalogue::Read(const wchar_t* path) {
    keyboards.clear();
    modes.clear();
    XmlDocument document;
    if (!document.Load(path) || !document.FindElement(L"config")) return false;

    document.EnterElement();
    if (document.FindElement(L"device.info")) {
        document.EnterElement();
        while (document.FindElement(L"keyboard")) ReadKeyboard(document, keyboards, modes);
        document.LeaveElement();
    }
    if (document.FindElement(L"software")) {
        softwareVersion = document.GetAttribute(L"version");
        // Nothing is read after this element, so the walk never climbs back out.
        document.EnterElement();
        websiteUrl = ReadUrl(document, L"website");
        storeUrl = ReadUrl(document, L"store");
        upgradeUrl = ReadUrl(document, L"upgrade");
        if (document.FindElement(L"copyright")) notice = document.GetAttribute(L"info");
    }
    return true;
}
