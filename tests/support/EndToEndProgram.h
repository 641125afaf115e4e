#pragma once

#include <windows.h>
#include <dbt.h>

#include <cstdint>
#include <string>

#include "DesktopInputLock.h"
#include "DeviceHarness.h"
#include "ProgramCopy.h"
#include "ScreenPicture.h"

// One copy of the program's end-to-end build with the devices the test
// holds for it: by default a machine with both drivers installed (the
// virtual device present, the filter's control device answering) and no
// keyboard. The test scripts the devices, starts the copy, drives its main
// window from outside as a user and the system would, and observes it.
// Holds the shared desktop while it exists: it moves the cursor and reads
// the screen.
class EndToEndProgram {
public:
    static constexpr DWORD kStartTimeout = 120000;
    static constexpr DWORD kExitTimeout = 60000;
    // How long a started window may take to move to its place (a window
    // that stays where it was made is for the test to find).
    static constexpr DWORD kPlacingTimeout = 10000;
    // The catalogue's keyboard of device type 201 (mode 0, USB), and the other one.
    static constexpr uint16_t kVendor = 0xDEED;
    static constexpr uint16_t kQk720 = 0x0720;
    static constexpr uint16_t kQk610 = 0x0610;

    explicit EndToEndProgram(const wchar_t* hint);
    ~EndToEndProgram();
    EndToEndProgram(const EndToEndProgram&) = delete;
    EndToEndProgram& operator=(const EndToEndProgram&) = delete;

    ProgramCopy& Copy() { return copy_; }
    DeviceHarness& Devices() { return devices_; }
    HWND Window() const { return window_; }

    // A keyboard's vendor collection (interface 2) and its colour-stream
    // collection ("&MI_03"); the vendor collection's path.
    std::string PlugKeyboard(uint16_t productId);
    void UnplugKeyboard(uint16_t productId);
    static std::string KeyboardPath(uint16_t productId, int interfaceNumber = 2);

    // Starts the copy (with the shipped config.xml unless the test wrote
    // one) and waits for its main window; false when none showed.
    bool Start(DWORD timeout = kStartTimeout);
    // Waits for the run to end; its exit code, or -1 (the run is ended) when
    // it did not end in time.
    int WaitForExit(DWORD timeout = kExitTimeout);

    // What the system sends when a device interface comes or goes; the
    // program's answer, or -1 when it did not answer within ten seconds.
    LRESULT SendDeviceChange(WPARAM event, const std::string& path, DWORD deviceType = DBT_DEVTYP_DEVICEINTERFACE);
    // A left click at a point of the client area, posted with the cursor put there first.
    void Click(int x, int y);
    void PostClose();

    // How often the program has enumerated the HID interfaces: one per rescan.
    int Rescans() const;
    // Waits until the count reached at least count.
    bool WaitForRescans(int count, DWORD timeout = 30000) const;

    ScreenPicture Picture();
    // Waits until the picture differs from before in rect by more than
    // pixels pixels and then holds still; that picture.
    ScreenPicture WaitForChange(const ScreenPicture& before, const RECT& rect, int pixels, DWORD timeout = 30000);
    // Waits until two pictures taken in a row agree (nothing is being drawn).
    ScreenPicture SettledPicture(DWORD timeout = 10000);

private:
    DesktopInputLock desktop_;
    ProgramCopy copy_;
    DeviceHarness devices_;
    HWND window_ = nullptr;
};
