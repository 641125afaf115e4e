#pragma once

#include "CString.h"

// Installing the virtual HID device with the Driver Kit's devcon.exe from the
// program's driver folder, when the device is missing at start-up.

// Starts the program (no inherited handles, its window shown normally) and
// waits for it to end; true when it was started.
bool RunAndWait(const wchar_t* application, wchar_t* commandLine);

// The program folder's "driver\x64" (64-bit Windows) or "driver\x86", without
// a trailing backslash.
CString GetDriverDirectory();

// devcon remove root\padsim.
void RemoveVirtualDevice();

// Removes the device and installs it again from the filter package's INF
// file (the device package's when that is missing); true when the device is
// found afterwards.
bool InstallVirtualDevice();
