// The hook, raw input and the clipboard run against Wine's real ones, driven
// by real input: SendInput, and xdotool typing on the X server.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ClipboardText.h"
#include "DesktopInputLock.h"
#include "FileBytes.h"
#include "KeyHookManager.h"
#include "RawInputCapture.h"
#include "TestEnvironment.h"
#include "TextConversion.h"

namespace {

// A copy of this program started by the clipboard reader test reads the
// clipboard at every change, as clipboard managers do, writing each text it
// reads to the file this variable names (one per line), until the event
// named by the second variable is set.
const wchar_t kReaderReportVariable[] = L"KESTREL_CLIPBOARD_READER_REPORT";
const wchar_t kReaderEventsVariable[] = L"KESTREL_CLIPBOARD_READER_EVENTS";

std::wstring environmentText(const wchar_t* name) {
    std::vector<wchar_t> value(32768);
    DWORD length = GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    return length > 0 && length < value.size() ? std::wstring(value.data(), length) : std::wstring();
}

void appendLine(const std::wstring& path, const std::wstring& line) {
    HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    std::wstring text = line + L"\n";
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(file);
}

LRESULT CALLBACK readerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_CLIPBOARDUPDATE) return DefWindowProcW(window, message, wParam, lParam);
    if (IsClipboardFormatAvailable(CF_UNICODETEXT) && OpenClipboard(window)) {
        HANDLE memory = GetClipboardData(CF_UNICODETEXT);
        const wchar_t* text = memory ? static_cast<const wchar_t*>(GlobalLock(memory)) : nullptr;
        std::wstring read = text ? std::wstring(text, wcsnlen(text, GlobalSize(memory) / sizeof(wchar_t))) : L"";
        if (text) GlobalUnlock(memory);
        CloseClipboard();
        appendLine(environmentText(kReaderReportVariable), read);
    }
    return 0;
}

[[maybe_unused]] const bool readClipboard = [] {
    std::wstring events = environmentText(kReaderEventsVariable);
    if (events.empty()) return false;
    WNDCLASSW description = {};
    description.lpfnWndProc = readerWindowProc;
    description.hInstance = GetModuleHandleW(nullptr);
    description.lpszClassName = L"KestrelClipboardReader";
    RegisterClassW(&description);
    HWND window = CreateWindowExW(0, description.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  description.hInstance, nullptr);
    HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, (events + L"-ready").c_str());
    HANDLE stop = OpenEventW(SYNCHRONIZE, FALSE, (events + L"-stop").c_str());
    if (window && ready && stop && AddClipboardFormatListener(window)) {
        SetEvent(ready);
        while (MsgWaitForMultipleObjects(1, &stop, FALSE, 60000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        }
    }
    ExitProcess(0);
}();

struct HookEvent {
    WPARAM message;
    DWORD virtualKey;
};

// What a test window saw: key events from the hook, decoded raw input and
// the key presses that reached it as the focused window.
struct WindowLog {
    std::vector<HookEvent> hookEvents;
    std::vector<RawInputEvent> rawEvents;
    std::vector<WPARAM> keyDowns;
    DWORD swallowedKey = 0; // the window answers the hook non-zero for this key
};

// Each raw event is decoded into one that still holds a previous event's
// values, so what the decoder leaves unchanged shows.
RawInputEvent StaleEvent() {
    RawInputEvent event;
    event.kind = 0;
    event.isUp = 1;
    event.code = -1;
    event.name = L"stale";
    return event;
}

