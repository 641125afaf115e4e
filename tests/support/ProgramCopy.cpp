/*
 * Builds a runnable copy of the program in a temporary folder and starts, watches and ends one
 * process of it at a time. The constructor copies the files and clears the settings key and data
 * folder that belong to the device name; a test then writes a config.xml and starts the run.
 * Start() keeps the process handle that the waits and Kill() work on. Waiting for the window or
 * the exit pumps the calling thread's messages, so its own windows stay responsive.
 */
#include "ProgramCopy.h"

#include <shlobj.h>

#include <utility>

#include "FileBytes.h"
#include "Manager.h"
#include "TestEnvironment.h"

namespace {

// The end-to-end build and the devcon stand-in, built beside the tests.
constexpr const wchar_t* kEndToEndProgram = L"KestrelEndToEnd.exe";
constexpr const wchar_t* kDevconStandIn = L"DevconStandIn.exe";
// What the tests leave in the program folder, which is no part of the program.
constexpr const wchar_t* kTestOutputFolder = L"test-shots";

std::string utf8(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    // The size counts the terminator, which the string keeps outside its length: "é" gives 3, so
    // the result holds 2 bytes. A failed conversion gives an empty string.
    std::string result(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), size, nullptr, nullptr);
    return result;
}

std::wstring localAppData() {
    wchar_t folder[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, folder);
    return folder;
}

bool endsWith(const std::wstring& text, const wchar_t* suffix) {
    const size_t length = wcslen(suffix);
    // The length test comes first, since a shorter text would put the pointer before its start.
    // Case is ignored, so "A.DLL" ends with ".dll".
    return text.size() >= length && _wcsicmp(text.c_str() + text.size() - length, suffix) == 0;
}

// Other test programs running beside this one put files of their own into
// the program folder (skin strips named after their device name) and delete
// them again: those are no part of the program, and one that goes while the
// folder is copied is no failure of the copy.
bool madeByATest(const std::wstring& name) { return name.rfind(L"KestrelTest-", 0) == 0; }

bool copyFile(const std::wstring& from, const std::wstring& to) {
    if (CopyFileW(from.c_str(), to.c_str(), FALSE)) return true;
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// Copies a folder and everything below it.
bool copyTree(const std::wstring& from, const std::wstring& to) {
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW found;
    // Names are appended directly, so both paths must end with a backslash.
    HANDLE search = FindFirstFileW((from + L"*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return true;
    // Each copy call stands before "&& ok", so a failure is remembered but the remaining entries
    // are still copied.
    bool ok = true;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L".." || madeByATest(name)) continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            ok = copyTree(from + name + L"\\", to + name + L"\\") && ok;
        else
            ok = copyFile(from + name, to + name) && ok;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return ok;
}

} // namespace

std::wstring ProgramCopy::defaultName() { return TestEnvironment::DeviceName() + L"-app"; }

std::string ProgramCopy::ConfigNaming(const std::wstring& deviceName) {
    // The name is inserted as it is, so it must hold no character that XML would need escaped.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<config>\r\n<device.info/>\r\n<software name=\"" +
           utf8(deviceName) + "\" version=\"1.0.1\"/>\r\n</config>\r\n";
}

ProgramCopy::ProgramCopy(const wchar_t* folderHint, std::wstring deviceName, Build build)
    : folder_(TestEnvironment::MakeTempFolder(folderHint)), deviceName_(std::move(deviceName)) {
    // A failed copy does not throw; the test has to ask Copied().
    copied_ = copyProgramFolder(build);
    removeTraces();
}

ProgramCopy::~ProgramCopy() {
    // The run has to end first: while alive it could hold files in the data folder open or write
    // its settings again.
    Kill();
    removeTraces();
}

bool ProgramCopy::copyProgramFolder(Build build) {
    const std::wstring program = Pelk::GetModulePath().GetString();
    bool ok = true;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((program + L"*").c_str(), &found);
    // Unlike in copyTree(), a folder that cannot be listed is a failure here, since nothing could
    // run without it.
    if (search == INVALID_HANDLE_VALUE) return false;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (_wcsicmp(name.c_str(), kTestOutputFolder) != 0)
                ok = copyTree(program + name + L"\\", folder_ + name + L"\\") && ok;
        } else if (endsWith(name, L".dll")) {
            // Of the loose files only libraries are taken. CopyFileW is called directly, so one
            // that vanishes meanwhile counts as a failure.
            ok = CopyFileW((program + name).c_str(), (folder_ + name).c_str(), FALSE) && ok;
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);

    const wchar_t* executable = build == Build::EndToEnd ? kEndToEndProgram : L"Kestrel.exe";
    // Either build gets the same name in the copy, so Start() need not know which one it runs.
    ok = CopyFileW((program + executable).c_str(), (folder_ + L"Kestrel.exe").c_str(), FALSE) && ok;
    if (build == Build::EndToEnd) {
        const std::wstring driver = DriverFolder();
        // Creates driver and x64 in one call; the path is passed without its trailing backslash.
        SHCreateDirectoryExW(nullptr, driver.substr(0, driver.size() - 1).c_str(), nullptr);
        ok = CopyFileW((program + kDevconStandIn).c_str(), (driver + L"devcon.exe").c_str(), FALSE) && ok;
        // The program only checks that the packages are there; devcon is the
        // stand-in, so their contents are never read.
        ok = FileBytes::Write(driver + L"padguard.inf", "; padguard filter package stand-in\r\n") && ok;
        ok = FileBytes::Write(driver + L"padsim.inf", "; padsim device package stand-in\r\n") && ok;
    }
    return ok;
}

