// The colour pickers on a real dialog: the HSL conversions, the HSL field
// and its saturation bar, and the colour wheel that reports what the window
// shows under the cursor.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "CirclePalette.h"
#include "ClientPixels.h"
#include "ColorModel.h"
#include "MPalette.h"
#include "Manager.h"
#include "PelkMessages.h"
#include "PngFile.h"
#include "ProbeDialog.h"
#include "TestEnvironment.h"

namespace {

using Kind = ProbeDialog::Event::Kind;

constexpr DWORD kBack = 0x202428;

// Captured pixels read 0xRRGGBB while a COLORREF has red in its lowest byte, so 0x202428 becomes
// 0x00282420.
constexpr COLORREF Colorref(DWORD rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// --- conversions -------------------------------------------------------------------

struct HslCase {
    // Hue, saturation and lightness are fractions from 0 to 1, the hue being a part of the full
    // circle; the channels run from 0 to 255.
    float hue, saturation, lightness;
    int red, green, blue;
};

TEST(ColourModel, HslToRgbTruncatesIn32BitFloats) {
    // The greys show the truncation: 0.5 * 255 = 127.5 must give 127 and not 128. Three different
    // hues at saturation 0 must give the same grey.
    const HslCase cases[] = {
        {0.5f, 1.0f, 0.6f, 51, 255, 254}, // doubles would give blue 255
        {0.0f, 0.0f, 0.5f, 127, 127, 127},
        {0.3f, 0.0f, 0.5f, 127, 127, 127},
        {0.9f, 0.0f, 0.5f, 127, 127, 127},
        {0.0f, 1.0f, 0.5f, 255, 0, 0},
        {0.0f, 0.0f, 1.0f, 255, 255, 255},
        {0.0f, 1.0f, 0.0f, 0, 0, 0},
    };
    for (const HslCase& c : cases) {
        const COLORREF colour = Pelk::HslToRgb(c.hue, c.saturation, c.lightness);
        EXPECT_EQ(GetRValue(colour), c.red) << c.hue << " " << c.saturation << " " << c.lightness;
        EXPECT_EQ(GetGValue(colour), c.green) << c.hue << " " << c.saturation << " " << c.lightness;
        EXPECT_EQ(GetBValue(colour), c.blue) << c.hue << " " << c.saturation << " " << c.lightness;
    }
}

TEST(ColourModel, RgbToHslOfPrimariesAndWhite) {
    struct Case {
        COLORREF colour;
        float hue, saturation, lightness;
    } const cases[] = {
        {RGB(255, 0, 0), 0.0f, 1.0f, 0.5f},
        {RGB(0, 255, 0), 1.0f / 3, 1.0f, 0.5f},
        {RGB(0, 0, 255), 2.0f / 3, 1.0f, 0.5f},
        {RGB(255, 255, 255), 0.0f, 0.0f, 1.0f},
        {RGB(0, 0, 0), 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // Starting values outside the valid range expose an output that the conversion leaves
        // unwritten, as 0 would pass for black.
        float h = -1, s = -1, l = -1;
        Pelk::RgbToHsl(c.colour, h, s, l);
        EXPECT_NEAR(h, c.hue, 1e-6) << std::hex << c.colour;
        EXPECT_NEAR(s, c.saturation, 1e-6) << std::hex << c.colour;
        EXPECT_NEAR(l, c.lightness, 1e-6) << std::hex << c.colour;
    }
}

TEST(ColourModel, HueToRgbChannelWrapsTheHueOnce) {
    // -0.9 + 1 is 0.1 and 1.25 - 1 is 0.25. The comparison allows for float rounding, because the
    // wrapped sum need not equal the literal bit for bit.
    EXPECT_FLOAT_EQ(Pelk::HueToRgbChannel(0.0f, 1.0f, -0.9f), Pelk::HueToRgbChannel(0.0f, 1.0f, 0.1f));
    EXPECT_FLOAT_EQ(Pelk::HueToRgbChannel(0.0f, 1.0f, 1.25f), Pelk::HueToRgbChannel(0.0f, 1.0f, 0.25f));
}

// --- the dialog ---------------------------------------------------------------------

class PickerTest : public testing::Test {
protected:
    void SetUp() override { Open(false); }

    // The old dialog is destroyed before the new one is built, so two never exist together.
    // Control pointers from the old one are stale afterwards and have to be fetched again.
    void Open(bool layered) {
        dialog.reset();
        dialog = std::make_unique<ProbeDialog>(layered);
        dialog->Manager().SetBackColor(Colorref(kBack), Colorref(kBack));
    }

    // A message at a client point with the cursor put somewhere else: the
    // wheel reads the cursor, not the message's point.
    void PostWithCursorAt(UINT message, WPARAM flags, POINT at, POINT cursor) {
        // The cursor must be in place before the message is pumped, because the wheel reads it
        // while handling the message. SetCursorPos takes screen coordinates; the message carries
        // client ones.
        const POINT screen = dialog->Screen(cursor.x, cursor.y);
        SetCursorPos(screen.x, screen.y);
        PostMessageW(dialog->Handle(), message, flags, MAKELPARAM(at.x, at.y));
        dialog->Pump();
    }
    void DragTo(int x, int y) {
        PostWithCursorAt(WM_MOUSEMOVE, MK_LBUTTON, POINT{x, y}, POINT{x, y});
    }

    // The whole window drawn anew, as the user sees it.
    ClientPixels Shown() {
        InvalidateRect(dialog->Handle(), nullptr, FALSE);
        return dialog->Capture();
    }

    // Narrows one control's notifications to colour changes, so that presses and clicks do not
    // disturb the counts in the tests.
    std::vector<ProbeDialog::Event> ColourNotes(UINT id) const {
        std::vector<ProbeDialog::Event> notes;
        for (const auto& event : dialog->Notifications(id)) {
            if (event.code == Pelk::NOTIFY_COLOR_CHANGED) notes.push_back(event);
        }
        return notes;
    }

    std::unique_ptr<ProbeDialog> dialog;
};

// --- the HSL field -------------------------------------------------------------------

class PaletteTest : public PickerTest {
protected:
    static constexpr UINT kId = 620;
    void SetUp() override {
        PickerTest::SetUp();
        palette = dialog->MakeAs<Pelk::MPalette>(L"MPalette", kId, CRect(20, 20, 418, 190));
        ASSERT_NE(palette, nullptr);
        dialog->Pump();
    }
    Pelk::MPalette* palette = nullptr;
};

TEST_F(PaletteTest, FieldShowsHueAcrossAtFullSaturation) {
    // The field is 360 pixels wide, one column for each degree of hue, and 150 high. The bar
    // starts 6 pixels to its right, and the control's last 20 rows belong to neither.
    EXPECT_EQ(palette->GetFieldRect(), CRect(20, 20, 380, 170));
    EXPECT_EQ(palette->GetBarRect(), CRect(386, 20, 418, 170));
    const ClientPixels shown = Shown();
    shown.SaveForTest();
    const int y = 20 + 75;
    auto channels = [&](int column) {
        const DWORD p = shown.At(20 + column, y);
        return std::vector<int>{int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)};
    };
    // Columns 2, 120 and 240 stand for those hues in degrees: near red, green and blue. The margin
    // of 100 proves the dominant channel without fixing exact shades.
    const std::vector<int> red = channels(2), green = channels(120), blue = channels(240);
    EXPECT_GT(red[0], red[1] + 100);
    EXPECT_GT(red[0], red[2] + 100);
    EXPECT_GT(green[1], green[0] + 100);
    EXPECT_GT(green[1], green[2] + 100);
    EXPECT_GT(blue[2], blue[0] + 100);
    EXPECT_GT(blue[2], blue[1] + 100);
    // Between field and bar the window shows through.
    EXPECT_TRUE(shown.IsNear(383, y, kBack, 4));
}

TEST_F(PaletteTest, PressInTheFieldPicksHueAndLightnessAndNotifiesOnlyAChange) {
    dialog->ClearLog();
    // The field's first pixel: hue 0 and lightness 0 * 180 / 150 + 20 = 20. Lightness counts to
    // 200, so 20 is the 0.1f of the conversion below.
    dialog->Press(20, 20);
    dialog->Release(20, 20);
    EXPECT_EQ(palette->GetHue(), 0);
    EXPECT_EQ(palette->GetLightness(), 20);
    const COLORREF picked = palette->GetSelectColor();
    EXPECT_EQ(picked, Pelk::HslToRgb(0.0f, 1.0f, 0.1f));
    auto notes = ColourNotes(kId);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].wParam, picked);
    EXPECT_EQ(notes[0].lParam, 0);

