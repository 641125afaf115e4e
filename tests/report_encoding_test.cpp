// The pure parts of the keyboard reports: the second family's delay byte
// and the built-in shortcut table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "worker/ReportEncoding.h"

// The top bit marks a key going up, the next two bits choose a unit of 10, 50, 100 or 1000, and
// the low five bits count units up to 31. So 310 is 31 tens (0x1F), while 311 moves to fifties:
// 311 / 50 = 6, giving 0x26. Counts are cut down, and 40000 stops at 0x7F.
TEST(DelayByteTest, RangesAndCountsAsTheKeyboardReadsThem) {
    struct Case {
        bool up;
        int delay;
        int expected;
    };
    const Case cases[] = {
        {false, 0, 0x01},     {false, 100, 0x0A},   {true, 500, 0xAA},    {false, 2000, 0x54},
        {false, 31000, 0x7F}, {false, 40000, 0x7F}, {false, 10, 0x01},    {true, 10, 0x81},
        {true, 0, 0x81},      {false, 5, 0x01},     {false, 11, 0x01},    {false, 19, 0x01},
        {false, 20, 0x02},    {false, 310, 0x1F},   {false, 311, 0x26},   {false, 1550, 0x3F},
        {false, 1551, 0x4F},  {false, 3100, 0x5F},  {false, 3101, 0x63},  {true, 3101, 0xE3},
        {false, -5, 0x01},    {true, -5, 0x80},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeDelayByte(c.up, c.delay), c.expected) << (c.up ? "up " : "down ") << c.delay;
}

// The index into the list is the function number. Functions 0 and 16 lie just outside the table
// and yield no events. Keys are released in the reverse order of their pressing.
TEST(ShortcutTableTest, FifteenShortcutsInPlayingOrder) {
    // usage with '+' for down and '-' for up.
    const std::vector<std::string> expected = {
        "",
        "E0+ 04+ 04- E0-", "E0+ 06+ 06- E0-", "E0+ 1B+ 1B- E0-", "E0+ 19+ 19- E0-", "E0+ 1D+ 1D- E0-",
        "E0+ 16+ 16- E0-", "E3+ 08+ 08- E3-", "E3+ 0F+ 0F- E3-", "E3+ 07+ 07- E3-", "E2+ 2B+ 2B- E2-",
        "E3+ 10+ 10- E3-", "E0+ 1A+ 1A- E0-", "E2+ 2C+ 1B+ 1B- 2C- E2-", "E2+ 2C+ 11+ 11- 2C- E2-",
        "E2+ 3D+ 3D- E2-", "",
    };
    for (int function = 0; function <= 16; ++function) {
        // The array is not initialised, so no more than the returned count of entries may be read.
        ShortcutKeyEvent events[kMaxShortcutEvents];
        const int count = ShortcutEvents(function, events);
        std::string text;
        char part[8];
        for (int i = 0; i < count; ++i) {
            // A part is at most a space, two hex digits and a sign, which fits the eight bytes
            // with its terminator.
            std::snprintf(part, sizeof(part), "%s%02X%c", i ? " " : "", events[i].usage, events[i].up ? '-' : '+');
            text += part;
        }
        EXPECT_EQ(text, expected[function]) << "function " << function;
    }
    ShortcutKeyEvent events[kMaxShortcutEvents];
    EXPECT_EQ(ShortcutEvents(-1, events), 0);
}
