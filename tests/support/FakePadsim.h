#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "VirtualHidBackend.h"
#include "VirtualHidSearch.h"

// One HID collection the fake machine shows in its interface list.
struct FakeHidCollection {
    std::wstring path;
    USHORT vendorId = VirtualHid::kVendorId;
    USHORT productId = VirtualHid::kProductId;
    USHORT usagePage = VirtualHid::kUsagePage;
    USHORT usage = VirtualHid::kUsage;
    bool opens = true; // false: CreateFile is refused (another program holds it exclusively)
};

// One report as the device received it.
struct FakeHidWrite {
    std::wstring path;
    std::vector<uint8_t> bytes;
};

// A machine with the virtual HID device (and whatever else we put in its HID
// interface list) behind the calls the program makes on it. It records every
// open, close and written report, and notices the misuses a real driver would
// punish: writes on a handle that is closed, a handle closed while a write on
// it is still running, preparsed data that is never freed.
class FakePadsim final : public VirtualHidBackend {
public:
    // The device's vendor collection, and collections that must not pass for
    // it: its keyboard collection and a vendor collection of another usage, a
    // clone with another vendor id, one with another product id, the right ids
    // behind a path of another driver, the right path in other letter case,
    // the bare prefix without an instance part, and a copy that refuses to open.
    static FakeHidCollection Genuine();
    static std::vector<FakeHidCollection> Decoys();

    void AddCollection(const FakeHidCollection& collection);
    void PlugGenuineWithDecoys();
    void Unplug(); // empties the interface list; open handles stay open but are dead
    void FailListSize(CONFIGRET result);
    void FailWrites(bool fail);
    void SetWriteDuration(DWORD milliseconds);

    std::vector<FakeHidWrite> Writes() const;
    std::vector<std::vector<uint8_t>> WrittenReports() const;
    void ClearWrites();
    std::vector<std::wstring> OpenedPaths() const; // every successful open, in order
    std::vector<std::wstring> PathsOpenNow() const;
    int OutstandingPreparsedData() const;
    int WritesOnDeadHandles() const;
    int ClosesDuringWrite() const;
    std::vector<GUID> RequestedClasses() const;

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
    struct OpenHandle {
        FakeHidCollection collection;
        bool open = true;
        bool plugged = true;
        int writesRunning = 0;
    };

    std::wstring interfaceListText(const GUID& interfaceClass) const;
    OpenHandle* findOpen(HANDLE device);

    mutable std::mutex lock_;
    std::vector<FakeHidCollection> collections_;
    std::map<HANDLE, OpenHandle> handles_;
    std::map<PHIDP_PREPARSED_DATA, FakeHidCollection> preparsed_;
    std::vector<FakeHidWrite> writes_;
    std::vector<std::wstring> openedPaths_;
    std::vector<GUID> requestedClasses_;
    uintptr_t nextHandle_ = 0x10000;
    uintptr_t nextPreparsed_ = 0x20000;
    CONFIGRET listSizeResult_ = CR_SUCCESS;
    bool failWrites_ = false;
    DWORD writeDuration_ = 0;
    int writesOnDeadHandles_ = 0;
    int closesDuringWrite_ = 0;
};
