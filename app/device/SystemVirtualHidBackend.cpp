/*
 * Forwards the device search and report writes to the configuration manager, hid.dll and Win32,
 * turning their BOOL-style results into bool. Callers ask for the list size before the list, and
 * release preparsed data once the capabilities are read.
 */
#include "SystemVirtualHidBackend.h"

SystemVirtualHidBackend& SystemVirtualHidBackend::Instance() {
    static SystemVirtualHidBackend backend;
    return backend;
}

CONFIGRET SystemVirtualHidBackend::GetInterfaceListSize(const GUID& interfaceClass, ULONG& length) {
    // The API takes a non-const GUID pointer, so a copy is passed.
    GUID guid = interfaceClass;
    return CM_Get_Device_Interface_List_SizeW(&length, &guid, nullptr, CM_GET_DEVICE_INTERFACE_LIST_PRESENT);
}

CONFIGRET SystemVirtualHidBackend::GetInterfaceList(const GUID& interfaceClass, wchar_t* buffer, ULONG length) {
    GUID guid = interfaceClass;
    // The list may have grown since its size was read; the call then fails with CR_BUFFER_SMALL.
    return CM_Get_Device_Interface_ListW(&guid, nullptr, buffer, length, CM_GET_DEVICE_INTERFACE_LIST_PRESENT);
}

HANDLE SystemVirtualHidBackend::OpenDevice(const wchar_t* path) {
    // Without FILE_FLAG_OVERLAPPED the handle is synchronous, which Write needs because it passes
    // no OVERLAPPED.
    return CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

void SystemVirtualHidBackend::CloseDevice(HANDLE device) {
    CloseHandle(device);
}

bool SystemVirtualHidBackend::GetAttributes(HANDLE device, HIDD_ATTRIBUTES& attributes) {
    // HidD_GetAttributes expects the structure's size to be set beforehand.
    attributes.Size = sizeof(attributes);
    return HidD_GetAttributes(device, &attributes) != FALSE;
}

bool SystemVirtualHidBackend::GetPreparsedData(HANDLE device, PHIDP_PREPARSED_DATA& data) {
    return HidD_GetPreparsedData(device, &data) != FALSE;
}

NTSTATUS SystemVirtualHidBackend::GetCaps(PHIDP_PREPARSED_DATA data, HIDP_CAPS& caps) {
    return HidP_GetCaps(data, &caps);
}

void SystemVirtualHidBackend::FreePreparsedData(PHIDP_PREPARSED_DATA data) {
    HidD_FreePreparsedData(data);
}

bool SystemVirtualHidBackend::Write(HANDLE device, const void* data, DWORD length) {
    // WriteFile needs this when no OVERLAPPED is given; the count itself is not reported.
    DWORD written = 0;
    return WriteFile(device, data, length, &written, nullptr) != FALSE;
}
