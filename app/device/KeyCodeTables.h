#pragma once

#include "CString.h"

// Key codes are what the program stores and sends for a key: USB HID
// keyboard usages (keyboard page 0x07, 4 to 231) plus a few codes of the
// program's own. 175 is the keyboard's Fn key.
constexpr int FnKeyCode = 175;

// The program's own codes for media and launch keys; they are played as
// consumer-control usages, not as keyboard usages.
enum MediaKeyCode : int {
    MediaKeyPlayer = 232,
    MediaKeyVolumeDown = 233,
    MediaKeyVolumeUp = 234,
    MediaKeyMute = 235,
    MediaKeyStop = 236,
    MediaKeyPreviousTrack = 237,
    MediaKeyPlayPause = 238,
    MediaKeyNextTrack = 239,
    MediaKeyMail = 240,
    MediaKeyBrowserHome = 241,
    MediaKeyCalculator = 242,
    MediaKeyBrowserBack = 243,
    MediaKeyBrowserForward = 244,
    MediaKeyBrowserStop = 245,
    MediaKeyBrowserRefresh = 246,
    MediaKeyBrowserSearch = 247,
    MediaKeyFavorites = 248,
    MediaKeyMyComputer = 249,
};
constexpr int FirstMediaKeyCode = MediaKeyPlayer;
constexpr int LastMediaKeyCode = MediaKeyMyComputer;

inline bool IsMediaKeyCode(int keyCode) {
    return keyCode >= FirstMediaKeyCode && keyCode <= LastMediaKeyCode;
}

// Virtual-key codes that Windows does not have: the keyboard's Fn key and the
// non-US # key, as the key dialog and the macro recorder name them.
constexpr int FnVirtualKey = 254;
constexpr int NonUsHashVirtualKey = 666;

// The key code of a Windows virtual key (as recorded in macro events and
// produced by the key dialog); 0 when the key has none. The generic
// VK_SHIFT, VK_CONTROL and VK_MENU have none: only their left and right
// forms name a key.
int VirtualKeyToHidUsage(const int& virtualKey);

// The short caption of a key code as the key-assignment dialog shows it;
// empty when the code has none.
void HidUsageToKeyName(CString& caption, int keyCode);
