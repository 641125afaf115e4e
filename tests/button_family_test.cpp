// The button family on a real dialog: the state strip each class draws and
// the slice it shows for each pointer state, the order of notifications and
// repaint requests, text and icon placement, the switch, the countdown with
// its clicks marshalled to the UI thread, the update badge and the download
// progress look.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "ButtonDrawing.h"
#include "CHelpButton.h"
#include "CImageButton.h"
#include "MAirBladder.h"
#include "CTimerButton.h"
#include "ClientPixels.h"
#include "DownloadButton.h"
#include "MButton.h"
#include "MRender.h"
#include "CSwitchButton.h"
#include "CTextButton.h"
#include "ProbeDialog.h"
#include "ProbePanel.h"
#include "TestSkins.h"
#include "TickDriver.h"
#include "UpgradeButton.h"

namespace {

using Kind = ProbeDialog::Event::Kind;

// Known colours (0x00RRGGBB): the window, and the four frames of the strip.
constexpr DWORD kBack = 0x101418;
// The next four are frames 0 to 3 of the strip, in the order normal, hover, pressed, disabled. As
// they all differ, one pixel tells which slice is shown.
constexpr DWORD kNormal = 0xC03030;
constexpr DWORD kHover = 0x30C030;
constexpr DWORD kPressed = 0x3030C0;
constexpr DWORD kDisabled = 0xA0A030;
constexpr DWORD kOnNormal = 0xE0E0E0;
// Serves as both the hover and the pressed frame of the on strip, so a check for it cannot tell
// those two apart.
constexpr DWORD kOnHover = 0x30E0E0;
constexpr DWORD kOnDisabled = 0x806060;
constexpr DWORD kIcon = 0xF0A000;
constexpr DWORD kBadgeRed = 0xFF0000;
constexpr DWORD kTextGrey = 0x808080;

// Swaps red and blue, since COLORREF keeps red in its low byte while the pixel checks use
// 0x00RRGGBB.
constexpr COLORREF Colorref(DWORD rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The pointer states a table row walks through, in order.
enum class Step { Normal, Hover, Pressed, Released, LeftWindow, Disabled };

// The time the countdown sees. It is global because SetClock takes a plain function, and atomic
// because the test thread moves it on while ticks run on another thread.
std::atomic<DWORD> g_now{0};
DWORD FakeClock() { return g_now.load(); }

class ButtonFamilyTest : public testing::Test {
protected:
    void SetUp() override {
        dialog = std::make_unique<ProbeDialog>();
        dialog->Manager().SetBackColor(Colorref(kBack), Colorref(kBack));
        strip = TestSkins::WriteStrip(L"family", 60, 30, {kNormal, kHover, kPressed, kDisabled});
        onStrip = TestSkins::WriteStrip(L"on", 60, 30, {kOnNormal, kOnHover, kOnHover, kOnDisabled});
        ASSERT_FALSE(strip.empty());
        ASSERT_FALSE(onStrip.empty());
    }
    void TearDown() override {
        // The controls go with the dialog, before the strip files are deleted; the raw panel
        // pointer must not be used after this.
        dialog.reset();
        TestSkins::Remove(strip);
        TestSkins::Remove(onStrip);
    }

    // A panel over the left part of the dialog, for the panel-only classes.
    Pelk::MPanel* Panel() {
        // Made on first use, so tests that need no panel have none. It covers y from 300 to 600,
        // which keeps it clear of the buttons placed directly on the dialog near the top.
        if (!panel) {
            panel = dynamic_cast<Pelk::MPanel*>(
                dialog->Make(ProbePanel::kClassName, 900, CRect(0, 300, 800, 600)));
        }
        return panel;
    }

    // The control's cached strip (all its slices side by side).
    static ClientPixels Slices(Pelk::MControl* control, int slices) {
        // Slice i starts at x = i times the control's width, in the control's own coordinates
        // rather than the dialog's. Call Capture first, as the tests here do, so that the cached
        // strip has been drawn.
        const CRect rect = control->GetRect();
        return ClientPixels::FromDC(control->GetMemDC(), rect.Width() * slices, rect.Height());
    }

    // Built before SetUp runs and, being declared ahead of the dialog, destroyed after it, so the
    // panel class name holds for as long as a panel can exist.
    ProbePanel::Scope panelClass{ProbePanel::kClassName};
    std::unique_ptr<ProbeDialog> dialog;
    Pelk::MPanel* panel = nullptr;
    std::wstring strip;
    std::wstring onStrip;
};

// --- one table over the classes: the slice shown in each pointer state -----

struct FamilyRow {
    const wchar_t* className;
    // True for the classes that the window factory does not know; these are created through the
    // panel instead.
    bool inPanel;
    // Gives the new control its look; the probe point is where it shows.
    std::function<void(Pelk::MControl*, const std::wstring& strip, const std::wstring& on)> setUp;
    // The colours expected at the probe point. For the switch they describe the off strip only, as
    // the test itself changes to the on colours after the click.
    DWORD normal, hover, pressed, disabled;
    bool handCursor;
    // The switch marks its look stale on a press (its strip depends on it).
    bool reRendersOnPress;
    // Text-only buttons show their state in the colour of their text.
    bool textColour;
    // Where the look is probed, from the control's centre.
    int probeDx = 0;
};

void SetStrip(Pelk::MControl* control, const std::wstring& strip, const std::wstring&) {
    // The 4 is the number of frames in the file. An ASSERT leaves only this helper, so after a
    // failure the calling test still runs on.
    ASSERT_EQ(1, dynamic_cast<Pelk::MControlFont*>(control)->SetImage(strip.c_str(), 4));
}

std::vector<FamilyRow> FamilyRows() {
    // The three flags after the colours are handCursor, reRendersOnPress and textColour, in that
    // order. Rows that stop there get probeDx = 0 and are probed at their centre.
    return {
        {L"MButton", false, SetStrip, kNormal, kHover, kPressed, kDisabled, true, false, false},
        {L"CImageButton", false, SetStrip, kNormal, kHover, kPressed, kDisabled, true, false, false},
        {L"CTimerButton", false, SetStrip, kNormal, kHover, kPressed, kDisabled, false, false, false},
        {L"UpgradeButton", true, SetStrip, kNormal, kHover, kPressed, kDisabled, false, false, false},
        {L"DownloadButton", true, SetStrip, kNormal, kHover, kPressed, kDisabled, false, false, false},
        {L"CSwitchButton", false,
         [](Pelk::MControl* control, const std::wstring& strip, const std::wstring& on) {
             // The control takes the on strip first and the off strip second, the reverse of this
             // lambda's parameters. Exchanging them would show the on colours before any click.
             ASSERT_EQ(1, dynamic_cast<Pelk::CSwitchButton*>(control)->SetImage(on.c_str(),
                                                                                 strip.c_str(), 4));
             // Its strips load without a repaint.
             control->UpdateControl(1, 0);
         },
         // No pressed look: pressed shows the hover frame.
         kNormal, kHover, kHover, kDisabled, false, true, false},
        {L"CTextButton", false,
         [](Pelk::MControl* control, const std::wstring&, const std::wstring&) {
             auto* text = dynamic_cast<Pelk::CTextButton*>(control);
             // The colour constants have no alpha, so 0xFF is added on top; without it the text
             // would be fully transparent.
             text->SetTextButtonColor(Gdiplus::Color(0xFF000000 | kNormal),
                                      Gdiplus::Color(0xFF000000 | kHover),
                                      Gdiplus::Color(0xFF000000 | kPressed),
                                      Gdiplus::Color(0xFF000000 | kDisabled));
             // Large bold strokes give enough pixels of nearly the pure text colour. Thin,
             // smoothed text could fall short of the six that the check asks for.
             text->SetFont(text->GetTextFont().GetString(), 28, Gdiplus::FontStyleBold);
             text->SetTitle(L"IIII");
         },
         kNormal, kHover, kPressed, kDisabled, false, false, true},
        // One look: the whole strip stretched over it (its first quarter
        // shows frame 0's colour).
        {L"CHelpButton", false,
         [](Pelk::MControl* control, const std::wstring& strip, const std::wstring&) {
             // With a frame count of 1 the whole 240-pixel strip is squeezed into 60 pixels, 15
             // for each colour. The centre, x = 30, is the border of two colours, while a probe 20
             // pixels left of it, at x = 10, lies well inside the first.
             ASSERT_EQ(1, dynamic_cast<Pelk::MControlFont*>(control)->SetImage(strip.c_str(), 1));
         },
         kNormal, kNormal, kNormal, kNormal, false, false, false, -20},
    };
}

class ButtonFamilyTable : public ButtonFamilyTest,
                          public testing::WithParamInterface<FamilyRow> {};

// One walk through the states in a fixed order; each step starts from the state the previous one
// left, so steps cannot be moved or dropped on their own. The log is cleared before a step whose
// repaints or notifications are checked.
TEST_P(ButtonFamilyTable, EachPointerStateShowsItsSlice) {
    const FamilyRow& row = GetParam();
    const UINT id = 7;
    const CRect rect(100, 20, 160, 50);
    // Controls in the panel are placed in the dialog's coordinates too, so the pointer moves and
    // pixel probes below work alike for both kinds.
    Pelk::MControl* control =
        row.inPanel ? Panel()->CreateControl(row.className, id, CRect(100, 320, 160, 350), L"", 1, 1)
                    : dialog->Make(row.className, id, rect);
    ASSERT_NE(nullptr, control);
    row.setUp(control, strip, onStrip);
    const CRect at = control->GetRect();
    const int cx = (at.left + at.right) / 2;
    const int cy = (at.top + at.bottom) / 2;
    const int px = cx + row.probeDx;

    auto shows = [&](DWORD colour) {
        const ClientPixels pixels = dialog->Capture();
        // Text covers only part of the control, so its colour is counted over the whole rectangle,
        // with a wide tolerance for smoothed edges. The other classes need a single probe pixel.
        if (row.textColour) return pixels.Count(at, colour, 40) >= 6;
        return pixels.IsNear(px, cy, colour, 10);
    };
    // The help button looks the same in all states, so it alone may leave a state change without a
    // repaint request.
    const bool stateless = row.className == std::wstring(L"CHelpButton");
    auto onlyFlag = [&](int flag) {
        const auto repaints = dialog->Repaints(id);
        // An empty log must not pass for the other classes, or a missing repaint would go
        // unnoticed by the loop below.
        if (repaints.empty()) return stateless;
        for (const auto& event : repaints) {
            if (event.flag != flag) return false;
        }
        return true;
    };

    EXPECT_TRUE(shows(row.normal)) << "normal";

    dialog->ClearLog();
    dialog->MoveTo(cx, cy);
    EXPECT_TRUE(onlyFlag(0)) << "a hover only shows another slice";
    EXPECT_TRUE(shows(row.hover)) << "hover";
    const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    // Compares both ways: a class whose row says false must not show the hand either.
    EXPECT_EQ(row.handCursor, control->GetCursor() == hand) << "cursor";

    dialog->ClearLog();
    dialog->Press(cx, cy);
    if (row.reRendersOnPress) {
        // The switch draws its strip anew on a press, so its requests carry flag 1 instead of 0.
        // The loop checks the flag of those that come and does not demand one.
        for (const auto& event : dialog->Repaints(id)) EXPECT_EQ(1, event.flag);
    } else {
        EXPECT_TRUE(onlyFlag(0)) << "a press only shows another slice";
    }
    EXPECT_TRUE(shows(row.pressed)) << "pressed";

    dialog->Release(cx, cy);
    // The release completes a click, which flips the switch to on. From here to the end it is
    // compared with the on strip, while the other classes keep their row's colours.
    EXPECT_TRUE(shows(row.className == std::wstring(L"CSwitchButton") ? kOnHover : row.hover))
        << "released inside";

    dialog->LeaveWindow();
    EXPECT_TRUE(shows(row.className == std::wstring(L"CSwitchButton") ? kOnNormal : row.normal))
        << "pointer left the window";

    // Disabled only after the pointer has left, so the look checked is not mixed with a hover.
    control->SetEnabled(0);
    EXPECT_TRUE(shows(row.className == std::wstring(L"CSwitchButton") ? kOnDisabled : row.disabled))
        << "disabled";
    dialog->ClearLog();
    // The same press and release at the centre as before, now on a disabled button; the log was
    // cleared just above, so any entry would come from these two.
    dialog->Press(cx, cy);
    dialog->Release(cx, cy);
    EXPECT_TRUE(dialog->Notifications(id).empty()) << "a disabled button reports nothing";
    dialog->Capture().SaveForTest();
}

INSTANTIATE_TEST_SUITE_P(Classes, ButtonFamilyTable, testing::ValuesIn(FamilyRows()),
                         [](const testing::TestParamInfo<FamilyRow>& info) {
                             // GoogleTest accepts only ASCII letters, digits and underscores in
                             // these names. The class names are plain ASCII, so cutting each wide
                             // character to a char loses nothing.
                             std::string name;
                             for (const wchar_t* c = info.param.className; *c; ++c) {
                                 name += static_cast<char>(*c);
                             }
                             return name;
                         });

// --- notifications and repaint requests, in order ---------------------------

TEST_F(ButtonFamilyTest, PushButtonReportsPressRepaintThenClick) {
    auto* button = dialog->MakeAs<Pelk::MButton>(L"MButton", 3, CRect(100, 20, 160, 50), L"OK");
    ASSERT_NE(nullptr, button);
    button->SetImage(strip.c_str(), 4);
    // The pointer enters before the log is cleared, which keeps the hover's repaint out of the
    // trace.
    dialog->MoveTo(130, 35);
    dialog->ClearLog();
    dialog->Click(130, 35);
    // N is a notification with its code and R a repaint request with its flag. The press gives N1
    // and R0; the release asks for its repaint before it reports the click, N2.
    EXPECT_EQ("N1 R0 R0 N2", dialog->Trace(3));
    // The pointer is still over the button after the click, so it goes back to state 1, hover, and
    // not to normal.
    EXPECT_EQ(1, button->GetState());
}

TEST_F(ButtonFamilyTest, PressDraggedOutKeepsThePressedLookAndNeverClicks) {
    auto* button = dialog->MakeAs<Pelk::MButton>(L"MButton", 3, CRect(100, 20, 160, 50));
    ASSERT_NE(nullptr, button);
    button->SetImage(strip.c_str(), 4);
    dialog->MoveTo(130, 35);
    dialog->ClearLog();
    dialog->Press(130, 35);
    // Leaving with the button held does not change the look; only the release outside returns it
    // to normal, and the trace then has no N2.
    dialog->MoveTo(300, 200);
    EXPECT_TRUE(dialog->Capture().IsNear(130, 35, kPressed, 10)) << "pressed until the release";
    dialog->Release(300, 200);
    EXPECT_EQ("N1 R0 R0", dialog->Trace(3));
    EXPECT_TRUE(dialog->Capture().IsNear(130, 35, kNormal, 10));
}

TEST_F(ButtonFamilyTest, TextButtonClicksBeforeItsRepaint) {
    auto* button =
        dialog->MakeAs<Pelk::CTextButton>(L"CTextButton", 4, CRect(100, 20, 200, 50), L"Text");
    ASSERT_NE(nullptr, button);
    dialog->MoveTo(150, 35);
    dialog->ClearLog();
    dialog->Click(150, 35);
    // Here N2 comes before the last R0, the reverse of the push button's order. A click handler
    // therefore runs before the released look is asked for.
    EXPECT_EQ("N1 R0 N2 R0", dialog->Trace(4));

    dialog->ClearLog();
    dialog->Press(150, 35);
    dialog->Release(400, 300);
    EXPECT_EQ("N1 R0 R0", dialog->Trace(4)) << "released outside: no click";
}

TEST_F(ButtonFamilyTest, DownloadButtonClicksWhileShowingProgress) {
    auto* button = dynamic_cast<Pelk::DownloadButton*>(
        Panel()->CreateControl(L"DownloadButton", 5, CRect(100, 320, 300, 350), L"Get", 1, 0));
    ASSERT_NE(nullptr, button);
    EXPECT_EQ(1, button->IsEnabled()) << "the panel factory makes it enabled";
    button->SetImage(strip.c_str(), 4);
    // A progress of 40 puts the button into its progress look, in which it must still report both
    // the press and the click.
    button->SetDownloadProcess(40);
    dialog->MoveTo(200, 335);
    dialog->ClearLog();
    dialog->Click(200, 335);
    const auto notes = dialog->Notifications(5);
    ASSERT_EQ(2u, notes.size());
    EXPECT_EQ(1u, notes[0].code);
    EXPECT_EQ(2u, notes[1].code);
}

TEST_F(ButtonFamilyTest, PanelOnlyClassesAreUnknownToTheWindowFactory) {
    // The window factory answers an unknown class name with null rather than some default control;
    // the same name works through the panel below.
    EXPECT_EQ(nullptr, dialog->Make(L"UpgradeButton", 1, CRect(0, 0, 10, 10)));
    EXPECT_EQ(nullptr, dialog->Make(L"DownloadButton", 2, CRect(0, 0, 10, 10)));
    auto* upgrade = Panel()->CreateControl(L"UpgradeButton", 3, CRect(0, 300, 10, 310), L"", 1, 0);
    ASSERT_NE(nullptr, dynamic_cast<Pelk::UpgradeButton*>(upgrade));
    EXPECT_EQ(1, upgrade->IsEnabled());
}

// --- text and icon placement -------------------------------------------------

TEST_F(ButtonFamilyTest, TitleStaysInsideTheTextRectangleOfEverySliceAndSinksWhenPressed) {
    auto* button = dialog->MakeAs<Pelk::MButton>(L"MButton", 3, CRect(100, 20, 180, 40), L"Ab");
    ASSERT_NE(nullptr, button);
    // The box leaves 20 pixels free on the right of the 80-pixel control. A title centred in the
    // box has its middle near x = 32, one centred in the whole control near 40, so the tolerance
    // of 3 below tells them apart.
    button->SetTextRect(CRect(5, 0, 60, 20));
    button->UpdateControl(1, 0);
    dialog->Capture();
    const ClientPixels slices = Slices(button, 4);
    const int w = 80;
    RECT marks[4];
    for (int i = 0; i < 4; ++i) {
        // No strip is set, so the slices have the plain window colour and every mark is part of
        // the title.
        marks[i] = slices.Marks(RECT{i * w, 0, i * w + w, 20}, kBack);
        ASSERT_LT(marks[i].left, marks[i].right) << "slice " << i << " shows its title";
        // Slice 2, the pressed one, draws its title one pixel right and down, so its limits move
        // along.
        const int shift = i == 2 ? 1 : 0;
        EXPECT_GE(marks[i].left, i * w + 5 + shift) << "slice " << i;
        EXPECT_LE(marks[i].right, i * w + 60 + shift) << "slice " << i;
    }
    // Centred in the 55-pixel box.
    const int middle = (marks[0].left + marks[0].right) / 2;
    EXPECT_NEAR(5 + 55 / 2, middle, 3);
    // The pressed slice is the normal one moved by (1, 1).
    for (int y = 0; y < 19; ++y) {
        // Pixel (5, 0) of the normal slice is compared with (166, 1), as slice 2 starts at 160.
        // The y loop stops at 18 so that y + 1 stays inside the 20 rows.
        for (int x = 5; x < 60; ++x) {
            ASSERT_EQ(slices.At(x, y), slices.At(2 * w + x + 1, y + 1)) << x << "," << y;
        }
    }
    // The disabled slice writes in grey.
    EXPECT_GT(slices.Count(RECT{3 * w, 0, 4 * w, 20}, kTextGrey, 12), 0);
}

TEST_F(ButtonFamilyTest, TextButtonAlignsByItsMeasuredWidth) {
    const wchar_t* title = L"Align";
    auto* right = dialog->MakeAs<Pelk::CTextButton>(L"CTextButton", 1, CRect(100, 20, 300, 60), title);
    auto* bottom = dialog->MakeAs<Pelk::CTextButton>(L"CTextButton", 2, CRect(100, 80, 300, 120), title);
    ASSERT_TRUE(right && bottom);
    right->SetTextButtonColor(Gdiplus::Color(0xFFFFFFFF), Gdiplus::Color(0xFFFFFFFF),
                              Gdiplus::Color(0xFFFFFFFF), Gdiplus::Color(0xFFFFFFFF));
    bottom->SetTextButtonColor(Gdiplus::Color(0xFFFFFFFF), Gdiplus::Color(0xFFFFFFFF),
                               Gdiplus::Color(0xFFFFFFFF), Gdiplus::Color(0xFFFFFFFF));
    // The two buttons test one direction each: 2 aligns to the right, and 8 in the second argument
    // to the bottom.
    right->SetAlignment(2, 0);
    bottom->SetAlignment(0, 8);

    // The size the button measures, with its own font and format.
    std::unique_ptr<Gdiplus::Font> font(Pelk::ButtonDrawing::CreateFont(*right));
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentNear);
    format.SetFormatFlags(Pelk::ButtonDrawing::kTextFlags);
    const Gdiplus::Size text = Pelk::MRender::GetTextBounds(*font, format, CString(title));
    ASSERT_GT(text.Width, 0);

    const ClientPixels pixels = dialog->Capture();
    pixels.SaveForTest();
    const RECT ink = pixels.Marks(RECT{100, 20, 300, 60}, kBack);
    // The text box starts its own width plus 6 pixels left of the right edge. A width of 40 would
    // give 300 - 46 = 254, with the box ending at 294.
    const int layoutLeft = 100 + 200 - (text.Width + 6);
    EXPECT_GE(ink.left, layoutLeft);
    EXPECT_LE(ink.right, 300 - 6) << "ends 6 pixels before the right edge";
    // The measured box can be wider than the visible strokes, so the ink may end up to a quarter
    // of the width short of 294.
    EXPECT_GE(ink.right, 300 - 6 - text.Width / 4);

    const RECT low = pixels.Marks(RECT{100, 80, 300, 120}, kBack);
    // A text 20 pixels high would start at 80 + 40 - 20 + 2 = 102. The ink may begin lower, since
    // the measured height includes space above the letters.
    const int layoutTop = 80 + 40 - text.Height + 2;
    EXPECT_GE(low.top, layoutTop) << "2 pixels below the bottom-aligned place";
    EXPECT_LE(low.top, layoutTop + text.Height / 2);
}

TEST_F(ButtonFamilyTest, IconSitsAtTheSameOffsetInEverySlice) {
    const std::wstring frames = TestSkins::WriteStrip(L"frames40", 40, 40, {kNormal, kHover, kPressed, kDisabled});
    // The second icon frame is blue, so a slice that showed it instead of the first would fail the
    // count below.
    const std::wstring icon = TestSkins::WriteStrip(L"icon20", 20, 20, {kIcon, 0x0000FF});
    auto* button = dialog->MakeAs<Pelk::MButton>(L"CImageButton", 6, CRect(100, 20, 140, 60));
    ASSERT_NE(nullptr, button);
    button->SetImage(frames.c_str(), 4);
    // A frame count of 0 is refused and no icon is stored, although the file exists.
    EXPECT_EQ(0, button->SetIconImage(icon.c_str(), 0)) << "no frames, no icon";
    EXPECT_EQ(nullptr, button->GetIconImage());
    ASSERT_EQ(1, button->SetIconImage(icon.c_str(), 2));
    button->UpdateControl(1, 0);
    dialog->Capture();
    const ClientPixels slices = Slices(button, 4);
    const DWORD frameColours[] = {kNormal, kHover, kPressed, kDisabled};
    for (int i = 0; i < 4; ++i) {
        const int left = i * 40;
        const RECT iconArea{left + 12, 6, left + 32, 26};
        // 400 is the full 20 x 20 icon, so it is drawn unscaled, and with its first frame in all
        // four slices, the disabled one included. The two probes after it lie just outside the
        // left and bottom edges and must show the button's own frame.
        EXPECT_EQ(400, slices.Count(iconArea, kIcon, 4)) << "slice " << i;
        EXPECT_TRUE(slices.IsNear(left + 11, 6, frameColours[i], 4)) << "slice " << i;
        EXPECT_TRUE(slices.IsNear(left + 12, 26, frameColours[i], 4)) << "slice " << i;
    }
    TestSkins::Remove(frames);
    TestSkins::Remove(icon);
}

// --- the switch ----------------------------------------------------------------

TEST_F(ButtonFamilyTest, SwitchFlipsOnAClickInsideOnly) {
    auto* toggle = dialog->MakeAs<Pelk::CSwitchButton>(L"CSwitchButton", 8, CRect(100, 20, 160, 50));
    ASSERT_NE(nullptr, toggle);
    // A frame count of 0 is refused here as well, even with two good files.
    EXPECT_EQ(0, toggle->SetImage(onStrip.c_str(), strip.c_str(), 0));
    ASSERT_EQ(1, toggle->SetImage(onStrip.c_str(), strip.c_str(), 4));
    toggle->UpdateControl(1, 0);

    dialog->MoveTo(130, 35);
    dialog->ClearLog();
    dialog->Click(130, 35);
    const auto notes = dialog->Notifications(8);
    // Unlike the push button, the switch reports no press: the click gives a single notification,
    // code 2, with the new state 1 in lParam.
    ASSERT_EQ(1u, notes.size());
    EXPECT_EQ(2u, notes[0].code);
    EXPECT_EQ(0u, notes[0].wParam);
    EXPECT_EQ(1, notes[0].lParam);
    EXPECT_EQ(1, toggle->GetCheck());
    EXPECT_TRUE(dialog->Capture().IsNear(130, 35, kOnHover, 10)) << "the on strip";

    dialog->ClearLog();
    dialog->Press(130, 35);
    // The release outside neither reports nor flips, so the switch stays on from the first click.
    dialog->Release(400, 300);
    EXPECT_TRUE(dialog->Notifications(8).empty());
    EXPECT_EQ(1, toggle->GetCheck());
}

TEST_F(ButtonFamilyTest, DisabledSwitchTurnsOnSilentlyAndKeepsItsDisabledLook) {
    auto* toggle = dialog->MakeAs<Pelk::CSwitchButton>(L"CSwitchButton", 8, CRect(100, 20, 160, 50));
    ASSERT_NE(nullptr, toggle);
    ASSERT_EQ(1, toggle->SetImage(onStrip.c_str(), strip.c_str(), 4));
    toggle->SetEnabled(0);
    EXPECT_TRUE(dialog->Capture().IsNear(130, 35, kDisabled, 10)) << "frame 3 of the off strip";
    dialog->ClearLog();
    // Being disabled does not stop a state set from code. It takes effect without a notification,
    // and the look moves to the disabled frame of the other strip.
    EXPECT_EQ(1, toggle->SetCheck(1));
    EXPECT_TRUE(dialog->Notifications(8).empty());
    EXPECT_TRUE(dialog->Capture().IsNear(130, 35, kOnDisabled, 10)) << "frame 3 of the on strip";
    toggle->SetEnabled(1);
    EXPECT_TRUE(dialog->Capture().IsNear(130, 35, kOnNormal, 10)) << "frame 0 of the on strip";
}

// --- the countdown ---------------------------------------------------------------

class CountdownTest : public ButtonFamilyTest {
protected:
    void SetUp() override {
        ButtonFamilyTest::SetUp();
        // Set before any countdown starts, so that the tests can give times as offsets from a
        // known start and a run never depends on the real clock.
        g_now = 50000;
        timer = dialog->MakeAs<Pelk::CTimerButton>(L"CTimerButton", 11, CRect(100, 20, 260, 56), L"Go");
        ASSERT_NE(nullptr, timer);
        timer->SetClock(&FakeClock);
        timer->SetImage(strip.c_str(), 4);
        timer->AddMTimer();
        // Has the same size and strip as the countdown button and sits 60 pixels below it, as the
        // pattern that LooksLike compares with.
        reference = dialog->MakeAs<Pelk::MButton>(L"MButton", 12, CRect(100, 80, 260, 116));
        ASSERT_NE(nullptr, reference);
        reference->SetFrameSize(4);
        reference->SetImage(strip.c_str(), 4);
    }

