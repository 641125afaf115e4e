// The composite colour pickers on a real dialog: the picker that keeps its
// field, spin boxes, hex entry and swatches in step, the preset column, and
// the DPI level entries with their groups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "CCheckButton.h"
#include "CColorButton.h"
#include "CColorPalette.h"
#include "CColorSelect.h"
#include "CEditWnd.h"
#include "CirclePalette.h"
#include "ColorModel.h"
#include "ClientPixels.h"
#include "DPIControl.h"
#include "MEdit.h"
#include "MPalette.h"
#include "MSpinButton.h"
#include "PelkMessages.h"
#include "ProbeDialog.h"
#include "ScopedControlClass.h"

namespace {

using Kind = ProbeDialog::Event::Kind;
using Pelk::CColorPalette;

// Written as 0xRRGGBB, the order in which captured pixels are compared. A COLORREF holds red in
// its lowest byte, so the manager gets the value through Colorref.
constexpr DWORD kBack = 0x1F232B;

// Swaps the outer bytes: 0x1F232B becomes the COLORREF 0x002B231F.
constexpr COLORREF Colorref(DWORD rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

class CompositeTest : public testing::Test {
protected:
    void SetUp() override {
        dialog = std::make_unique<ProbeDialog>();
        dialog->Manager().SetBackColor(Colorref(kBack), Colorref(kBack));
    }

    // The notifications of the dialog's log, as (id, code, wParam, lParam).
    struct Note {
        UINT id, code;
        WPARAM wParam;
        LPARAM lParam;
        // The defaulted comparison covers the four fields, so std::find and EXPECT_EQ match a
        // notification as a whole.
        bool operator==(const Note&) const = default;
    };
    // Copies the notifications of any control in the order they were logged and leaves out the
    // other event kinds. The copy does not follow the log, so call it again after further input.
    std::vector<Note> Notes() const {
        std::vector<Note> notes;
        for (const auto& event : dialog->Log()) {
            if (event.kind == Kind::Notify) notes.push_back({event.id, event.code, event.wParam, event.lParam});
        }
        return notes;
    }
    static CPoint Centre(const Pelk::MControl* control) {
        const CRect rect = control->GetRect();
        return CPoint(rect.left + rect.Width() / 2, rect.top + rect.Height() / 2);
    }
    // Children of a composite work here as well, because their rectangles are in the dialog's
    // client coordinates and not relative to the parent.
    void ClickOn(const Pelk::MControl* control) {
        const CPoint centre = Centre(control);
        dialog->Click(centre.x, centre.y);
    }

    std::unique_ptr<ProbeDialog> dialog;
};

// --- the composite picker -----------------------------------------------------------

class PalettePickerTest : public CompositeTest {
protected:
    static constexpr UINT kId = 600;
    // A fatal failure in here makes googletest skip the test body, so the tests use the child
    // pointers without checking them again.
    void SetUp() override {
        CompositeTest::SetUp();
        picker = dialog->MakeAs<CColorPalette>(L"CColorPalette", kId, CRect(40, 40, 370, 240));
        ASSERT_NE(picker, nullptr);
        // The spin boxes have consecutive ids from kRedSpinId on, in the order red, green, blue;
        // SpinValues returns them in that order.
        for (UINT k = 0; k < 3; ++k) {
            spins[k] = dynamic_cast<Pelk::MSpinButton*>(picker->GetControl(CColorPalette::kRedSpinId + k));
            ASSERT_NE(spins[k], nullptr);
        }
        hex = dynamic_cast<Pelk::MEdit*>(picker->GetControl(CColorPalette::kHexEditId));
        swatch = dynamic_cast<Pelk::CColorButton*>(picker->GetControl(CColorPalette::kSwatchId));
        palette = dynamic_cast<Pelk::MPalette*>(picker->GetControl(CColorPalette::kPaletteId));
        ASSERT_NE(hex, nullptr);
        ASSERT_NE(swatch, nullptr);
        ASSERT_NE(palette, nullptr);
        dialog->Pump();
    }
    std::vector<int> SpinValues() const {
        return {spins[0]->GetCurValue(), spins[1]->GetCurValue(), spins[2]->GetCurValue()};
    }
    // Opens the hex entry's native editor, selects all and types text.
    void TypeIntoHex(const wchar_t* text) {
        // The click is what brings up the native editor. The ASSERTs leave this helper and not the
        // calling test.
        ClickOn(hex);
        Pelk::CEditWnd* editor = hex->GetEditWindow();
        ASSERT_NE(editor, nullptr);
        HWND native = editor->GetSafeHwnd();
        ASSERT_TRUE(IsWindowVisible(native));
        // With the whole text selected, the first character replaces the old entry instead of
        // adding to it.
        SendMessageW(native, EM_SETSEL, 0, -1);
        // Cleared after the editor has opened, so the log holds just what the typing causes.
        dialog->ClearLog();
        // Sent and not posted: each character is handled before the next one goes in, so the
        // picker passes through the partial texts too.
        for (const wchar_t* c = text; *c; ++c) SendMessageW(native, WM_CHAR, *c, 1);
        dialog->Pump();
    }

    CColorPalette* picker = nullptr;
    Pelk::MSpinButton* spins[3] = {};
    Pelk::MEdit* hex = nullptr;
    Pelk::CColorButton* swatch = nullptr;
    Pelk::MPalette* palette = nullptr;
};

// The children do not agree before the first input: the spins stand at white, the hex entry at
// 33FFFE, which is RGB(51, 255, 254) and the picker's own colour, and the swatch at RGB(255, 225,
// 0). The field's height is the control's 240 - 40 = 200 less 33.
TEST_F(PalettePickerTest, StartsWithItsOwnColoursInEachChild) {
    EXPECT_EQ(SpinValues(), (std::vector<int>{255, 255, 255}));
    EXPECT_STREQ(hex->GetEditText().GetString(), L"33FFFE");
    EXPECT_EQ(swatch->GetColor(), 0x0000E1FFu);
    EXPECT_TRUE(swatch->GetCheck());
    EXPECT_EQ(picker->GetSelectColor(), RGB(51, 255, 254));
    EXPECT_EQ(palette->GetPalletHeight(), 200 - 33);
}

TEST_F(PalettePickerTest, HexTextOfSixDigitsMovesEverythingElse) {
    // Mixed case on purpose: 1a, 2B and 3c must arrive as 26, 43 and 60. The COLORREF has the same
    // bytes in reverse, 0x003C2B1A.
    TypeIntoHex(L"1a2B3c");
    EXPECT_EQ(SpinValues(), (std::vector<int>{0x1a, 0x2b, 0x3c}));
    const COLORREF colour = 0x003C2B1A;
    EXPECT_EQ(swatch->GetColor(), colour);
    const std::vector<Note> notes = Notes();
    const Note applied{kId, Pelk::NOTIFY_COLOR_CHANGED, 0, static_cast<LPARAM>(colour)};
    const Note typed{CColorPalette::kHexEditId, Pelk::NOTIFY_TEXT_CHANGED, 0, 0};
    // Searches forward for the first colour note and backward for the last text note, since typing
    // may log several of the latter.
    const auto appliedAt = std::find(notes.begin(), notes.end(), applied);
    const auto typedAt = std::find(notes.rbegin(), notes.rend(), typed);
    ASSERT_NE(appliedAt, notes.end());
    ASSERT_NE(typedAt, notes.rend());
    // The subtraction turns the reverse iterator into a forward index: in a log of five with the
    // match at the end, rend - typedAt is 5, and less 1 gives index 4.
    EXPECT_LT(appliedAt - notes.begin(), notes.rend() - typedAt - 1) << "the colour goes first";

    // A text that is not six characters long goes no further.
    TypeIntoHex(L"12345");
    // The first character replaces the six selected ones, so the lengths run from one to five and
    // no partial text is complete. The colour of the first entry therefore stays.
    for (const Note& note : Notes()) {
        EXPECT_NE(note.id, UINT(CColorPalette::kHexEditId)) << "code " << note.code;
        EXPECT_NE(note.code, static_cast<UINT>(Pelk::NOTIFY_COLOR_CHANGED));
    }
    EXPECT_EQ(SpinValues(), (std::vector<int>{0x1a, 0x2b, 0x3c}));
}

TEST_F(PalettePickerTest, PresetPressSetsSpinsHexAndSwatchBeforeItsOwnNote) {
    auto* preset = dynamic_cast<Pelk::CColorButton*>(picker->GetControl(633));
    ASSERT_NE(preset, nullptr);
    dialog->ClearLog();
    ClickOn(preset);
    EXPECT_EQ(SpinValues(), (std::vector<int>{254, 254, 49}));
    EXPECT_STREQ(hex->GetEditText().GetString(), L"FEFE31");
    EXPECT_EQ(swatch->GetColor(), 0x0031FEFEu);
    const std::vector<Note> notes = Notes();
    ASSERT_GE(notes.size(), 2u);
    // The composite brings its children into step and reports the colour under its own id first;
    // the button's press follows. 0x0031FEFE is RGB(254, 254, 49), hence FEFE31.
    EXPECT_EQ(notes[0], (Note{kId, Pelk::NOTIFY_COLOR_CHANGED, 0, 0x0031FEFE}));
    EXPECT_EQ(notes[1], (Note{633, Pelk::NOTIFY_PRESSED, 0, 0}));
}

TEST_F(PalettePickerTest, SpinStepsWriteTwoDigitsPerComponent) {
    // Green and blue are set from the program, yet the hex text expected below holds them, so one
    // step on red must rebuild the text from the three spins. 15 and 8 need a leading zero: 0F and
    // 08.
    spins[1]->SetCurValue(15);
    spins[2]->SetCurValue(8);
    Pelk::MControl* up = spins[0]->GetControl(Pelk::MSpinButton::kUpButtonId);
    ASSERT_NE(up, nullptr);
    dialog->ClearLog();
    ClickOn(up); // 255 wraps to 0
    EXPECT_EQ(spins[0]->GetCurValue(), 0);
    EXPECT_STREQ(hex->GetEditText().GetString(), L"000F08");
    const std::vector<Note> notes = Notes();
    EXPECT_NE(std::find(notes.begin(), notes.end(), Note{kId, Pelk::NOTIFY_COLOR_CHANGED, 0, 0x00080F00}),
              notes.end());
}

TEST_F(PalettePickerTest, FieldPressesFollowIntoSpinsAndHexButAreNotPassedOn) {
    const CRect field = palette->GetFieldRect();
    dialog->ClearLog();
    // The picker answers the field's notification itself and sends one with its own id, with the
    // colour in lParam. A parent that waits for the field's id would hear nothing.
    dialog->Click(field.left + 120, field.top + 60);
    const COLORREF colour = palette->GetSelectColor();
    EXPECT_EQ(SpinValues(), (std::vector<int>{GetRValue(colour), GetGValue(colour), GetBValue(colour)}));
    const std::vector<Note> notes = Notes();
    for (const Note& note : notes) EXPECT_NE(note.id, UINT(CColorPalette::kPaletteId));
    EXPECT_NE(std::find(notes.begin(), notes.end(),
                        Note{kId, Pelk::NOTIFY_COLOR_CHANGED, 0, static_cast<LPARAM>(colour)}),
              notes.end());
    // Six digits and the terminator take seven of the eight characters.
    wchar_t expected[8];
    swprintf(expected, 8, L"%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    EXPECT_STREQ(hex->GetEditText().GetString(), expected);
}

// --- the preset column ----------------------------------------------------------------

TEST_F(CompositeTest, PresetColumnReportsIndexAndColourThenThePress) {
    constexpr UINT kId = 700;
    auto* column = dialog->MakeAs<Pelk::CColorSelect>(L"CColorSelect", kId, CRect(500, 40, 520, 220));
    ASSERT_NE(column, nullptr);
    dialog->Pump();
    dialog->ClearLog();
    ClickOn(column->GetPreset(3));
    std::vector<Note> notes = Notes();
    ASSERT_GE(notes.size(), 2u);
    // wParam carries the preset's index and lParam its colour, here 3 and yellow as a COLORREF.
    // The pressed button's own notification comes after it.
    EXPECT_EQ(notes[0], (Note{kId, Pelk::NOTIFY_COLOR_CHANGED, 3, 0x0000FFFF}));
    EXPECT_EQ(notes[1], (Note{634, Pelk::NOTIFY_PRESSED, 0, 0}));

    column->SetColorIndex(6);
    EXPECT_TRUE(column->GetPreset(6)->GetCheck());
    EXPECT_FALSE(column->GetPreset(3)->GetCheck());
    // -1 means no selection and clears the check of each preset, whereas an index past the end,
    // such as 9 below, leaves the selection alone.
    column->SetColorIndex(-1);
    for (int i = 0; i < Pelk::CColorSelect::kPresets; ++i) EXPECT_FALSE(column->GetPreset(i)->GetCheck());
    dialog->ClearLog();
    column->SetColorIndex(2);
    column->SetColorIndex(9); // no such preset: nothing changes
    EXPECT_TRUE(column->GetPreset(2)->GetCheck());
    EXPECT_TRUE(Notes().empty()) << "selecting from the program sends nothing";
}

// --- DPI entries ------------------------------------------------------------------------

class DpiTest : public CompositeTest {
protected:
    using EntryClass = ScopedControlClass<Pelk::DPIControl, Pelk::ConstructorForm::Visible>;
    // Entries have no factory row of their own: they stand in for one.
    static constexpr const wchar_t* kStandIn = L"MTabLayout";

    Pelk::DPIControl* Entry(UINT id, int column, const wchar_t* group) {
        auto* entry = dynamic_cast<Pelk::DPIControl*>(
            dialog->Make(kStandIn, id, CRect(40 + 110 * column, 300, 140 + 110 * column, 400), L"DPI"));
        if (entry) {
            entry->SetTitle(L"DPI");
            entry->SetGroupName(group);
            entry->SetFont(entry->GetTextFont().GetString(), 16, Gdiplus::FontStyleRegular);
        }
        return entry;
    }
    EntryClass entryClass{kStandIn};
};

TEST_F(DpiTest, APressUnchecksOnlyTheOtherEntriesOfItsGroup) {
    Pelk::DPIControl* a = Entry(801, 0, L"levels");
    Pelk::DPIControl* b = Entry(802, 1, L"levels");
    Pelk::DPIControl* c = Entry(803, 2, L"levels");
    Pelk::DPIControl* other = Entry(804, 3, L"other");
    ASSERT_TRUE(a && b && c && other);
    // Setting the check from the program leaves the group alone, which gives a start with four
    // checked entries. The press at (90, 310) falls in the first one and must clear the two others
    // named "levels".
    for (Pelk::DPIControl* entry : {a, b, c, other}) entry->SetCheck(1);
    EXPECT_TRUE(a->GetCheck() && b->GetCheck() && c->GetCheck()) << "SetCheck resets nobody";
    dialog->Click(90, 310);
    EXPECT_EQ(a->GetCheck(), 1);
    EXPECT_EQ(b->GetCheck(), 0);
    EXPECT_EQ(c->GetCheck(), 0);
    EXPECT_EQ(other->GetCheck(), 1);
}

TEST_F(DpiTest, ChildNotificationsReachTheParentTwice) {
    Pelk::DPIControl* entry = Entry(801, 0, L"levels");
    ASSERT_NE(entry, nullptr);
    dialog->Pump();
    dialog->ClearLog();
    ClickOn(entry->GetCheckBox());
    const std::vector<Note> notes = Notes();
    ASSERT_GE(notes.size(), 2u);
    // The click arrives first under the entry's id with lParam 1, then under the check box's id
    // with lParam 0. They are read from the end of the log because other notifications may precede
    // them; the size check keeps size() - 2 from wrapping.
    EXPECT_EQ(notes[notes.size() - 2], (Note{801, Pelk::NOTIFY_CLICKED, 0, 1}));
    EXPECT_EQ(notes.back(), (Note{Pelk::DPIControl::kCheckBoxId, Pelk::NOTIFY_CLICKED, 0, 0}));
}

TEST_F(DpiTest, ShowsItsValueOnlyWithACaption) {
    Pelk::DPIControl* titled = Entry(801, 0, L"levels");
    // Made without Entry, so it gets neither caption nor title. The same font is set on it, which
    // leaves the caption as the difference that decides whether the value shows.
    auto* bare = dynamic_cast<Pelk::DPIControl*>(dialog->Make(kStandIn, 802, CRect(150, 300, 250, 400), L""));
    ASSERT_TRUE(titled && bare);
    bare->SetFont(bare->GetTextFont().GetString(), 16, Gdiplus::FontStyleRegular);
    InvalidateRect(dialog->Handle(), nullptr, FALSE);
    const ClientPixels shown = dialog->Capture();
    EXPECT_EQ(titled->GetDPIValue(), 500);
    shown.SaveForTest();
    // The band where the value is drawn: 35 to 55 pixels below the entry's top and 22 in from each
    // side, the same for both entries.
    const RECT titledValue{40 + 22, 335, 140 - 22, 355};
    const RECT bareValue{150 + 22, 335, 250 - 22, 355};
    EXPECT_GT(shown.CountOther(titledValue, kBack, 40), 0);
    EXPECT_EQ(shown.CountOther(bareValue, kBack, 40), 0) << "no value without a caption";
    EXPECT_EQ(shown.CountOther(RECT{150, 310, 250, 330}, kBack, 40), 0) << "nor a caption";
}

} // namespace

namespace {

// Every picker with the program's own skins, the composite one in the
// middle of a drag, for a person to look at.
TEST_F(CompositeTest, ScreenshotWithTheSkinSet) {
    auto* picker = dialog->MakeAs<CColorPalette>(L"CColorPalette", 600, CRect(30, 30, 360, 230));
    auto* column = dialog->MakeAs<Pelk::CColorSelect>(L"CColorSelect", 700, CRect(390, 30, 410, 210));
    auto* wheel = dialog->MakeAs<Pelk::CirclePalette>(L"CirclePalette", 108, CRect(450, 40, 581, 171));
    ASSERT_TRUE(picker && column && wheel);
    picker->SetImage(L"img_edit.png", 4);
    picker->SetTextColor(Gdiplus::Color(0xFFE6E6E6));
    ASSERT_EQ(wheel->SetImage(L"img_circlepalette.png", 1), 1);
    ScopedControlClass<Pelk::DPIControl, Pelk::ConstructorForm::Visible> entries(L"MTabLayout");
    const int values[] = {400, 800, 1600, 3200};
    const COLORREF colours[] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0x0000FFFF};
    for (int k = 0; k < 4; ++k) {
        auto* entry = dynamic_cast<Pelk::DPIControl*>(
            dialog->Make(L"MTabLayout", 801 + k, CRect(30 + 110 * k, 300, 130 + 110 * k, 400)));
        ASSERT_NE(entry, nullptr);
        entry->SetTitle(L"DPI");
        entry->SetImage(L"img_device_state.png", 2);
        entry->SetDPIValue(values[k]);
        entry->SetColor(colours[k]);
        if (k == 1) entry->SetCheck(1);
    }
    column->SetColorIndex(2);
    // The wheel is 131 pixels wide, so its centre lies 65 in from each edge. The click lands 30
    // right of it and 20 above.
    const CPoint onWheel(450 + 65 + 30, 40 + 65 - 20);
    dialog->Click(onWheel.x, onWheel.y);

    auto* palette = dynamic_cast<Pelk::MPalette*>(picker->GetControl(CColorPalette::kPaletteId));
    ASSERT_NE(palette, nullptr);
    const CRect field = palette->GetFieldRect();
    dialog->Press(field.left + 40, field.top + 40);
    // Four steps of (25, 8) from (40, 40) end at (140, 72) in the field, the point where the
    // button is released at the end.
    for (int step = 1; step <= 4; ++step) {
        const int x = field.left + 40 + 25 * step, y = field.top + 40 + 8 * step;
        const POINT screen = dialog->Screen(x, y);
        // The real cursor moves along, so that a mouse move made by the system names the same
        // point as the posted one.
        SetCursorPos(screen.x, screen.y);
        PostMessageW(dialog->Handle(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
        dialog->Pump();
    }
    InvalidateRect(dialog->Handle(), nullptr, FALSE);
    const ClientPixels shown = dialog->Capture();
    EXPECT_FALSE(shown.SaveForTest().empty());
    // Mid-drag the spins already show the colour under the thumb.
    const COLORREF colour = palette->GetSelectColor();
    auto* red = dynamic_cast<Pelk::MSpinButton*>(picker->GetControl(CColorPalette::kRedSpinId));
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(red->GetCurValue(), GetRValue(colour));
    // More than half of the 131 x 131 pixels, that is over 8580, must differ from the background.
    EXPECT_GT(shown.CountOther(RECT{450, 40, 581, 171}, kBack, 40), 131 * 131 / 2);
    // Released after the capture: the picture and the check on the red spin need the drag still
    // going on.
    dialog->Release(field.left + 140, field.top + 72);
}

} // namespace
