// The keyboard layout reader: what each layout file gives, the rectangle and
// grid-place rules, and the key grid's bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "FileBytes.h"
#include "KeyGrid.h"
#include "KeyboardLayoutFile.h"
#include "TestEnvironment.h"

namespace {

// Every file gets its own name because the static counter keeps rising across tests, so one layout
// never overwrites another. The body goes in unaltered after the XML declaration, which lets a
// caller supply a broken document as easily as a good one.
std::wstring WriteLayout(const std::string& body) {
    static int counter = 0;
    const std::wstring path =
        TestEnvironment::MakeTempFolder(L"layout") + L"layout" + std::to_wstring(++counter) + L".xml";
    FileBytes::Write(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n" + body);
    return path;
}

// Wraps the children in the root element the reader requires. A failed read is recorded but does
// not stop the test, so the caller still receives the layout and makes its own checks on it.
KeyboardLayoutFile Read(const std::string& children) {
    KeyboardLayoutFile layout;
    EXPECT_TRUE(layout.Read(WriteLayout("<device.info>" + children + "</device.info>").c_str()));
    return layout;
}

// Compares edges, not sizes: right and bottom are positions, so a layout's width and height must
// already have been added to left and top.
bool SameRect(const CRect& rect, int left, int top, int right, int bottom) {
    return rect.left == left && rect.top == top && rect.right == right && rect.bottom == bottom;
}

} // namespace

TEST(KeyboardLayout, TheMenuAlwaysHasTheKeyTabAndTheSettingsPicture) {
    struct Case {
        const char* menu;
        int flags;
    };
    // 0x41 is present in every result; macro adds 0x02 and light_mode adds 0x04, so both together
    // give 0x47. Only the value 1 counts, as macro="2" adds nothing, but a leading space is
    // accepted, as in light_mode=" 1".
    const Case cases[] = {
        {R"(<menu macro="1" light_mode="0"/>)", 0x43}, {R"(<menu macro="0" light_mode="1"/>)", 0x45},
        {R"(<menu macro="1" light_mode="1"/>)", 0x47}, {R"(<menu/>)", 0x41},
        {R"(<menu macro="2" light_mode=" 1"/>)", 0x45},
    };
    // An absent menu becomes -1, which matches no expected value, so the case fails instead of
    // reading an empty optional.
    for (const Case& c : cases) EXPECT_EQ(Read(c.menu).menuFlags.value_or(-1), c.flags) << c.menu;
    EXPECT_FALSE(Read("<function/>").menuFlags) << "no menu: the flags stay as they were";
}

TEST(KeyboardLayout, FirmwareAndLightSettingsWithTheModeTemplates) {
    const KeyboardLayoutFile layout = Read(
        R"(<menu/><function/><firmware version="1.2" file="fw.bin" url="https://fw.invalid/"/>)"
        R"(<light rgb_keyboard="1" default_mode="3" default_brightness="4" default_speed="2" brightness_max="5" speed_max="6">)"
        R"(<info name="401" mode="1" attribute="49"/><other/><info name="402" mode="x" attribute="0x10"/></light>)");
    // ASSERT rather than EXPECT, because the lines below dereference the optional.
    ASSERT_TRUE(layout.firmware);
    EXPECT_EQ(std::wstring(layout.firmware->version), L"1.2");
    EXPECT_EQ(std::wstring(layout.firmware->file), L"fw.bin");
    EXPECT_EQ(std::wstring(layout.firmware->url), L"https://fw.invalid/");
    ASSERT_TRUE(layout.light);
    EXPECT_TRUE(layout.light->rgbKeyboard);
    EXPECT_EQ(layout.light->defaultMode, 3);
    EXPECT_EQ(layout.light->defaultBrightness, 4);
    EXPECT_EQ(layout.light->defaultSpeed, 2);
    EXPECT_EQ(layout.light->brightnessMax, 5);
    EXPECT_EQ(layout.light->speedMax, 6);
    // Two modes from three children: the unknown element between the info entries is skipped
    // without ending the list.
    ASSERT_EQ(layout.light->modes.size(), 2u);
    EXPECT_EQ(std::wstring(layout.light->modes[0].name), L"401");
    EXPECT_EQ(layout.light->modes[0].mode, 1);
    EXPECT_EQ(layout.light->modes[0].attribute, 49);
    EXPECT_EQ(layout.light->modes[1].mode, 0) << "no digits read as 0";
    // Decimal reading of "0x10" stops at the x, leaving 0 and not 16. Key codes differ: they are
    // read as hexadecimal.
    EXPECT_EQ(layout.light->modes[1].attribute, 0) << "attributes are decimal";
}

// Element order matters: light settings count only when they follow the menu. The menu itself is
// still read.
TEST(KeyboardLayout, ALightElementBeforeTheMenuIsNotSeen) {
    const KeyboardLayoutFile layout = Read(R"(<light rgb_keyboard="1"/><menu macro="1"/>)");
    EXPECT_EQ(layout.menuFlags.value_or(-1), 0x43);
    EXPECT_FALSE(layout.light);
}

TEST(KeyboardLayout, ThePictureAndItsKeysInFileOrder) {
    const KeyboardLayoutFile layout = Read(
        R"(<Keyboard xpos="355" ypos="90" width="900" height="299" image="QK.png" row_count="6" col_count="23"><KeyItems>)"
        R"(<key code="0xE0" name="LCtrl" desc="Left Control" key_index="7" row_col="5,0" rect="15#256#48#34"/>)"
        R"(<key code="29" name="Z" desc="Z" key_index="8" row_col="4,13" rect="100#50#40#40"/>)"
        R"(<key name="none"/>)"
        R"(</KeyItems></Keyboard>)");
    ASSERT_TRUE(layout.picture);
    // The file gives a position and a size, the rectangle holds edges: 355 + 900 = 1255 and 90 +
    // 299 = 389.
    EXPECT_TRUE(SameRect(layout.picture->rect, 355, 90, 1255, 389));
    EXPECT_EQ(std::wstring(layout.picture->image), L"QK.png");
    EXPECT_EQ(layout.picture->width, 900);
    EXPECT_EQ(layout.picture->height, 299);
    EXPECT_EQ(layout.picture->rows, 6);
    EXPECT_EQ(layout.picture->columns, 23);
    // The key with only a name still takes a place in the list, with its missing attributes read
    // as zero.
    ASSERT_EQ(layout.keys.size(), 3u);
    EXPECT_EQ(layout.keys[0].code, 224u);
    EXPECT_EQ(layout.keys[0].keyIndex, 7);
    EXPECT_EQ(layout.keys[0].row, 5);
    EXPECT_EQ(layout.keys[0].column, 0);
    EXPECT_TRUE(SameRect(layout.keys[0].rect, 15, 256, 63, 290));
    EXPECT_EQ(layout.keys[1].code, 0x29u) << "codes are hexadecimal";
    EXPECT_EQ(layout.keys[1].column, 13);
    EXPECT_EQ(layout.keys[2].code, 0u);
    EXPECT_TRUE(SameRect(layout.keys[2].rect, 0, 0, 0, 0)) << "no rect";
    EXPECT_EQ(layout.keys[2].row, 0);
    EXPECT_EQ(layout.keys[2].column, 0);
}

TEST(KeyboardLayout, TagsAreMatchedWithTheirLetterCase) {
    // The lower-case tag does not make the read fail; it is passed over, and the correctly spelled
    // KeyItems inside it is passed over too.
    const KeyboardLayoutFile layout = Read(R"(<keyboard width="9"><KeyItems><key code="4"/></KeyItems></keyboard>)");
    EXPECT_FALSE(layout.picture);
    EXPECT_TRUE(layout.keys.empty());
}

TEST(KeyboardLayout, ABadFileGivesNothing) {
    // In order: a second root element, a wrong root name, a root that is never closed, and a path
    // where no file was written.
    const std::wstring paths[] = {
        WriteLayout(R"(<device.info><menu/></device.info><x/>)"),
        WriteLayout(R"(<device><menu/></device>)"),
        WriteLayout(R"(<device.info><menu/>)"),
        TestEnvironment::MakeTempFolder(L"layout") + L"missing.xml",
    };
    for (const std::wstring& path : paths) {
        KeyboardLayoutFile layout;
        EXPECT_FALSE(layout.Read(path.c_str()));
        // The first three files contain a menu, so this also shows that a failed read leaves no
        // partial result behind.
        EXPECT_FALSE(layout.menuFlags);
        EXPECT_TRUE(layout.keys.empty());
    }
}

TEST(KeyboardLayout, RectanglesAreFourNumbersSeparatedByHashes) {
    struct Case {
        const wchar_t* text;
        int left, top, right, bottom;
    };
    // The numbers are left, top, width and height, and whatever follows the last separator used is
    // the height. So "100,50,40,40", having no hash, gives height 100 and zeros elsewhere, and
    // "1#2" gives left 1 and height 2. Empty or non-numeric parts read as 0, and a fifth number is
    // ignored.
    const Case cases[] = {
        {L"100#50#40#40", 100, 50, 140, 90},  {L"100,50,40,40", 0, 0, 0, 100},
        {L"", 0, 0, 0, 0},                     {L"1#2", 1, 0, 1, 2},
        {L"#5#6#7", 0, 5, 6, 12},              {L" 3#-2#10#x", 3, -2, 13, -2},
        {L"1#2#3#4#5", 1, 2, 4, 6},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(SameRect(ParseRectAttribute(c.text), c.left, c.top, c.right, c.bottom)) << c.text;
}

TEST(KeyboardLayout, GridPlacesTakeTheRowFromTheFirstCharacterAndTheColumnFromTheEnd) {
    struct Case {
        const wchar_t* text;
        int row, column;
    };
    // The column comes from the last two characters, so "1,234" gives 34. With a one-digit column
    // the separator falls into that pair and is dropped, as in "3;7". A lone "5" serves as both
    // row and column.
    const Case cases[] = {
        {L"2,13", 2, 13}, {L"2,5", 2, 5}, {L"", 0, 0}, {L"3;7", 3, 7}, {L"9,99", 9, 99}, {L"1,234", 1, 34}, {L"5", 5, 5},
    };
    for (const Case& c : cases) {
        // Starting at -1 exposes a parser that leaves an output unset, since even empty text must
        // give 0 and 0.
        int row = -1, column = -1;
        ParseRowColAttribute(c.text, row, column);
        EXPECT_EQ(row, c.row) << c.text;
        EXPECT_EQ(column, c.column) << c.text;
    }
    EXPECT_EQ(std::wstring(MakeKeyboardImagePath(L"QK720.png")), L"keyboard\\QK720.png");
}

TEST(KeyboardLayout, PlacesOutsideTheGridLeaveEveryByteAroundItAlone) {
    // Members are laid out in declaration order, so a write just outside the grid lands in one of
    // the guard arrays.
    struct Guarded {
        uint8_t before[64];
        KeyGrid grid;
        uint8_t after[64];
    } guarded;
    std::memset(guarded.before, 0xA5, sizeof(guarded.before));
    std::memset(guarded.after, 0x5A, sizeof(guarded.after));
    // Puts every cell at kNoKey, which the count of set cells further down relies on.
    guarded.grid.Clear();

    struct Place {
        int row, column;
        bool inside;
    };
    // The grid is 8 rows by 32 columns, and the places sit on and beyond each edge. Some bad
    // places would still fall inside the cells if only the flat index were checked: row 0, column
    // 32 is index 32, the same cell as row 1, column 0.
    const Place places[] = {{8, 0, false},  {9, 5, false},  {0, 32, false}, {3, 99, false},
                            {-1, 0, false}, {0, -1, false}, {7, 31, true},   {0, 0, true}};
    for (const Place& place : places)
        EXPECT_EQ(guarded.grid.Set(place.row, place.column, 0x42), place.inside) << place.row << "," << place.column;

    for (uint8_t byte : guarded.before) ASSERT_EQ(byte, 0xA5);
    for (uint8_t byte : guarded.after) ASSERT_EQ(byte, 0x5A);
    // The guards cannot notice a bad place that wraps into another row, but this count can: just
    // the two accepted places may be set.
    int set = 0;
    for (int row = 0; row < KeyGrid::kRows; ++row)
        for (int column = 0; column < KeyGrid::kColumns; ++column)
            if (guarded.grid.cells[row][column] != KeyGrid::kNoKey) ++set;
    EXPECT_EQ(set, 2);
    EXPECT_EQ(guarded.grid.cells[7][31], 0x42);
    EXPECT_EQ(guarded.grid.cells[0][0], 0x42);
}

TEST(KeyboardLayout, TheShippedLayoutsReadWhole) {
    for (const wchar_t* name : {L"QK720", L"QK610"}) {
        KeyboardLayoutFile layout;
        ASSERT_TRUE(layout.Read((TestEnvironment::SourceFolder() + L"data\\layouts\\" + name + L".xml").c_str()));
        EXPECT_TRUE(layout.menuFlags);
        EXPECT_TRUE(layout.light);
        ASSERT_TRUE(layout.picture);
        // A floor, not an exact count, so keys can be added to a layout without touching the test.
        EXPECT_GT(layout.keys.size(), 60u) << name;
        for (const KeyboardLayoutFile::Key& key : layout.keys) {
            // Ties each key's place to the row and column counts declared by the same file, so a
            // mistyped row_col or a count set too low shows up here.
            EXPECT_LT(key.row, layout.picture->rows) << name;
            EXPECT_LT(key.column, layout.picture->columns) << name;
        }
    }
}