    // The same point again, on a fresh log: the press still repaints but sends no notification,
    // since the colour stays the same.
    dialog->ClearLog();
    dialog->Press(20, 20);
    dialog->Release(20, 20);
    EXPECT_TRUE(ColourNotes(kId).empty()) << "the same colour again is no change";
    EXPECT_FALSE(dialog->Repaints(kId).empty());

    dialog->ClearLog();
    dialog->Press(200, 95); // hue 180 * 360 / 360, lightness 75 * 180 / 150 + 20
    EXPECT_EQ(palette->GetHue(), 180);
    EXPECT_EQ(palette->GetLightness(), 110);
    ASSERT_EQ(ColourNotes(kId).size(), 1u);
    EXPECT_EQ(ColourNotes(kId)[0].wParam, palette->GetSelectColor());
    dialog->Release(200, 95);
}

TEST_F(PaletteTest, DragsReportEveryMoveWithoutAColour) {
    dialog->Press(100, 60);
    dialog->ClearLog();
    DragTo(110, 70);
    DragTo(120, 80);
    // x = 500 is beyond the control's right edge at 418. The move is dropped, so the hue stays at
    // 120 - 20 = 100 from the move before.
    DragTo(500, 80); // outside the field: nothing
    auto notes = ColourNotes(kId);
    ASSERT_EQ(notes.size(), 2u);
    for (const auto& note : notes) {
        // Unlike a press in the field, which puts the colour in wParam, a drag reports 0. A
        // receiver has to ask the control for the colour.
        EXPECT_EQ(note.wParam, 0u);
        EXPECT_EQ(note.lParam, 0);
    }
    EXPECT_EQ(palette->GetHue(), 100);
    const COLORREF stored = palette->GetSelectColor();
    dialog->Release(120, 80);

    // The bar: saturation follows the pointer, wherever it goes.
    dialog->Press(400, 20);
    EXPECT_EQ(palette->GetSaturation(), 0);
    dialog->ClearLog();
    DragTo(400, 95);
    EXPECT_EQ(palette->GetSaturation(), 100);
    DragTo(400, 189); // below the bar's 150 rows, still on the control
    // The system's own move for the cursor counts too: the bar asks for no
    // button, so each step brings one or two.
    const auto barNotes = ColourNotes(kId);
    EXPECT_GE(barNotes.size(), 2u);
    for (const auto& note : barNotes) EXPECT_EQ(note.wParam, 0u);
    // y = 189 is 169 rows down and would come to 225; the result is held at 200.
    EXPECT_EQ(palette->GetSaturation(), 200);
    dialog->Release(400, 189);
    EXPECT_NE(stored, 0u);
}

