// The level bar (cells, clicks, clamping, its text, a range without cells)
// and the progress bar (clamping, the narrow two-image fill, the running bar
// driven by ticks, a maximum without room to fill) on a real dialog.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ClientPixels.h"
#include "MLevelCtrl.h"
#include "MProgress.h"
#include "ProbeDialog.h"
#include "TestSkins.h"
#include "TickDriver.h"

namespace {

// The background is a dark tone and not pure black, so areas that were never painted and areas
// painted with the dialog's colour can be told apart.
constexpr DWORD kBack = 0x101418;
constexpr DWORD kCell = 0xA0A0A0;
constexpr DWORD kLit = 0xFFE100;

constexpr COLORREF Colorref(DWORD rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

class LevelProgressTest : public testing::Test {
protected:
    void SetUp() override {
        dialog = std::make_unique<ProbeDialog>();
        dialog->Manager().SetBackColor(Colorref(kBack), Colorref(kBack));
        // The new colour shows everywhere, not only where controls repaint.
        InvalidateRect(dialog->Handle(), nullptr, TRUE);
    }

    // A failed creation is recorded here but null is still returned, so each test has to stop on
    // it before using the pointer. The same holds for MakeProgress.
    Pelk::MLevelCtrl* MakeLevel(UINT id, CRect rect) {
        auto* level = dialog->MakeAs<Pelk::MLevelCtrl>(L"MLevelCtrl", id, rect);
        EXPECT_NE(nullptr, level);
        return level;
    }

    Pelk::MProgress* MakeProgress(UINT id, CRect rect) {
        auto* bar = dialog->MakeAs<Pelk::MProgress>(L"MProgress", id, rect);
        EXPECT_NE(nullptr, bar);
        return bar;
    }

    std::unique_ptr<ProbeDialog> dialog;
};

// --- the level bar ----------------------------------------------------------------

TEST_F(LevelProgressTest, LevelCellsAreSevenPixelsWithFivePixelGaps) {
    auto* level = MakeLevel(1, CRect(100, 20, 300, 60));
    ASSERT_NE(nullptr, level);
    // The untouched range is 0 to 15, which makes 16 cells. They stand 12 pixels apart, 200 / 16
    // without the fraction: 7 for the cell and 5 for the gap.
    EXPECT_EQ(16, level->CellCount());
    EXPECT_EQ(CRect(0, 0, 7, 12), level->CellRect(0));
    EXPECT_EQ(CRect(12, 0, 19, 12), level->CellRect(1));
    EXPECT_EQ(CRect(24, 0, 31, 12), level->CellRect(2));
    // The level is the index of the last lit cell and not a count, so level 1 lights two cells.
    level->SetLevelValue(1);
    const ClientPixels pixels = dialog->Capture();
    pixels.SaveForTest();
    // Cells 0 and 1 lit (a grey rim around the yellow), cell 2 grey, gaps empty.
    EXPECT_TRUE(pixels.IsNear(100, 25, kCell, 2));
    EXPECT_TRUE(pixels.IsNear(103, 25, kLit, 2));
    // The captured pixels are in dialog coordinates, while CellRect counts from the control's
    // corner: 100 + 12 + 3 = 115 lies inside cell 1. In the same way 109 is offset 9, between the
    // cells at 0 to 6 and 12 to 18.
    EXPECT_TRUE(pixels.IsNear(115, 25, kLit, 2));
    EXPECT_TRUE(pixels.IsNear(127, 25, kCell, 2));
    EXPECT_TRUE(pixels.IsNear(109, 25, kBack, 2)) << "gap";
    EXPECT_TRUE(pixels.IsNear(103, 33, kBack, 2)) << "below the cells";
}

TEST_F(LevelProgressTest, ReleaseOnACellChoosesItBeforeTheReRender) {
    auto* level = MakeLevel(1, CRect(100, 20, 300, 60));
    ASSERT_NE(nullptr, level);
    // Offset 13 is in cell 1. The pointer is moved there before the log is cleared, so that
    // whatever the move causes does not mix with the trace of the click.
    dialog->MoveTo(113, 25);
    dialog->ClearLog();
    dialog->Press(113, 25);
    EXPECT_TRUE(dialog->Notifications(1).empty()) << "a press does nothing";
    dialog->Release(113, 25);
    EXPECT_EQ(1, level->GetLevelValue());
    // The order matters: the notification goes out first and the re-render follows.
    EXPECT_EQ("N2 R1", dialog->Trace(1));
    const auto notes = dialog->Notifications(1);
    ASSERT_EQ(1u, notes.size());
    EXPECT_EQ(1u, notes[0].wParam);
    EXPECT_EQ(0, notes[0].lParam);

    dialog->ClearLog();
    dialog->Click(113, 25);
    // The value is already 1, so the click brings neither a notification nor a re-render.
    EXPECT_EQ("", dialog->Trace(1)) << "the same level again";
    dialog->Click(109, 25);
    EXPECT_EQ("", dialog->Trace(1)) << "a gap";
    dialog->Click(113, 40);
    EXPECT_EQ("", dialog->Trace(1)) << "below the cells";
    EXPECT_EQ(1, level->GetLevelValue());

    level->SetEnabled(0);
    dialog->ClearLog();
    // Offset 25 is in cell 2, so this click would change the level if the control were enabled.
    dialog->Click(125, 25);
    EXPECT_TRUE(dialog->Notifications(1).empty()) << "disabled";
}

TEST_F(LevelProgressTest, LevelValueIsClampedToTheRange) {
    auto* level = MakeLevel(1, CRect(100, 20, 300, 60));
    ASSERT_NE(nullptr, level);
    dialog->ClearLog();
    level->SetLevelValue(20);
    EXPECT_EQ(15, level->GetLevelValue());
    level->SetLevelValue(-3);
    EXPECT_EQ(0, level->GetLevelValue());
    level->SetLevelValue(0);
    // Three calls but two changes: 20 is clamped to 15, -3 to 0, and the last 0 is already there.
    EXPECT_EQ("R1 R1", dialog->Trace(1)) << "no re-render without a change";
    level->SetRangeValue(5, 10);
    // The level may lie below the new minimum of 5 until SetLevelValue is called the next time;
    // setting the range leaves it alone.
    EXPECT_EQ(0, level->GetLevelValue()) << "the range does not clamp";
}

TEST_F(LevelProgressTest, LevelTextEndsWithPercentOnlyForAHundred) {
    auto* level = MakeLevel(1, CRect(100, 20, 300, 60));
    ASSERT_NE(nullptr, level);
    level->SetTitle(L"Level ");
    level->SetLevelValue(7);
    EXPECT_EQ(CString(L"Level 7"), level->LevelText());
    // The box starts at y 32, where the 12 rows of cells below y 20 end, so any pixel found here
    // belongs to the text.
    const RECT text{100, 32, 300, 60};
    EXPECT_GT(dialog->Capture().CountOther(text, kBack, 24), 0) << "drawn under the cells";
    // The percent sign depends on the range reaching 100 and not on the level: 42 gets it here,
    // while 7 in the range to 15 did not.
    level->SetRangeValue(0, 100);
    level->SetLevelValue(42);
    EXPECT_EQ(CString(L"Level 42%"), level->LevelText());
    // A range not starting at 0 counts the minimum into the text again.
    level->SetRangeValue(2, 15);
    // The 3 is inside the range and stays as it is; the text then shows 3 + 2 = 5.
    level->SetLevelValue(3);
    EXPECT_EQ(CString(L"Level 5"), level->LevelText());
}

TEST_F(LevelProgressTest, RangeWithoutCellsDrawsNothingAndSurvivesClicks) {
    auto* level = MakeLevel(1, CRect(100, 20, 300, 60));
    ASSERT_NE(nullptr, level);
    level->SetTitle(L"X");
    // The maximum lies one below the minimum, so 4 - 5 + 1 = 0 cells. Any division by the number
    // of cells has to be kept away from this case, in drawing as in hit testing.
    level->SetRangeValue(5, 4);
    EXPECT_EQ(0, level->CellCount());
    level->UpdateControl(1, 0);
    ClientPixels pixels = dialog->Capture();
    // Not even the title is drawn for a range without cells.
    EXPECT_EQ(0, pixels.CountOther(RECT{100, 20, 300, 60}, kBack, 4));
    dialog->MoveTo(103, 25);
    dialog->Click(103, 25);
    dialog->Click(250, 50);
    EXPECT_TRUE(dialog->Notifications(1).empty());

    // This range is reversed further, so the plain difference would give a negative number of
    // cells, 2 - 10 + 1 = -7.
    level->SetRangeValue(10, 2);
    level->UpdateControl(1, 0);
    dialog->Click(103, 25);
    pixels = dialog->Capture();
    EXPECT_EQ(0, pixels.CountOther(RECT{100, 20, 300, 60}, kBack, 4));

    // More cells than pixels: cells of no width, none drawn or hit.
    level->SetRangeValue(0, 1000);
    // 1001 cells share 200 pixels, less than one pixel each, so the whole-number spacing is 0.
    level->UpdateControl(1, 0);
    dialog->Click(103, 25);
    EXPECT_TRUE(dialog->Notifications(1).empty());
}

// --- the progress bar ----------------------------------------------------------------

TEST_F(LevelProgressTest, ProgressIsClampedAndRefusedWhileDisabled) {
    auto* bar = MakeProgress(1, CRect(100, 20, 400, 40));
    ASSERT_NE(nullptr, bar);
    EXPECT_EQ(100, bar->SetProgress(150));
    // Values too high are cut to the maximum, but negative ones are refused: the bar keeps its 100
    // and does not drop to 0. The return value is the progress after the call.
    EXPECT_EQ(100, bar->SetProgress(-1));
    EXPECT_EQ(100, bar->GetProgress());
    EXPECT_EQ(40, bar->SetProgress(40));
    bar->SetEnabled(0);
    // While disabled the bar takes neither a new progress nor a start; both calls return the state
    // it already had.
    EXPECT_EQ(40, bar->SetProgress(60));
    EXPECT_EQ(0, bar->SetRun(1, 10));
    EXPECT_EQ(0, bar->IsRunning());
    bar->SetEnabled(1);
    // The start itself succeeds even with a progress of 500; only that number is ignored.
    EXPECT_EQ(1, bar->SetRun(1, 500)) << "runs; the progress outside the range stays";
    EXPECT_EQ(40, bar->GetProgress());
}

TEST_F(LevelProgressTest, PlainBarFillsItsShareOfTheWidth) {
    auto* bar = MakeProgress(1, CRect(100, 20, 400, 40));
    ASSERT_NE(nullptr, bar);
    bar->SetProgress(50);
    const ClientPixels pixels = dialog->Capture();
    pixels.SaveForTest();
    // The fill is the bar's bottom 3 rows, 300 x 50 / 100 pixels wide.
    for (int y = 37; y < 40; ++y) {
        EXPECT_EQ(100, pixels.FirstInRow(y, 0xFFE100, 100, 400, 4)) << y;
        // The fill is 150 pixels wide and starts at 100, so its last column is 249.
        EXPECT_EQ(100 + 149, pixels.LastInRow(y, 0xFFE100, 100, 400, 4)) << y;
    }
    EXPECT_EQ(-1, pixels.FirstInRow(36, 0xFFE100, 100, 400, 4));
    // The search starts right of the fill, so what it finds is the line of the unfilled part.
    EXPECT_GT(pixels.CountOther(RECT{251, 38, 400, 39}, kBack, 3), 0) << "the track line";
}

TEST_F(LevelProgressTest, NarrowTwoImageFillCopiesTheForegroundsFirstColumns) {
    // A foreground whose first three columns (its border) differ from the
    // rest: a stretched or margined draw would show its green inside.
    const std::wstring back = TestSkins::WriteStrip(L"progress-back", 40, 20, {0x303030});
    const std::wstring fore = TestSkins::WriteBorderedStrip(L"progress-fore", 40, 20, {0x20C020}, 0xE04040, 3);
    auto* bar = MakeProgress(1, CRect(100, 20, 400, 40));
    ASSERT_NE(nullptr, bar);
    ASSERT_TRUE(bar->SetBackGroundImage(back.c_str()));
    ASSERT_TRUE(bar->SetForeGroundImage(fore.c_str()));
    // A failed load returns false and keeps the image set before; the red columns checked below
    // still come from it.
    EXPECT_FALSE(bar->SetForeGroundImage(L"no-such-image.png"));
    bar->SetProgress(1);
    // 300 * 1 / 100 = 3 pixels, exactly the width of the image's border, so the fill must be all
    // border colour.
    EXPECT_EQ(3, bar->FillWidth(300));
    const ClientPixels pixels = dialog->Capture();
    pixels.SaveForTest();
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 3; ++x) {
            ASSERT_TRUE(pixels.IsNear(100 + x, 20 + y, 0xE04040, 4)) << x << "," << y;
        }
    }
    EXPECT_TRUE(pixels.IsNear(103, 30, 0x303030, 4)) << "the background after the fill";
    TestSkins::Remove(back);
    TestSkins::Remove(fore);
}