bool ProgramCopy::WriteConfig(const std::string& content) { return FileBytes::Write(folder_ + L"config.xml", content); }

bool ProgramCopy::WriteOwnConfig() { return WriteConfig(ConfigNaming(deviceName_)); }

std::string ProgramCopy::ShippedConfig() const {
    std::string config = FileBytes::Read(std::wstring(Pelk::GetModulePath().GetString()) + L"config.xml");
    // Matched as exact text, so other spacing or attribute order in the shipped file gives an
    // empty result, and WriteShippedConfig() then writes nothing and returns false.
    const std::string shippedName = "<software name=\"Kestrel\"";
    const size_t at = config.find(shippedName);
    if (at == std::string::npos) return std::string();
    return config.replace(at, shippedName.size(), "<software name=\"" + utf8(deviceName_) + "\"");
}

bool ProgramCopy::WriteShippedConfig() {
    const std::string config = ShippedConfig();
    return !config.empty() && WriteConfig(config);
}

bool ProgramCopy::Start() {
    // This only lets go of the previous handle. End a run that is still going with Kill() first,
    // or it is no longer tracked.
    closeProcess();
    const std::wstring exe = folder_ + L"Kestrel.exe";
    // CreateProcessW may write into the command line, so it needs a buffer of its own; the quotes
    // keep a path with spaces in one piece.
    std::wstring commandLine = L"\"" + exe + L"\"";
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION process = {};
    // With the Windows folder as working folder, the program cannot find its files through
    // relative paths by chance.
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, windows, &startup,
                        &process))
        return false;
    CloseHandle(process.hThread);
    process_ = process.hProcess;
    processId_ = process.dwProcessId;
    return true;
}

HWND ProgramCopy::WaitForMainWindow(DWORD timeout) {
    const DWORD start = GetTickCount();
    for (;;) {
        HWND window = FindWindowW(L"JorvClient", deviceName_.c_str());
        if (window && IsWindowVisible(window)) {
            // Another process may show a window with the same class and title, so the owner must
            // be the process started here.
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == processId_) return window;
        }
        // Tested after the search, so a timeout of 0 still looks once, and a run that ended is not
        // waited for.
        if (!Running() || GetTickCount() - start >= timeout) return nullptr;
        PumpFor(50);
    }
}

bool ProgramCopy::Running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

bool ProgramCopy::WaitForExit(DWORD timeout, int& exitCode) {
    // On failure exitCode is left untouched. On success the handle stays open until
    // closeProcess().
    if (!process_ || !PumpUntil(process_, timeout)) return false;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    exitCode = static_cast<int>(code);
    return true;
}

void ProgramCopy::Kill() {
    if (Running()) {
        TerminateProcess(process_, 99);
        // TerminateProcess returns before the process is gone; its files are free only once the
        // handle is signalled.
        WaitForSingleObject(process_, 10000);
    }
    closeProcess();
}

void ProgramCopy::closeProcess() {
    if (process_) CloseHandle(process_);
    process_ = nullptr;
    processId_ = 0;
}

int ProgramCopy::Run() {
    if (!Start()) return -1;
    int code = -1;
    if (!WaitForExit(60000, code)) {
        Kill();
        return -1;
    }
    closeProcess();
    return code;
}

std::wstring ProgramCopy::storedLcid(const std::wstring& deviceName) {
    wchar_t buffer[256] = {};
    // One character is held back, so the zeroed buffer stays terminated. A value that is missing,
    // not a string or too long reads as empty.
    DWORD size = sizeof(buffer) - sizeof(wchar_t);
    std::wstring key = L"SOFTWARE\\" + deviceName;
    if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"LCID", RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
        return std::wstring();
    return buffer;
}

std::wstring ProgramCopy::dataFolder(const std::wstring& deviceName) {
    return localAppData() + L"\\" + deviceName + L" Files\\";
}

bool ProgramCopy::hasDatabaseFolder(const std::wstring& deviceName) {
    DWORD attributes = GetFileAttributesW((dataFolder(deviceName) + L"db").c_str());
    // A plain file named db does not count.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void ProgramCopy::removeTracesOf(const std::wstring& deviceName) {
    // Deletes the key with everything below it, so the name must not be empty: the path would then
    // be SOFTWARE itself.
    RegDeleteTreeW(HKEY_CURRENT_USER, (L"SOFTWARE\\" + deviceName).c_str());
    TestEnvironment::DeleteTree(dataFolder(deviceName));
}

void ProgramCopy::removeTraces() const { removeTracesOf(deviceName_); }

bool ProgramCopy::PumpUntil(HANDLE handle, DWORD milliseconds) {
    const DWORD start = GetTickCount();
    for (;;) {
        // The remaining time is worked out anew each round, so a stream of messages cannot stretch
        // the wait: of 50 ms, a message after 20 leaves 30. With a time of 0 the handle is not
        // looked at.
        const DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds) return false;
        const DWORD result = MsgWaitForMultipleObjects(handle ? 1 : 0, handle ? &handle : nullptr, FALSE,
                                                       milliseconds - elapsed, QS_ALLINPUT);
        // WAIT_OBJECT_0 means the handle only when one was passed; without one, the same value
        // reports waiting messages.
        if (handle && result == WAIT_OBJECT_0) return true;
        MSG message;
        // The queue is emptied completely, because the wait wakes only for new input, not for
        // messages an earlier peek has already seen.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (!handle && result == WAIT_TIMEOUT) return false;
    }
}