    // Whether the countdown button looks exactly as the push button titled so.
    bool LooksLike(const wchar_t* title) {
        // Instead of reading text from pixels, the expected title is drawn by the push button and
        // all 160 x 36 pixels are compared. Both buttons must be in the same pointer state, or the
        // frames differ even with equal titles.
        reference->SetTitle(title);
        const ClientPixels pixels = dialog->Capture();
        for (int y = 0; y < 36; ++y) {
            for (int x = 0; x < 160; ++x) {
                if (pixels.At(100 + x, 20 + y) != pixels.At(100 + x, 80 + y)) return false;
            }
        }
        return true;
    }

    int Clicks() const {
        int clicks = 0;
        // Other codes, such as the press, are in the log too; only code 2 is a click.
        for (const auto& note : dialog->Notifications(11)) clicks += note.code == 2;
        return clicks;
    }

    Pelk::CTimerButton* timer = nullptr;
    Pelk::MButton* reference = nullptr;
};

TEST_F(CountdownTest, CountsDownAndClicksOnceOnTheUiThread) {
    TickDriver ticks(dialog->Manager());
    ASSERT_EQ(1, timer->SetRun(1));
    EXPECT_TRUE(LooksLike(L"Go(10s)"));
    // One second has passed, but the title is checked only after a tick, since it is the tick that
    // makes the button look at the clock.
    g_now += 1000;
    ticks.Tick();
    EXPECT_TRUE(LooksLike(L"Go(9s)"));
    dialog->Capture().SaveForTest();

    // The limit is strict: at an elapsed 10 000 ms nothing is sent, and the click comes at 10 001.
    g_now = 50000 + 10000;
    ticks.Tick();
    dialog->Pump();
    EXPECT_EQ(0, Clicks()) << "not yet: 10 000 ms exactly";
    g_now += 1;
    ticks.Tick();
    // A second tick past the limit must not queue another click, as the first has already ended
    // the countdown.
    ticks.Tick();
    // The tick happens on the driver's thread and only queues the click; it arrives when the UI
    // thread handles its messages, which the thread checks below confirm.
    dialog->Pump();
    const auto notes = dialog->Notifications(11);
    ASSERT_EQ(1, Clicks());
    EXPECT_EQ(dialog->UiThread(), notes.back().thread);
    EXPECT_NE(ticks.ThreadId(), notes.back().thread);
    EXPECT_EQ(0, timer->IsRunning());
    EXPECT_TRUE(LooksLike(L"Go")) << "the plain title again";
}

TEST_F(CountdownTest, AUserClickEndsTheCountdown) {
    TickDriver ticks(dialog->Manager());
    timer->SetRun(1);
    dialog->MoveTo(180, 38);
    dialog->Click(180, 38);
    EXPECT_EQ(1, Clicks());
    EXPECT_EQ(0, timer->IsRunning());
    // Far beyond the ten seconds, so a countdown that was still running would surely click during
    // the three ticks.
    g_now += 20000;
    ticks.Tick(3);
    dialog->PumpFor(50);
    EXPECT_EQ(1, Clicks()) << "no second click at ten seconds";
}

TEST_F(CountdownTest, AClickQueuedForARemovedButtonIsDropped) {
    TickDriver ticks(dialog->Manager());
    timer->SetRun(1);
    g_now += 10001;
    ticks.Tick();
    // The tick has queued the click, but no message has been handled yet. The removal comes in
    // between, so the late message must find that its button is gone; timer must not be used after
    // this line.
    dialog->Manager().RemoveControl(timer);
    dialog->PumpFor(50);
    EXPECT_TRUE(dialog->Notifications(11).empty());
}

TEST_F(CountdownTest, RefusedWhileDisabledAndStoppedBySetRunZero) {
    timer->SetEnabled(0);
    // SetRun returns whether the countdown runs afterwards: 0 both for this refusal and for the
    // stop below, 1 for a start.
    EXPECT_EQ(0, timer->SetRun(1));
    EXPECT_EQ(0, timer->IsRunning());
    timer->SetEnabled(1);
    timer->SetRun(1);
    EXPECT_EQ(0, timer->SetRun(0));
    EXPECT_TRUE(LooksLike(L"Go"));
}

TEST_F(CountdownTest, RealMultimediaTimerDeliversTheClick) {
    timer->SetRun(1);
    // Only the ticks are real here; the elapsed time still comes from the fake clock, so the test
    // need not wait ten seconds.
    dialog->SetMTimer(10);
    g_now += 10001;
    // Limits the wait to 3 seconds if no click comes. The unsigned difference stays right even
    // when GetTickCount wraps round to 0.
    const DWORD start = GetTickCount();
    while (Clicks() == 0 && GetTickCount() - start < 3000) dialog->PumpFor(20);
    // Stopped before the ASSERT, which would leave the test at once and skip it.
    dialog->Manager().KillMTimer();
    ASSERT_EQ(1, Clicks());
    EXPECT_EQ(dialog->UiThread(), dialog->Notifications(11).back().thread);
}

// --- update badge and download progress ------------------------------------------

TEST_F(ButtonFamilyTest, BadgeShowsInAllFourLooksUntilCleared) {
    auto* upgrade = dynamic_cast<Pelk::UpgradeButton*>(
        Panel()->CreateControl(L"UpgradeButton", 20, CRect(100, 320, 160, 350), L"", 1, 1));
    ASSERT_NE(nullptr, upgrade);
    upgrade->SetImage(strip.c_str(), 4);
    upgrade->SetUpgradeStatus(1);
    dialog->Capture();
    ClientPixels slices = Slices(upgrade, 4);
    const DWORD frames[] = {kNormal, kHover, kPressed, kDisabled};
    for (int i = 0; i < 4; ++i) {
        const int left = i * 60;
        // The two probes are at (47, 8) and (52, 3) of a 60-pixel slice, inside the badge. The
        // third, at (10, 20), is far from it and shows that the frame is otherwise unchanged.
        EXPECT_TRUE(slices.IsNear(left + 60 - 13, 8, kBadgeRed, 24)) << "slice " << i;
        EXPECT_TRUE(slices.IsNear(left + 60 - 8, 3, kBadgeRed, 24)) << "slice " << i;
        EXPECT_TRUE(slices.IsNear(left + 10, 20, frames[i], 8)) << "slice " << i;
    }
    dialog->Capture().SaveForTest(L"badge");
    upgrade->SetUpgradeStatus(0);
    // The cached strip is read again only after another Capture; the earlier copy in slices still
    // holds the badge.
    dialog->Capture();
    slices = Slices(upgrade, 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(slices.IsNear(i * 60 + 60 - 13, 8, frames[i], 8)) << "slice " << i;
    }
}

TEST_F(ButtonFamilyTest, DownloadProgressFillsItsShareOfTheWidth) {
    const DWORD track = 0x404040, fill = 0x20E0A0;
    // Frame 0 serves as the track and frame 1 as the filled part; the other two have colours that
    // the checks below never expect.
    const std::wstring bar = TestSkins::WriteStrip(L"bar", 40, 30, {track, fill, 0x000080, 0x000040});
    struct Case {
        int width, progress, fillEnd;
    };
    // The filled part is the width times the percentage, cut to whole pixels: 200 at 50% gives
    // 100, and 90 at 37% gives 33.3, so 33.
    for (const Case& c : {Case{200, 50, 100}, Case{90, 37, 33}}) {
        auto* button = dynamic_cast<Pelk::DownloadButton*>(Panel()->CreateControl(
            L"DownloadButton", 30, CRect(100, 320, 100 + c.width, 350), L"Get", 1, 1));
        ASSERT_NE(nullptr, button);
        button->SetImage(bar.c_str(), 4);
        button->SetDownloadProcess(c.progress);
        const ClientPixels pixels = dialog->Capture();
        // Row 323 is three pixels below the button's top, above the rows where the percentage is
        // looked for, so the text does not disturb the search. The last filled pixel is one before
        // the end: 199 for the first case.
        EXPECT_EQ(100 + c.fillEnd - 1, pixels.LastInRow(323, fill, 100, 100 + c.width, 24))
            << c.progress << "% of " << c.width;
        EXPECT_TRUE(pixels.IsNear(100 + c.fillEnd, 323, track, 24));
        // The percentage is written over the middle in the text colour.
        EXPECT_GT(pixels.Count(RECT{100 + c.width / 2 - 20, 326, 100 + c.width / 2 + 20, 344},
                               0xFFFFFF, 90),
                  0);
        if (c.progress == 50) pixels.SaveForTest(L"50");
        // Progress 0 ends the progress look, and the plain frame 0 shows again.
        button->SetDownloadProcess(0);
        EXPECT_TRUE(dialog->Capture().IsNear(100 + c.width - 5, 323, track, 24)) << "a button again";
        // The next case uses the same id and place, so this button has to go first.
        Panel()->RemoveControl(button);
    }
    TestSkins::Remove(bar);
}

} // namespace