LRESULT CALLBACK recordingWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* log = reinterpret_cast<WindowLog*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (log) {
        if (message == KeyHookManager::kKeyEventMessage) {
            auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
            log->hookEvents.push_back({wParam, key->vkCode});
            return key->vkCode == log->swallowedKey ? 1 : 0;
        }
        if (message == WM_INPUT) {
            RawInputEvent event = StaleEvent();
            if (DecodeRawInput(reinterpret_cast<HRAWINPUT>(lParam), event)) log->rawEvents.push_back(event);
        }
        if (message == WM_KEYDOWN) log->keyDowns.push_back(wParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

ATOM RecordingWindowClass() {
    static const ATOM windowClass = [] {
        WNDCLASSW description = {};
        description.lpfnWndProc = recordingWindowProc;
        description.hInstance = GetModuleHandleW(nullptr);
        description.lpszClassName = L"KestrelInputCaptureTest";
        return RegisterClassW(&description);
    }();
    return windowClass;
}

// A hidden window that records what is sent to it; cheap to make and destroy.
class RecordingWindow {
public:
    explicit RecordingWindow(WindowLog& log) {
        handle_ = CreateWindowExW(0, MAKEINTATOM(RecordingWindowClass()), L"", WS_POPUP, 0, 0, 10, 10, nullptr,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&log));
    }
    ~RecordingWindow() { Destroy(); }
    RecordingWindow(const RecordingWindow&) = delete;
    RecordingWindow& operator=(const RecordingWindow&) = delete;

    HWND Handle() const { return handle_; }
    void Destroy() {
        if (handle_) DestroyWindow(handle_);
        handle_ = nullptr;
    }

private:
    HWND handle_ = nullptr;
};

// Makes a window the foreground window and its focus, and waits until
// that holds: the focus events of windows another test process showed or
// closed a moment ago reach this process late and can take it away again.
// The cursor is put on the window too, since the X server sends the keys of
// a focus it lost to the window under the pointer.
bool SettleFocus(HWND window, const std::function<void()>& take) {
    RECT bounds;
    GetWindowRect(window, &bounds);
    SetCursorPos((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
    for (int attempt = 0; attempt < 20; ++attempt) {
        take();
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < 100) {
            MSG message;
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            Sleep(10);
        }
        GUITHREADINFO info{sizeof(info)};
        if (GetForegroundWindow() == window &&
            GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info) && info.hwndFocus == window) {
            return true;
        }
    }
    return false;
}

// The one visible window of the process that has the keyboard focus, the
// X server's included. Hiding a window costs Wine two seconds without a
// window manager, so it is made once and lives until the process ends.
class FocusWindow {
public:
    static FocusWindow& Get() {
        static FocusWindow* window = new FocusWindow();
        return *window;
    }

    // Takes the focus and records into the log until the next Take.
    void Take(WindowLog& log) {
        SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&log));
        EXPECT_TRUE(SettleFocus(handle_, [this] {
            SetForegroundWindow(handle_);
            SetFocus(handle_);
        })) << "the test window cannot keep the focus";
    }
    void Release() { SetWindowLongPtrW(handle_, GWLP_USERDATA, 0); }

    // Clicks land on our own window: a click on the desktop would make it
    // the foreground window and take the focus away.
    void PutCursorOnIt() const {
        RECT bounds;
        GetWindowRect(handle_, &bounds);
        SetCursorPos((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
    }

    // xdotool types into our window: the X focus is set on it first. The
    // search walks every window on the X server, and one that another test
    // process closes meanwhile makes it fail, so only the search is retried;
    // the keys go to the window id it found.
    std::string Type(const std::string& keys, int* exitCode) const {
        std::string window = FindXWindow();
        if (window.empty()) {
            if (exitCode) *exitCode = -1;
            return "no X window titled " + title_;
        }
        return TestEnvironment::RunHostCommand("xdotool windowfocus --sync " + window + " key --delay 20 " + keys,
                                               exitCode);
    }

private:
    std::string FindXWindow() const {
        for (int attempt = 0; attempt < 10; ++attempt) {
            int code = -1;
            std::string found =
                TestEnvironment::RunHostCommand("xdotool search --name '^" + title_ + "$' 2>/dev/null | head -n 1", &code);
            while (!found.empty() && (found.back() == '\n' || found.back() == '\r')) found.pop_back();
            if (!found.empty() && found.find_first_not_of("0123456789") == std::string::npos) return found;
            Sleep(100);
        }
        return std::string();
    }

    FocusWindow() : title_("Kestrel input capture " + std::to_string(GetCurrentProcessId())) {
        std::wstring title(title_.begin(), title_.end());
        handle_ = CreateWindowExW(0, MAKEINTATOM(RecordingWindowClass()), title.c_str(), WS_POPUP | WS_VISIBLE, 100,
                                  100, 320, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }

    std::string title_;
    HWND handle_ = nullptr;
};

// Pumps this thread's messages (the hook and raw input are delivered through
// them) until the condition holds or the time is up.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000) {
    DWORD start = GetTickCount();
    while (true) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done()) return true;
        if (GetTickCount() - start > timeoutMs) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void PumpFor(DWORD milliseconds) {
    PumpUntil([] { return false; }, milliseconds);
}

// Plays the input on another thread while this one keeps pumping, as the
// hook's thread must.
void PlayInput(const std::function<void()>& input) {
    std::atomic<bool> finished{false};
    std::thread player([&] {
        input();
        finished = true;
    });
    PumpUntil([&] { return finished.load(); }, 60000);
    player.join();
}

void SendKey(WORD virtualKey, bool down) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof(input));
}

