#pragma once

#include <cstdint>
#include <string>

// The calls a program under test forwards to the test process. The program's
// end is the end-to-end build of Kestrel (tests/e2e/program); the test's end
// is DeviceHarness, where the fakes live.
enum class HarnessCall : uint32_t {
    Hello = 1,             // program connected: its process id
    Devcon,                // the devcon stand-in ran: application, command line -> exit code

    HidInitialise = 100,
    HidShutdown,
    HidEnumerate,
    HidOpen,               // path -> connection id (0: failed)
    HidClose,
    HidWrite,
    HidSendFeature,
    HidGetFeature,

    PadsimListSize = 200,
    PadsimList,
    PadsimOpen,
    PadsimClose,
    PadsimAttributes,
    PadsimPreparsedData,
    PadsimCaps,
    PadsimFreePreparsedData,
    PadsimWrite,

    PadguardOpen = 300,
    PadguardClose,
    PadguardIoControl,     // -> done (bytes), pending (a completion follows later), or failed
    PadguardCancel,
    PadguardCompletion,    // test -> program: a pending request ended (error, bytes)
};

// How a control request was answered.
enum class PadguardAnswer : uint32_t { Done = 0, Pending = 1, Failed = 2 };

// The pipe that the program running under this device name connects to.
inline std::wstring HarnessPipeName(const std::wstring& deviceName) {
    return L"\\\\.\\pipe\\" + deviceName + L".devices";
}

// The program puts its pipe's name here, so that the devcon stand-in it
// starts (which inherits its environment) reports to the same test.
inline constexpr const wchar_t* kHarnessPipeVariable = L"KESTREL_HARNESS_PIPE";

// Exit codes of the end-to-end build and the devcon stand-in when they find
// no test to talk to.
inline constexpr int kNoHarnessExitCode = 97;
