/*
 * Supplies the system side of VirtualHidBackend as a single shared object without fields, so each
 * opened handle and each preparsed data block belongs to the caller.
 */
#pragma once

#include "VirtualHidBackend.h"

// The real path: cfgmgr32 for the interface list, CreateFileW and hid.dll on
// the collection.
class SystemVirtualHidBackend final : public VirtualHidBackend {
public:
    // Created on first use; the search functions that take no backend argument use it.
    static SystemVirtualHidBackend& Instance();

    CONFIGRET GetInterfaceListSize(const GUID& interfaceClass, ULONG& length) override;
    CONFIGRET GetInterfaceList(const GUID& interfaceClass, wchar_t* buffer, ULONG length) override;
    HANDLE OpenDevice(const wchar_t* path) override;
    // Must be called once for each handle that OpenDevice returned successfully.
    void CloseDevice(HANDLE device) override;
    bool GetAttributes(HANDLE device, HIDD_ATTRIBUTES& attributes) override;
    bool GetPreparsedData(HANDLE device, PHIDP_PREPARSED_DATA& data) override;
    NTSTATUS GetCaps(PHIDP_PREPARSED_DATA data, HIDP_CAPS& caps) override;
    // Pairs with each successful GetPreparsedData.
    void FreePreparsedData(PHIDP_PREPARSED_DATA data) override;
    bool Write(HANDLE device, const void* data, DWORD length) override;
};