void TapKey(WORD virtualKey) {
    SendKey(virtualKey, true);
    SendKey(virtualKey, false);
}

void SendMouse(DWORD flags, DWORD data = 0) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    input.mi.mouseData = data;
    SendInput(1, &input, sizeof(input));
}

std::vector<HookEvent> EventsOfKey(const WindowLog& log, DWORD virtualKey) {
    std::vector<HookEvent> events;
    for (const HookEvent& event : log.hookEvents) {
        if (event.virtualKey == virtualKey) events.push_back(event);
    }
    return events;
}

bool SawRelease(const WindowLog& log, DWORD virtualKey) {
    return std::any_of(log.hookEvents.begin(), log.hookEvents.end(), [&](const HookEvent& event) {
        return event.virtualKey == virtualKey && event.message == WM_KEYUP;
    });
}

long CountOf(const std::vector<WPARAM>& keys, WPARAM key) {
    return static_cast<long>(std::count(keys.begin(), keys.end(), key));
}

// Every test here types on the shared desktop: one at a time across the test
// processes, and into our own focused window.
class DesktopTest : public testing::Test {
protected:
    void SetUp() override { FocusWindow::Get().Take(focusLog); }
    void TearDown() override { FocusWindow::Get().Release(); }

    DesktopInputLock desktop;
    WindowLog focusLog;
};

using KeyHookTest = DesktopTest;

TEST_F(KeyHookTest, ARealKeyReachesAWindowRegisteredTwiceOnce) {
    WindowLog log;
    RecordingWindow window(log);
    KeyHookManager hook;
    ASSERT_EQ(hook.AddWindow(window.Handle()), 1);
    ASSERT_EQ(hook.AddWindow(window.Handle()), 1); // installs the hook anew; must not double the events
    EXPECT_TRUE(hook.IsInstalled());

    PlayInput([] { TapKey('Q'); });
    ASSERT_TRUE(PumpUntil([&] { return SawRelease(log, 'Q'); }));
    PumpFor(100);

    std::vector<HookEvent> events = EventsOfKey(log, 'Q');
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].message, static_cast<WPARAM>(WM_KEYDOWN));
    EXPECT_EQ(events[1].message, static_cast<WPARAM>(WM_KEYUP));
    EXPECT_EQ(CountOf(focusLog.keyDowns, 'Q'), 1); // a zero answer lets the key go on
}

TEST_F(KeyHookTest, AManagerWhoseHookWasTakenInstallsItAgain) {
    WindowLog firstLog, secondLog;
    RecordingWindow firstWindow(firstLog), secondWindow(secondLog);
    KeyHookManager first, second;
    ASSERT_EQ(first.AddWindow(firstWindow.Handle()), 1);
    ASSERT_EQ(second.AddWindow(secondWindow.Handle()), 1);
    EXPECT_FALSE(first.IsInstalled()) << "its hook belongs to the other manager now";

    ASSERT_EQ(first.Install(), 1);
    EXPECT_FALSE(second.IsInstalled());
    PlayInput([] { TapKey('J'); });
    ASSERT_TRUE(PumpUntil([&] { return SawRelease(firstLog, 'J'); }));
    EXPECT_TRUE(EventsOfKey(secondLog, 'J').empty());
}

TEST_F(KeyHookTest, KeysTypedOnTheXServerReachTheHook) {
    WindowLog log;
    RecordingWindow window(log);
    KeyHookManager hook;
    ASSERT_EQ(hook.AddWindow(window.Handle()), 1);

    int exitCode = -1;
    std::string output;
    PlayInput([&] { output = FocusWindow::Get().Type("w F5", &exitCode); });
    ASSERT_EQ(exitCode, 0) << output;
    ASSERT_TRUE(PumpUntil([&] { return SawRelease(log, VK_F5); }));
    std::vector<HookEvent> letter = EventsOfKey(log, 'W');
    ASSERT_EQ(letter.size(), 2u);
    EXPECT_EQ(letter[0].message, static_cast<WPARAM>(WM_KEYDOWN));
    EXPECT_EQ(letter[1].message, static_cast<WPARAM>(WM_KEYUP));
    EXPECT_EQ(EventsOfKey(log, VK_F5).size(), 2u);
}

TEST_F(KeyHookTest, ADestroyedWindowIsSkippedAndTheNextStillGetsTheKey) {
    WindowLog goneLog;
    WindowLog log;
    RecordingWindow gone(goneLog);
    RecordingWindow window(log);
    KeyHookManager hook;
    hook.AddWindow(gone.Handle());
    hook.AddWindow(window.Handle());
    gone.Destroy();

    PlayInput([] { TapKey('E'); });
    ASSERT_TRUE(PumpUntil([&] { return SawRelease(log, 'E'); }));
    EXPECT_EQ(EventsOfKey(log, 'E').size(), 2u);
    EXPECT_TRUE(goneLog.hookEvents.empty());
}

