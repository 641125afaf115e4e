#include "ClipboardText.h"

#include <windows.h>

#include <cstring>

namespace {

constexpr DWORD kKeyHoldMilliseconds = 100;

void pressKey(BYTE virtualKey, bool down) {
    keybd_event(virtualKey, 0, down ? 0 : KEYEVENTF_KEYUP, 0);
}

} // namespace

bool SetClipboardText(const CString& text) {
    if (!OpenClipboard(nullptr)) return false;
    if (!EmptyClipboard()) {
        CloseClipboard();
        return false;
    }
    bool set = true;
    int length = text.GetLength();
    if (length > 0) {
        SIZE_T bytes = (static_cast<SIZE_T>(length) + 1) * sizeof(wchar_t);
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
        void* target = memory ? GlobalLock(memory) : nullptr;
        if (target) {
            std::memcpy(target, text.GetString(), bytes);
            GlobalUnlock(memory);
            set = SetClipboardData(CF_UNICODETEXT, memory) != nullptr;
        } else {
            set = false;
        }
        if (!set && memory) GlobalFree(memory);
    }
    CloseClipboard();
    return set;
}

std::optional<CString> GetClipboardText() {
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(nullptr)) return std::nullopt;
    std::optional<CString> text;
    HANDLE memory = GetClipboardData(CF_UNICODETEXT);
    const wchar_t* source = memory ? static_cast<const wchar_t*>(GlobalLock(memory)) : nullptr;
    if (source) {
        SIZE_T capacity = GlobalSize(memory) / sizeof(wchar_t);
        text = CString(source, static_cast<int>(wcsnlen(source, capacity)));
        GlobalUnlock(memory);
    }
    CloseClipboard();
    return text;
}

void PasteText(const CString& text) {
    // The clipboard is borrowed for the keystrokes only: what the user had
    // copied is put back afterwards.
    std::optional<CString> saved = GetClipboardText();
    SetClipboardText(text);
    pressKey(VK_CONTROL, true);
    pressKey('V', true);
    Sleep(kKeyHoldMilliseconds);
    pressKey('V', false);
    pressKey(VK_CONTROL, false);
    SetClipboardText(saved.value_or(CString()));
}
