/*
 * Finds the virtual HID device by listing the present interfaces, filtering their paths, opening
 * each match and checking its ids and capabilities. The overloads without a backend argument pass
 * the system one to the overload that does the work. A failed listing ends the search, while a
 * path that cannot be opened or does not fit is skipped. The caller owns the handle it receives.
 */
#include "VirtualHidSearch.h"

#include <cstdio>
#include <memory>
#include <new>
#include <regex>

#include "SystemVirtualHidBackend.h"

namespace {

bool isVirtualHidPath(const wchar_t* path) {
    // Compiled once, on the first call. The match is case-sensitive, covers the whole path and
    // needs at least one character after "padsim".
    static const std::wregex pattern(LR"(^\\\\\?\\HID#padsim.+$)");
    return std::regex_match(path, pattern);
}

bool hasExpectedCaps(VirtualHidBackend& backend, HANDLE device) {
    PHIDP_PREPARSED_DATA preparsed = nullptr;
    if (!backend.GetPreparsedData(device, preparsed)) {
        std::printf("Error: HidD_GetPreparsedData failed \n");
        return false;
    }
    HIDP_CAPS caps = {};
    bool capsRead = backend.GetCaps(preparsed, caps) == HIDP_STATUS_SUCCESS;
    // Freed before the result is tested, so the failure path releases it too.
    backend.FreePreparsedData(preparsed);
    if (!capsRead) {
        std::printf("Error: HidP_GetCaps failed \n");
        return false;
    }
    return caps.UsagePage == VirtualHid::kUsagePage && caps.Usage == VirtualHid::kUsage;
}

} // namespace

bool OpenVirtualHid(HANDLE& device) {
    return OpenVirtualHid(SystemVirtualHidBackend::Instance(), device);
}

bool OpenVirtualHid(VirtualHidBackend& backend, HANDLE& device) {
    GUID hidClass = {};
    // Asks hid.dll directly for the class GUID, not through the backend.
    HidD_GetHidGuid(&hidClass);
    return FindVirtualHidDevice(backend, hidClass, device);
}

bool FindVirtualHidDevice(const GUID& interfaceClass, HANDLE& device) {
    return FindVirtualHidDevice(SystemVirtualHidBackend::Instance(), interfaceClass, device);
}

bool FindVirtualHidDevice(VirtualHidBackend& backend, const GUID& interfaceClass, HANDLE& device) {
    ULONG length = 0;
    CONFIGRET result = backend.GetInterfaceListSize(interfaceClass, length);
    if (result != CR_SUCCESS) {
        std::printf("Error 0x%x retrieving device interface list size.\n", static_cast<unsigned>(result));
        return false;
    }
    // An empty list still consists of its final terminator, so length 1 means that no interface is
    // present.
    if (length <= 1) {
        std::printf("Error: No active device interfaces found.\n Is the sample driver loaded?");
        return false;
    }
    // With nothrow, a failed allocation gives null and is reported below instead of throwing; the
    // () zeroes the buffer.
    std::unique_ptr<wchar_t[]> list(new (std::nothrow) wchar_t[length]());
    if (!list) {
        std::printf("Error allocating memory for device interface list.\n");
        return false;
    }
    result = backend.GetInterfaceList(interfaceClass, list.get(), length);
    if (result != CR_SUCCESS) {
        std::printf("Error 0x%x retrieving device interface list.\n", static_cast<unsigned>(result));
        return false;
    }
    // Guarantees a terminator inside the buffer, so wcslen below cannot run past its end whatever
    // the backend wrote.
    list[length - 1] = L'\0';

    std::printf("\n....looking for our HID device (with UP=0x%04X and Usage=0x%02X)\n", VirtualHid::kUsagePage,
                VirtualHid::kUsage);
    HANDLE accepted = INVALID_HANDLE_VALUE;
    const wchar_t* end = list.get() + length;
    // Steps over each path and its terminator until it meets an empty string. With paths of 3 and
    // 2 characters in a list of length 8, path starts at 0, then 4, and stops at the empty string
    // at 7.
    for (const wchar_t* path = list.get(); path < end && *path; path += wcslen(path) + 1) {
        if (!isVirtualHidPath(path)) continue;
        HANDLE candidate = backend.OpenDevice(path);
        if (candidate == INVALID_HANDLE_VALUE) {
            std::printf("Warning: CreateFile failed: %d\n", static_cast<int>(GetLastError()));
            continue;
        }
        // The check leaves the handle open whatever its result, so a rejected one has to be closed
        // here.
        if (!IsVirtualHidDevice(backend, candidate)) {
            backend.CloseDevice(candidate);
            continue;
        }
        // A later match wins; the earlier handle would otherwise stay open for good.
        if (accepted != INVALID_HANDLE_VALUE) backend.CloseDevice(accepted);
        accepted = candidate;
    }
    if (accepted == INVALID_HANDLE_VALUE) return false;
    // Written only on success, so the caller's value survives a failed search. From here on the
    // caller must close the handle.
    device = accepted;
    return true;
}

bool IsVirtualHidDevice(HANDLE device) {
    return IsVirtualHidDevice(SystemVirtualHidBackend::Instance(), device);
}

// Checks the vendor and product ids first and reads the capabilities only when both match. The
// handle stays open on every path, as it belongs to the caller.
bool IsVirtualHidDevice(VirtualHidBackend& backend, HANDLE device) {
    // Both values are refused because failed opens are commonly marked by either one; CreateFileW
    // uses INVALID_HANDLE_VALUE.
    if (device == INVALID_HANDLE_VALUE || device == nullptr) {
        std::printf("Error: Invalid device handle parameter\n");
        return false;
    }
    HIDD_ATTRIBUTES attributes = {};
    // Set here as well as in the system backend, so another backend also receives a filled-in
    // size.
    attributes.Size = sizeof(attributes);
    if (!backend.GetAttributes(device, attributes)) {
        std::printf("Error: HidD_GetAttributes failed \n");
        return false;
    }
    std::printf("Device Attributes - PID: 0x%x, VID: 0x%x \n", attributes.ProductID, attributes.VendorID);
    if (attributes.VendorID != VirtualHid::kVendorId || attributes.ProductID != VirtualHid::kProductId) {
        std::printf("Device attributes doesn't match the sample \n");
        return false;
    }
    if (!hasExpectedCaps(backend, device)) return false;
    std::printf("Success: Found my device.. \n");
    return true;
}