TEST_F(KeyHookTest, ANonZeroAnswerSwallowsTheKeyAndStopsTheDispatch) {
    WindowLog swallowerLog;
    swallowerLog.swallowedKey = 'R';
    WindowLog laterLog;
    RecordingWindow swallower(swallowerLog);
    RecordingWindow later(laterLog);
    KeyHookManager hook;
    hook.AddWindow(swallower.Handle());
    hook.AddWindow(later.Handle());

    PlayInput([] {
        TapKey('R');
        TapKey('T');
    });
    ASSERT_TRUE(PumpUntil([&] { return SawRelease(laterLog, 'T') && CountOf(focusLog.keyDowns, 'T') > 0; }));
    PumpFor(100);
    EXPECT_EQ(EventsOfKey(swallowerLog, 'R').size(), 2u);
    EXPECT_TRUE(EventsOfKey(laterLog, 'R').empty());
    EXPECT_EQ(EventsOfKey(laterLog, 'T').size(), 2u);
    EXPECT_EQ(CountOf(focusLog.keyDowns, 'R'), 0);
    EXPECT_EQ(CountOf(focusLog.keyDowns, 'T'), 1);
}

TEST_F(KeyHookTest, ClearedOrDeletedManagersPassKeysOn) {
    WindowLog log;
    RecordingWindow window(log);
    KeyHookManager cleared;
    cleared.AddWindow(window.Handle());
    cleared.Clear();
    PlayInput([] { TapKey('Y'); });
    ASSERT_TRUE(PumpUntil([&] { return CountOf(focusLog.keyDowns, 'Y') > 0; }));

    auto deleted = std::make_unique<KeyHookManager>();
    deleted->AddWindow(window.Handle());
    deleted.reset();
    PlayInput([] { TapKey('I'); });
    ASSERT_TRUE(PumpUntil([&] { return CountOf(focusLog.keyDowns, 'I') > 0; }));
    PumpFor(100);
    EXPECT_TRUE(log.hookEvents.empty());
}

// The macro recording stops itself from inside its key handler, which
// deletes the manager while it dispatches.
KeyHookManager* recordingHook = nullptr;
int stopperCalls = 0;

LRESULT CALLBACK stopRecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == KeyHookManager::kKeyEventMessage) {
        ++stopperCalls;
        delete recordingHook;
        recordingHook = nullptr;
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(KeyHookTest, AWindowMayDeleteTheManagerFromItsHandler) {
    WNDCLASSW description = {};
    description.lpfnWndProc = stopRecordingProc;
    description.hInstance = GetModuleHandleW(nullptr);
    description.lpszClassName = L"KestrelStopsRecording";
    RegisterClassW(&description);
    HWND stopper = CreateWindowExW(0, L"KestrelStopsRecording", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    WindowLog log;
    RecordingWindow window(log);
    stopperCalls = 0;
    recordingHook = new KeyHookManager();
    recordingHook->AddWindow(stopper);
    recordingHook->AddWindow(window.Handle());

    PlayInput([] { TapKey('U'); });
    ASSERT_TRUE(PumpUntil([&] { return CountOf(focusLog.keyDowns, 'U') > 0; }));
    PumpFor(100);
    EXPECT_EQ(stopperCalls, 1);
    EXPECT_EQ(recordingHook, nullptr);
    // The event under way still reaches the other window; with the hook gone
    // the release reaches nobody.
    std::vector<HookEvent> events = EventsOfKey(log, 'U');
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].message, static_cast<WPARAM>(WM_KEYDOWN));
    DestroyWindow(stopper);
}

using RawInputTest = DesktopTest;

std::vector<RAWINPUTDEVICE> RegisteredDevices() {
    UINT count = 0;
    GetRegisteredRawInputDevices(nullptr, &count, sizeof(RAWINPUTDEVICE));
    std::vector<RAWINPUTDEVICE> devices(count);
    if (count > 0) GetRegisteredRawInputDevices(devices.data(), &count, sizeof(RAWINPUTDEVICE));
    return devices;
}

struct ExpectedEvent {
    int kind;
    int isUp;
    int code;
    const wchar_t* name;
};

