// The picture controls on a real dialog: the show modes read back from the
// window, the show-mode setter's answers, the framed picture's press and
// click, the wipe picture driven tick by tick, and the GIF picture playing
// a GIF of eight known colours.
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CGifPicture.h"
#include "CPhotoFrame.h"
#include "CSliderPicture.h"
#include "ClientPixels.h"
#include "MPicture.h"
#include "Manager.h"
#include "ProbeDialog.h"
#include "TestEnvironment.h"
#include "TestSkins.h"
#include "TickDriver.h"

namespace {

// Puts each kind of picture control on a real dialog, gives it small strips in known colours and
// reads the painted pixels back. Strips are written to files by the base fixture, which also owns
// the dialog; the table of show modes, the wipe and the GIF tests build on it. Nothing moves by
// itself: mouse actions go through the dialog and time passes only when a TickDriver is told to
// tick, so a position or frame can be worked out exactly. Besides pixels, some tests read the
// dialog's log, where R stands for a repaint request and N for a notification, each followed by
// its number.
constexpr DWORD kBack = 0x101418;
constexpr DWORD kFill = 0x30A0E0;
constexpr DWORD kEdge = 0xF0F040;
constexpr DWORD kOther = 0xD02060;
constexpr DWORD kUncovered = 0xF2F2F2;

// Turns 0xRRGGBB into the Windows order with red lowest: 0x30A0E0 becomes 0x00E0A030.
constexpr COLORREF Colorref(DWORD rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The strip helpers are public because the set-up functions in the mode table are not members and
// call them through a PictureTest reference.
class PictureTest : public testing::Test {
public:
    // Known-colour strips, removed when the test ends.
    std::wstring Strip(int width, int height, std::vector<DWORD> frames) {
        // A loaded picture keeps its file open: every strip gets a name.
        const std::wstring name = L"picture" + std::to_wstring(files.size());
        // The number of files so far makes the name unique within the test: the first strip is
        // picture0, the next one picture1.
        files.push_back(TestSkins::WriteStrip(name.c_str(), width, height, frames));
        return files.back();
    }
    std::wstring Bordered(int width, int height, DWORD fill, int border) {
        const std::wstring name = L"bordered" + std::to_wstring(files.size());
        // Shares the counter with Strip through the same list, so the list also covers the
        // bordered files when the test ends.
        files.push_back(TestSkins::WriteBorderedStrip(name.c_str(), width, height, {fill}, kEdge, border));
        return files.back();
    }

protected:
    void SetUp() override {
        dialog = std::make_unique<ProbeDialog>();
        dialog->Manager().SetBackColor(Colorref(kBack), Colorref(kBack));
    }
    void TearDown() override {
        // The dialog goes first, because its pictures hold their files open and an open file might
        // not be deleted.
        dialog.reset();
        for (const std::wstring& file : files) TestSkins::Remove(file);
    }

    std::unique_ptr<ProbeDialog> dialog;
    std::vector<std::wstring> files;
};

// --- show modes, one table ---------------------------------------------------------

struct ModeRow {
    // Becomes part of the test's name, so it must be unique and may hold only letters, digits and
    // underscores.
    const char* name;
    std::function<void(Pelk::MPicture*, PictureTest&)> setUp;
    // Points relative to the control's corner (100 x 40 at (100, 100)) and
    // the colour each must show.
    std::vector<std::tuple<int, int, DWORD>> probes;
    // Relative to the control's corner like the probes; left empty, the check is skipped.
    RECT marks{0, 0, 0, 0}; // the bounding box of what is drawn, when not empty
};

class PictureModes : public PictureTest, public testing::WithParamInterface<ModeRow> {};

std::vector<ModeRow> ModeRows() {
    // Builds the set-up for an unscaled 20 x 10 frame in the 100 x 40 control. Horizontally 0, 1
    // and 2 mean left, centre and right; vertically 0, 4 and 8 mean top, middle and bottom.
    // Centred, the frame starts at (100 - 20) / 2 = 40 and (40 - 10) / 2 = 15.
    auto natural = [](UINT h, UINT v) {
        // Captures h and v by value, since the function is called long after natural has returned.
        return [h, v](Pelk::MPicture* picture, PictureTest& test) {
            ASSERT_EQ(1, picture->SetImage(test.Strip(20, 10, {kFill, kOther}).c_str(), 2));
            picture->SetAlignment(h, v);
        };
    };
    return {
        {"NaturalLeftMiddle", natural(0, 4), {}, {0, 15, 20, 25}},
        {"NaturalTopLeft", natural(0, 0), {}, {0, 0, 20, 10}},
        {"NaturalBottomRight", natural(2, 8), {}, {80, 30, 100, 40}},
        {"NaturalCentred", natural(1, 4), {}, {40, 15, 60, 25}},
        {"Tiled",
         [](Pelk::MPicture* picture, PictureTest& test) {
             // Tiles of 30 x 20 start at x = 0, 30, 60 and 90. The last one is cut off after 10
             // pixels, so x = 99 still shows its fill and not a right edge.
             ASSERT_EQ(1, picture->SetImage(test.Bordered(30, 20, kFill, 1).c_str(), 1));
             EXPECT_EQ(1, picture->SetShowMode(Pelk::SHOW_MODE_TILE, 0));
         },
         {{0, 5, kEdge}, {15, 5, kFill}, {29, 5, kEdge}, {30, 5, kEdge}, {59, 5, kEdge},
          {60, 5, kEdge}, {89, 5, kEdge}, {90, 5, kEdge}, {95, 5, kFill}, {99, 5, kFill},
          {15, 19, kEdge}, {15, 20, kEdge}, {15, 39, kEdge}, {95, 39, kEdge}}},
        {"Stretched",
         [](Pelk::MPicture* picture, PictureTest& test) {
             // The 20 x 20 image is scaled by 5 and by 2, so the side borders cover 20 pixels and
             // the top one 8. That is why x = 12 is border and x = 28 is fill.
             ASSERT_EQ(1, picture->SetImage(test.Bordered(20, 20, kFill, 4).c_str(), 1));
             EXPECT_EQ(1, picture->SetShowMode(Pelk::SHOW_MODE_STRETCH, 0));
         },
         // The 4-pixel border grows five times wide and twice high.
         {{50, 20, kFill}, {12, 20, kEdge}, {87, 20, kEdge}, {50, 5, kEdge}, {28, 20, kFill}}},
        {"NineGridKeepsItsCorners",
         [](Pelk::MPicture* picture, PictureTest& test) {
             ASSERT_EQ(1, picture->SetImage(test.Bordered(20, 20, kFill, 4).c_str(), 1));
             // Only the middle is stretched and the border stays 4 pixels wide: x = 3 is border
             // and x = 5 already fill, where plain stretching would still show border at x = 12.
             EXPECT_EQ(1, picture->SetShowMode(Pelk::SHOW_MODE_NINE_GRID, 4));
         },
         {{3, 20, kEdge}, {5, 20, kFill}, {12, 20, kFill}, {50, 20, kFill}, {96, 20, kEdge}, {50, 2, kEdge},
          {50, 5, kFill}, {50, 37, kEdge}, {1, 1, kEdge}, {98, 38, kEdge}}},
        {"NineGridByMargins",
         [](Pelk::MPicture* picture, PictureTest& test) {
             ASSERT_EQ(1, picture->SetImage(test.Bordered(20, 20, kFill, 4).c_str(), 1));
             // Four equal margins of 4 must look the same as the nine-grid mode with corner 4; the
             // setter also switches the mode by itself.
             EXPECT_EQ(1, picture->SetShowModeMID(4, 4, 4, 4));
             EXPECT_EQ(Pelk::SHOW_MODE_NINE_GRID_MID, picture->GetShowMode());
         },
         {{3, 20, kEdge}, {5, 20, kFill}, {96, 20, kEdge}, {50, 37, kEdge}}},
        {"SourceRectangle",
         [](Pelk::MPicture* picture, PictureTest& test) {
             // Loaded as one state, the file is a single 40 x 20 image. The rectangle from 20 to
             // 40 picks its second half, which then fills the whole control.
             ASSERT_EQ(1, picture->SetImage(test.Strip(20, 20, {kOther, kFill}).c_str(), 1));
             picture->SetCustomRect(CRect(20, 0, 40, 20));
             EXPECT_EQ(1, picture->SetShowMode(Pelk::SHOW_MODE_SOURCE_RECT, 0));
         },
         {{10, 20, kFill}, {50, 20, kFill}, {90, 20, kFill}, {50, 3, kFill}}},
    };
}

// Runs once for each row of the table. Every row gets the same control rectangle, so the row's
// numbers only need 100 added to become dialog coordinates.
TEST_P(PictureModes, DrawsByItsShowMode) {
    const ModeRow& row = GetParam();
    auto* picture = dialog->MakeAs<Pelk::MPicture>(L"MPicture", 3, CRect(100, 100, 200, 140));
    ASSERT_NE(nullptr, picture);
    row.setUp(picture, *this);
    picture->UpdateControl(1, 0);
    const ClientPixels pixels = dialog->Capture();
    pixels.SaveForTest();
    for (const auto& [x, y, colour] : row.probes) {
        EXPECT_TRUE(pixels.IsNear(100 + x, 100 + y, colour, 24))
            << "(" << x << ", " << y << ") shows " << std::hex << pixels.At(100 + x, 100 + y);
    }
    // Finds the box around everything that differs from the background. It catches a shifted image
    // as well as a second frame drawn beside the first, which would make the box 40 wide and not
    // 20.
    if (!IsRectEmpty(&row.marks)) {
        const RECT drawn = pixels.Marks(RECT{100, 100, 200, 140}, kBack);
        EXPECT_EQ(100 + row.marks.left, drawn.left);
        EXPECT_EQ(100 + row.marks.top, drawn.top);
        EXPECT_EQ(100 + row.marks.right, drawn.right);
        EXPECT_EQ(100 + row.marks.bottom, drawn.bottom);
        EXPECT_TRUE(pixels.IsNear(100 + row.marks.left + 2, 100 + row.marks.top + 2, kFill))
            << "the first frame only";
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, PictureModes, testing::ValuesIn(ModeRows()),
                         [](const testing::TestParamInfo<ModeRow>& info) { return info.param.name; });

// The setter answers 1 and repaints only if something changed. The corner counts in the nine-grid
// mode, so 4 to 6 is a change, but not in mode 0, where 9 or 3 makes no difference. The margin
// setter does not compare and answers 1 each time.
TEST_F(PictureTest, ShowModeAnswersWhetherItChanged) {
    auto* picture = dialog->MakeAs<Pelk::MPicture>(L"MPicture", 3, CRect(100, 100, 200, 140));
    ASSERT_NE(nullptr, picture);
    EXPECT_EQ(0, picture->SetShowMode(Pelk::SHOW_MODE_NATURAL, 9)) << "mode 0 already";
    dialog->ClearLog();
    EXPECT_EQ(1, picture->SetShowMode(Pelk::SHOW_MODE_NINE_GRID, 4));
    EXPECT_EQ("R1", dialog->Trace(3));
    EXPECT_EQ(0, picture->SetShowMode(Pelk::SHOW_MODE_NINE_GRID, 4));
    EXPECT_EQ(1, picture->SetShowMode(Pelk::SHOW_MODE_NINE_GRID, 6)) << "another corner";
    EXPECT_EQ(1, picture->SetShowModeMID(1, 1, 1, 1));
    EXPECT_EQ(1, picture->SetShowModeMID(1, 1, 1, 1)) << "always";
    EXPECT_EQ(1, picture->SetShowMode(Pelk::SHOW_MODE_NATURAL, 0));
    EXPECT_EQ(0, picture->SetShowMode(Pelk::SHOW_MODE_NATURAL, 3));
}

TEST_F(PictureTest, ACustomRectangleShowsOnlyInModeFive) {
    auto* picture = dialog->MakeAs<Pelk::MPicture>(L"MPicture", 3, CRect(100, 100, 200, 140));
    ASSERT_NE(nullptr, picture);
    ASSERT_EQ(1, picture->SetImage(Strip(20, 20, {kOther, kFill}).c_str(), 1));
    ASSERT_EQ(1, picture->SetShowMode(Pelk::SHOW_MODE_STRETCH, 0));
    // The whole 40 x 20 file is stretched over the control, so its first colour fills the left
    // half, and the probe at 10 pixels from the edge falls into it.
    EXPECT_TRUE(dialog->Capture().IsNear(110, 120, kOther, 24));
    picture->SetCustomRect(CRect(20, 0, 40, 20));
    // Repaints on purpose: without it the unchanged colour might only be an old image.
    picture->UpdateControl(1, 0);
    EXPECT_TRUE(dialog->Capture().IsNear(110, 120, kOther, 24)) << "not in mode 5 yet";
    picture->SetShowMode(Pelk::SHOW_MODE_SOURCE_RECT, 0);
    EXPECT_TRUE(dialog->Capture().IsNear(110, 120, kFill, 24));
}

// A failed load does not keep the previous picture: the image is gone and the background shows
// through.
TEST_F(PictureTest, ImagesThatDoNotLoadLeaveNoImage) {
    auto* picture = dialog->MakeAs<Pelk::MPicture>(L"MPicture", 3, CRect(100, 100, 200, 140));
    ASSERT_NE(nullptr, picture);
    ASSERT_EQ(1, picture->SetImage(Strip(20, 20, {kFill}).c_str(), 1));
    dialog->ClearLog();
    EXPECT_EQ(0, picture->SetImage(L"no such picture.png", 1));
    EXPECT_EQ("R1", dialog->Trace(3)) << "a file repaints whether it loaded or not";
    EXPECT_EQ(nullptr, picture->GetImage());
    dialog->ClearLog();
    // The resource form of SetImage; it fails before asking for a repaint, unlike the file form.
    EXPECT_EQ(0, picture->SetImage(999, CString(L"PNG"), 1));
    EXPECT_EQ("", dialog->Trace(3)) << "a missing resource does not";
    EXPECT_TRUE(dialog->Capture().IsNear(150, 120, kBack));
}

// A state count of 0 has no frame width: each setter takes it as one frame.
TEST_F(PictureTest, AStateCountOfZeroCountsAsOne) {
    const std::wstring file = Strip(20, 20, {kFill});
    auto* picture = dialog->MakeAs<Pelk::MPicture>(L"MPicture", 3, CRect(100, 100, 200, 140));
    auto* frame = dialog->MakeAs<Pelk::CPhotoFrame>(L"CPhotoFrame", 4, CRect(300, 100, 400, 140));
    auto* wipe = dialog->MakeAs<Pelk::CSliderPicture>(L"CSliderPicture", 5, CRect(500, 100, 600, 140));
    ASSERT_TRUE(picture && frame && wipe);
    // Zero would divide by zero and a negative count would give a negative width, so both must end
    // up as one frame: the full 20 pixels.
    for (int states : {0, -2}) {
        EXPECT_EQ(1, picture->SetImage(file.c_str(), states));
        EXPECT_EQ(20, picture->GetImageSize().cx);
        EXPECT_EQ(1, frame->SetImage(file.c_str(), states));
        EXPECT_EQ(20, frame->GetImageSize().cx);
        EXPECT_EQ(1, frame->SetPhotoFrame(file.c_str(), states));
        EXPECT_EQ(1, wipe->SetImage(file.c_str(), states));
        EXPECT_EQ(20, wipe->GetImageSize().cx);
    }
    picture->SetShowMode(Pelk::SHOW_MODE_TILE, 0);
    EXPECT_TRUE(dialog->Capture().IsNear(190, 130, kFill, 24));
}

// --- the framed picture ---------------------------------------------------------------

TEST_F(PictureTest, FramedPictureClicksOnlyWhenReleasedInside) {
    auto* frame = dialog->MakeAs<Pelk::CPhotoFrame>(L"CPhotoFrame", 4, CRect(100, 100, 200, 160));
    ASSERT_NE(nullptr, frame);
    // Here SetPhotoFrame takes the picture itself, and SetImage takes the border around it, as the
    // next test shows.
    ASSERT_EQ(1, frame->SetPhotoFrame(Strip(20, 20, {kFill}).c_str(), 1));
    frame->SetShowMode(Pelk::SHOW_MODE_STRETCH, 0);

    dialog->MoveTo(150, 130);
    // The states are 0 for idle, 1 for hovered and 2 for pressed.
    EXPECT_EQ(1, frame->GetState());
    dialog->ClearLog();
    dialog->Press(150, 130);
    EXPECT_EQ(2, frame->GetState());
    dialog->MoveTo(400, 400);
    EXPECT_EQ(2, frame->GetState()) << "pressed until the release";
    dialog->Release(400, 400);
    EXPECT_EQ(0, frame->GetState());
    // The press sends note 1. Releasing outside only repaints; there is no note 2, which is the
    // click.
    EXPECT_EQ("N1 R0 R0", dialog->Trace(4));

    dialog->MoveTo(150, 130);
    dialog->ClearLog();
    dialog->Click(150, 130);
    // The click comes last, after the repaint of the release, so the frame already has its new
    // state when the parent hears of it.
    EXPECT_EQ("N1 R0 R0 N2", dialog->Trace(4));
    const auto notes = dialog->Notifications(4);
    ASSERT_EQ(2u, notes.size());
    EXPECT_EQ(0u, notes[1].wParam);
    EXPECT_EQ(0, notes[1].lParam);

    // Without a border every state shows the picture.
    EXPECT_TRUE(dialog->Capture().IsNear(150, 130, kFill, 24));

    // Disabled while the mouse is still over it, so the state at this point is 1 and stays there.
    frame->SetEnabled(0);
    dialog->ClearLog();
    dialog->Click(150, 130);
    EXPECT_TRUE(dialog->Notifications(4).empty());
    EXPECT_EQ(1, frame->GetState()) << "a disabled frame keeps its state";
}

TEST_F(PictureTest, FramedPictureLaysTheBordersSecondFrameOverThePicture) {
    auto* frame = dialog->MakeAs<Pelk::CPhotoFrame>(L"CPhotoFrame", 4, CRect(100, 100, 200, 160));
    ASSERT_NE(nullptr, frame);
    ASSERT_EQ(1, frame->SetPhotoFrame(Strip(20, 20, {kFill}).c_str(), 1));
    frame->SetShowMode(Pelk::SHOW_MODE_STRETCH, 0);
    // Frame 0 of the border is a colour the frame must never show.
    files.push_back(TestSkins::WriteBorderedStrip(L"border", 30, 30, {kOther, kBack}, kEdge, 2));
    // The border strip has two frames: the first is filled with a colour that must not appear, the
    // second with the background colour. Both have the same edge colour, so only the fill tells
    // them apart.
    ASSERT_EQ(1, frame->SetImage(files.back().c_str(), 2));
    frame->UpdateControl(1, 0);
    const ClientPixels pixels = dialog->Capture();
    pixels.SaveForTest();
    EXPECT_TRUE(pixels.IsNear(100, 130, kEdge, 24));
    EXPECT_TRUE(pixels.IsNear(199, 159, kEdge, 24));
    EXPECT_EQ(0, pixels.Count(RECT{100, 100, 200, 160}, kOther, 24));
    // The cache keeps the bare picture in its fourth column.
    const ClientPixels cache = ClientPixels::FromDC(frame->GetMemDC(), 400, 60);
    // Each column is as wide as the control, 100 pixels, so the fourth starts at x = 300. Its
    // corner shows the picture's colour because no border is drawn there.
    EXPECT_TRUE(cache.IsNear(300, 0, kFill, 24));
    // The second column starts at x = 100 and its corner shows the border's edge.
    EXPECT_TRUE(cache.IsNear(100, 0, kEdge, 24));
}

// --- the wipe picture -----------------------------------------------------------------

class WipeTest : public PictureTest {
protected:
    // Makes a wipe that is registered for ticks but not yet running, with a 10 x 10 picture
    // stretched over it. It returns null if the control could not be made, so callers check first;
    // the image check is an EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    Pelk::CSliderPicture* MakeWipe(CRect rect, int enabled = 1) {
        auto* wipe = dialog->MakeAs<Pelk::CSliderPicture>(L"CSliderPicture", 6, rect, L"", 1, enabled);
        if (!wipe) return nullptr;
        EXPECT_EQ(1, wipe->SetImage(Strip(10, 10, {kFill}).c_str(), 1));
        wipe->SetShowMode(Pelk::SHOW_MODE_STRETCH, 0);
        wipe->AddMTimer();
        return wipe;
    }
};

TEST_F(WipeTest, RefusedWhileDisabled) {
    Pelk::CSliderPicture* wipe = MakeWipe(CRect(100, 100, 350, 140), 0);
    ASSERT_NE(nullptr, wipe);
    EXPECT_EQ(0, wipe->SetRun(1, Pelk::SLIDER_LEFT_TO_RIGHT));
    EXPECT_EQ(0, wipe->IsRunning());
}

// The control is 250 pixels wide and two pixels are revealed per tick, so it ends after 125 ticks.
// Until then the rest of the rectangle shows the uncovered colour.
TEST_F(WipeTest, RevealsTwoPixelsATickFromTheLeftThenHides) {
    Pelk::CSliderPicture* wipe = MakeWipe(CRect(100, 100, 350, 140));
    ASSERT_NE(nullptr, wipe);
    TickDriver ticks(dialog->Manager());
    ASSERT_EQ(1, wipe->SetRun(1, Pelk::SLIDER_LEFT_TO_RIGHT));
    ClientPixels pixels = dialog->Capture();
    EXPECT_EQ(-1, pixels.FirstInRow(120, kFill, 100, 350));
    EXPECT_EQ(100, pixels.FirstInRow(120, kUncovered, 100, 350));
    EXPECT_EQ(349, pixels.LastInRow(120, kUncovered, 100, 350));
    for (int tick : {1, 2, 10, 100, 124}) {
        // Runs only the ticks still missing. At position 4 two ticks are done, so reaching tick 10
        // takes 10 - 4 / 2 = 8 more.
        ticks.Tick(tick - wipe->GetWipePosition() / 2);
        pixels = dialog->Capture();
        EXPECT_EQ(2 * tick, wipe->GetWipePosition());
        EXPECT_EQ(100, pixels.FirstInRow(120, kFill, 100, 350)) << tick;
        // The last revealed column lies one before the boundary: after 10 ticks columns 100 to 119
        // show the picture and 120 is the first uncovered one.
        EXPECT_EQ(99 + 2 * tick, pixels.LastInRow(120, kFill, 100, 350)) << tick;
        EXPECT_EQ(100 + 2 * tick, pixels.FirstInRow(120, kUncovered, 100, 350)) << tick;
        EXPECT_EQ(1, wipe->IsVisible()) << tick;
    }
    pixels.SaveForTest(L"124");
    ticks.Tick();
    EXPECT_EQ(0, wipe->IsRunning()) << "ended after 125 ticks";
    // Captured for the paint alone: the last tick ends the run, but the control hides itself only
    // when it is painted next.
    dialog->Capture();
    EXPECT_EQ(0, wipe->IsVisible()) << "hidden at the paint after the last step";
    EXPECT_TRUE(dialog->Capture().IsNear(200, 120, kBack));
}

// Ten ticks at two pixels reveal 20 of the 200 pixels: rows 100 to 119 from the top, then columns
// 280 to 299 from the right.
TEST_F(WipeTest, FromTheTopAndFromTheRight) {
    Pelk::CSliderPicture* wipe = MakeWipe(CRect(100, 100, 300, 300));
    ASSERT_NE(nullptr, wipe);
    TickDriver ticks(dialog->Manager());
    wipe->SetRun(1, Pelk::SLIDER_TOP_TO_BOTTOM);
    ticks.Tick(10);
    ClientPixels pixels = dialog->Capture();
    // 200 pixels: two a tick.
    EXPECT_EQ(119, pixels.LastInColumn(200, kFill, 100, 300));
    EXPECT_EQ(120, pixels.FirstInColumn(200, kUncovered, 100, 300));
    // Started while the first run is still going. The new run begins at zero; had the position
    // been kept, the picture would reach from column 260 and not 280.
    wipe->SetRun(1, Pelk::SLIDER_RIGHT_TO_LEFT);
    ticks.Tick(10);
    pixels = dialog->Capture();
    EXPECT_EQ(280, pixels.FirstInRow(200, kFill, 100, 300));
    EXPECT_EQ(279, pixels.LastInRow(200, kUncovered, 100, 300));
}

// A wipe has to be started before its first paint, because painting one that is not running hides
// it.
TEST_F(WipeTest, OneNotRunningHidesAtItsFirstPaint) {
    Pelk::CSliderPicture* wipe = MakeWipe(CRect(100, 100, 350, 140));
    ASSERT_NE(nullptr, wipe);
    dialog->Capture();
    EXPECT_EQ(0, wipe->IsVisible());
    EXPECT_TRUE(dialog->Capture().IsNear(200, 120, kBack));
}

// At 50 pixels wide the step is one pixel, so the run is still on after 49 ticks and ends with the
// 50th.
TEST_F(WipeTest, ANarrowWipeEndsToo) {
    Pelk::CSliderPicture* wipe = MakeWipe(CRect(100, 100, 150, 140));
    ASSERT_NE(nullptr, wipe);
    TickDriver ticks(dialog->Manager());
    wipe->SetRun(1, Pelk::SLIDER_LEFT_TO_RIGHT);
    ticks.Tick(49);
    EXPECT_EQ(1, wipe->IsRunning());
    ticks.Tick();
    EXPECT_EQ(0, wipe->IsRunning()) << "a pixel a tick";
}

// --- the GIF picture ------------------------------------------------------------------

// A test animation copied into the skin folder for the test's time.
class SkinCopy {
public:
    // Copies the file under a name that carries the device's name, so it does not clash with a
    // file of the plain name in the skin folder. A failed copy is only recorded; the test has to
    // ask Copied.
    explicit SkinCopy(const wchar_t* testFile) {
        m_name = TestEnvironment::DeviceName() + L"-" + testFile;
        const std::wstring from =
            std::wstring(Pelk::GetModulePath().GetString()) + L"..\\testdata\\" + testFile;
        // FALSE lets the copy replace a file left over from an earlier run.
        m_copied = CopyFileW(from.c_str(), (Folder() + m_name).c_str(), FALSE) != FALSE;
    }
    ~SkinCopy() { DeleteFileW((Folder() + m_name).c_str()); }
    // Not copyable, since two objects with the same name would both delete the one file.
    SkinCopy(const SkinCopy&) = delete;
    SkinCopy& operator=(const SkinCopy&) = delete;
    bool Copied() const { return m_copied; }
    // Gives the bare file name without the folder. The pointer is valid only as long as this
    // object lives.
    const wchar_t* Name() const { return m_name.c_str(); }

private:
    static std::wstring Folder() { return Pelk::GetSkinPath().GetString(); }
    std::wstring m_name;
    bool m_copied = false;
};

constexpr DWORD kGifFrames[8] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00,
                                 0xFF00FF, 0x00FFFF, 0xFFFFFF, 0x808080};

class GifTest : public PictureTest {
protected:
    void SetUp() override {
        // The base part must run first, because it creates the dialog on which the picture is
        // made.
        PictureTest::SetUp();
        gif = dialog->MakeAs<Pelk::CGifPicture>(L"CGifPicture", 7, CRect(400, 100, 460, 160));
        ASSERT_NE(nullptr, gif);
        gif->AddMTimer();
    }
    // Looks at the centre of the control. Capturing paints the dialog, so this shows the state
    // after a paint and not just what a getter says.
    bool Shows(DWORD colour) { return dialog->Capture().IsNear(430, 130, colour, 12); }