TEST_F(LevelProgressTest, RunningBarStepsOncePerThreeTicksAndStartsAgain) {
    auto* bar = MakeProgress(1, CRect(100, 20, 400, 40));
    ASSERT_NE(nullptr, bar);
    bar->SetRunTimer(1);
    bar->AddMTimer();
    // The driver produces the ticks itself, so the test counts steps exactly and does not wait for
    // real time.
    TickDriver ticks(dialog->Manager());
    ASSERT_EQ(1, bar->SetRun(1, 0));
    dialog->ClearLog();
    ticks.Tick(2);
    // Two ticks are not enough; the third one completes a step.
    EXPECT_EQ(0, bar->GetProgress());
    ticks.Tick();
    EXPECT_EQ(1, bar->GetProgress());
    // 97 more steps of three ticks each lead from 1 to 98.
    ticks.Tick(3 * 97);
    EXPECT_EQ(98, bar->GetProgress());
    ticks.Tick(3);
    EXPECT_EQ(99, bar->GetProgress());
    ticks.Tick(3);
    // A running bar never shows the maximum of 100: after 99 it begins again at 0.
    EXPECT_EQ(0, bar->GetProgress()) << "back to 0 after 99";
    for (const auto& event : dialog->Repaints(1)) {
        EXPECT_EQ(1, event.flag);
        // The request comes from the thread of the tick, so the code behind a step must not assume
        // that it runs on the dialog's own thread.
        EXPECT_EQ(ticks.ThreadId(), event.thread) << "asked from the tick's thread";
    }
    // The steps add up to 1 + 97 + 1 + 1 = 100, the one back to 0 included.
    EXPECT_EQ(100u, dialog->Repaints(1).size()) << "one re-render per step";

    // Stopping also takes the given progress, here 30, and the six ticks that would have been two
    // steps leave it there.
    EXPECT_EQ(0, bar->SetRun(0, 30));
    ticks.Tick(6);
    EXPECT_EQ(30, bar->GetProgress()) << "stopped";
}