void ExpectEvents(const std::vector<RawInputEvent>& events, const std::vector<ExpectedEvent>& expected) {
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(WideToUtf8(expected[i].name));
        EXPECT_EQ(events[i].kind, expected[i].kind);
        EXPECT_EQ(events[i].isUp, expected[i].isUp);
        EXPECT_EQ(events[i].code, expected[i].code);
        EXPECT_EQ(events[i].name, CString(expected[i].name));
    }
}

std::vector<RawInputEvent> NamedEvents(const WindowLog& log) {
    std::vector<RawInputEvent> named;
    for (const RawInputEvent& event : log.rawEvents) {
        if (!event.name.IsEmpty()) named.push_back(event);
    }
    return named;
}

// The window takes mouse input in the background too, and another test
// process may move the pointer or map a window under it meanwhile: tests of
// keys look at the keyboard's events only.
std::vector<RawInputEvent> KeyEvents(const WindowLog& log) {
    std::vector<RawInputEvent> keys;
    for (const RawInputEvent& event : log.rawEvents) {
        if (event.kind == RawInputEvent::kKeyboard) keys.push_back(event);
    }
    return keys;
}

TEST_F(RawInputTest, RegistersMouseAndKeyboardForTheWindowInTheBackground) {
    WindowLog log;
    RecordingWindow window(log);
    ASSERT_TRUE(RegisterRawInput(window.Handle()));
    std::vector<RAWINPUTDEVICE> devices = RegisteredDevices();
    ASSERT_EQ(devices.size(), 2u);
    for (const RAWINPUTDEVICE& device : devices) {
        EXPECT_EQ(device.usUsagePage, 1);
        EXPECT_TRUE(device.usUsage == 2 || device.usUsage == 6);
        EXPECT_EQ(device.dwFlags, static_cast<DWORD>(RIDEV_INPUTSINK));
        EXPECT_EQ(device.hwndTarget, window.Handle());
    }
    UnregisterRawInput(window.Handle());
}

TEST_F(RawInputTest, MouseButtonsDecodeToTheirNamesAndCodes) {
    WindowLog log;
    RecordingWindow window(log); // hidden: the input arrives in the background
    ASSERT_TRUE(RegisterRawInput(window.Handle()));
    FocusWindow::Get().PutCursorOnIt();
    PlayInput([] {
        SendMouse(MOUSEEVENTF_LEFTDOWN);
        SendMouse(MOUSEEVENTF_LEFTUP);
        SendMouse(MOUSEEVENTF_MIDDLEDOWN);
        SendMouse(MOUSEEVENTF_MIDDLEUP);
        SendMouse(MOUSEEVENTF_RIGHTDOWN);
        SendMouse(MOUSEEVENTF_RIGHTUP);
        SendMouse(MOUSEEVENTF_XDOWN, XBUTTON1);
        SendMouse(MOUSEEVENTF_XUP, XBUTTON1);
        SendMouse(MOUSEEVENTF_XDOWN, XBUTTON2);
        SendMouse(MOUSEEVENTF_XUP, XBUTTON2);
        SendMouse(MOUSEEVENTF_WHEEL, WHEEL_DELTA);
    });
    ASSERT_TRUE(PumpUntil([&] { return NamedEvents(log).size() >= 10 && log.rawEvents.size() >= 11; }));
    UnregisterRawInput(window.Handle());

    ExpectEvents(NamedEvents(log), {
                                       {1, 0, 1, L"mouse_left"},
                                       {1, 1, 1, L"mouse_left"},
                                       {1, 0, 2, L"mouse_middle"},
                                       {1, 1, 2, L"mouse_middle"},
                                       {1, 0, 3, L"mouse_right"},
                                       {1, 1, 3, L"mouse_right"},
                                       {1, 0, 7, L"mouse_button4"},
                                       {1, 1, 8, L"mouse_button4"},
                                       {1, 0, 7, L"mouse_button5"},
                                       {1, 1, 8, L"mouse_button5"},
                                   });
    // The wheel names nothing and leaves the code as it was.
    const RawInputEvent& wheel = log.rawEvents.back();
    EXPECT_EQ(wheel.kind, 1);
    EXPECT_EQ(wheel.isUp, 0);
    EXPECT_EQ(wheel.code, -1);
    EXPECT_TRUE(wheel.name.IsEmpty());
}

