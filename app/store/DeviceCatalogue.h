#pragma once

#include <optional>
#include <vector>

#include "CString.h"
#include "DeviceModeInfo.h"

// The device catalogue, config.xml of the program folder: the supported
// keyboards with their connection modes, the software's version, its web
// addresses and the notice line. Every search for a child goes on behind the
// element found last and never goes back, so the elements must stand in the
// order the file's format gives.
class DeviceCatalogue {
public:
    // Reads the file; false (both lists empty, no texts) when it does not
    // load, is not well-formed or has no "config" at the top.
    bool Read(const wchar_t* path);

    std::vector<DeviceModeInfo> keyboards; // name, device type, layout name
    std::vector<DeviceModeInfo> modes;     // one per mode, with its keyboard's type and layout
    // Each present only when its element was found.
    std::optional<CString> softwareVersion;
    std::optional<CString> websiteUrl;
    std::optional<CString> storeUrl;
    std::optional<CString> upgradeUrl;
    std::optional<CString> notice;
};
