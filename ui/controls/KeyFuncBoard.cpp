/*
 * Holds the fixed layout of a keyboard-shaped board of buttons: a row of icon buttons on top, then
 * six rows of captioned keys. Two constexpr helpers turn positions into rectangles, so the table
 * is complete at compile time and needs no set-up before KeyFuncBoard hands it out. All
 * coordinates share one origin, the top-left corner of the first icon, and the board spans 903 by
 * 236. A caption does not identify a button, since several occur twice; the value does, being
 * different in each entry.
 */
#include "KeyFuncBoard.h"

#include <iterator>

namespace Pelk {
namespace {

// Neighbouring keys of this width start 39 apart within a block, which leaves a gap of 3.
constexpr int kKeyWidth = 36;
constexpr int kKeyHeight = 28;
constexpr int kIconWidth = 43;
constexpr int kIconPitch = 50;
// The keypad "+" and "Enter" reach down into the next row.
constexpr int kTallKey = 61;

// The index counts places from the left, so icon 17 covers x from 850 to 893. Inserting an icon in
// the middle means renumbering those after it.
constexpr KeyFuncBoardEntry Icon(int index, int value, const wchar_t* file) {
    return {L"", value, {kIconPitch * index, 0, kIconPitch * index + kIconWidth, kKeyHeight}, file};
}

// The width decides where a row ends: Back at 507 with 88 reaches 595, the same edge as F12, the
// main Enter and the right Shift, so moving a wide key means adjusting its width too. Likewise the
// keypad "+" at 109 with height 61 ends at 170, level with the keys of the row at 142.
constexpr KeyFuncBoardEntry Key(const wchar_t* caption, int value, int x, int y,
                                int width = kKeyWidth, int height = kKeyHeight) {
    // These initialisers are positional and must stay in the field order of KeyFuncBoardEntry.
    return {caption, value, {x, y, x + width, y + height}, L""};
}

// The Windows file API takes the doubled separator of these names as one.
constexpr KeyFuncBoardEntry kBoard[] = {
    Icon(0, 249, L"icon//icon_pc.png"),
    Icon(1, 242, L"icon//icon_cal.png"),
    Icon(2, 240, L"icon//icon_email.png"),
    Icon(3, 232, L"icon//icon_multimedia.png"),
    Icon(4, 238, L"icon//icon_playpause.png"),
    Icon(5, 236, L"icon//icon_stop.png"),
    Icon(6, 237, L"icon//icon_pre.png"),
    Icon(7, 239, L"icon//icon_next.png"),
    Icon(8, 233, L"icon//icon_vol_down.png"),
    Icon(9, 234, L"icon//icon_vol_up.png"),
    Icon(10, 235, L"icon//icon_vol_mute.png"),
    Icon(11, 241, L"icon//icon_home.png"),
    Icon(12, 246, L"icon//icon_web_refresh.png"),
    Icon(13, 245, L"icon//icon_web_stop.png"),
    Icon(14, 243, L"icon//icon_web_backward.png"),
    Icon(15, 244, L"icon//icon_web_foreward.png"),
    Icon(16, 248, L"icon//icon_favorites.png"),
    Icon(17, 247, L"icon//icon_web_search.png"),

    // Function row.
    Key(L"Esc", 41, 0, 38),
    Key(L"F1", 58, 78, 38),
    Key(L"F2", 59, 117, 38),
    Key(L"F3", 60, 156, 38),
    Key(L"F4", 61, 195, 38),
    Key(L"F5", 62, 260, 38),
    Key(L"F6", 63, 299, 38),
    Key(L"F7", 64, 338, 38),
    Key(L"F8", 65, 377, 38),
    Key(L"F9", 66, 442, 38),
    Key(L"F10", 67, 481, 38),
    Key(L"F11", 68, 520, 38),
    Key(L"F12", 69, 559, 38),
    Key(L"Print", 70, 616, 38),
    Key(L"Scroll Lock", 71, 655, 38),
    Key(L"Pause", 72, 694, 38),

    // Number row.
    Key(L"~", 53, 0, 76),
    Key(L"1", 30, 39, 76),
    Key(L"2", 31, 78, 76),
    Key(L"3", 32, 117, 76),
    Key(L"4", 33, 156, 76),
    Key(L"5", 34, 195, 76),
    Key(L"6", 35, 234, 76),
    Key(L"7", 36, 273, 76),
    Key(L"8", 37, 312, 76),
    Key(L"9", 38, 351, 76),
    Key(L"0", 39, 390, 76),
    Key(L"-", 45, 429, 76),
    Key(L"=", 46, 468, 76),
    Key(L"Back", 42, 507, 76, 88),
    Key(L"Ins", 73, 616, 76),
    Key(L"Home", 74, 655, 76),
    Key(L"PgUp", 75, 694, 76),
    Key(L"NumLock", 83, 750, 76),
    Key(L"/", 84, 789, 76),
    Key(L"*", 85, 828, 76),
    Key(L"-", 86, 867, 76),

    // Top letter row.
    Key(L"Tab", 43, 0, 109, 75),
    Key(L"Q", 20, 78, 109),
    Key(L"W", 26, 117, 109),
    Key(L"E", 8, 156, 109),
    Key(L"R", 21, 195, 109),
    Key(L"T", 23, 234, 109),
    Key(L"Y", 28, 273, 109),
    Key(L"U", 24, 312, 109),
    Key(L"I", 12, 351, 109),
    Key(L"O", 18, 390, 109),
    Key(L"P", 19, 429, 109),
    Key(L"[", 47, 468, 109, 35),
    Key(L"]", 48, 507, 109, 35),
    Key(L"\\", 49, 546, 109, 49),
    Key(L"Del", 76, 616, 109),
    Key(L"End", 77, 655, 109),
    Key(L"PgDn", 78, 694, 109),
    Key(L"7", 95, 750, 109),
    Key(L"8", 96, 789, 109),
    Key(L"9", 97, 828, 109),
    Key(L"+", 87, 867, 109, kKeyWidth, kTallKey),

    // Home row.
    Key(L"Caps", 57, 0, 142, 85),
    Key(L"A", 4, 88, 142),
    Key(L"S", 22, 127, 142),
    Key(L"D", 7, 166, 142),
    Key(L"F", 9, 205, 142),
    Key(L"G", 10, 244, 142),
    Key(L"H", 11, 283, 142),
    Key(L"J", 13, 322, 142),
    Key(L"K", 14, 361, 142),
    Key(L"L", 15, 400, 142),
    Key(L";", 51, 439, 142),
    Key(L"'", 52, 478, 142),
    Key(L"Enter", 40, 517, 142, 78),
    Key(L"4", 92, 750, 142),
    Key(L"5", 93, 789, 142),
    Key(L"6", 94, 828, 142),

    // Bottom letter row.
    Key(L"Shift", 225, 0, 175, 101),
    Key(L"Z", 29, 104, 175),
    Key(L"X", 27, 143, 175),
    Key(L"C", 6, 182, 175),
    Key(L"V", 25, 221, 175),
    Key(L"B", 5, 260, 175),
    Key(L"N", 17, 299, 175),
    Key(L"M", 16, 338, 175),
    Key(L",<", 54, 377, 175),
    Key(L".>", 55, 416, 175),
    Key(L"/?", 56, 455, 175),
    Key(L"Shift", 229, 494, 175, 101),
    Key(L"Up", 82, 655, 175),
    Key(L"1", 89, 750, 175),
    Key(L"2", 90, 789, 175),
    Key(L"3", 91, 828, 175),
    Key(L"Enter", 88, 867, 175, kKeyWidth, kTallKey),

    // Space row.
    Key(L"Ctrl", 224, 0, 208, 50),
    Key(L"Win", 227, 53, 208, 50),
    Key(L"Alt", 226, 106, 208, 50),
    Key(L"Space", 44, 159, 208, 224),
    Key(L"Alt", 230, 386, 208, 50),
    Key(L"Win", 231, 439, 208, 50),
    Key(L"App", 101, 492, 208, 50),
    Key(L"Ctrl", 228, 545, 208, 50),
    Key(L"Left", 80, 616, 208),
    Key(L"Down", 81, 655, 208),
    Key(L"Right", 79, 694, 208),
    Key(L"0", 98, 750, 208),
    Key(L".", 99, 789, 208, 75),
};

// 18 icons and rows of 16, 21, 21, 16, 17 and 13 keys add up to 122; adding or removing an entry
// stops the build until this number is changed too.
static_assert(std::size(kBoard) == 122, "the chooser's board has 122 buttons");

} // namespace

// The caller gets a pointer to static, read-only data, valid while this module is loaded and not
// to be freed. No end marker closes the table, so count is the only bound for walking it.
const KeyFuncBoardEntry* KeyFuncBoard(std::size_t& count) {
    count = std::size(kBoard);
    return kBoard;
}

} // namespace Pelk
