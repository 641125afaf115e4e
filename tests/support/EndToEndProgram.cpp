/*
 * Runs a copy of the program against a DeviceHarness and drives it from outside, as a user and the
 * system would. Plugging changes only the fake HID list; SendDeviceChange is what tells the
 * program, and its rescans are then counted from the harness log. Start has to succeed before the
 * calls that use window_. Pictures are compared over time to find out when the window has changed
 * or come to rest.
 */
#include "EndToEndProgram.h"

#include <algorithm>
#include <cstddef>
#include <vector>

extern "C" {
#include <hidsdi.h>
}

#include "FakeHidBackend.h"
#include "FakePadsim.h"
#include "TestEnvironment.h"

namespace {

// The interface paths the system gives are upper-cased by the program
// before it matches them; these are the enumeration's own, in lower case.
constexpr int kVendorCollection = 1;

} // namespace

// The harness is named after the copy's device name, so copy_ must be initialised before devices_.
// The virtual device is present from the start.
EndToEndProgram::EndToEndProgram(const wchar_t* hint)
    : copy_(hint, TestEnvironment::DeviceName() + L"-e2e", ProgramCopy::Build::EndToEnd), devices_(copy_.DeviceName()) {
    devices_.Padsim().AddCollection(FakePadsim::Genuine());
}

// Ends the program while the harness still exists to answer it, as members are destroyed only
// after this body.
EndToEndProgram::~EndToEndProgram() { copy_.Kill(); }

std::string EndToEndProgram::KeyboardPath(uint16_t productId, int interfaceNumber) {
    return FakeHidBackend::MakePath(kVendor, productId, interfaceNumber, kVendorCollection);
}

std::string EndToEndProgram::PlugKeyboard(uint16_t productId) {
    const std::string path = KeyboardPath(productId);
    devices_.Hid().AddInterface(FakeHidBackend::VendorInterface(kVendor, productId, path));
    // A keyboard shows up as two interfaces, the default one and number 3; UnplugKeyboard has to
    // remove the same pair.
    devices_.Hid().AddInterface(FakeHidBackend::VendorInterface(kVendor, productId, KeyboardPath(productId, 3)));
    return path;
}

void EndToEndProgram::UnplugKeyboard(uint16_t productId) {
    devices_.Hid().RemoveInterface(KeyboardPath(productId));
    devices_.Hid().RemoveInterface(KeyboardPath(productId, 3));
}

bool EndToEndProgram::Start(DWORD timeout) {
    // A config.xml that a test has already put in the folder is kept.
    if (GetFileAttributesW((copy_.Folder() + L"config.xml").c_str()) == INVALID_FILE_ATTRIBUTES &&
        !copy_.WriteShippedConfig())
        return false;
    if (!copy_.Copied() || !copy_.Start()) return false;
    const DWORD start = GetTickCount();
    window_ = copy_.WaitForMainWindow(timeout);
    if (!window_) return false;
    // The window shows as soon as it is made, at its creation place (0, 0),
    // before its start-up has run: the property marks the start-up done, and
    // the window is placed right after it.
    const std::wstring& mark = copy_.DeviceName();
    // Gives this wait only what is left of the timeout: 4000 ms used of 10000 leaves 6000, and the
    // min keeps an overrun at 0 where the unsigned subtraction would wrap. A program that exits
    // also ends the wait.
    if (!DeviceHarness::WaitUntil([&] { return GetPropW(window_, mark.c_str()) != nullptr || !copy_.Running(); },
                                  timeout - std::min(timeout, GetTickCount() - start)))
        return false;
    // The result is not checked: a window that really stays at (0, 0) only costs the wait, and
    // Start fails only if the program has ended.
    DeviceHarness::WaitUntil(
        [&] {
            RECT frame{};
            GetWindowRect(window_, &frame);
            return frame.left != 0 || frame.top != 0 || !copy_.Running();
        },
        kPlacingTimeout);
    return copy_.Running();
}

// Kills a program that does not exit in time, so that it cannot outlive the test's wait; -1 stands
// for that case.
int EndToEndProgram::WaitForExit(DWORD timeout) {
    int code = -1;
    if (!copy_.WaitForExit(timeout, code)) {
        copy_.Kill();
        return -1;
    }
    window_ = nullptr;
    return code;
}

LRESULT EndToEndProgram::SendDeviceChange(WPARAM event, const std::string& path, DWORD deviceType) {
    const std::wstring name(path.begin(), path.end());
    // The name is stored behind the fixed fields, with its terminator: 10 characters take 22 bytes
    // after the offset of dbcc_name. The vector starts zeroed, so fields not set below are 0.
    std::vector<BYTE> buffer(offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + (name.size() + 1) * sizeof(wchar_t));
    auto* broadcast = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(buffer.data());
    broadcast->dbcc_size = static_cast<DWORD>(buffer.size());
    broadcast->dbcc_devicetype = deviceType;
    HidD_GetHidGuid(&broadcast->dbcc_classguid);
    wcscpy(broadcast->dbcc_name, name.c_str());
    // Posting a message that carries a pointer fails; a sent one is copied
    // into the program's process as the system's own broadcast is.
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window_, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(broadcast), SMTO_NORMAL,
                             10000, &result))
        return -1;
    return static_cast<LRESULT>(result);
}

void EndToEndProgram::Click(int x, int y) {
    POINT screen{x, y};
    ClientToScreen(window_, &screen);
    SetCursorPos(screen.x, screen.y);
    PostMessageW(window_, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    PostMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(window_, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
}

void EndToEndProgram::PostClose() { PostMessageW(window_, WM_CLOSE, 0, 0); }

// Counts lines of the harness log, so clearing that log starts the count again.
int EndToEndProgram::Rescans() const {
    int count = 0;
    for (const std::string& line : devices_.Log()) count += line == "hid.enumerate";
    return count;
}

// The count is a total and not an increase: with 2 rescans logged, pass 3 to wait for one more.
bool EndToEndProgram::WaitForRescans(int count, DWORD timeout) const {
    return DeviceHarness::WaitUntil([&] { return Rescans() >= count; }, timeout);
}

ScreenPicture EndToEndProgram::Picture() {
    // Another test's window may have come up over this one meanwhile.
    SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return ScreenPicture::Of(window_);
}

// Takes pictures 150 ms apart until two in a row show no difference. When the time runs out it
// returns the latest one, settled or not.
ScreenPicture EndToEndProgram::SettledPicture(DWORD timeout) {
    const RECT whole{0, 0, 1280, 720};
    ScreenPicture last = Picture();
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < timeout) {
        ProgramCopy::PumpFor(150);
        ScreenPicture next = Picture();
        const bool same = next.Differences(last, whole, 8) == 0;
        last = std::move(next);
        if (same) break;
    }
    return last;
}

// Waits until more than the given number of pixels in rect differ, then lets the window settle so
// that no half-finished change is returned. A timeout also ends in a picture, so the caller has to
// check that the change is there.
ScreenPicture EndToEndProgram::WaitForChange(const ScreenPicture& before, const RECT& rect, int pixels,
                                             DWORD timeout) {
    const DWORD start = GetTickCount();
    ScreenPicture now = Picture();
    while (now.Differences(before, rect) <= pixels && GetTickCount() - start < timeout) {
        ProgramCopy::PumpFor(100);
        now = Picture();
    }
    return SettledPicture();
}
