#pragma once

#include <windows.h>

#include <vector>

// The low-level keyboard hook used while a macro is recorded: every key event
// of the desktop is handed to the registered windows as message 0x676
// (wParam = the key message, lParam = the hook's KBDLLHOOKSTRUCT*). A
// non-zero reply from any of them swallows the key.
//
// The hook runs on the thread that installed it, which must keep pumping
// messages; the windows are the program's own, so the send is a direct call.
class KeyHookManager {
public:
    static constexpr UINT kKeyEventMessage = 0x676;

    KeyHookManager() = default;
    ~KeyHookManager();
    KeyHookManager(const KeyHookManager&) = delete;
    KeyHookManager& operator=(const KeyHookManager&) = delete;

    // Installs the hook once and makes this the manager it reports to;
    // 1 on success, 0 when the system refused the hook.
    int Install();
    // Installs the hook anew and registers the window unless it is already
    // registered; the result is that of the installation.
    int AddWindow(HWND window);
    void Clear();
    // Takes the hook away when this manager installed it.
    void Uninstall() { uninstall(); }

    // Sends the key event to every registered window that still exists, in
    // order of registration; 1 as soon as one of them answers non-zero.
    int Dispatch(WPARAM wParam, LPARAM lParam);

    static LRESULT CALLBACK HookProc(int code, WPARAM wParam, LPARAM lParam);

    bool IsInstalled() const { return installed_; }

private:
    struct Entry {
        HWND window;
        int enabled;
        UINT message;
    };

    void uninstall();

    std::vector<Entry> entries_;
    bool installed_ = false;
};
