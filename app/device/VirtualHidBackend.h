#pragma once

#include <windows.h>
#include <cfgmgr32.h>
// MinGW's hid.dll headers declare C functions without saying so.
extern "C" {
#include <hidsdi.h>
#include <hidpi.h>
}

// Every system call through which the program reaches the virtual HID device:
// the configuration manager's interface list and the calls on an opened
// collection. The program uses SystemVirtualHidBackend; tests put a simulated
// device behind the same calls.
class VirtualHidBackend {
public:
    virtual ~VirtualHidBackend() = default;

    // Length in characters (final terminator included) of the list of present
    // interfaces of a device interface class.
    virtual CONFIGRET GetInterfaceListSize(const GUID& interfaceClass, ULONG& length) = 0;
    // The list itself: paths one after another, each terminated, then an empty one.
    virtual CONFIGRET GetInterfaceList(const GUID& interfaceClass, wchar_t* buffer, ULONG length) = 0;

    // Opens a collection for reading and writing, shared; INVALID_HANDLE_VALUE
    // (with the last error set) when that fails.
    virtual HANDLE OpenDevice(const wchar_t* path) = 0;
    virtual void CloseDevice(HANDLE device) = 0;

    virtual bool GetAttributes(HANDLE device, HIDD_ATTRIBUTES& attributes) = 0;
    virtual bool GetPreparsedData(HANDLE device, PHIDP_PREPARSED_DATA& data) = 0;
    virtual NTSTATUS GetCaps(PHIDP_PREPARSED_DATA data, HIDP_CAPS& caps) = 0;
    virtual void FreePreparsedData(PHIDP_PREPARSED_DATA data) = 0;

    // One synchronous write of a whole report; the result of the write.
    virtual bool Write(HANDLE device, const void* data, DWORD length) = 0;
};
