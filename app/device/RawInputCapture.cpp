/*
 * Subscribes a window to raw mouse and keyboard input and turns each input handle into a named
 * event. Registering also subclasses the window, so that its destruction takes the registration
 * away without the caller's help. Decoding fetches the data and passes it on by device type: mouse
 * buttons are named from a table, while keys get the system's name unless a second table overrides
 * it.
 */
#include "RawInputCapture.h"

#include <commctrl.h>

#include <cstdint>
#include <vector>

namespace {

constexpr USHORT kGenericDesktopPage = 0x01;
constexpr USHORT kMouseUsage = 0x02;
constexpr USHORT kKeyboardUsage = 0x06;
constexpr UINT_PTR kRemovalSubclassId = 0x6B52; // marks our subclass on the registered window

// RIDEV_INPUTSINK needs a target window; with a null handle the registration fails.
bool registerFor(HWND window) {
    RAWINPUTDEVICE devices[2] = {
        {kGenericDesktopPage, kMouseUsage, RIDEV_INPUTSINK, window},
        {kGenericDesktopPage, kKeyboardUsage, RIDEV_INPUTSINK, window},
    };
    return RegisterRawInputDevices(devices, 2, sizeof(RAWINPUTDEVICE)) != FALSE;
}

LRESULT CALLBACK removeOnDestroy(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id,
                                 DWORD_PTR) {
    // WM_NCDESTROY is the last message a window gets, so the registration and this subclass go
    // here; the message itself still continues down the chain.
    if (message == WM_NCDESTROY) {
        UnregisterRawInput(window);
        RemoveWindowSubclass(window, &removeOnDestroy, id);
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

struct MouseButtonName {
    USHORT flag;
    const wchar_t* name;
    int code;
    int isUp;
};

// Tested in this order; the first flag that is set names the event.
constexpr MouseButtonName kMouseButtons[] = {
    {RI_MOUSE_LEFT_BUTTON_DOWN, L"mouse_left", 1, 0},     {RI_MOUSE_MIDDLE_BUTTON_DOWN, L"mouse_middle", 2, 0},
    {RI_MOUSE_RIGHT_BUTTON_DOWN, L"mouse_right", 3, 0},   {RI_MOUSE_LEFT_BUTTON_UP, L"mouse_left", 1, 1},
    {RI_MOUSE_MIDDLE_BUTTON_UP, L"mouse_middle", 2, 1},   {RI_MOUSE_RIGHT_BUTTON_UP, L"mouse_right", 3, 1},
    {RI_MOUSE_BUTTON_4_DOWN, L"mouse_button4", 7, 0},     {RI_MOUSE_BUTTON_4_UP, L"mouse_button4", 8, 1},
    {RI_MOUSE_BUTTON_5_DOWN, L"mouse_button5", 7, 0},     {RI_MOUSE_BUTTON_5_UP, L"mouse_button5", 8, 1},
};

void decodeMouse(const RAWMOUSE& mouse, RawInputEvent& event) {
    event.kind = RawInputEvent::kMouse;
    event.isUp = 0;
    event.name = L"";
    for (const MouseButtonName& button : kMouseButtons) {
        // A report with several flags gives one event: left down together with right up becomes
        // mouse_left, code 1, pressed. With no button flag, event.code keeps the value the caller
        // passed in, so test the name before using the code.
        if (mouse.usButtonFlags & button.flag) {
            event.name = button.name;
            event.code = button.code;
            event.isUp = button.isUp;
            return;
        }
    }
}

struct FixedKeyName {
    USHORT virtualKey;
    const wchar_t* name;
    int code;
};

// Modifiers and keys whose system names differ between layouts get names of
// our own; the generic modifiers count as their left-hand keys.
constexpr FixedKeyName kFixedKeyNames[] = {
    {VK_SHIFT, L"Shift", VK_LSHIFT},       {VK_LSHIFT, L"Shift", VK_LSHIFT},
    {VK_RSHIFT, L"RShift", VK_RSHIFT},     {VK_CONTROL, L"Ctrl", VK_LCONTROL},
    {VK_LCONTROL, L"Ctrl", VK_LCONTROL},   {VK_RCONTROL, L"RCtrl", VK_RCONTROL},
    {VK_MENU, L"Alt", VK_LMENU},           {VK_LMENU, L"Alt", VK_LMENU},
    {VK_RMENU, L"RAlt", VK_RMENU},         {VK_LWIN, L"Windows", VK_LWIN},
    {VK_RWIN, L"RWindows", VK_RWIN},       {VK_APPS, L"Application", VK_APPS},
    {VK_SNAPSHOT, L"Print Screen", VK_SNAPSHOT}, {VK_PAUSE, L"Pause", VK_PAUSE},
    {VK_NUMLOCK, L"Num Lock", VK_NUMLOCK},
};

// The range from VK_PRIOR to VK_DOWN covers Page Up, Page Down, End, Home and the arrows. These
// keys share their scan codes with the numeric keypad and differ from it by the extended flag.
bool isExtendedNavigationKey(USHORT virtualKey) {
    return (virtualKey >= VK_PRIOR && virtualKey <= VK_DOWN) || virtualKey == VK_INSERT || virtualKey == VK_DELETE;
}

CString systemKeyName(USHORT virtualKey) {
    UINT scanCode = MapVirtualKeyExW(virtualKey, MAPVK_VK_TO_VSC, GetKeyboardLayout(0));
    // GetKeyNameTextW takes the scan code from bit 16 upwards and the extended flag in bit 24.
    // Delete has scan code 0x53, which makes 0x01530000; without the flag the keypad's key would
    // be named instead.
    LONG keyNameArgument = static_cast<LONG>(scanCode << 16);
    if (isExtendedNavigationKey(virtualKey)) keyNameArgument |= 1 << 24;
    wchar_t name[64] = {};
    GetKeyNameTextW(keyNameArgument, name, 64);
    return CString(name);
}

// Raw input reports both keys of a modifier pair as the generic modifier.
// Taking every generic modifier as its left-hand key would record a right
// Shift, Ctrl or Alt as the left one; meant instead: the make code (right
// Shift) or the E0 prefix (right Ctrl, right Alt) tells which one it was.
USHORT sidedVirtualKey(const RAWKEYBOARD& keyboard) {
    constexpr USHORT kRightShiftMakeCode = 0x36;
    bool prefixed = (keyboard.Flags & RI_KEY_E0) != 0;
    switch (keyboard.VKey) {
    case VK_SHIFT:
        return keyboard.MakeCode == kRightShiftMakeCode ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL:
        return prefixed ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU:
        return prefixed ? VK_RMENU : VK_LMENU;
    default:
        return keyboard.VKey;
    }
}

void decodeKeyboard(const RAWKEYBOARD& keyboard, RawInputEvent& event) {
    USHORT virtualKey = sidedVirtualKey(keyboard);
    event.kind = RawInputEvent::kKeyboard;
    // Keys released while Alt is held arrive as WM_SYSKEYUP, so both messages count as a release.
    event.isUp = (keyboard.Message == WM_KEYUP || keyboard.Message == WM_SYSKEYUP) ? 1 : 0;
    event.code = virtualKey;
    event.name = systemKeyName(virtualKey);
    for (const FixedKeyName& fixed : kFixedKeyNames) {
        if (fixed.virtualKey == virtualKey) {
            event.name = fixed.name;
            event.code = fixed.code;
            return;
        }
    }
}

} // namespace

bool RegisterRawInput(HWND window) {
    bool registered = registerFor(window) || registerFor(window);
    // Setting the same procedure and id again updates the existing subclass, so registering a
    // window twice does not stack them. This must run on the window's own thread, because a
    // subclass cannot be set from another one.
    if (registered) SetWindowSubclass(window, &removeOnDestroy, kRemovalSubclassId, 0);
    return registered;
}

void UnregisterRawInput(HWND window) {
    UINT count = 0;
    // With a null buffer the call just reports the number of registered devices.
    if (GetRegisteredRawInputDevices(nullptr, &count, sizeof(RAWINPUTDEVICE)) == static_cast<UINT>(-1) ||
        count == 0)
        return;
    std::vector<RAWINPUTDEVICE> registered(count);
    count = GetRegisteredRawInputDevices(registered.data(), &count, sizeof(RAWINPUTDEVICE));
    if (count == static_cast<UINT>(-1)) return;
    std::vector<RAWINPUTDEVICE> removals;
    for (UINT i = 0; i < count; ++i) {
        const RAWINPUTDEVICE& device = registered[i];
        bool ours = device.usUsagePage == kGenericDesktopPage &&
                    (device.usUsage == kMouseUsage || device.usUsage == kKeyboardUsage);
        // A process has one raw input registration per usage, so a later window takes it over.
        // Comparing the target keeps the earlier window's destruction from cutting off the new
        // one. RIDEV_REMOVE requires a null target.
        if (ours && device.hwndTarget == window)
            removals.push_back({device.usUsagePage, device.usUsage, RIDEV_REMOVE, nullptr});
    }
    if (!removals.empty())
        RegisterRawInputDevices(removals.data(), static_cast<UINT>(removals.size()), sizeof(RAWINPUTDEVICE));
}

bool DecodeRawInput(HRAWINPUT input, RawInputEvent& event) {
    UINT size = 0;
    // The first call asks for the size and returns 0 on success.
    if (GetRawInputData(input, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER)) != 0 || size == 0) return false;
    // Elements of 64 bits give the buffer the alignment RAWINPUT needs. The size is rounded up: 40
    // bytes take 5 elements, 44 take 6.
    std::vector<uint64_t> buffer((size + sizeof(uint64_t) - 1) / sizeof(uint64_t));
    UINT read = GetRawInputData(input, RID_INPUT, buffer.data(), &size, sizeof(RAWINPUTHEADER));
    if (read == static_cast<UINT>(-1) || read == 0) return false;
    const RAWINPUT& raw = *reinterpret_cast<const RAWINPUT*>(buffer.data());
    switch (raw.header.dwType) {
    case RIM_TYPEMOUSE:
        decodeMouse(raw.data.mouse, event);
        break;
    case RIM_TYPEKEYBOARD:
        decodeKeyboard(raw.data.keyboard, event);
        break;
    default:
        // For other devices just the kind is set; name, code and isUp stay as the caller passed
        // them.
        event.kind = RawInputEvent::kOtherDevice;
        break;
    }
    return true;
}
