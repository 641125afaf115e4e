#pragma once

#include <windows.h>

#include "VirtualHidBackend.h"

// Finding the virtual HID device among the present HID collections: its
// interface path begins "\\?\HID#padsim", its attributes say vendor 0xDEED,
// product 0xFEED, and its top-level collection is usage page 0xFF00, usage 1.
// Each step reports on standard output, as the device's own tools do.
namespace VirtualHid {
constexpr USHORT kVendorId = 0xDEED;
constexpr USHORT kProductId = 0xFEED;
constexpr USHORT kUsagePage = 0xFF00;
constexpr USHORT kUsage = 0x01;
} // namespace VirtualHid

// Searches the HID interface class. On success device holds the open
// collection; it is left untouched otherwise.
bool OpenVirtualHid(HANDLE& device);
bool OpenVirtualHid(VirtualHidBackend& backend, HANDLE& device);

// Searches the given interface class: every path that looks like the device
// is opened and checked; the last one accepted is kept and every other handle
// is closed again.
bool FindVirtualHidDevice(const GUID& interfaceClass, HANDLE& device);
bool FindVirtualHidDevice(VirtualHidBackend& backend, const GUID& interfaceClass, HANDLE& device);

// True when the opened collection is the virtual device's.
bool IsVirtualHidDevice(HANDLE device);
bool IsVirtualHidDevice(VirtualHidBackend& backend, HANDLE device);