TEST_F(PaletteTest, BlackShowsAsRedOneAndDarkColoursPutTheThumbAtTheTop) {
    palette->SetSelectColor(0);
    dialog->Pump();
    const ClientPixels shown = Shown();
    // Written as red 1, the bar stays opaque instead of letting the window through.
    EXPECT_EQ(shown.At(395, 95), 0x010000u);
    palette->SetSelectColor(RGB(20, 0, 0));
    // RGB(20, 0, 0) has a lightness of 20 / 255 / 2, about 7.8 on the scale of 200. The field
    // begins at 20, so the thumb is held at its top edge instead of being placed above it.
    EXPECT_LT(palette->GetLightness(), 20);
    EXPECT_EQ(palette->GetThumbPos().y, 20);
    // In floats green's hue comes out a hair under a third: 119 degrees.
    palette->SetSelectColor(RGB(0, 255, 0));
    EXPECT_EQ(palette->GetHue(), 119);
    // Pure green has lightness 100, so the thumb sits (100 - 20) * 150 / 180 = 66 rows down, at y
    // = 86.
    EXPECT_EQ(palette->GetThumbPos(), CPoint(20 + 119, 20 + (100 - 20) * 150 / 180));
    // Colours set from the program are not reported; the log has not been cleared since the
    // control was made.
    EXPECT_TRUE(ColourNotes(kId).empty());
}

TEST_F(PaletteTest, NoHeightTakesNoInput) {
    palette->SetPalletHeight(0);
    dialog->ClearLog();
    // Remembered after the height is set and before the input, so the comparison shows what the
    // press and drag did and nothing else.
    const int hue = palette->GetHue(), saturation = palette->GetSaturation();
    dialog->Press(400, 60); // on the bar, which kept its rectangle
    DragTo(400, 100);
    dialog->Release(400, 100);
    EXPECT_EQ(palette->GetHue(), hue);
    EXPECT_EQ(palette->GetSaturation(), saturation);
    EXPECT_TRUE(ColourNotes(kId).empty());
}

