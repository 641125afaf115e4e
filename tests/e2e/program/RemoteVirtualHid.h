#pragma once

#include "HarnessClient.h"
#include "VirtualHidBackend.h"

// The virtual HID device's system calls, answered by the test's FakePadsim.
// Handles and preparsed data are the test's values, passed back untouched.
class RemoteVirtualHid : public VirtualHidBackend {
public:
    explicit RemoteVirtualHid(HarnessClient& link) : link_(link) {}

    CONFIGRET GetInterfaceListSize(const GUID& interfaceClass, ULONG& length) override;
    CONFIGRET GetInterfaceList(const GUID& interfaceClass, wchar_t* buffer, ULONG length) override;
    HANDLE OpenDevice(const wchar_t* path) override;
    void CloseDevice(HANDLE device) override;
    bool GetAttributes(HANDLE device, HIDD_ATTRIBUTES& attributes) override;
    bool GetPreparsedData(HANDLE device, PHIDP_PREPARSED_DATA& data) override;
    NTSTATUS GetCaps(PHIDP_PREPARSED_DATA data, HIDP_CAPS& caps) override;
    void FreePreparsedData(PHIDP_PREPARSED_DATA data) override;
    bool Write(HANDLE device, const void* data, DWORD length) override;

private:
    bool call(HarnessCall call, std::vector<uint8_t> body, std::vector<uint8_t>& reply) {
        return link_.Call(call, std::move(body), reply);
    }

    HarnessClient& link_;
};
