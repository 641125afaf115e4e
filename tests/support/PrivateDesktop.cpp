#include "PrivateDesktop.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "TestEnvironment.h"

namespace PrivateDesktop {

namespace {

std::wstring desktopName() { return TestEnvironment::DeviceName() + L"-desktop"; }

// Kept open for the whole process, so the desktop outlives every thread on it.
HDESK processDesktop() {
    static HDESK desktop = CreateDesktopW(desktopName().c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    return desktop;
}

} // namespace

bool Attach() {
    if (!processDesktop()) return false;
    // A handle of its own: the system may close a thread's desktop handle
    // when the thread ends.
    HDESK desktop = OpenDesktopW(desktopName().c_str(), 0, FALSE, GENERIC_ALL);
    return desktop && SetThreadDesktop(desktop);
}

void Run(const std::function<void()>& work) {
    std::thread thread([&] {
        // Without the desktop the work would run on the shared one, where
        // its input could close another process's window: better not at all.
        if (!Attach()) {
            ADD_FAILURE() << "no private desktop, error " << GetLastError();
            return;
        }
        work();
    });
    thread.join();
}

bool SendKeys(std::initializer_list<unsigned short> virtualKeys, bool down) {
    std::vector<INPUT> inputs;
    for (unsigned short key : virtualKeys) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
        input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
        inputs.push_back(input);
    }
    UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    return sent == inputs.size();
}

} // namespace PrivateDesktop
