// The battery gauge on a real dialog: the fill width for a level, the
// level text in the title, the charging look, and what a missing picture
// leaves.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BatteryCtrl.h"
#include "ClientPixels.h"
#include "ProbeDialog.h"
#include "TestSkins.h"

namespace {

// Every picture is one flat colour, different from the others and from the window, so a captured
// pixel tells which layer is on top at that spot. The fixture makes a gauge from these pictures,
// and the tests change its level, charging flag or background through its setters and probe the
// pixels that Capture returns. Colours are written as 0x00RRGGBB, the form the pixel helpers
// compare.
constexpr DWORD kBack = 0x101418;
constexpr DWORD kShell = 0x405060;   // the background picture
constexpr DWORD kFill = 0x30D050;    // the fill picture
constexpr DWORD kBolt = 0xF0C020;    // the charge icon
constexpr UINT kId = 20;
// At 100 x 30 the gauge is larger than its 48 x 22 background, so pixels right of the picture show
// that it is not stretched, and the charge icon has room there.
const CRect kRect(100, 100, 200, 130);

// COLORREF keeps red in the low byte, so the outer bytes swap: 0x101418 becomes 0x00181410.
// Passing kBack itself to SetBackColor would give a window colour that the pixel checks don't
// match.
constexpr COLORREF Colorref(DWORD rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

class BatteryGaugeTest : public testing::Test {
protected:
    void SetUp() override {
        dialog = std::make_unique<ProbeDialog>();
        dialog->Manager().SetBackColor(Colorref(kBack), Colorref(kBack));
        shell = TestSkins::WriteStrip(L"battery-shell", 48, 22, {kShell});
        fill = TestSkins::WriteStrip(L"battery-fill", 40, 22, {kFill});
        bolt = TestSkins::WriteStrip(L"battery-bolt", 12, 20, {kBolt});
        gauge = dialog->MakeAs<Pelk::BatteryCtrl>(L"BatteryCtrl", kId, kRect);
        ASSERT_NE(nullptr, gauge);
        ASSERT_EQ(1, gauge->SetImage(shell.c_str(), 1));
        ASSERT_EQ(1, gauge->SetBatteryIcon(fill.c_str(), bolt.c_str()));
        gauge->SetTextColor(Gdiplus::Color(0xFFFFFFFF));
        gauge->UpdateControl(1, 0);
    }
    void TearDown() override {
        // The dialog goes before the picture files, so no control is left using them when they are
        // deleted. The raw gauge pointer is dead from here on.
        dialog.reset();
        TestSkins::Remove(shell);
        TestSkins::Remove(fill);
        TestSkins::Remove(bolt);
    }
    // The fill's extent along the gauge's top row (clear of the text).
    int FillWidth(const ClientPixels& pixels) const {
        // LastInRow gives a negative value when the row has no fill pixel. A full fill ends at x =
        // 139, and 139 - 100 + 1 = 40. Only the right end is looked up, so the width counts from
        // the gauge's left edge.
        const int last = pixels.LastInRow(kRect.top + 1, kFill, kRect.left, kRect.right);
        return last < 0 ? 0 : last - kRect.left + 1;
    }

    std::unique_ptr<ProbeDialog> dialog;
    Pelk::BatteryCtrl* gauge = nullptr;
    std::wstring shell, fill, bolt;
};

TEST_F(BatteryGaugeTest, ItShowsAFullBatteryUntilToldOtherwise) {
    const ClientPixels pixels = dialog->Capture();
    EXPECT_EQ(40, FillWidth(pixels));
    EXPECT_STREQ(L"100%", gauge->GetTitle().GetString());
    // Offset 45 lies past the 40-pixel fill but inside the 48-pixel background; offset 50 lies
    // past both.
    EXPECT_TRUE(pixels.IsNear(kRect.left + 45, kRect.top + 1, kShell));
    EXPECT_TRUE(pixels.IsNear(kRect.left + 50, kRect.top + 1, kBack)) << "the picture's own size";
}

TEST_F(BatteryGaugeTest, TheFillFollowsTheLevelAndTheTextShowsIt) {
    // The width is the level's share of the 40-pixel fill, cut to whole pixels: 33% gives 13.2, so
    // 13, and 1% gives 0.4, so 0. Level 1 therefore has text but no fill.
    struct Case {
        int level;
        int width;
        const wchar_t* text;
    } cases[] = {{50, 20, L"50%"}, {33, 13, L"33%"}, {75, 30, L"75%"}, {1, 0, L"1%"}};
    for (const Case& c : cases) {
        gauge->SetBatteryInfo(c.level, 0);
        const ClientPixels pixels = dialog->Capture();
        if (c.level == 50) pixels.SaveForTest(L"50");
        EXPECT_EQ(c.width, FillWidth(pixels)) << c.level;
        EXPECT_STREQ(c.text, gauge->GetTitle().GetString());
        // The text lies over the background picture's width, centred.
        const RECT marks = pixels.Marks(CRect(kRect.left + c.width, kRect.top + 3, kRect.left + 48,
                                              kRect.top + 20),
                                        kShell, 60);
        EXPECT_LT(marks.left, marks.right) << "text for " << c.level;
    }
}

TEST_F(BatteryGaugeTest, LevelZeroShowsTheEmptyBatteryWithoutText) {
    gauge->SetBatteryInfo(0, 0);
    const ClientPixels pixels = dialog->Capture();
    EXPECT_EQ(0, FillWidth(pixels));
    // Counting over the whole background picture rules out text as well as a fill.
    EXPECT_EQ(0, pixels.CountOther(CRect(kRect.left, kRect.top, kRect.left + 48, kRect.top + 22),
                                   kShell, 8));
}

TEST_F(BatteryGaugeTest, ChargingShowsTheIconBesideAnEmptyBatteryAndNoText) {
    // Level 50 would give a 20-pixel fill if the gauge were not charging, so a width of 0 shows
    // that the flag overrides the level.
    gauge->SetBatteryInfo(50, 1);
    const ClientPixels pixels = dialog->Capture();
    pixels.SaveForTest();
    EXPECT_EQ(0, FillWidth(pixels));
    EXPECT_EQ(0, pixels.CountOther(CRect(kRect.left, kRect.top, kRect.left + 48, kRect.top + 22),
                                   kShell, 8))
        << "no text";
    // At background width + 5, centred: (30 - 20) / 2 = 5.
    EXPECT_EQ(kRect.left + 53, pixels.FirstInRow(kRect.top + 15, kBolt, kRect.left, kRect.right));
    // The icon is 12 pixels wide and starts at offset 53, so it ends at 53 + 12 - 1 = 64. Column
    // 58 below runs through its middle, where its 20 rows cover offsets 5 to 24.
    EXPECT_EQ(kRect.left + 64, pixels.LastInRow(kRect.top + 15, kBolt, kRect.left, kRect.right));
    EXPECT_EQ(kRect.top + 5, pixels.FirstInColumn(kRect.left + 58, kBolt, kRect.top, kRect.bottom));
    EXPECT_EQ(kRect.top + 24, pixels.LastInColumn(kRect.left + 58, kBolt, kRect.top, kRect.bottom));
}

TEST_F(BatteryGaugeTest, TheSameValuesAgainAskForNoRepaint) {
    gauge->SetBatteryInfo(60, 0);
    dialog->ClearLog();
    gauge->SetBatteryInfo(60, 0);
    EXPECT_TRUE(dialog->Repaints(kId).empty());
    // The level stays at 60; a change of the charging flag alone is enough for one repaint
    // request.
    gauge->SetBatteryInfo(60, 1);
    ASSERT_EQ(1u, dialog->Repaints(kId).size());
    EXPECT_EQ(1, dialog->Repaints(kId)[0].flag);
}

TEST_F(BatteryGaugeTest, AMissingBackgroundIsNotDrawnAndTheTextKeepsItsOldWidth) {
    // The fixture has already loaded a 48-pixel background. The failed load drops that picture,
    // yet its width still places the text, as the last check of this part shows.
    EXPECT_EQ(0, gauge->SetImage(L"no-such-battery.png", 1));
    gauge->SetBatteryInfo(50, 0);
    const ClientPixels pixels = dialog->Capture();
    EXPECT_EQ(20, FillWidth(pixels));
    EXPECT_TRUE(pixels.IsNear(kRect.left + 30, kRect.top + 1, kBack)) << "no background";
    const RECT marks = pixels.Marks(CRect(kRect.left + 20, kRect.top, kRect.right, kRect.bottom), kBack);
    EXPECT_LT(marks.left, marks.right) << "the text is still drawn";
    EXPECT_LE(marks.right, kRect.left + 48) << "within the old background width";

    // A missing fill picture draws no fill and leaves the icon slot empty too.
    EXPECT_EQ(1, gauge->SetBatteryIcon(L"no-fill.png", L"no-bolt.png"));
    // With no background, fill or icon, and no text while charging, the whole gauge must show the
    // window colour. SetBatteryIcon still returned 1, so its result does not tell whether the
    // files were found.
    gauge->SetBatteryInfo(50, 1);
    EXPECT_EQ(0, dialog->Capture().CountOther(kRect, kBack, 8));
}

} // namespace