// --- balloons of the image and help buttons ----------------------------------------

namespace balloon {

bool Shown(ProbeDialog& dialog) {
    Pelk::MAirBladder* popup = dialog.Manager().GetAirBladder();
    // The popup can be missing, have no window yet or be hidden; all three count as not shown.
    return popup && popup->GetSafeHwnd() && IsWindowVisible(popup->GetSafeHwnd());
}

} // namespace balloon

TEST_F(ButtonFamilyTest, ImageButtonShowsItsBalloonBesideItWhileHovered) {
    auto* button =
        dialog->MakeAs<Pelk::CImageButton>(L"CImageButton", 40, CRect(100, 20, 160, 50), L"Add a profile");
    ASSERT_NE(nullptr, button);
    button->SetImage(strip.c_str(), 4);
    // A title alone shows no balloon; the mode has to be set too, and it also picks the side.
    button->SetAlrBladderMode(Pelk::AIRBLADDER_MODE_RIGHT);
    dialog->MoveTo(130, 35);
    ASSERT_TRUE(balloon::Shown(*dialog));
    RECT frame{};
    GetWindowRect(dialog->Manager().GetAirBladder()->GetSafeHwnd(), &frame);
    // The middle of the button's right edge, turned into screen coordinates because GetWindowRect
    // reports those.
    const POINT anchor = dialog->Screen(160, 35);
    EXPECT_EQ(anchor.x, frame.left) << "at the right edge";
    EXPECT_NEAR(anchor.y, (frame.top + frame.bottom) / 2, 1) << "vertically centred";
    dialog->MoveTo(400, 300);
    EXPECT_FALSE(balloon::Shown(*dialog)) << "hidden on leave";
}