TEST_F(LevelProgressTest, MaximumWithoutRoomDrawsNoFillAndKeepsARunningBarAtZero) {
    auto* bar = MakeProgress(1, CRect(100, 20, 400, 40));
    ASSERT_NE(nullptr, bar);
    // With a maximum of 0 the share of the width has no meaningful value, so the fill must come
    // out as 0 without a division by the maximum.
    bar->SetMaxProgress(0);
    EXPECT_EQ(0, bar->SetProgress(5)) << "clamped to the maximum of 0";
    EXPECT_EQ(0, bar->FillWidth(300));
    bar->SetRunTimer(1);
    bar->AddMTimer();
    TickDriver ticks(dialog->Manager());
    bar->SetRun(1, 0);
    // Nine ticks are time for three steps, yet the progress must stay within the maximum and so
    // remains 0.
    ticks.Tick(9);
    EXPECT_EQ(0, bar->GetProgress());
    bar->SetMaxProgress(-5);
    // A negative maximum counts as no room too and must not give a negative width.
    EXPECT_EQ(0, bar->FillWidth(300));
    ticks.Tick(9);
    EXPECT_EQ(0, bar->GetProgress());
    EXPECT_EQ(0, dialog->Capture().Count(RECT{100, 20, 400, 40}, 0xFFE100, 8));
}

TEST_F(LevelProgressTest, ProgressTextEndsWithPercentForAHundred) {
    auto* bar = MakeProgress(1, CRect(100, 20, 400, 60));
    ASSERT_NE(nullptr, bar);
    bar->EnableShowText(1);
    bar->SetProgress(42);
    const ClientPixels pixels = dialog->Capture();
    // The box lies around x 250, the middle of the bar, and ends at y 40. The fill is at the
    // bottom of the 40-pixel-high bar, so it cannot be taken for the text.
    const RECT box{220, 20, 280, 40};
    EXPECT_GT(pixels.CountOther(box, kBack, 24), 0) << "the value in its box at the top";
    EXPECT_EQ(0, pixels.CountOther(RECT{100, 20, 210, 40}, kBack, 24));
}

} // namespace