TEST_F(RawInputTest, KeysTypedOnTheXServerDecodeWithTheirSides) {
    WindowLog log;
    RecordingWindow window(log);
    ASSERT_TRUE(RegisterRawInput(window.Handle()));
    int exitCode = -1;
    std::string output;
    PlayInput([&] {
        // Named by keysym, a right-hand modifier makes xdotool press the
        // left-hand one too: those go by their key codes (62 Shift_R,
        // 105 Control_R, 108 Alt_R, 134 Super_R).
        output = FocusWindow::Get().Type(
            "Shift_L 62 Control_L 105 Alt_L 108 Super_L 134 Menu Print Pause Num_Lock Num_Lock q Delete", &exitCode);
    });
    ASSERT_EQ(exitCode, 0) << output;
    ASSERT_TRUE(PumpUntil([&] { return KeyEvents(log).size() >= 30; }));
    UnregisterRawInput(window.Handle());

    const std::vector<RawInputEvent> keys = KeyEvents(log);
    std::vector<RawInputEvent> presses;
    for (const RawInputEvent& event : keys) {
        if (event.isUp == 0) presses.push_back(event);
    }
    ExpectEvents(presses, {
                              {2, 0, VK_LSHIFT, L"Shift"},
                              {2, 0, VK_RSHIFT, L"RShift"},
                              {2, 0, VK_LCONTROL, L"Ctrl"},
                              {2, 0, VK_RCONTROL, L"RCtrl"},
                              {2, 0, VK_LMENU, L"Alt"},
                              {2, 0, VK_RMENU, L"RAlt"},
                              {2, 0, VK_LWIN, L"Windows"},
                              {2, 0, VK_RWIN, L"RWindows"},
                              {2, 0, VK_APPS, L"Application"},
                              {2, 0, VK_SNAPSHOT, L"Print Screen"},
                              {2, 0, VK_PAUSE, L"Pause"},
                              {2, 0, VK_NUMLOCK, L"Num Lock"},
                              {2, 0, VK_NUMLOCK, L"Num Lock"},
                              {2, 0, 'Q', L"Q"},
                              {2, 0, VK_DELETE, L"Delete"}, // the system's own name, extended key
                          });
    // Every key is released again, and the release says so.
    ASSERT_EQ(keys.size(), 2 * presses.size());
    EXPECT_EQ(keys[1].isUp, 1);
    EXPECT_EQ(keys[1].code, VK_LSHIFT);
}

TEST_F(RawInputTest, UnregisteringStopsTheInput) {
    WindowLog log;
    RecordingWindow window(log);
    ASSERT_TRUE(RegisterRawInput(window.Handle()));
    UnregisterRawInput(window.Handle());
    EXPECT_TRUE(RegisteredDevices().empty());

    FocusWindow::Get().PutCursorOnIt();
    PlayInput([] {
        SendMouse(MOUSEEVENTF_XDOWN, XBUTTON1);
        SendMouse(MOUSEEVENTF_XUP, XBUTTON1);
        TapKey('O');
    });
    ASSERT_TRUE(PumpUntil([&] { return CountOf(focusLog.keyDowns, 'O') > 0; }));
    PumpFor(100);
    EXPECT_TRUE(log.rawEvents.empty());
}

// A dialog that registered later took the input over: the earlier window's
// end must not take it away from the dialog.
TEST_F(RawInputTest, ADestroyedWindowLeavesTheRegistrationThatReplacedIt) {
    WindowLog firstLog;
    WindowLog dialogLog;
    RecordingWindow first(firstLog);
    RecordingWindow dialog(dialogLog);
    ASSERT_TRUE(RegisterRawInput(first.Handle()));
    ASSERT_TRUE(RegisterRawInput(dialog.Handle()));
    first.Destroy();
    EXPECT_EQ(RegisteredDevices().size(), 2u);

    PlayInput([] { TapKey('P'); });
    ASSERT_TRUE(PumpUntil([&] { return KeyEvents(dialogLog).size() >= 2; }));
    EXPECT_EQ(KeyEvents(dialogLog)[0].code, 'P');

    UnregisterRawInput(first.Handle()); // not its registration any more
    EXPECT_EQ(RegisteredDevices().size(), 2u);
    UnregisterRawInput(dialog.Handle());
    EXPECT_TRUE(RegisteredDevices().empty());
}

// The window that receives the pasted text belongs to another thread, as it
// would to another program: a multi-line edit that counts the Ctrl+V it sees.
class PasteTarget {
public:
    PasteTarget() {
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = std::thread([this, ready] { run(ready); });
        WaitForSingleObject(ready, 10000);
        CloseHandle(ready);
    }
    ~PasteTarget() {
        PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
        thread_.join();
    }