TEST_F(ButtonFamilyTest, ImageButtonWithoutModeOrTitleShowsNoBalloon) {
    auto* modeless =
        dialog->MakeAs<Pelk::CImageButton>(L"CImageButton", 41, CRect(100, 20, 160, 50), L"Title");
    auto* untitled = dialog->MakeAs<Pelk::CImageButton>(L"CImageButton", 42, CRect(200, 20, 260, 50), L"");
    ASSERT_TRUE(modeless && untitled);
    // One button has a title but no mode, the other a mode but no title, so each of the two
    // conditions is missing once.
    untitled->SetAlrBladderMode(Pelk::AIRBLADDER_MODE_RIGHT);
    dialog->MoveTo(130, 35);
    EXPECT_FALSE(balloon::Shown(*dialog));
    dialog->MoveTo(230, 35);
    EXPECT_FALSE(balloon::Shown(*dialog));
}

TEST_F(ButtonFamilyTest, HelpButtonsKeepEachOthersBalloonAndIdZeroHidesAny) {
    auto* first = dialog->MakeAs<Pelk::CHelpButton>(L"CHelpButton", 51, CRect(100, 20, 120, 40), L"First help");
    auto* second = dialog->MakeAs<Pelk::CHelpButton>(L"CHelpButton", 52, CRect(200, 20, 220, 40), L"Second help");
    ASSERT_TRUE(first && second);
    dialog->MoveTo(110, 30);
    ASSERT_TRUE(balloon::Shown(*dialog));
    EXPECT_EQ(51, dialog->Manager().GetAirBladderOwner());
    // Left of the help mark, 25 pixels below its top.
    RECT frame{};
    GetWindowRect(dialog->Manager().GetAirBladder()->GetSafeHwnd(), &frame);
    // Only the horizontal place is checked: the balloon's right edge meets the button's left edge,
    // x = 100.
    EXPECT_EQ(dialog->Screen(100, 45).x, frame.right);

    dialog->MoveTo(210, 30);
    EXPECT_TRUE(balloon::Shown(*dialog));
    EXPECT_EQ(52, dialog->Manager().GetAirBladderOwner());
    // Called directly, so the first button gets a move outside itself after the second has taken
    // over the balloon. It may hide only a balloon it owns, and the owner is now 52.
    EXPECT_EQ(0, first->OnControlMouseMove(0, CPoint(-1, -1)));
    EXPECT_TRUE(balloon::Shown(*dialog)) << "leaving the first keeps the second's balloon";
    EXPECT_TRUE(dialog->Notifications(51).empty());

    // A help button of id 0 takes the balloon from anyone: made only now,
    // as it would hide the others' balloons on every move beside it.
    auto* anyone = dialog->MakeAs<Pelk::CHelpButton>(L"CHelpButton", 0, CRect(300, 20, 320, 40), L"Any");
    ASSERT_NE(nullptr, anyone);
    // The owner is still 52, so only the special meaning of id 0 can hide the balloon here.
    anyone->OnControlMouseMove(0, CPoint(-1, -1));
    EXPECT_FALSE(balloon::Shown(*dialog)) << "id 0 hides whatever balloon is shown";
}
