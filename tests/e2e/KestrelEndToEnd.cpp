// The end-to-end build of Kestrel: the whole program, with the devices no
// machine here has answered by the test that started it. It reaches that
// test through the pipe named after its device name, puts its stand-ins
// behind the program's device interfaces, and then runs the program as
// Kestrel.exe's own entry does.
#include <windows.h>

#include <memory>

#include "CoreAudioDevices.h"
#include "FakeAudioSystem.h"
#include "FilterControlBackend.h"
#include "HarnessCalls.h"
#include "HarnessClient.h"
#include "HidDeviceList.h"
#include "KestrelApp.h"
#include "Manager.h"
#include "Padsim.h"
#include "RemoteFilterControl.h"
#include "RemoteHidBackend.h"
#include "RemoteVirtualHid.h"
#include "StartupServices.h"

namespace {

// How long the program waits for its test to offer the pipe (the test
// offers it before it starts the program).
constexpr DWORD kConnectTimeoutMs = 10000;

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    LoadAppConfig();
    const std::wstring pipe = HarnessPipeName(Pelk::Manager::GetDeviceName().GetString());
    SetEnvironmentVariableW(kHarnessPipeVariable, pipe.c_str());
    HarnessClient& link = HarnessClient::Instance();
    if (!link.Connect(pipe, kConnectTimeoutMs)) return kNoHarnessExitCode;

    // The stand-ins live as long as the process: the program's exit paths
    // end it with its threads still running.
    HidDeviceList::Instance().UseBackend(std::make_shared<RemoteHidBackend>(link));
    Padsim::Instance()->UseBackend(*new RemoteVirtualHid(link));
    FilterControlBackend::Use(new RemoteFilterControl(link));
    // A machine with one speaker and nothing playing: the capture runs and
    // finds no packets.
    auto* audio = new FakeAudioSystem();
    audio->AddEndpoint(L"{0.0.0.00000000}.{e2e-speakers}");

    return KestrelApp(instance);
}
