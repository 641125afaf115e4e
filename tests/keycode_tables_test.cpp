/*
 * Checks the three key code functions against two hand-written tables, one from virtual keys to
 * key codes and one from key codes to captions. Each table is used twice: its rows must give
 * exactly the listed result, and a sweep over a wider range must give zero or an empty caption for
 * everything it doesn't list. A mapping added to or dropped from the functions therefore needs the
 * same change in the rows here. The remaining tests pin single values and range ends by literal
 * number.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "KeyCodeTables.h"

namespace {

// Each row as the key code list gives it: a run of virtual keys (first to
// last) mapping onto a run of key codes starting at firstCode.
struct VirtualKeyRow {
    int firstVirtualKey;
    int lastVirtualKey;
    // Code of firstVirtualKey; the rest of the run counts up from it, so in {112, 123, 58} virtual
    // key 116 gives 58 + 4 = 62.
    int firstCode;
};

// Built once on first use and returned by reference, so the rows outlive every caller. No virtual
// key may fall into two rows.
const std::vector<VirtualKeyRow>& VirtualKeyRows() {
    static const std::vector<VirtualKeyRow> rows = {
        {65, 90, 4},      // 'A' to 'Z'
        {49, 57, 30},     // '1' to '9'
        {48, 48, 39},     // '0'
        {13, 13, 40}, {27, 27, 41}, {8, 8, 42}, {9, 9, 43}, {32, 32, 44},
        {189, 189, 45}, {187, 187, 46}, {219, 219, 47}, {221, 221, 48}, {220, 220, 49},
        {666, 666, 50},   // the program's own non-US # key
        {186, 186, 51}, {222, 222, 52}, {192, 192, 53}, {188, 188, 54}, {190, 190, 55}, {191, 191, 56},
        {20, 20, 57},     // caps lock
        {112, 123, 58},   // F1 to F12
        {124, 135, 104},  // F13 to F24
        {44, 44, 70}, {145, 145, 71}, {19, 19, 72},
        {45, 45, 73}, {36, 36, 74}, {33, 33, 75}, {46, 46, 76}, {35, 35, 77}, {34, 34, 78},
        {39, 39, 79}, {37, 37, 80}, {40, 40, 81}, {38, 38, 82},
        {144, 144, 83}, {111, 111, 84}, {106, 106, 85}, {109, 109, 86}, {107, 107, 87}, {108, 108, 88},
        {97, 105, 89},    // keypad 1 to 9
        {96, 96, 98}, {110, 110, 99},
        {162, 162, 224}, {160, 160, 225}, {164, 164, 226}, {91, 91, 227},
        {163, 163, 228}, {161, 161, 229}, {165, 165, 230}, {92, 92, 231},
        {93, 93, 101},    // application key
        {226, 226, 100},  // VK_OEM_102
        {136, 139, 136},  // international keys 2 to 5
        {254, 254, 175},  // the program's own Fn key
        // media and launch keys
        {181, 181, 232}, {174, 174, 233}, {175, 175, 234}, {173, 173, 235}, {178, 178, 236},
        {177, 177, 237}, {179, 179, 238}, {176, 176, 239}, {180, 180, 240}, {172, 172, 241},
        {183, 183, 242}, {166, 166, 243}, {167, 167, 244}, {169, 169, 245}, {168, 168, 246},
        {170, 170, 247}, {171, 171, 248}, {182, 182, 249},
    };
    return rows;
}

// Expands the runs into one entry per virtual key. A duplicate fails the calling test without
// stopping it, and the later row wins.
std::map<int, int> ExpectedKeyCodes() {
    std::map<int, int> expected;
    for (const VirtualKeyRow& row : VirtualKeyRows()) {
        for (int vk = row.firstVirtualKey; vk <= row.lastVirtualKey; ++vk) {
            // Must come before the assignment, because indexing the map creates the entry and the
            // count would then be 1 for every key.
            EXPECT_EQ(expected.count(vk), 0u) << "virtual key " << vk << " listed twice";
            expected[vk] = row.firstCode + (vk - row.firstVirtualKey);
        }
    }
    return expected;
}

TEST(KeyCodeTablesTest, EveryListedVirtualKeyGivesItsKeyCode) {
    for (const auto& [virtualKey, keyCode] : ExpectedKeyCodes())
        EXPECT_EQ(VirtualKeyToHidUsage(virtualKey), keyCode) << "virtual key " << virtualKey;
}

TEST(KeyCodeTablesTest, EveryOtherVirtualKeyGivesZero) {
    const std::map<int, int> expected = ExpectedKeyCodes();
    // Runs below zero and past 255, so a lookup that kept only the low byte would fail: 321 is 256
    // + 65 and would come back as 4. The listed 666 lies inside the range and is skipped.
    for (int virtualKey = -5; virtualKey <= 1024; ++virtualKey) {
        if (expected.count(virtualKey)) continue;
        EXPECT_EQ(VirtualKeyToHidUsage(virtualKey), 0) << "virtual key " << virtualKey;
    }
}

TEST(KeyCodeTablesTest, GenericModifiersHaveNoKeyCodeButSidedOnesDo) {
    EXPECT_EQ(VirtualKeyToHidUsage(16), 0);   // VK_SHIFT
    EXPECT_EQ(VirtualKeyToHidUsage(17), 0);   // VK_CONTROL
    EXPECT_EQ(VirtualKeyToHidUsage(18), 0);   // VK_MENU
    EXPECT_EQ(VirtualKeyToHidUsage(160), 225);
    EXPECT_EQ(VirtualKeyToHidUsage(8), 42);
}

struct CaptionRow {
    int keyCode;
    const wchar_t* caption;
};

// The rows hold bare pointers to string literals, which stay valid after the lambda and its local
// lists are gone.
const std::vector<CaptionRow>& CaptionRows() {
    static const std::vector<CaptionRow> rows = [] {
        std::vector<CaptionRow> list;
        static const wchar_t* const letters[] = {
            L"A", L"B", L"C", L"D", L"E", L"F", L"G", L"H", L"I", L"J", L"K", L"L", L"M",
            L"N", L"O", L"P", L"Q", L"R", L"S", L"T", L"U", L"V", L"W", L"X", L"Y", L"Z"};
        for (int i = 0; i < 26; ++i) list.push_back({4 + i, letters[i]});
        static const wchar_t* const digits[] = {L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9", L"0"};
        for (int i = 0; i < 10; ++i) {
            // The "0" stands last because both digit runs end with it: i = 0 gives "1" for 30 and
            // 89, i = 9 gives "0" for 39 and 98.
            list.push_back({30 + i, digits[i]});
            list.push_back({89 + i, digits[i]});
        }
        // Captions are compared exactly, case included: 40 is "ENTER" while 88 is "Enter". Codes
        // 50, 100 and 231 come from virtual keys but have no row, so the sweep expects them empty.
        const std::vector<CaptionRow> named = {
            {40, L"ENTER"}, {41, L"ESC"}, {42, L"backspace"}, {43, L"TAB"}, {44, L"SPACE"},
            {45, L"-_"}, {46, L"+="}, {47, L"[{"}, {48, L"]}"}, {49, L"\\"},
            {51, L";:"}, {52, L"'"}, {53, L"~`"}, {54, L"<,"}, {55, L">."}, {56, L"/?"},
            {57, L"CAPS"},
            {58, L"F1"}, {59, L"F2"}, {60, L"F3"}, {61, L"F4"}, {62, L"F5"}, {63, L"F6"},
            {64, L"F7"}, {65, L"F8"}, {66, L"F9"}, {67, L"F10"}, {68, L"F11"}, {69, L"F12"},
            {70, L"PRTSC"}, {71, L"SCRLK"}, {72, L"PASE"}, {73, L"INS"}, {74, L"HOME"},
            {75, L"PG UP"}, {76, L"DEL"}, {77, L"END"}, {78, L"PG DN"},
            {79, L"RIGHT"}, {80, L"LEFT"}, {81, L"DOWN"}, {82, L"UP"},
            {83, L"NumLock"}, {84, L"/"}, {85, L"*"}, {86, L"-"}, {87, L"+"}, {88, L"Enter"},
            {99, L"."},
            {101, L"MENU"},
            {175, L"FN"},
            {224, L"CTRL"}, {225, L"SHIFT"}, {226, L"ALT"}, {227, L"WIN"},
            {228, L"RCTRL"}, {229, L"RSHIFT"}, {230, L"RALT"},
        };
        list.insert(list.end(), named.begin(), named.end());
        return list;
    }();
    return rows;
}

std::wstring CaptionOf(int keyCode) {
    // Starts non-empty so that a call which leaves its output untouched for an unknown code fails
    // the empty-caption checks.
    CString caption(L"stale");
    HidUsageToKeyName(caption, keyCode);
    return caption.GetString();
}

TEST(KeyCodeTablesTest, EveryListedKeyCodeHasItsCaption) {
    for (const CaptionRow& row : CaptionRows())
        EXPECT_EQ(CaptionOf(row.keyCode), row.caption) << "key code " << row.keyCode;
}

TEST(KeyCodeTablesTest, EveryOtherKeyCodeHasAnEmptyCaption) {
    // Only the keys matter here: they tell the sweep which codes to skip.
    std::map<int, std::wstring> expected;
    for (const CaptionRow& row : CaptionRows()) expected[row.keyCode] = row.caption;
    for (int keyCode = -300; keyCode <= 1000; ++keyCode) {
        if (expected.count(keyCode)) continue;
        EXPECT_EQ(CaptionOf(keyCode), L"") << "key code " << keyCode;
    }
}

TEST(KeyCodeTablesTest, CaptionEdgeCases) {
    EXPECT_EQ(CaptionOf(231), L"");   // right GUI
    EXPECT_EQ(CaptionOf(50), L"");    // non-US #
    EXPECT_EQ(CaptionOf(72), L"PASE");
    // F13 to F24 convert but have no caption.
    for (int virtualKey = 124; virtualKey <= 135; ++virtualKey)
        EXPECT_EQ(CaptionOf(VirtualKeyToHidUsage(virtualKey)), L"") << "virtual key " << virtualKey;
}

// Tests both ends and their outside neighbours; 232 to 249 are the 18 codes that the media and
// launch rows produce.
TEST(KeyCodeTablesTest, MediaKeyCodesSpanTheirOwnRange) {
    EXPECT_FALSE(IsMediaKeyCode(231));
    for (int code = 232; code <= 249; ++code) EXPECT_TRUE(IsMediaKeyCode(code)) << code;
    EXPECT_FALSE(IsMediaKeyCode(250));
}

} // namespace