TEST_F(PaletteTest, DisabledSwallowsPresses) {
    palette->SetControlEnabled(0);
    dialog->ClearLog();
    dialog->Press(30, 30);
    dialog->Release(30, 30);
    // 180 is the hue the control starts with. Had the press at (30, 30) counted, the hue would be
    // 30 - 20 = 10.
    EXPECT_EQ(palette->GetHue(), 180);
    EXPECT_TRUE(ColourNotes(kId).empty());
}

// --- the colour wheel ------------------------------------------------------------------

// A wheel of four sectors, one colour each, on a 140 x 140 picture.
constexpr DWORD kRight = 0xE02020, kDown = 0x20E020, kLeft = 0x2020E0, kUp = 0xE0E020;
constexpr int kWheel = 140;

// Paints the test wheel into the skin folder and returns the bare file name, the form SetImage is
// given; an empty result means that saving failed.
std::wstring WriteSectorWheel() {
    std::vector<DWORD> pixels(kWheel * kWheel);
    for (int y = 0; y < kWheel; ++y) {
        for (int x = 0; x < kWheel; ++x) {
            const int dx = x - kWheel / 2, dy = y - kWheel / 2;
            // The larger offset decides the sector and ties go to left or right. y grows
            // downwards, so a positive dy is the lower sector.
            DWORD colour = std::abs(dx) >= std::abs(dy) ? (dx >= 0 ? kRight : kLeft)
                                                         : (dy >= 0 ? kDown : kUp);
            pixels[y * kWheel + x] = colour;
        }
    }
    const std::wstring file = TestEnvironment::DeviceName() + L"-wheel.png";
    const std::wstring path = std::wstring(Pelk::GetSkinPath().GetString()) + file;
    return PngFile::Save(pixels, kWheel, kWheel, path) ? file : std::wstring();
}

class WheelTest : public PickerTest {
protected:
    static constexpr UINT kId = 108;
    static constexpr int kLeftEdge = 100, kTopEdge = 100;
    static constexpr int kCentre = 100 + kWheel / 2;

    void SetUp() override {
        PickerTest::SetUp();
        file = WriteSectorWheel();
        ASSERT_FALSE(file.empty());
        MakeWheel();
    }
    void TearDown() override {
        // The dialog goes first, so that no control still uses the picture when its file is
        // deleted.
        dialog.reset();
        DeleteFileW((std::wstring(Pelk::GetSkinPath().GetString()) + file).c_str());
    }
    // Separate from SetUp because a test that opens another dialog has to make its wheel anew.
    void MakeWheel() {
        wheel = dialog->MakeAs<Pelk::CirclePalette>(
            L"CirclePalette", kId, CRect(kLeftEdge, kTopEdge, kLeftEdge + kWheel, kTopEdge + kWheel));
        ASSERT_NE(wheel, nullptr);
        ASSERT_EQ(wheel->SetImage(file.c_str(), 1), 1);
        dialog->Pump();
        dialog->Capture();
    }
    // A click at an offset from the centre, the cursor at another.
    void ClickAt(POINT offset, POINT cursorOffset) {
        const POINT at{kCentre + offset.x, kCentre + offset.y};
        const POINT cursor{kCentre + cursorOffset.x, kCentre + cursorOffset.y};
        // A move precedes the press, as with a real mouse. The two offsets are converted
        // separately, so a test can let message and cursor disagree.
        PostWithCursorAt(WM_MOUSEMOVE, 0, at, cursor);
        PostWithCursorAt(WM_LBUTTONDOWN, MK_LBUTTON, at, cursor);
        PostWithCursorAt(WM_LBUTTONUP, 0, at, cursor);
    }

    std::wstring file;
    Pelk::CirclePalette* wheel = nullptr;
};

