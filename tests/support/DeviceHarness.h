#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "FakeHidBackend.h"
#include "FakePadsim.h"
#include "HarnessCalls.h"
#include "HarnessMessage.h"
#include "PadguardRecorder.h"

class HarnessChannel;

// The devices of a program under test, held by the test: the program's
// end-to-end build forwards every HID, virtual-device and filter call over
// the pipe named after its device name, and the devcon stand-in in its
// driver folder reports here too. The fakes answer as each test scripts
// them; every forwarded call is also logged in one list, in arrival order.
//
// The pipe is offered from construction on; several programs (one after
// another, or a program and its devcon) may connect.
class DeviceHarness {
public:
    struct DevconScript {
        int exitCode = 0;
        // An install command makes the virtual device's collection appear.
        bool installMakesPadsimAppear = true;
    };

    struct DevconRun {
        std::wstring application;
        std::wstring commandLine;
    };

    explicit DeviceHarness(const std::wstring& deviceName);
    ~DeviceHarness();
    DeviceHarness(const DeviceHarness&) = delete;
    DeviceHarness& operator=(const DeviceHarness&) = delete;

    FakeHidBackend& Hid() { return *hid_; }
    FakePadsim& Padsim() { return padsim_; }
    PadguardRecorder& Padguard() { return padguard_; }

    void ScriptDevcon(DevconScript script);
    std::vector<DevconRun> DevconRuns() const;

    // Lines such as "hid.enumerate", "padsim.open <path>",
    // "padguard.ioctl 0x22A000 in=1024", "devcon <command line>".
    std::vector<std::string> Log() const;
    void ClearLog();
    // Process ids of the programs that said hello, in order.
    std::vector<DWORD> Programs() const;

    // Checks the condition every 20 ms (handling this thread's messages)
    // until it holds or the time is up; its last result.
    static bool WaitUntil(const std::function<bool()>& condition, DWORD timeout);

private:
    struct Session;

    void listen();
    HANDLE makeInstance(bool first);
    void serve(Session& session);
    bool answer(Session& session, const HarnessMessage& request, HarnessMessage& reply);
    bool answerHid(Session& session, HarnessCall call, MessageReader& in, MessageWriter& out);
    void answerPadsim(HarnessCall call, MessageReader& in, MessageWriter& out);
    bool answerPadguard(Session& session, const HarnessMessage& request, MessageReader& in, MessageWriter& out);
    void answerDevcon(MessageReader& in, MessageWriter& out);
    void log(std::string line);

    std::wstring pipeName_;
    std::shared_ptr<FakeHidBackend> hid_;
    FakePadsim padsim_;
    PadguardRecorder padguard_;

    mutable std::mutex lock_;
    DevconScript devconScript_;
    std::vector<DevconRun> devconRuns_;
    std::vector<std::string> log_;
    std::vector<DWORD> programs_;

    HANDLE stop_;
    HANDLE firstInstance_;
    std::thread listener_;
    std::mutex sessionsLock_;
    std::vector<std::unique_ptr<Session>> sessions_;
};
