#include "KeyHookManager.h"

#include <algorithm>

namespace {

// One hook per process; it reports to the manager that installed it last.
HHOOK processHook = nullptr;
KeyHookManager* hookManager = nullptr;

} // namespace

KeyHookManager::~KeyHookManager() {
    uninstall();
    Clear();
}

int KeyHookManager::Install() {
    if (installed_) return 1;
    if (processHook) {
        // Another manager's; only one may report, and that one must know it
        // has no hook now, or its next Install would report success without
        // installing one.
        UnhookWindowsHookEx(processHook);
        processHook = nullptr;
        if (hookManager) hookManager->installed_ = false;
    }
    hookManager = this;
    processHook = SetWindowsHookExW(WH_KEYBOARD_LL, &KeyHookManager::HookProc, GetModuleHandleW(nullptr), 0);
    if (!processHook) {
        hookManager = nullptr;
        return 0;
    }
    installed_ = true;
    return 1;
}

int KeyHookManager::AddWindow(HWND window) {
    uninstall();
    int installed = Install();
    bool listed = std::any_of(entries_.begin(), entries_.end(), [&](const Entry& entry) {
        return entry.window == window && entry.message == kKeyEventMessage && entry.enabled == 1;
    });
    if (!listed) entries_.push_back(Entry{window, 1, kKeyEventMessage});
    return installed;
}

void KeyHookManager::Clear() {
    entries_.clear();
}

int KeyHookManager::Dispatch(WPARAM wParam, LPARAM lParam) {
    // A window may stop the recording from its handler and so destroy this
    // manager: walk a copy and touch no member after a send.
    const std::vector<Entry> entries = entries_;
    for (const Entry& entry : entries) {
        if (!entry.enabled || !IsWindow(entry.window)) continue;
        if (SendMessageW(entry.window, entry.message, wParam, lParam) != 0) return 1;
    }
    return 0;
}

LRESULT CALLBACK KeyHookManager::HookProc(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && hookManager && hookManager->Dispatch(wParam, lParam) != 0) return 1;
    return CallNextHookEx(processHook, code, wParam, lParam);
}

void KeyHookManager::uninstall() {
    if (installed_ && hookManager == this) {
        UnhookWindowsHookEx(processHook);
        processHook = nullptr;
        hookManager = nullptr;
    }
    installed_ = false;
}
