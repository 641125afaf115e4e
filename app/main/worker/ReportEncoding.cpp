#include "worker/ReportEncoding.h"

#include <algorithm>

namespace {

constexpr uint8_t kLeftCtrl = 0xE0;
constexpr uint8_t kLeftAlt = 0xE2;
constexpr uint8_t kLeftGui = 0xE3;
constexpr uint8_t kSpace = 0x2C;

// A shortcut's keys; held is a second key kept down under the modifier
// (Space in the window-menu shortcuts), 0 for none.
struct ShortcutKeys {
    uint8_t modifier;
    uint8_t held;
    uint8_t key;
};

constexpr ShortcutKeys kShortcuts[kLastShortcutFunction] = {
    {kLeftCtrl, 0, 0x04},     // 1  Ctrl+A
    {kLeftCtrl, 0, 0x06},     // 2  Ctrl+C
    {kLeftCtrl, 0, 0x1B},     // 3  Ctrl+X
    {kLeftCtrl, 0, 0x19},     // 4  Ctrl+V
    {kLeftCtrl, 0, 0x1D},     // 5  Ctrl+Z
    {kLeftCtrl, 0, 0x16},     // 6  Ctrl+S
    {kLeftGui, 0, 0x08},      // 7  Win+E
    {kLeftGui, 0, 0x0F},      // 8  Win+L
    {kLeftGui, 0, 0x07},      // 9  Win+D
    {kLeftAlt, 0, 0x2B},      // 10 Alt+Tab
    {kLeftGui, 0, 0x10},      // 11 Win+M
    {kLeftCtrl, 0, 0x1A},     // 12 Ctrl+W
    {kLeftAlt, kSpace, 0x1B}, // 13 Alt+Space, X
    {kLeftAlt, kSpace, 0x11}, // 14 Alt+Space, N
    {kLeftAlt, 0, 0x3D},      // 15 Alt+F4
};

constexpr int kLongestDelayMs = 31000;

struct DelayUnit {
    int upTo;   // the longest delay this unit serves
    int range;  // bits 6 and 5
    int unitMs;
};

constexpr DelayUnit kDelayUnits[] = {
    {310, 0, 10},
    {1550, 1, 50},
    {3100, 2, 100},
    {kLongestDelayMs, 3, 1000},
};

} // namespace

int ShortcutEvents(int function, ShortcutKeyEvent (&events)[kMaxShortcutEvents]) {
    if (function < kFirstShortcutFunction || function > kLastShortcutFunction) return 0;
    const ShortcutKeys& keys = kShortcuts[function - kFirstShortcutFunction];
    int count = 0;
    events[count++] = {keys.modifier, false};
    if (keys.held) events[count++] = {keys.held, false};
    events[count++] = {keys.key, false};
    events[count++] = {keys.key, true};
    if (keys.held) events[count++] = {keys.held, true};
    events[count++] = {keys.modifier, true};
    return count;
}

uint8_t EncodeDelayByte(bool up, int delay) {
    delay = std::min(delay, kLongestDelayMs);
    int range = 0;
    int count = 0;
    if (delay >= 0 && delay <= 10) {
        count = 1;
    } else if (delay > 10) {
        for (const DelayUnit& unit : kDelayUnits) {
            if (delay > unit.upTo) continue;
            range = unit.range;
            count = delay / unit.unitMs;
            break;
        }
    }
    uint8_t result = static_cast<uint8_t>((up ? 0x80 : 0) | range << 5 | count);
    // No delay at all is not a value the keyboard knows.
    return result <= 1 ? 1 : result;
}