TEST_F(WheelTest, PicksOnlyWithinTheRadius) {
    // The limit is 65 pixels and the distance is truncated: (46, 47) gives the root of 4325, 65.8,
    // and picks, while (47, 47) gives 66.5, counts as 66 and does not.
    struct Case {
        POINT offset;
        bool picks;
        DWORD colour;
    } const cases[] = {
        {{65, 0}, true, kRight}, {{46, 47}, true, kDown}, // 65.8, truncated to 65
        {{66, 0}, false, 0},     {{47, 47}, false, 0},     // 66.5
        {{-60, -10}, true, kLeft}, {{0, -64}, true, kUp},
    };
    for (const Case& c : cases) {
        dialog->ClearLog();
        ClickAt(c.offset, c.offset);
        const auto notes = ColourNotes(kId);
        if (!c.picks) {
            EXPECT_TRUE(notes.empty()) << c.offset.x << "," << c.offset.y;
            continue;
        }
        ASSERT_EQ(notes.size(), 1u) << c.offset.x << "," << c.offset.y;
        // The wheel puts the colour in lParam and leaves wParam at 0, the reverse of a press in
        // the HSL field.
        EXPECT_EQ(notes[0].wParam, 0u);
        EXPECT_TRUE(ClientPixels::Near(notes[0].lParam, Colorref(c.colour), 0))
            << std::hex << notes[0].lParam << " for " << std::dec << c.offset.x << "," << c.offset.y;
        EXPECT_EQ(wheel->GetSelectColor(), static_cast<COLORREF>(notes[0].lParam));
    }
    EXPECT_EQ(wheel->GetDistanse(CPoint(kCentre + 46, kCentre + 47)), 65);
}

TEST_F(WheelTest, TheCursorDecidesNotTheMessagePoint) {
    ClickAt(POINT{50, 0}, POINT{-50, 0});
    const auto notes = ColourNotes(kId);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(static_cast<COLORREF>(notes[0].lParam), Colorref(kLeft));
    // The cursor decides the colour alone. The thumb, 10 x 10 pixels, is centred on the message's
    // point 50 to the right.
    EXPECT_EQ(wheel->GetThumbRect(), CRect(kCentre + 45, kCentre - 5, kCentre + 55, kCentre + 5));
}

TEST_F(WheelTest, DragsFromTheThumbIgnoreMovesOfFivePixels) {
    // Puts the thumb 30 to the right of the centre, so that the next press lands on it and starts
    // a drag, shown by state 2.
    ClickAt(POINT{30, 0}, POINT{30, 0});
    const POINT thumb{kCentre + 30, kCentre};
    PostWithCursorAt(WM_LBUTTONDOWN, MK_LBUTTON, thumb, thumb);
    EXPECT_EQ(wheel->GetThumbState(), 2);
    dialog->ClearLog();
    // The two moves lie 10 pixels apart but each is 5 from the thumb. Neither reports, so the
    // distance is measured from the thumb and not from the previous move.
    DragTo(thumb.x + 5, thumb.y - 5);
    DragTo(thumb.x - 5, thumb.y + 5);
    EXPECT_TRUE(ColourNotes(kId).empty());
    // At offset (30, 40) the vertical part is larger, which makes it the lower sector, and the
    // distance of 50 is within the radius.
    DragTo(thumb.x, thumb.y + 40); // down into the green sector
    const auto notes = ColourNotes(kId);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(static_cast<COLORREF>(notes[0].lParam), Colorref(kDown));
    PostWithCursorAt(WM_LBUTTONUP, 0, POINT{thumb.x, thumb.y + 40}, POINT{thumb.x, thumb.y + 40});
    EXPECT_EQ(wheel->GetThumbState(), 1);

    // A press beside the thumb picks but does not drag.
    PostWithCursorAt(WM_LBUTTONDOWN, MK_LBUTTON, POINT{kCentre - 40, kCentre},
                     POINT{kCentre - 40, kCentre});
    EXPECT_NE(wheel->GetThumbState(), 2);
    dialog->ClearLog();
    DragTo(kCentre - 40, kCentre - 30);
    EXPECT_TRUE(ColourNotes(kId).empty());
    PostWithCursorAt(WM_LBUTTONUP, 0, POINT{kCentre - 40, kCentre - 30},
                     POINT{kCentre - 40, kCentre - 30});
}

