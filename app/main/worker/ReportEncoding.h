#pragma once

#include <cstdint>

// The pure parts of the keyboard reports, shared by both report families and
// by the playback of remapped keys.

// One key event of a built-in shortcut: a keyboard usage pressed or released.
struct ShortcutKeyEvent {
    uint8_t usage = 0;
    bool up = false;
};

// The built-in shortcut functions (a key's macro_value when its kind is a
// shortcut), 1 to 15.
constexpr int kFirstShortcutFunction = 1;
constexpr int kLastShortcutFunction = 15;
constexpr int kMaxShortcutEvents = 6;

// The key events of a shortcut in the order they are played: modifier down,
// key down, key up, modifier up; Alt+Space+letter (13, 14) takes six. The
// count, 0 for a function that is no shortcut (events untouched).
int ShortcutEvents(int function, ShortcutKeyEvent (&events)[kMaxShortcutEvents]);

// The second family's delay byte: bit 7 key up, bits 6 and 5 the unit (10,
// 50, 100 or 1,000 ms), bits 4 to 0 the count of units.
uint8_t EncodeDelayByte(bool up, int delay);
