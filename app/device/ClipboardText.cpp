#include "ClipboardText.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr DWORD kKeyHoldMilliseconds = 100;
// How long the target may take to read the text after the keys were sent,
// and to close the clipboard after reading it.
constexpr DWORD kReadWaitMilliseconds = 2000;
constexpr DWORD kCloseWaitMilliseconds = 1000;
constexpr wchar_t kOwnerClass[] = L"KestrelPasteOwner";

void pressKey(BYTE virtualKey, bool down) {
    keybd_event(virtualKey, 0, down ? 0 : KEYEVENTF_KEYUP, 0);
}

HGLOBAL globalText(const CString& text) {
    SIZE_T bytes = (static_cast<SIZE_T>(text.GetLength()) + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    void* target = memory ? GlobalLock(memory) : nullptr;
    if (!target) {
        if (memory) GlobalFree(memory);
        return nullptr;
    }
    std::memcpy(target, text.GetString(), bytes);
    GlobalUnlock(memory);
    return memory;
}

// Sets the text as CF_UNICODETEXT on the open clipboard, which then owns
// the memory.
bool setGlobalText(const CString& text) {
    HGLOBAL memory = globalText(text);
    if (memory && SetClipboardData(CF_UNICODETEXT, memory)) return true;
    if (memory) GlobalFree(memory);
    return false;
}

// The text on offer and whether the target has asked for it.
struct PasteOffer {
    const CString* text;
    // The process of the window the keys go to; 0 when there is none.
    DWORD targetProcess = 0;
    bool read = false;
};

DWORD processOf(HWND window) {
    DWORD process = 0;
    if (window) GetWindowThreadProcessId(window, &process);
    return process;
}

// The keys go to the foreground thread's focus window, which may belong to
// another process than the foreground window itself.
DWORD focusedProcess() {
    HWND foreground = GetForegroundWindow();
    if (!foreground) return 0;
    GUITHREADINFO thread = {};
    thread.cbSize = sizeof(thread);
    if (GetGUIThreadInfo(GetWindowThreadProcessId(foreground, nullptr), &thread) && thread.hwndFocus)
        return processOf(thread.hwndFocus);
    return processOf(foreground);
}

// A clipboard manager, a clipboard history or a remote desktop's clipboard
// may read the text before the target does; only the target's own read may
// end the wait, or the target would paste the user's clipboard put back.
// The reader has the clipboard open while it asks for the text.
bool readByTarget(const PasteOffer& offer) {
    return offer.targetProcess != 0 && processOf(GetOpenClipboardWindow()) == offer.targetProcess;
}

LRESULT CALLBACK ownerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* offer = reinterpret_cast<PasteOffer*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_RENDERFORMAT:
        // The target is inside GetClipboardData, with the clipboard open.
        if (offer && wParam == CF_UNICODETEXT) {
            // Every reader gets the text; once it is rendered the system asks
            // no more, so after another reader the wait runs to its bound.
            setGlobalText(*offer->text);
            if (readByTarget(*offer)) offer->read = true;
        }
        return 0;
    case WM_RENDERALLFORMATS:
        // The window goes while its text is still on offer.
        if (offer && OpenClipboard(window)) {
            if (GetClipboardOwner() == window) setGlobalText(*offer->text);
            CloseClipboard();
        }
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

HWND createOwnerWindow(PasteOffer& offer) {
    static const ATOM registered = [] {
        WNDCLASSW description = {};
        description.lpfnWndProc = ownerProc;
        description.hInstance = GetModuleHandleW(nullptr);
        description.lpszClassName = kOwnerClass;
        return RegisterClassW(&description);
    }();
    if (!registered) return nullptr;
    HWND window = CreateWindowExW(0, kOwnerClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (window) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&offer));
    return window;
}

// The clipboard holds the promise of the text, owned by the window.
bool offerText(HWND owner) {
    if (!OpenClipboard(owner)) return false;
    bool emptied = EmptyClipboard() != FALSE;
    // No data: the system asks the owner for it when a program reads it.
    if (emptied) SetClipboardData(CF_UNICODETEXT, nullptr);
    CloseClipboard();
    return emptied && GetClipboardOwner() == owner && IsClipboardFormatAvailable(CF_UNICODETEXT);
}

// Handles the thread's messages while the paste waits: the request for the
// text comes as a sent message, and a target window of this thread needs its
// input dispatched. A WM_QUIT is kept for the thread's own loop and posted
// again at the end; after it, only sent messages are handled.
class MessagePump {
public:
    MessagePump() = default;
    ~MessagePump() {
        if (quit_) PostQuitMessage(exitCode_);
    }
    MessagePump(const MessagePump&) = delete;
    MessagePump& operator=(const MessagePump&) = delete;

    // Until done() or the time is up.
    template <typename Done>
    void Until(Done done, DWORD milliseconds) {
        DWORD start = GetTickCount();
        for (;;) {
            handleWaiting();
            if (done()) return;
            DWORD passed = GetTickCount() - start;
            if (passed >= milliseconds) return;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(milliseconds - passed, 10),
                                      quit_ ? QS_SENDMESSAGE : QS_ALLINPUT);
        }
    }

private:
    void handleWaiting() {
        MSG message;
        if (quit_) {
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            return;
        }
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                quit_ = true;
                exitCode_ = static_cast<int>(message.wParam);
                return;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }

    bool quit_ = false;
    int exitCode_ = 0;
};

} // namespace

bool SetClipboardText(const CString& text) {
    if (!OpenClipboard(nullptr)) return false;
    if (!EmptyClipboard()) {
        CloseClipboard();
        return false;
    }
    bool set = true;
    if (!text.IsEmpty()) set = setGlobalText(text);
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

bool PasteText(const CString& text) {
    // The clipboard is borrowed for the keystrokes only: what the user had
    // copied is put back afterwards.
    std::optional<CString> saved = GetClipboardText();
    // A text that cannot be read now could not be put back either.
    if (!saved && IsClipboardFormatAvailable(CF_UNICODETEXT)) return false;
    PasteOffer offer{&text, focusedProcess()};
    HWND owner = createOwnerWindow(offer);
    if (!owner) return false;
    if (!offerText(owner)) {
        DestroyWindow(owner);
        return false;
    }
    MessagePump pump;
    pressKey(VK_CONTROL, true);
    pressKey('V', true);
    pump.Until([] { return false; }, kKeyHoldMilliseconds);
    pressKey('V', false);
    pressKey(VK_CONTROL, false);
    pump.Until([&] { return offer.read; }, kReadWaitMilliseconds);

    // The reader closes the clipboard right after it took the text.
    pump.Until([&] { return SetClipboardText(saved.value_or(CString())); }, kCloseWaitMilliseconds);
    DestroyWindow(owner);
    return true;
}