// The second click lands on the ring the first one left: the colour is
// the wheel's beneath the ring, not the ring's light or shade.
TEST_F(WheelTest, AClickOnTheThumbsRingReadsTheWheelBeneathIt) {
    ClickAt(POINT{30, 0}, POINT{30, 0});
    const ClientPixels shown = Shown();
    // Points of the drawn ring, each of which the window shows in another
    // colour than the sector's.
    std::vector<POINT> onRing;
    // The thumb reaches 5 pixels from its centre, so a scan of 6 each way covers the ring with a
    // pixel to spare. Scanned points stay in the right sector, where a difference in colour means
    // the ring.
    for (int dx = -6; dx <= 6; ++dx) {
        for (int dy = -6; dy <= 6; ++dy) {
            const POINT at{kCentre + 30 + dx, kCentre + dy};
            if (!shown.IsNear(at.x, at.y, kRight, 24)) onRing.push_back(at);
        }
    }
    ASSERT_FALSE(onRing.empty()) << "the ring is drawn";
    // Points are collected column by column, so the first, middle and last ones sample the ring
    // from its left side to its right.
    for (const POINT& at : {onRing.front(), onRing[onRing.size() / 2], onRing.back()}) {
        SCOPED_TRACE(testing::Message() << at.x - kCentre << "," << at.y - kCentre);
        dialog->ClearLog();
        ClickAt(POINT{at.x - kCentre, at.y - kCentre}, POINT{at.x - kCentre, at.y - kCentre});
        const auto notes = ColourNotes(kId);
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(static_cast<COLORREF>(notes[0].lParam), Colorref(kRight)) << std::hex << notes[0].lParam;
        // Back to the first thumb, for the next point on its ring.
        ClickAt(POINT{30, 0}, POINT{30, 0});
        Shown();
    }
}

// A colour that cannot be read (the cursor off the window, where the
// window's pixels end) is no colour: nothing is picked or reported.
TEST_F(WheelTest, AFailedReadKeepsTheColourAndReportsNothing) {
    ClickAt(POINT{-40, 0}, POINT{-40, 0});
    ASSERT_EQ(wheel->GetSelectColor(), Colorref(kLeft));
    const CRect thumb = wheel->GetThumbRect();
    dialog->ClearLog();
    RECT frame{};
    GetWindowRect(dialog->Handle(), &frame);
    // 20 right and 20 down is about 28 from the centre, well within the radius: a failed colour
    // read is what must stop the pick.
    const POINT at{kCentre + 20, kCentre + 20};
    // Screen coordinates left of and above the window: no client pixel.
    const POINT off{frame.left - 30 - dialog->Screen(0, 0).x, frame.top - 30 - dialog->Screen(0, 0).y};
    // The helper adds the client origin again, so the subtraction above makes the cursor land 30
    // pixels outside the window frame.
    PostWithCursorAt(WM_LBUTTONDOWN, MK_LBUTTON, at, off);
    PostWithCursorAt(WM_LBUTTONUP, 0, at, off);
    EXPECT_TRUE(ColourNotes(kId).empty());
    EXPECT_EQ(wheel->GetSelectColor(), Colorref(kLeft));
    // The thumb must stay as well; moving it before the colour is known would leave it at a point
    // that was not picked.
    EXPECT_EQ(wheel->GetThumbRect(), thumb);
}

TEST_F(WheelTest, LayeredWindowsReportWhatTheyShow) {
    // Replaces the dialog from SetUp, which leaves the wheel pointer stale until MakeWheel sets it
    // again.
    Open(true);
    MakeWheel();
    // Message and cursor are in opposite sectors once more, so the upper colour proves that the
    // cursor is read in a layered window too.
    ClickAt(POINT{0, 50}, POINT{0, -50});
    const auto notes = ColourNotes(kId);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_TRUE(ClientPixels::Near(static_cast<COLORREF>(notes[0].lParam), Colorref(kUp), 2))
        << std::hex << notes[0].lParam;
}

TEST_F(WheelTest, DrawsTheWheelAndItsThumb) {
    ClickAt(POINT{40, 0}, POINT{40, 0});
    const ClientPixels shown = Shown();
    shown.SaveForTest();
    EXPECT_TRUE(shown.IsNear(kCentre - 40, kCentre, kLeft, 4));
    EXPECT_TRUE(shown.IsNear(kCentre, kCentre + 40, kDown, 4));
    // The ring: light pixels on its top edge, the sector colour inside it.
    const RECT ring{kCentre + 35, kCentre - 5, kCentre + 45, kCentre + 5};
    EXPECT_GT(shown.CountOther(ring, kRight, 40), 4);
    EXPECT_TRUE(shown.IsNear(kLeftEdge - 5, kCentre, kBack, 4));
}

} // namespace
