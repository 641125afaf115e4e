// The key-function chooser on a real dialog: every one of its 122 buttons
// hit through the window with the value and caption it carries, presses
// between buttons, the checked and hovered looks, the two ways a skin frame
// is fitted to a button, the icons, the tooltips of the icon buttons, and a
// worker thread marking buttons while the UI thread hovers and presses.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>
#include <commctrl.h>

#include "ClientPixels.h"
#include "KeyFuncControl.h"
#include "PaintManager.h"
#include "ProbeDialog.h"
#include "ProbePanel.h"
#include "TestSkins.h"

namespace {

using Kind = ProbeDialog::Event::Kind;

// Colours are written as 0xRRGGBB. The frame colours lie far apart (normal and hover differ by
// 0x90, or 144, in both red and green), so a pixel read with a tolerance of 10 can match one frame
// only.
constexpr DWORD kBack = 0x101418;
constexpr DWORD kNormal = 0xC03030;
constexpr DWORD kHover = 0x30C030;
constexpr DWORD kPressed = 0x3030C0;
// Fills the fourth frame of each strip. No test expects to see it.
constexpr DWORD kUnused = 0xA0A030;
constexpr DWORD kBorder = 0xF0F0F0;
// The chooser's control id. It filters the notification log and is what GetTooltipCtrlID reports
// while the chooser's tooltip is up.
constexpr UINT kId = 24;
// Where the chooser lies in the window (client coordinates).
constexpr int kLeft = 20;
constexpr int kTop = 30;
// The board is 903 pixels wide: the dialog is widened to hold it.
constexpr int kWindowWidth = 960;

// COLORREF keeps red in the low byte, the reverse of the constants above: 0x101418 becomes
// 0x00181410.
constexpr COLORREF Colorref(DWORD rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// --- the board, typed anew here rather than read from the chooser ----------------

struct Button {
    // Captions are not unique: "-" stands on the buttons with values 45 and 86, "7" on 36 and 95.
    // Tests therefore tell buttons apart by index or value.
    std::wstring caption;
    int value;
    // Relative to the chooser's top left corner, not to the window. OnWindow adds kLeft and kTop.
    int x, y, width, height;
    bool icon;
};

// The order of the entries matters as much as their contents: a button's position in this vector
// is the index the chooser must send in wParam. Inserting or moving an entry shifts the expected
// index of every later one, including the literals 75 and 108 used further down.
std::vector<Button> Board() {
    std::vector<Button> board;
    const int iconValues[18] = {249, 242, 240, 232, 238, 236, 237, 239, 233,
                                234, 235, 241, 246, 245, 243, 244, 248, 247};
    // Indices 0 to 17. The buttons are 43 wide at a pitch of 50, which leaves 7 pixels between
    // them; the last ends at 17 * 50 + 43 = 893, short of the board's 903.
    for (int i = 0; i < 18; ++i) board.push_back({L"", iconValues[i], 50 * i, 0, 43, 28, true});
    struct Key {
        const wchar_t* caption;
        int value, x, width, height;
    };
    // Appends one row from left to right. All keys of a row share the top y, while the height
    // stays per key because two keypad keys reach down into the following row.
    auto row = [&](int y, std::initializer_list<Key> keys) {
        for (const Key& key : keys) {
            board.push_back({key.caption, key.value, key.x, y, key.width, key.height, false});
        }
    };
    // Indices 18 to 33, "Esc" being 18.
    row(38, {{L"Esc", 41, 0, 36, 28},    {L"F1", 58, 78, 36, 28},     {L"F2", 59, 117, 36, 28},
             {L"F3", 60, 156, 36, 28},   {L"F4", 61, 195, 36, 28},    {L"F5", 62, 260, 36, 28},
             {L"F6", 63, 299, 36, 28},   {L"F7", 64, 338, 36, 28},    {L"F8", 65, 377, 36, 28},
             {L"F9", 66, 442, 36, 28},   {L"F10", 67, 481, 36, 28},   {L"F11", 68, 520, 36, 28},
             {L"F12", 69, 559, 36, 28},  {L"Print", 70, 616, 36, 28}, {L"Scroll Lock", 71, 655, 36, 28},
             {L"Pause", 72, 694, 36, 28}});
    // Indices 34 to 54. From here down the rows are 33 pixels apart: 28 of button and 5 of gap.
    row(76, {{L"~", 53, 0, 36, 28},      {L"1", 30, 39, 36, 28},      {L"2", 31, 78, 36, 28},
             {L"3", 32, 117, 36, 28},    {L"4", 33, 156, 36, 28},     {L"5", 34, 195, 36, 28},
             {L"6", 35, 234, 36, 28},    {L"7", 36, 273, 36, 28},     {L"8", 37, 312, 36, 28},
             {L"9", 38, 351, 36, 28},    {L"0", 39, 390, 36, 28},     {L"-", 45, 429, 36, 28},
             {L"=", 46, 468, 36, 28},    {L"Back", 42, 507, 88, 28},  {L"Ins", 73, 616, 36, 28},
             {L"Home", 74, 655, 36, 28}, {L"PgUp", 75, 694, 36, 28},  {L"NumLock", 83, 750, 36, 28},
             {L"/", 84, 789, 36, 28},    {L"*", 85, 828, 36, 28},     {L"-", 86, 867, 36, 28}});
    // Indices 55 to 75. The closing "+" is 61 high, two rows of 28 and the gap of 5, so it covers
    // y 109 to 169 and the next row has no key in that column.
    row(109, {{L"Tab", 43, 0, 75, 28},   {L"Q", 20, 78, 36, 28},      {L"W", 26, 117, 36, 28},
              {L"E", 8, 156, 36, 28},    {L"R", 21, 195, 36, 28},     {L"T", 23, 234, 36, 28},
              {L"Y", 28, 273, 36, 28},   {L"U", 24, 312, 36, 28},     {L"I", 12, 351, 36, 28},
              {L"O", 18, 390, 36, 28},   {L"P", 19, 429, 36, 28},     {L"[", 47, 468, 35, 28},
              {L"]", 48, 507, 35, 28},   {L"\\", 49, 546, 49, 28},    {L"Del", 76, 616, 36, 28},
              {L"End", 77, 655, 36, 28}, {L"PgDn", 78, 694, 36, 28},  {L"7", 95, 750, 36, 28},
              {L"8", 96, 789, 36, 28},   {L"9", 97, 828, 36, 28},     {L"+", 87, 867, 36, 61}});
    // Indices 76 to 91. "A" is 77 and carries value 4, the button most of the marking tests work
    // on.
    row(142, {{L"Caps", 57, 0, 85, 28},  {L"A", 4, 88, 36, 28},       {L"S", 22, 127, 36, 28},
              {L"D", 7, 166, 36, 28},    {L"F", 9, 205, 36, 28},      {L"G", 10, 244, 36, 28},
              {L"H", 11, 283, 36, 28},   {L"J", 13, 322, 36, 28},     {L"K", 14, 361, 36, 28},
              {L"L", 15, 400, 36, 28},   {L";", 51, 439, 36, 28},     {L"'", 52, 478, 36, 28},
              {L"Enter", 40, 517, 78, 28}, {L"4", 92, 750, 36, 28},   {L"5", 93, 789, 36, 28},
              {L"6", 94, 828, 36, 28}});
    // Indices 92 to 108. The keypad "Enter" at the end is the second tall key and reaches down to
    // y 235, the bottom of the board.
    row(175, {{L"Shift", 225, 0, 101, 28}, {L"Z", 29, 104, 36, 28},   {L"X", 27, 143, 36, 28},
              {L"C", 6, 182, 36, 28},    {L"V", 25, 221, 36, 28},     {L"B", 5, 260, 36, 28},
              {L"N", 17, 299, 36, 28},   {L"M", 16, 338, 36, 28},     {L",<", 54, 377, 36, 28},
              {L".>", 55, 416, 36, 28},  {L"/?", 56, 455, 36, 28},    {L"Shift", 229, 494, 101, 28},
              {L"Up", 82, 655, 36, 28},  {L"1", 89, 750, 36, 28},     {L"2", 90, 789, 36, 28},
              {L"3", 91, 828, 36, 28},   {L"Enter", 88, 867, 36, 61}});
    // Indices 109 to 121, which brings the total to 122.
    row(208, {{L"Ctrl", 224, 0, 50, 28}, {L"Win", 227, 53, 50, 28},   {L"Alt", 226, 106, 50, 28},
              {L"Space", 44, 159, 224, 28}, {L"Alt", 230, 386, 50, 28}, {L"Win", 231, 439, 50, 28},
              {L"App", 101, 492, 50, 28}, {L"Ctrl", 228, 545, 50, 28}, {L"Left", 80, 616, 36, 28},
              {L"Down", 81, 655, 36, 28}, {L"Right", 79, 694, 36, 28}, {L"0", 98, 750, 36, 28},
              {L".", 99, 789, 75, 28}});
    return board;
}

// Each test gets its own dialog, with a panel inside it and the chooser inside the panel. Mouse
// input goes in through the dialog; results are read from its notification log, from captured
// pixels or from the chooser directly.
class KeyFuncChooserTest : public testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so tests use panel and chooser
    // without checking them. TearDown still runs.
    void SetUp() override {
        dialog = std::make_unique<ProbeDialog>(false, 20, 40);
        ::SetWindowPos(dialog->Handle(), nullptr, 0, 0, kWindowWidth, ProbeDialog::kHeight,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        dialog->Manager().SetBackColor(Colorref(kBack), Colorref(kBack));
        // The frames are 36 x 28, the size of an ordinary key, and lie in the order normal,
        // hovered, pressed, unused. SetImage below must be told the same number of frames, 4.
        strip = TestSkins::WriteStrip(L"keys", 36, 28, {kNormal, kHover, kPressed, kUnused});
        ASSERT_FALSE(strip.empty());
        panel = dynamic_cast<Pelk::MPanel*>(
            dialog->Make(ProbePanel::kClassName, 900, CRect(0, 0, kWindowWidth, 400)));
        ASSERT_NE(nullptr, panel);
        // The size follows from the board: the last column ends at 867 + 36 = 903 and the last row
        // at 208 + 28 = 236.
        chooser = dynamic_cast<Pelk::KeyFuncControl*>(panel->CreateControl(
            L"KeyFuncControl", kId, CRect(kLeft, kTop, kLeft + 903, kTop + 236), L"", 1, 1));
        ASSERT_NE(nullptr, chooser);
        // White captions are light enough to pass for kBorder within the tolerance of 40, so the
        // border test has to probe beside them.
        chooser->SetTextColor(Gdiplus::Color(0xFFFFFFFF));
        chooser->SetFontWidth(10);
        ASSERT_EQ(1, chooser->SetImage(strip.c_str(), 4));
        chooser->InitItemInfo();
        chooser->UpdateControl(1, 0);
        // Drops whatever was logged while the controls were being set up, so a test starts with an
        // empty log.
        dialog->ClearLog();
    }
    void TearDown() override {
        // The dialog goes before its skin file is removed. After this line panel and chooser must
        // not be touched.
        dialog.reset();
        TestSkins::Remove(strip);
    }

    // Moves onto the point and presses there; the press's notifications.
    std::vector<ProbeDialog::Event> PressAt(int x, int y) {
        dialog->ClearLog();
        dialog->Press(x, y);
        dialog->Release(x, y);
        return dialog->Notifications(kId);
    }
    // Right and bottom are exclusive, as usual for a CRect: the last pixel belonging to the button
    // is right - 1, bottom - 1.
    static CRect OnWindow(const Button& button) {
        return CRect(kLeft + button.x, kTop + button.y, kLeft + button.x + button.width,
                     kTop + button.y + button.height);
    }

    // Declared ahead of dialog so that it is constructed before it and destroyed after it; the
    // panel is made under this class name.
    ProbePanel::Scope panelClass{ProbePanel::kClassName};
    std::unique_ptr<ProbeDialog> dialog;
    Pelk::MPanel* panel = nullptr;
    Pelk::KeyFuncControl* chooser = nullptr;
    std::wstring strip;
};

// Walks the whole board and ties three things together for each button: where it lies, the index
// it notifies and the data it hands out.
TEST_F(KeyFuncChooserTest, EveryButtonIsHitAtItsCentreAndCornersAndCarriesItsData) {
    const std::vector<Button> board = Board();
    ASSERT_EQ(122u, board.size());
    for (std::size_t index = 0; index < board.size(); ++index) {
        const Button& button = board[index];
        const CRect rect = OnWindow(button);
        // The two corner probes pin the exact edges: a button one pixel too small or shifted by
        // one pixel misses at least one of them.
        const POINT probes[] = {{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2},
                                {rect.left, rect.top},
                                {rect.right - 1, rect.bottom - 1}};
        for (const POINT& probe : probes) {
            const auto notes = PressAt(probe.x, probe.y);
            // Press and release together must yield exactly one notification. The check is fatal
            // because notes[0] is read next.
            ASSERT_EQ(1u, notes.size()) << "button " << index;
            EXPECT_EQ(1u, notes[0].code);
            EXPECT_EQ(index, notes[0].wParam) << "at " << probe.x << "," << probe.y;
            EXPECT_EQ(0, notes[0].lParam);
        }
        // The starting values are ones the call should not produce, so an output that was never
        // written shows up. For first the expectation is the reverse: -7 has to survive.
        int first = -7, value = 0, second = -1, third = -1;
        CString description;
        // Reads the selection left by the last of the three presses; releasing the button does not
        // clear it.
        ASSERT_TRUE(chooser->GetCurItemData(first, value, second, third, description));
        EXPECT_EQ(-7, first) << "the first reference is left alone";
        EXPECT_EQ(button.value, value) << "button " << index;
        EXPECT_EQ(0, second);
        EXPECT_EQ(0, third);
        EXPECT_STREQ(button.caption.c_str(), description.GetString()) << "button " << index;
    }
}

TEST_F(KeyFuncChooserTest, TheTallKeypadKeysAreHitInTheirLowerHalf) {
    // Below the keypad "+" and "Enter" lies no button of the next row.
    auto notes = PressAt(kLeft + 867 + 18, kTop + 142 + 14);
    // y 156 is past 137, where an ordinary key of the "+" row would end, yet inside the tall key.
    // The same holds for y 222 and "Enter" below.
    ASSERT_EQ(1u, notes.size());
    EXPECT_EQ(75u, notes[0].wParam);
    notes = PressAt(kLeft + 867 + 18, kTop + 208 + 14);
    ASSERT_EQ(1u, notes.size());
    EXPECT_EQ(108u, notes[0].wParam);
}

TEST_F(KeyFuncChooserTest, APressBetweenButtonsNotifiesMinusOneAndSelectsNothing) {
    // Selects "A" first, so that the first gap has to clear a real selection rather than find
    // none.
    PressAt(kLeft + 88 + 18, kTop + 142 + 14);
    // All four points are inside the chooser's rectangle. The last one, x 900, fits between the
    // end of the icon row at 893 and the edge at 903.
    const POINT gaps[] = {{kLeft + 37, kTop + 50},   // between "Esc" and "F1"
                          {kLeft + 20, kTop + 32},   // between the icon row and "Esc"
                          {kLeft + 620, kTop + 150}, // beside "Enter", under "Del"
                          {kLeft + 900, kTop + 10}}; // right of the icon row
    for (const POINT& gap : gaps) {
        const auto notes = PressAt(gap.x, gap.y);
        ASSERT_EQ(1u, notes.size());
        EXPECT_EQ(1u, notes[0].code);
        // wParam is unsigned, so -1 arrives with all bits set and has to be compared through the
        // same cast.
        EXPECT_EQ(static_cast<WPARAM>(-1), notes[0].wParam);
        int first = 0, value = 0, second = 0, third = 0;
        CString description;
        EXPECT_FALSE(chooser->GetCurItemData(first, value, second, third, description));
    }
    // Outside the chooser the panel gets the press, not the chooser.
    EXPECT_TRUE(PressAt(kLeft + 100, kTop + 300).empty());
}

TEST_F(KeyFuncChooserTest, CheckedHoveredAndPressedButtonsShowTheirFrames) {
    // The rectangles of "A" (value 4) and "S" (value 22), neighbours in the same row.
    const CRect a(kLeft + 88, kTop + 142, kLeft + 124, kTop + 170);
    const CRect s(kLeft + 127, kTop + 142, kLeft + 163, kTop + 170);
    // A corner of the button, clear of its caption.
    auto frameAt = [&](const CRect& rect) {
        // Takes a fresh capture on each call, so the result reflects the state after the latest
        // change.
        return dialog->Capture().At(rect.left + 2, rect.top + 2);
    };
    EXPECT_TRUE(ClientPixels::Near(kNormal, frameAt(a), 10));

    // Marks the button whose value and second and third data match, here "A" with 4, 0, 0. A call
    // that matches nothing still removes the earlier mark, which the next steps rely on.
    chooser->SetItemCheckByItemData(4, 0, 0);
    EXPECT_TRUE(ClientPixels::Near(kPressed, frameAt(a), 10)) << "checked";
    chooser->SetItemCheckByItemData(4, 1, 0);
    EXPECT_TRUE(ClientPixels::Near(kNormal, frameAt(a), 10)) << "no item has that second value";
    chooser->SetItemCheckByItemData(4, 0, 0);
    // No button carries the value 0, so this serves as "uncheck everything".
    chooser->SetItemCheckByItemData(0, 0, 0);
    EXPECT_TRUE(ClientPixels::Near(kNormal, frameAt(a), 10)) << "cleared";

    dialog->MoveTo(s.left + 18, s.top + 14);
    EXPECT_TRUE(ClientPixels::Near(kHover, frameAt(s), 10)) << "hovered";
    EXPECT_TRUE(ClientPixels::Near(kNormal, frameAt(a), 10));

    // Pressed and checked are two marks that look alike.
    chooser->SetItemCheckByItemData(4, 0, 0);
    // The cursor stays on "S" after the press, so this also shows that the pressed frame wins over
    // the hovered one.
    PressAt(s.left + 18, s.top + 14);
    EXPECT_TRUE(ClientPixels::Near(kPressed, frameAt(s), 10)) << "pressed";
    EXPECT_TRUE(ClientPixels::Near(kPressed, frameAt(a), 10)) << "still checked";
    // Marking anew forgets the press as well.
    chooser->SetItemCheckByItemData(4, 0, 0);
    int first = 0, value = 0, second = 0, third = 0;
    CString description;
    EXPECT_FALSE(chooser->GetCurItemData(first, value, second, third, description));
    // Takes the cursor off the chooser. Otherwise "S" would show the hover frame, and the
    // forgotten press could not be told from it.
    dialog->MoveTo(kLeft + 400, kTop + 300);
    EXPECT_TRUE(ClientPixels::Near(kNormal, frameAt(s), 10));
    dialog->Capture().SaveForTest();
}

TEST_F(KeyFuncChooserTest, NarrowButtonsStretchTheFrameAndWideOnesKeepItsCorners) {
    // A frame of 24 x 14 with a border of 3: stretched over a 28-pixel high
    // button its border doubles; as a nine-grid (corner 8) it stays 3.
    const std::wstring bordered = TestSkins::WriteBorderedStrip(
        L"keys-bordered", 24, 14, {kNormal, kHover, kPressed, kUnused}, kBorder, 3);
    // Replaces the plain strip from SetUp; the frame count stays 4.
    ASSERT_EQ(1, chooser->SetImage(bordered.c_str(), 4));
    chooser->UpdateControl(1, 0);
    const ClientPixels pixels = dialog->Capture();
    pixels.SaveForTest();
    auto topBorder = [&](int x, int top) {
        // Looks only at the upper half of the button, so the bottom border, which starts at about
        // row 22 when stretched, is not taken for the top one. A negative result means no border
        // pixel was found and counts as thickness 0.
        const int last = pixels.LastInColumn(x, kBorder, top, top + 14, 40);
        return last < 0 ? 0 : last - top + 1;
    };
    auto leftBorder = [&](int left, int y) {
        // Ten columns are enough for the thickest left border expected, 6 with a tolerance of 1,
        // and stop well before the right one.
        const int last = pixels.LastInRow(y, kBorder, left, left + 10, 40);
        return last < 0 ? 0 : last - left + 1;
    };
    struct Case {
        const char* name;
        int left, top, width;
        bool nineGrid;
    } cases[] = {
        {"A", 88, 142, 36, false},      {"\\", 546, 109, 49, false}, {"Ctrl", 0, 208, 50, false},
        {"icon", 50, 0, 43, false},     {"Back", 507, 76, 88, true}, {"Tab", 0, 109, 75, true},
        {"Space", 159, 208, 224, true}, {"keypad .", 789, 208, 75, true},
    };
    for (const Case& c : cases) {
        const int left = kLeft + c.left;
        const int top = kTop + c.top;
        // Probed beside the caption, which is as light as the border.
        const int top_ = topBorder(left + 8, top);
        // Row 7 lies just under a stretched top border of 6 pixels. A row inside that border would
        // be light all along and give a false thickness.
        const int left_ = leftBorder(left, top + 7);
        if (c.nineGrid) {
            EXPECT_EQ(3, top_) << c.name;
            EXPECT_EQ(3, left_) << c.name;
        } else {
            EXPECT_NEAR(6, top_, 1) << c.name;
            // The width scales separately from the height: "A" gives 3 * 36 / 24 = 4 and "Ctrl" 3
            // * 50 / 24 = 6, both in whole numbers. The tolerance of 1 takes up rounding and
            // blended edge pixels.
            EXPECT_NEAR(3 * c.width / 24, left_, 1) << c.name;
        }
    }
    // TearDown removes only the strip made in SetUp.
    TestSkins::Remove(bordered);
}

TEST_F(KeyFuncChooserTest, IconButtonsShowTheTopLeftOfTheirIconCentred) {
    const ClientPixels pixels = dialog->Capture();
    pixels.SaveForTest();
    for (int index = 0; index < 18; ++index) {
        // The icon's 20 x 20 box, centred in the 43 x 28 button.
        const int x = kLeft + 50 * index + (43 - 20) / 2;
        // The box starts 11 pixels in and 4 down, from (43 - 20) / 2 and (28 - 20) / 2.
        const int y = kTop + (28 - 20) / 2;
        const RECT box{x, y, x + 20, y + 20};
        // More than 15 of the box's 400 pixels must differ from the frame, which shows that
        // something was drawn without tying the test to the look of an icon.
        EXPECT_GT(pixels.CountOther(box, kNormal, 30), 15) << "icon " << index;
        // Outside the box only the frame shows: icons draw no caption.
        const RECT left{kLeft + 50 * index, kTop, x, kTop + 28};
        EXPECT_EQ(0, pixels.CountOther(left, kNormal, 10)) << "icon " << index;
    }
}

// Asks the tooltip window for the text of one tool, which it finds by owner window and id
// together. The buffer starts zeroed, so a tool that is not found reads as an empty string.
CString TipText(HWND tooltip, HWND owner) {
    wchar_t buffer[256] = {};
    TOOLINFOW tool{};
    // The size without the structure's last field, which both older and newer common controls
    // accept.
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = owner;
    // Has to equal the id under which the tool was added; with another number the text would come
    // back empty.
    tool.uId = 1313;
    tool.lpszText = buffer;
    ::SendMessageW(tooltip, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
    return CString(buffer);
}

TEST_F(KeyFuncChooserTest, IconButtonsWithADescriptionShowItAsTooltipOnTheSecondMove) {
    // Descriptions are assigned by value: 249 is the first icon button, 41 is "Esc".
    chooser->SetItemDesc(249, L"My computer");
    chooser->SetItemDesc(41, L"Escape");
    Pelk::PaintManager& manager = dialog->Manager();
    const int iconX = kLeft + 21;
    const int iconY = kTop + 14;
    // Putting the cursor somewhere moves the mouse there as well: the
    // cursor waits in the window, and the moves are sent one by one.
    dialog->MoveTo(kLeft + 400, kTop + 300);
    // Sends the message straight to the window and leaves the cursor where it is, so one call is
    // exactly one move. MoveTo could add a second one and spoil the check after the first move.
    auto move = [&](int x, int y) {
        ::SendMessageW(dialog->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        dialog->Pump();
    };
    move(iconX, iconY);
    EXPECT_NE(static_cast<int>(kId), manager.GetTooltipCtrlID()) << "the first move only hovers";
    // One pixel further is still the same button; the tooltip needs a second move there.
    move(iconX + 1, iconY);
    EXPECT_EQ(static_cast<int>(kId), manager.GetTooltipCtrlID());
    ASSERT_NE(nullptr, manager.GetTooltipWindow());
    EXPECT_STREQ(L"My computer", TipText(manager.GetTooltipWindow(), dialog->Handle()).GetString());
    EXPECT_EQ(LoadCursorW(nullptr, IDC_HAND), chooser->GetCursor());

    // "Esc" has a description too, but no system code: no tooltip.
    const int escX = kLeft + 18;
    const int escY = kTop + 38 + 14;
    // Three moves, more than the two that were enough on the icon, so a missing tooltip is not
    // just a late one.
    dialog->MoveTo(escX, escY);
    dialog->MoveTo(escX + 1, escY);
    dialog->MoveTo(escX + 2, escY);
    EXPECT_EQ(0, manager.GetTooltipCtrlID());
    EXPECT_STREQ(L"", TipText(manager.GetTooltipWindow(), dialog->Handle()).GetString());

    // An icon button without a description shows none either.
    dialog->MoveTo(kLeft + 71, iconY);
    dialog->MoveTo(kLeft + 72, iconY);
    EXPECT_EQ(0, manager.GetTooltipCtrlID());
    // Back on the first icon it shows again, and leaving the chooser clears it.
    dialog->MoveTo(iconX, iconY);
    dialog->MoveTo(iconX + 1, iconY);
    EXPECT_EQ(static_cast<int>(kId), manager.GetTooltipCtrlID());
    dialog->MoveTo(kLeft + 400, kTop + 300);
    EXPECT_EQ(0, manager.GetTooltipCtrlID());
    EXPECT_EQ(LoadCursorW(nullptr, IDC_ARROW), chooser->GetCursor());
}

TEST_F(KeyFuncChooserTest, TheWheelIsTakenAndScrollsNothing) {
    const ClientPixels before = dialog->Capture();
    dialog->ClearLog();
    // One notch down, then one up, over the middle of the board. 900 below is the id the panel was
    // created with.
    dialog->Wheel(kLeft + 100, kTop + 100, -120);
    dialog->Wheel(kLeft + 100, kTop + 100, 120);
    EXPECT_TRUE(dialog->Notifications(kId).empty());
    EXPECT_TRUE(dialog->Notifications(900).empty()) << "the panel behind does not scroll";
    const ClientPixels after = dialog->Capture();
    EXPECT_EQ(before.At(kLeft + 88 + 2, kTop + 142 + 2), after.At(kLeft + 88 + 2, kTop + 142 + 2));
}

// Exercises marking from a second thread against hit testing, painting and InitItemInfo on the UI
// thread. What is checked in the loop must hold for any interleaving of the two.
TEST_F(KeyFuncChooserTest, AWorkerMarksButtonsWhileTheUiThreadHoversAndPresses) {
    std::atomic<bool> stop{false};
    std::atomic<int> calls{0};
    // A mix of an icon (249), ordinary and wide keys, and 0, which matches no button and so clears
    // the marks.
    const int values[] = {4, 41, 249, 0, 44, 99, 7};
    std::thread worker([&] {
        for (int i = 0; !stop && i < 4000; ++i) {
            chooser->SetItemCheckByItemData(values[i % 7], 0, 0);
            ++calls;
        }
    });
    const std::vector<Button> board = Board();
    // Only EXPECT is used until the join: an early return would destroy a joinable thread, which
    // ends the process.
    for (int round = 0; round < 60 && calls < 4000; ++round) {
        // 37 and 122 share no factor, so the 60 rounds visit 60 different buttons in scattered
        // order: 0, 37, 74, 111, then 148 - 122 = 26.
        const Button& button = board[(round * 37) % board.size()];
        const CRect rect = OnWindow(button);
        dialog->MoveTo(rect.left + 2, rect.top + 2);
        dialog->Press(rect.left + 3, rect.top + 3);
        dialog->Release(rect.left + 3, rect.top + 3);
        int first = 0, value = 0, second = 0, third = 0;
        CString description;
        // Either answer is valid, since a mark set by the worker after the press forgets it. If a
        // selection is left, though, it must be the button just pressed.
        if (chooser->GetCurItemData(first, value, second, third, description)) {
            EXPECT_EQ(button.value, value);
        }
        dialog->Capture();
        // Rounds 0, 20 and 40 also run the initialisation again while the worker may be marking.
        if (round % 20 == 0) chooser->InitItemInfo();
    }
    stop = true;
    // The worker uses stop, calls and values by reference, so it has to end before they go out of
    // scope. After the join no other mark can replace the one set below.
    worker.join();
    EXPECT_GT(calls.load(), 0);
    // The last mark shows once the window paints.
    chooser->SetItemCheckByItemData(4, 0, 0);
    EXPECT_TRUE(dialog->Capture().IsNear(kLeft + 90, kTop + 144, kPressed, 10));
}

} // namespace