    Pelk::CGifPicture* gif = nullptr;
};

// Checks both sides of the frame change: after four ticks the old frame still shows, the fifth
// brings the next. In the eighth round 8 % 8 = 0, so the animation must wrap to the first colour.
TEST_F(GifTest, PlaysEightFramesAFrameEveryFifthTick) {
    SkinCopy file(L"frames8.gif");
    ASSERT_TRUE(file.Copied());
    // The answer cannot tell success from failure, so the frame count below is what proves the
    // load.
    EXPECT_EQ(0, gif->SetImage(file.Name(), 1)) << "answers 0 even when it loaded";
    EXPECT_EQ(8, gif->GetFrameCount());
    EXPECT_EQ(1, gif->IsAnimate());
    EXPECT_TRUE(Shows(kGifFrames[0]));
    TickDriver ticks(dialog->Manager());
    ticks.Tick(5);
    EXPECT_TRUE(Shows(kGifFrames[0])) << "still until started";

    ASSERT_EQ(1, gif->SetRunState(1, 0));
    for (int frame = 1; frame <= 8; ++frame) {
        ticks.Tick(4);
        EXPECT_TRUE(Shows(kGifFrames[frame - 1])) << "four ticks: still frame " << frame - 1;
        ticks.Tick(1);
        EXPECT_TRUE(Shows(kGifFrames[frame % 8])) << "frame " << frame % 8;
        EXPECT_EQ(frame % 8, gif->GetCurrentFrame());
    }
    // Stops the animation and selects the frame given as the second argument; the repaint that
    // follows makes it visible.
    ASSERT_EQ(1, gif->SetRunState(0, 6));
    gif->UpdateControl(1, 0);
    EXPECT_TRUE(Shows(kGifFrames[6]));
    // Ten ticks would be two frames if it were still running.
    ticks.Tick(10);
    EXPECT_EQ(6, gif->GetCurrentFrame()) << "stopped";
}

TEST_F(GifTest, AStillImageDoesNotAnimate) {
    SkinCopy file(L"frames1.gif");
    ASSERT_TRUE(file.Copied());
    EXPECT_EQ(0, gif->SetImage(file.Name(), 1));
    EXPECT_EQ(1, gif->GetFrameCount());
    // With a single frame there is nothing to play, so starting is refused.
    EXPECT_EQ(0, gif->SetRunState(1, 0));
    EXPECT_EQ(0, gif->IsAnimating());
    EXPECT_EQ(0, gif->SetImage(L"no such animation.gif", 1));
}

TEST_F(GifTest, WithHoverPlayLeavingShowsFrameZeroAtTheNextRebuild) {
    SkinCopy file(L"frames8.gif");
    ASSERT_TRUE(file.Copied());
    gif->SetImage(file.Name(), 1);
    gif->SetMouseMoveActive(true);
    TickDriver ticks(dialog->Manager());
    // Moving onto the control starts the animation without a call to SetRunState; ten ticks later
    // it is at frame 10 / 5 = 2.
    dialog->MoveTo(430, 130);
    EXPECT_EQ(1, gif->IsAnimating());
    ticks.Tick(10);
    EXPECT_TRUE(Shows(kGifFrames[2]));
    dialog->MoveTo(600, 400);
    EXPECT_EQ(0, gif->IsAnimating());
    // The frame number returns to 0 as soon as the mouse leaves, but the image is checked only
    // after the explicit update below, which rebuilds it.
    EXPECT_EQ(0, gif->GetCurrentFrame());
    ticks.Tick(10);
    EXPECT_EQ(0, gif->GetCurrentFrame());
    gif->UpdateControl(1, 0);
    EXPECT_TRUE(Shows(kGifFrames[0]));
}

} // namespace