    void Focus() const {
        EXPECT_TRUE(SettleFocus(edit_, [this] { SendMessageW(edit_, kFocusMessage, 0, 0); }))
            << "the paste target cannot keep the focus";
    }
    void ClearText() const { SetWindowTextW(edit_, L""); }
    CString Text() const {
        wchar_t text[512] = {};
        GetWindowTextW(edit_, text, 512);
        return CString(text);
    }
    int PastePresses() const { return pastePresses_; }
    void ResetPresses() { pastePresses_ = 0; }
    // A busy program: it gets to the keys only this long after they came.
    void SetDelay(DWORD milliseconds) { delay_ = milliseconds; }

private:
    static constexpr UINT kFocusMessage = WM_APP + 1;

    static LRESULT CALLBACK editSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR data) {
        auto* self = reinterpret_cast<PasteTarget*>(data);
        if (message == kFocusMessage) {
            SetForegroundWindow(window);
            SetFocus(window);
            return 0;
        }
        if (message == WM_KEYDOWN && wParam == 'V' && (GetKeyState(VK_CONTROL) & 0x8000)) {
            ++self->pastePresses_;
            Sleep(self->delay_);
        }
        return DefSubclassProc(window, message, wParam, lParam);
    }

    void run(HANDLE ready) {
        threadId_ = GetCurrentThreadId();
        edit_ = CreateWindowExW(0, L"EDIT", L"Kestrel paste target", WS_POPUP | WS_VISIBLE | ES_MULTILINE, 500, 100,
                                400, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        SetWindowSubclass(edit_, &editSubclass, 1, reinterpret_cast<DWORD_PTR>(this));
        SetEvent(ready);
        MSG message;
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        RemoveWindowSubclass(edit_, &editSubclass, 1);
        DestroyWindow(edit_);
    }

    std::thread thread_;
    DWORD threadId_ = 0;
    HWND edit_ = nullptr;
    std::atomic<int> pastePresses_{0};
    std::atomic<DWORD> delay_{0};
};

class PasteTextTest : public testing::Test {
protected:
    static void SetUpTestSuite() { target = new PasteTarget(); }
    static void TearDownTestSuite() {
        delete target;
        target = nullptr;
    }
    void SetUp() override {
        target->ClearText();
        target->ResetPresses();
        target->SetDelay(0);
        target->Focus();
    }

    bool WaitForText(const CString& expected) {
        DWORD start = GetTickCount();
        while (target->Text() != expected && GetTickCount() - start < 3000) Sleep(10);
        return target->Text() == expected;
    }

    static PasteTarget* target;
    DesktopInputLock desktop;
};

PasteTarget* PasteTextTest::target = nullptr;

TEST_F(PasteTextTest, TypesTheTextAndGivesTheUserTheirClipboardBack) {
    ASSERT_TRUE(SetClipboardText(L"what the user copied"));
    const CString text = L"Gr\u00FC\u00DFe aus Kestrel \u2014 \U0001F3B9\r\nzweite Zeile\tEnde";

    PasteText(text);
    EXPECT_TRUE(WaitForText(text)) << WideToUtf8(target->Text());
    EXPECT_EQ(target->PastePresses(), 1);
    std::optional<CString> clipboard = GetClipboardText();
    ASSERT_TRUE(clipboard.has_value());
    EXPECT_EQ(*clipboard, CString(L"what the user copied"));
}

TEST_F(PasteTextTest, ABusyTargetStillGetsTheTextNotTheUsersClipboard) {
    ASSERT_TRUE(SetClipboardText(L"a password the user copied"));
    target->SetDelay(600);

    ASSERT_TRUE(PasteText(L"the pasted text"));
    EXPECT_TRUE(WaitForText(L"the pasted text")) << WideToUtf8(target->Text());
    EXPECT_EQ(GetClipboardText().value_or(L"(none)"), CString(L"a password the user copied"));
}

