// A test program that never ends, built only with -DKESTREL_HANG_CHECK=ON to
// check that a test run ends every process it started when ctest times a
// test out (bash scripts/test.sh -R hang_check fails after 20 s, and then no
// Xvfb, wineserver or Wine process of the run may be left).
// It shows a window on its lane's desktop and leaves a copy of itself behind
// that no longer descends from it, as a program started by a test might: the
// copy is started by a helper copy that ends at once, so ctest's kill of the
// test's process tree cannot reach it and only the end of the lane can.
#include <windows.h>

#include <string>

namespace {

bool startCopy(const wchar_t* role) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(path) + L"\" " + role;
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

int showWindowForEver() {
    HWND window = CreateWindowW(L"STATIC", L"hang_check", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!window) return 2;
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    std::wstring role = argc > 1 ? argv[1] : L"";
    if (role == L"starter") return startCopy(L"orphan") ? 0 : 1;
    if (role.empty() && !startCopy(L"starter")) return 1;
    return showWindowForEver();
}
