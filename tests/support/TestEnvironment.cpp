/*
 * Gives a test process its own names and folders, converts paths between Windows and the Wine
 * host, and runs shell commands there. MakeTempFolder records every folder it hands out in a
 * shared, locked list, including those RunHostCommand uses for its output. CleanUp works through
 * that list and also deletes the settings key and data folder that carry the device name, so it
 * belongs after the last test.
 */
#include "TestEnvironment.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "Manager.h"

namespace TestEnvironment {

namespace {

std::vector<std::wstring>& tempFolders() {
    static std::vector<std::wstring> folders;
    return folders;
}

std::mutex& tempFoldersLock() {
    static std::mutex lock;
    return lock;
}

std::wstring environmentText(const wchar_t* name) {
    wchar_t buffer[1024] = {};
    DWORD length = GetEnvironmentVariableW(name, buffer, 1024);
    // For a value that does not fit, the call returns the size needed, 1024 or more; such a value
    // is treated as unset.
    return (length > 0 && length < 1024) ? std::wstring(buffer, length) : std::wstring();
}

} // namespace

const std::wstring& DeviceName() {
    static const std::wstring name = [] {
        std::wstring test = environmentText(L"KESTREL_TEST_NAME");
        if (test.empty()) test = L"test";
        // Worked out once and then kept, for example "KestrelTest-test-1234" for process 1234 with
        // no test name set.
        return L"KestrelTest-" + test + L"-" + std::to_wstring(GetCurrentProcessId());
    }();
    return name;
}

std::wstring MakeTempFolder(const wchar_t* hint) {
    wchar_t base[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, base);
    // Shared by all calls and raised atomically, so two threads asking with the same hint get
    // different folders.
    static long counter = 0;
    std::wstring folder = std::wstring(base) + DeviceName() + L"-" + (hint ? hint : L"tmp") + L"-" +
                          std::to_wstring(InterlockedIncrement(&counter)) + L"\\";
    // Process ids are reused, so a run that ended early may have left a folder of this name.
    DeleteTree(folder);
    SHCreateDirectoryExW(nullptr, folder.substr(0, folder.size() - 1).c_str(), nullptr);
    std::lock_guard<std::mutex> guard(tempFoldersLock());
    tempFolders().push_back(folder);
    return folder;
}

std::wstring SourceFolder() {
    std::wstring unix = environmentText(L"KESTREL_SOURCE_DIR");
    if (unix.empty()) return std::wstring();
    for (wchar_t& ch : unix) {
        if (ch == L'/') ch = L'\\';
    }
    // Wine shows the host's root as drive Z:, so /home/a becomes Z:\home\a\.
    return L"Z:" + unix + L"\\";
}

bool DeleteTree(const std::wstring& folder) {
    std::wstring path = folder;
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    // A folder that does not exist counts as deleted.
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return true;
    // c_str() adds the second null; this one is taken off again before the path is checked below.
    path.push_back(L'\0'); // SHFileOperation wants a double-terminated list
    SHFILEOPSTRUCTW operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = path.c_str();
    operation.fFlags = FOF_NO_UI;
    SHFileOperationW(&operation);
    path.pop_back();
    // The result is judged by whether the folder is still there, not by what the shell call
    // returned.
    return GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
}

std::string ToHostPath(const std::wstring& windowsPath) {
    std::wstring path = windowsPath;
    if (path.size() >= 2 && (path[0] == L'Z' || path[0] == L'z') && path[1] == L':') {
        path = path.substr(2);
        for (wchar_t& ch : path) {
            if (ch == L'\\') ch = L'/';
        }
        // With -1 as the length, size includes the closing null, so the string is made one
        // shorter.
        int size = WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
        std::string result(size > 0 ? size - 1 : 0, '\0');
        WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, result.data(), size, nullptr, nullptr);
        return result;
    }
    // Another drive: ask Wine where it lives.
    char buffer[MAX_PATH * 3] = {};
    using GetUnixFileName = char*(CDECL*)(const wchar_t*);
    // Looked up at run time because only Wine exports it; without it the function returns an empty
    // string.
    auto convert = reinterpret_cast<GetUnixFileName>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (convert) {
        char* unix = convert(windowsPath.c_str());
        if (unix) {
            std::string result(unix);
            // Wine allocates the name on the process heap and leaves it to the caller to free.
            HeapFree(GetProcessHeap(), 0, unix);
            return result;
        }
    }
    return buffer;
}

namespace {

std::string readWholeFile(const std::wstring& path) {
    std::string content;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return content;
    char chunk[4096];
    DWORD read = 0;
    while (ReadFile(file, chunk, sizeof(chunk), &read, nullptr) && read > 0) content.append(chunk, read);
    CloseHandle(file);
    return content;
}

} // namespace

std::string RunHostCommand(const std::string& unixCommand, int* exitCode) {
    // start.exe /unix hands the program to the host without waiting for it, so
    // the shell writes its exit code last and we wait for that file.
    std::wstring folder = MakeTempFolder(L"host");
    std::string hostFolder = ToHostPath(folder);
    // The exit code is written under another name and then renamed, so code.txt appears only when
    // it is complete and the output is finished.
    std::string script = "(" + unixCommand + ") > '" + hostFolder + "output.txt' 2>&1; echo $? > '" +
                         hostFolder + "code.tmp'; mv '" + hostFolder + "code.tmp' '" + hostFolder + "code.txt'";
    std::wstring scriptWide(script.begin(), script.end());
    // The script stands between double quotes here, so unixCommand has to do without double quotes
    // of its own.
    std::wstring commandLine = L"start.exe /wait /unix /bin/sh -c \"" + scriptWide + L"\"";
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into its command line, so it gets a buffer of its own.
    std::vector<wchar_t> mutableLine(commandLine.begin(), commandLine.end());
    mutableLine.push_back(0);
    // Stays -1 when the process cannot start or no exit code arrives in time.
    if (exitCode) *exitCode = -1;
    if (!CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &process))
        return std::string();
    WaitForSingleObject(process.hProcess, 60000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::wstring codeFile = folder + L"code.txt";
    // Looks every 20 ms, for about a minute at most, and then returns whatever output there is.
    for (int waited = 0; waited < 60000 && GetFileAttributesW(codeFile.c_str()) == INVALID_FILE_ATTRIBUTES;
         waited += 20)
        Sleep(20);
    std::string code = readWholeFile(codeFile);
    if (exitCode && !code.empty()) *exitCode = std::atoi(code.c_str());
    return readWholeFile(folder + L"output.txt");
}

void CleanUp() {
    std::wstring key = L"SOFTWARE\\" + DeviceName();
    RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
    wchar_t localAppData[MAX_PATH] = {};
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, localAppData)))
        DeleteTree(std::wstring(localAppData) + L"\\" + DeviceName() + L" Files\\");
    std::lock_guard<std::mutex> guard(tempFoldersLock());
    // The lock is held throughout; that works because DeleteTree does not take it.
    for (const std::wstring& folder : tempFolders()) DeleteTree(folder);
    tempFolders().clear();
}

} // namespace TestEnvironment