// Another process that reads the clipboard as soon as it changes.
class ClipboardReaderProcess {
public:
    ClipboardReaderProcess() : report_(TestEnvironment::MakeTempFolder(L"reader") + L"read.txt") {
        std::wstring events = L"KestrelClipboardReader-" + std::to_wstring(GetCurrentProcessId());
        ready_ = CreateEventW(nullptr, TRUE, FALSE, (events + L"-ready").c_str());
        stop_ = CreateEventW(nullptr, TRUE, FALSE, (events + L"-stop").c_str());
        std::vector<wchar_t> self(32768);
        GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size()));
        std::wstring commandLine = L"\"" + std::wstring(self.data()) + L"\"";
        SetEnvironmentVariableW(kReaderReportVariable, report_.c_str());
        SetEnvironmentVariableW(kReaderEventsVariable, events.c_str());
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process = {};
        if (CreateProcessW(self.data(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &process)) {
            CloseHandle(process.hThread);
            process_ = process.hProcess;
        }
        SetEnvironmentVariableW(kReaderReportVariable, nullptr);
        SetEnvironmentVariableW(kReaderEventsVariable, nullptr);
        HANDLE waits[] = {ready_, process_};
        started_ = process_ && WaitForMultipleObjects(2, waits, FALSE, 60000) == WAIT_OBJECT_0;
    }
    ~ClipboardReaderProcess() {
        SetEvent(stop_);
        if (process_ && WaitForSingleObject(process_, 30000) != WAIT_OBJECT_0) TerminateProcess(process_, 1);
        if (process_) CloseHandle(process_);
        CloseHandle(ready_);
        CloseHandle(stop_);
    }
    ClipboardReaderProcess(const ClipboardReaderProcess&) = delete;
    ClipboardReaderProcess& operator=(const ClipboardReaderProcess&) = delete;

    bool Started() const { return started_; }
    // Every text it has read so far, one per line.
    std::wstring Read() const {
        std::string bytes = FileBytes::Read(report_);
        return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    }

private:
    std::wstring report_;
    HANDLE ready_ = nullptr;
    HANDLE stop_ = nullptr;
    HANDLE process_ = nullptr;
    bool started_ = false;
};

TEST_F(PasteTextTest, AnotherProgramReadingFirstDoesNotHandTheTargetTheUsersClipboard) {
    ASSERT_TRUE(SetClipboardText(L"a password the user copied"));
    ClipboardReaderProcess reader;
    ASSERT_TRUE(reader.Started());
    // The reader is quick, the target slow: the reader always reads first.
    target->SetDelay(600);

    ASSERT_TRUE(PasteText(L"the pasted text"));
    EXPECT_TRUE(WaitForText(L"the pasted text")) << WideToUtf8(target->Text());
    EXPECT_EQ(GetClipboardText().value_or(L"(none)"), CString(L"a password the user copied"));
    EXPECT_NE(reader.Read().find(L"the pasted text\n"), std::wstring::npos)
        << "the other program never read the offered text: " << WideToUtf8(reader.Read().c_str());
}

TEST_F(PasteTextTest, AClipboardThatCannotBeSetPressesNoKeys) {
    ASSERT_TRUE(SetClipboardText(L"a password the user copied"));
    // Another program holds the clipboard open.
    HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread holder([&] {
        HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        BOOL held = OpenClipboard(window);
        SetEvent(opened);
        WaitForSingleObject(done, 10000);
        if (held) CloseClipboard();
        DestroyWindow(window);
    });
    WaitForSingleObject(opened, 10000);

    EXPECT_FALSE(PasteText(L"the pasted text"));
    SetEvent(done);
    holder.join();
    CloseHandle(opened);
    CloseHandle(done);
    Sleep(300);
    EXPECT_EQ(target->PastePresses(), 0);
    EXPECT_EQ(target->Text(), CString(L""));
    EXPECT_EQ(GetClipboardText().value_or(L"(none)"), CString(L"a password the user copied"));
}

TEST_F(PasteTextTest, AClipboardWithoutTextIsLeftEmpty) {
    ASSERT_TRUE(SetClipboardText(L""));
    PasteText(L"abc");
    EXPECT_TRUE(WaitForText(L"abc"));
    EXPECT_FALSE(GetClipboardText().has_value());
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
}

TEST_F(PasteTextTest, AnEmptyTextStillTypesCtrlVAndPastesNothing) {
    ASSERT_TRUE(SetClipboardText(L"keep me"));
    PasteText(L"");
    DWORD start = GetTickCount();
    while (target->PastePresses() == 0 && GetTickCount() - start < 3000) Sleep(10);
    Sleep(100);
    EXPECT_EQ(target->PastePresses(), 1);
    EXPECT_EQ(target->Text(), CString(L""));
    EXPECT_EQ(GetClipboardText().value_or(L"(none)"), CString(L"keep me"));
}

TEST(ClipboardTextTest, SetsReadsAndEmptiesTheClipboard) {
    DesktopInputLock desktop;
    ASSERT_TRUE(SetClipboardText(L"\u00E9t\u00E9"));
    EXPECT_EQ(GetClipboardText().value_or(L"(none)"), CString(L"\u00E9t\u00E9"));
    ASSERT_TRUE(SetClipboardText(L""));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_UNICODETEXT));
    EXPECT_FALSE(GetClipboardText().has_value());
}

} // namespace
