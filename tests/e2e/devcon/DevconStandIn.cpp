// Stands in for the driver kit's devcon.exe in a program copy's
// driver\x64\ folder: reports how it was started to the test that runs the
// copy (through the pipe its parent names in the environment) and ends with
// the exit code the test scripted. The test plays what the real install
// would do, such as the virtual device appearing.
#include <windows.h>

#include <string>
#include <vector>

#include "HarnessCalls.h"
#include "HarnessChannel.h"
#include "HarnessMessage.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    wchar_t pipe[512] = {};
    const DWORD length = GetEnvironmentVariableW(kHarnessPipeVariable, pipe, 512);
    if (length == 0 || length >= 512) return kNoHarnessExitCode;
    HANDLE handle = HarnessChannel::Connect(pipe, 10000);
    if (!handle) return kNoHarnessExitCode;
    HarnessChannel channel(handle);

    wchar_t application[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, application, MAX_PATH);
    HarnessMessage request;
    request.id = 1;
    request.call = static_cast<uint32_t>(HarnessCall::Devcon);
    request.body = MessageWriter().WideText(application).WideText(GetCommandLineW()).Take();
    HarnessMessage reply;
    if (!channel.Send(request) || !channel.Receive(reply)) return kNoHarnessExitCode;
    MessageReader answer(reply.body);
    const int exitCode = static_cast<int>(answer.U32());
    return answer.Ok() ? exitCode : kNoHarnessExitCode;
}
