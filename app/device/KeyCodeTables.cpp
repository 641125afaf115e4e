/*
 * Translates Windows virtual keys into key codes, which follow the USB HID keyboard usages for
 * ordinary keys, and key codes into the captions shown for them. The first lookup tries runs of
 * consecutive keys and then a list of single ones; the second indexes a 256-entry table built on
 * first use. The two are separate tables, so a new key needs an entry in each to have both a code
 * and a caption.
 */
#include "KeyCodeTables.h"

#include <windows.h>

#include <array>

namespace {

// Both ends are inclusive; only the first key code is stored, as the rest follow by offset.
struct VirtualKeyRange {
    int firstVirtualKey;
    int lastVirtualKey;
    int firstKeyCode;
};

// Runs of virtual keys whose key codes follow each other in the same order.
constexpr VirtualKeyRange VirtualKeyRanges[] = {
    {'A', 'Z', 4},
    {'1', '9', 30},
    {VK_F1, VK_F12, 58},
    {VK_F13, VK_F24, 104},
    {VK_NUMPAD1, VK_NUMPAD9, 89},
    {136, 139, 136},  // the international keys 2 to 5 keep their number
};

struct VirtualKeyCode {
    int virtualKey;
    int keyCode;
};

// Holds keys outside the runs. '0' is here because its virtual key comes before '1' while its key
// code, 39, comes after that of '9', 38. The left and right modifiers are listed separately; the
// generic VK_SHIFT, VK_CONTROL and VK_MENU have no entry of their own.
constexpr VirtualKeyCode SingleVirtualKeys[] = {
    {'0', 39},
    {VK_RETURN, 40}, {VK_ESCAPE, 41}, {VK_BACK, 42}, {VK_TAB, 43}, {VK_SPACE, 44},
    {VK_OEM_MINUS, 45}, {VK_OEM_PLUS, 46}, {VK_OEM_4, 47}, {VK_OEM_6, 48}, {VK_OEM_5, 49},
    {NonUsHashVirtualKey, 50},
    {VK_OEM_1, 51}, {VK_OEM_7, 52}, {VK_OEM_3, 53}, {VK_OEM_COMMA, 54}, {VK_OEM_PERIOD, 55},
    {VK_OEM_2, 56},
    {VK_CAPITAL, 57},
    {VK_SNAPSHOT, 70}, {VK_SCROLL, 71}, {VK_PAUSE, 72},
    {VK_INSERT, 73}, {VK_HOME, 74}, {VK_PRIOR, 75}, {VK_DELETE, 76}, {VK_END, 77}, {VK_NEXT, 78},
    {VK_RIGHT, 79}, {VK_LEFT, 80}, {VK_DOWN, 81}, {VK_UP, 82},
    {VK_NUMLOCK, 83}, {VK_DIVIDE, 84}, {VK_MULTIPLY, 85}, {VK_SUBTRACT, 86}, {VK_ADD, 87},
    {VK_SEPARATOR, 88},
    {VK_NUMPAD0, 98}, {VK_DECIMAL, 99},
    {VK_LCONTROL, 224}, {VK_LSHIFT, 225}, {VK_LMENU, 226}, {VK_LWIN, 227},
    {VK_RCONTROL, 228}, {VK_RSHIFT, 229}, {VK_RMENU, 230}, {VK_RWIN, 231},
    {VK_APPS, 101},
    {VK_OEM_102, 100},
    {FnVirtualKey, FnKeyCode},
    {VK_LAUNCH_MEDIA_SELECT, MediaKeyPlayer},
    {VK_VOLUME_DOWN, MediaKeyVolumeDown},
    {VK_VOLUME_UP, MediaKeyVolumeUp},
    {VK_VOLUME_MUTE, MediaKeyMute},
    {VK_MEDIA_STOP, MediaKeyStop},
    {VK_MEDIA_PREV_TRACK, MediaKeyPreviousTrack},
    {VK_MEDIA_PLAY_PAUSE, MediaKeyPlayPause},
    {VK_MEDIA_NEXT_TRACK, MediaKeyNextTrack},
    {VK_LAUNCH_MAIL, MediaKeyMail},
    {VK_BROWSER_HOME, MediaKeyBrowserHome},
    {VK_LAUNCH_APP2, MediaKeyCalculator},
    {VK_BROWSER_BACK, MediaKeyBrowserBack},
    {VK_BROWSER_FORWARD, MediaKeyBrowserForward},
    {VK_BROWSER_STOP, MediaKeyBrowserStop},
    {VK_BROWSER_REFRESH, MediaKeyBrowserRefresh},
    {VK_BROWSER_SEARCH, MediaKeyBrowserSearch},
    {VK_BROWSER_FAVORITES, MediaKeyFavorites},
    {VK_LAUNCH_APP1, MediaKeyMyComputer},
};

using CaptionTable = std::array<const wchar_t*, 256>;

// Writes captions to consecutive key codes without a bounds check, so a run must end at 255 or
// below. A later run silently replaces captions set earlier.
void FillCaptionRun(CaptionTable& table, int firstKeyCode, std::initializer_list<const wchar_t*> captions) {
    int keyCode = firstKeyCode;
    for (const wchar_t* caption : captions) table[keyCode++] = caption;
}

// The table starts out all null, and an entry left null means the key code has no caption.
CaptionTable BuildCaptionTable() {
    CaptionTable table{};
    static const wchar_t* const Letters[] = {
        L"A", L"B", L"C", L"D", L"E", L"F", L"G", L"H", L"I", L"J", L"K", L"L", L"M",
        L"N", L"O", L"P", L"Q", L"R", L"S", L"T", L"U", L"V", L"W", L"X", L"Y", L"Z"};
    for (int i = 0; i < 26; ++i) table[4 + i] = Letters[i];
    // The keypad digits carry the same captions as the main row's.
    static const wchar_t* const Digits[] = {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"0"};
    // "0" is last in the list, matching the code order: it lands on 39 in the main row and 98 on
    // the keypad.
    for (int i = 0; i < 10; ++i) {
        table[30 + i] = Digits[i];
        table[89 + i] = Digits[i];
    }
    FillCaptionRun(table, 40, {L"ENTER", L"ESC", L"backspace", L"TAB", L"SPACE"});
    FillCaptionRun(table, 45, {L"-_", L"+=", L"[{", L"]}", L"\\"});
    // Starts at 51, not 50: the code given to NonUsHashVirtualKey gets no caption in these runs.
    FillCaptionRun(table, 51, {L";:", L"'", L"~`", L"<,", L">.", L"/?"});
    table[57] = L"CAPS";
    FillCaptionRun(table, 58, {L"F1", L"F2", L"F3", L"F4", L"F5", L"F6",
                               L"F7", L"F8", L"F9", L"F10", L"F11", L"F12"});
    FillCaptionRun(table, 70, {L"PRTSC", L"SCRLK", L"PASE", L"INS", L"HOME", L"PG UP",
                               L"DEL", L"END", L"PG DN"});
    FillCaptionRun(table, 79, {L"RIGHT", L"LEFT", L"DOWN", L"UP"});
    FillCaptionRun(table, 83, {L"NumLock", L"/", L"*", L"-", L"+", L"Enter"});
    table[99] = L".";
    table[101] = L"MENU";
    table[FnKeyCode] = L"FN";
    // Seven captions cover 224 to 230, so 231, the code for VK_RWIN, is left without one.
    FillCaptionRun(table, 224, {L"CTRL", L"SHIFT", L"ALT", L"WIN", L"RCTRL", L"RSHIFT", L"RALT"});
    return table;
}

} // namespace

// Ranges are searched before single keys, so a key present in both would take its range's code.
// 'C' is two after 'A' and gives 4 + 2 = 6. A key found in neither gives 0.
int VirtualKeyToHidUsage(const int& virtualKey) {
    for (const VirtualKeyRange& range : VirtualKeyRanges) {
        if (virtualKey >= range.firstVirtualKey && virtualKey <= range.lastVirtualKey)
            return range.firstKeyCode + (virtualKey - range.firstVirtualKey);
    }
    for (const VirtualKeyCode& entry : SingleVirtualKeys) {
        if (entry.virtualKey == virtualKey) return entry.keyCode;
    }
    return 0;
}

void HidUsageToKeyName(CString& caption, int keyCode) {
    static const CaptionTable Captions = BuildCaptionTable();
    // The bounds are tested before the entry is read, so a negative code or one above 255 yields
    // an empty caption, as does a code without an entry.
    const bool hasCaption = keyCode >= 0 && keyCode < static_cast<int>(Captions.size()) && Captions[keyCode];
    caption = hasCaption ? Captions[keyCode] : L"";
}
