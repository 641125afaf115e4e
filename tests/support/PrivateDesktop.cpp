#include "PrivateDesktop.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestEnvironment.h"

namespace PrivateDesktop {

namespace {

std::wstring desktopName() { return TestEnvironment::DeviceName() + L"-desktop"; }

HDESK processDesktop() {
    static HDESK desktop = CreateDesktopW(desktopName().c_str(), nullptr, nullptr, 0, GENERIC_ALL, nullptr);
    return desktop;
}

// One thread stays on the desktop for the whole process and runs the work:
// Wine closes a desktop soon after the last thread has left it.
class DesktopThread {
public:
    static DesktopThread& Get() {
        static DesktopThread* thread = new DesktopThread(); // lives until the process ends
        return *thread;
    }

    void Run(const std::function<void()>& work) {
        std::lock_guard<std::mutex> oneAtATime(callers_);
        std::unique_lock<std::mutex> guard(lock_);
        work_ = &work;
        changed_.notify_all();
        changed_.wait(guard, [&] { return work_ == nullptr; });
    }

private:
    DesktopThread() {
        std::thread([this] { serve(); }).detach();
    }

    void serve() {
        bool attached = Attach();
        DWORD error = GetLastError();
        std::unique_lock<std::mutex> guard(lock_);
        for (;;) {
            changed_.wait(guard, [&] { return work_ != nullptr; });
            // Without the desktop the work would run on the shared one, where
            // its input could close another process's window: better not at all.
            const std::function<void()>* work = work_;
            guard.unlock();
            if (attached)
                (*work)();
            else
                ADD_FAILURE() << "no private desktop, error " << error;
            guard.lock();
            work_ = nullptr;
            changed_.notify_all();
        }
    }

    std::mutex callers_;
    std::mutex lock_;
    std::condition_variable changed_;
    const std::function<void()>* work_ = nullptr;
};

} // namespace

bool Attach() {
    if (!processDesktop()) return false;
    // A handle of its own: the system may close a thread's desktop handle
    // when the thread ends.
    HDESK desktop = OpenDesktopW(desktopName().c_str(), 0, FALSE, GENERIC_ALL);
    return desktop && SetThreadDesktop(desktop);
}

void Run(const std::function<void()>& work) { DesktopThread::Get().Run(work); }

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
