/*
 * Runs devcon.exe to remove and install the virtual device. InstallVirtualDevice reinstalls only
 * when Padsim cannot reopen the device, and its last Reopen decides the outcome, because
 * RunAndWait tells whether a program started, not how it ended.
 */
#include "DriverInstall.h"

#include <windows.h>

#include <vector>

#include "Manager.h"
#include "Padsim.h"

namespace {

// The driver folder's devcon.exe with the command line given; the command
// line must be writable for CreateProcessW.
bool RunDevcon(const CString& commandLine) {
    const CString devcon = GetDriverDirectory() + L"\\devcon.exe";
    // The extra 1 takes in the terminating null that CreateProcessW needs.
    std::vector<wchar_t> buffer(commandLine.GetString(),
                                commandLine.GetString() + commandLine.GetLength() + 1);
    return RunAndWait(devcon, buffer.data());
}

bool IsFile(const CString& path) {
    const DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A 64-bit build always runs on 64-bit Windows; a 32-bit one asks.
bool RunsOn64BitWindows() {
#ifdef _WIN64
    return true;
#else
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
#endif
}

} // namespace

bool RunAndWait(const wchar_t* application, wchar_t* commandLine) {
    if (!application || !*application) return false;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(application, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

CString GetDriverDirectory() {
    // Nothing is put between the two parts, so the module path has to end in a backslash.
    return Pelk::GetModulePath() + (RunsOn64BitWindows() ? L"driver\\x64" : L"driver\\x86");
}

void RemoveVirtualDevice() {
    // The leading space stands where a program name would be, so remove is parsed as the first
    // argument.
    RunDevcon(L" remove root\\padsim");
}

bool InstallVirtualDevice() {
    if (Padsim::Instance()->Reopen()) return true;
    // The result is not checked, since there may be no device to remove.
    RemoveVirtualDevice();
    CString inf = GetDriverDirectory() + L"\\padguard.inf";
    if (!IsFile(inf)) inf = GetDriverDirectory() + L"\\padsim.inf";
    // The quotes keep an INF path with spaces in one argument.
    if (!RunDevcon(CString(L" install \"") + inf + L"\" root\\padsim")) return false;
    return Padsim::Instance()->Reopen();
}
