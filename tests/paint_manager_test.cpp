// Painting a control tree into a real window's back buffer under Wine and
// reading the pixels back from the screen.
#include <gtest/gtest.h>

#include <thread>

#include "Manager.h"
#include "PaintTestWindow.h"
#include "ScopedControlClass.h"
#include "SkinStripWriter.h"
#include "SolidControl.h"
#include "StripControl.h"
#include "TestSkins.h"

using Pelk::ConstructorForm;

namespace {

// A COLORREF (0x00BBGGRR) as the screen pixel it becomes (0x00RRGGBB).
DWORD Pixel(COLORREF colour) {
    // The two formats hold red and blue in opposite order, so comparing a COLORREF with a captured
    // pixel directly would fail for most colours. RGB(40, 60, 230) is 0x00E63C28 as a COLORREF and
    // becomes 0x00283CE6 here.
    return (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
}

// The back colours are filled at alpha 254, which moves a channel by one or two.
testing::AssertionResult Near(DWORD expected, DWORD actual) {
    // Each channel is compared by itself, since a difference of the whole values would let a small
    // change in red outweigh a large one in blue. The top byte is left out of the comparison.
    for (int shift : {0, 8, 16}) {
        const int difference = static_cast<int>((expected >> shift) & 0xFF) -
                               static_cast<int>((actual >> shift) & 0xFF);
        if (difference > 2 || difference < -2) {
            return testing::AssertionFailure() << std::hex << "expected 0x" << expected
                                               << ", screen shows 0x" << actual;
        }
    }
    return testing::AssertionSuccess();
}

constexpr COLORREF kRed = RGB(220, 30, 30);
constexpr COLORREF kGreen = RGB(30, 200, 60);
constexpr COLORREF kBlue = RGB(40, 60, 230);
constexpr COLORREF kYellow = RGB(240, 220, 20);

class PaintManagerTest : public testing::Test {
protected:
    // The manager constructs the control, so the colour cannot be passed along with the call; it
    // is left in the static NextColour, which has to be set before each creation. With area set,
    // the control goes through CreateArea and so into the layer beneath the ordinary controls.
    SolidControl* Solid(const wchar_t* kindName, UINT id, CRect rect, COLORREF colour,
                        bool area = false) {
        SolidControl::NextColour = colour;
        auto& manager = window.Manager();
        return static_cast<SolidControl*>(
            area ? manager.CreateArea(&window, kindName, id, rect, nullptr, 1, 1)
                 : manager.CreateControl(&window, kindName, id, rect, nullptr, 1, 1));
    }
    // The last argument FALSE keeps the background from being erased, and asking does not validate
    // anything, so the same region is still pending for the paint that follows. The result is the
    // bounding box of the region and is empty when nothing is pending.
    CRect PendingUpdate() {
        RECT update{};
        GetUpdateRect(window.Handle(), &update, FALSE);
        return update;
    }

    // Members are destroyed in reverse order of declaration, so the window and its manager go
    // first, while both control classes are still in place. Moving the window above them would
    // turn that round.
    ScopedControlClass<SolidControl, ConstructorForm::VisibleEnabled> solids{L"CArea"};
    ScopedControlClass<StripControl, ConstructorForm::VisibleEnabled> strips{L"MPicture"};
    PaintTestWindow window{160, 100};
};

} // namespace

TEST_F(PaintManagerTest, WithoutImageTheClientAreaIsFramedInTheBorderColour) {
    window.Manager().SetBackColor(RGB(10, 20, 30), RGB(200, 100, 50));
    window.Manager().Invalidate();
    std::vector<DWORD> pixels;
    window.CaptureClient(pixels);
    EXPECT_TRUE(Near(Pixel(RGB(200, 100, 50)), pixels[0]));
    // Pixels are stored row by row, 160 to a row, so (x, y) is at y * 160 + x. This index is
    // 15999, the bottom right pixel of the 160 x 100 client area.
    EXPECT_TRUE(Near(Pixel(RGB(200, 100, 50)), pixels[99 * 160 + 159]));
    // One pixel in from the corner the back colour already shows, so the frame is one pixel thick.
    EXPECT_TRUE(Near(Pixel(RGB(10, 20, 30)), pixels[1 * 160 + 1]));
    EXPECT_TRUE(Near(Pixel(RGB(10, 20, 30)), pixels[50 * 160 + 80]));
}

TEST_F(PaintManagerTest, AreasLieBeneathControlsAndLaterControlsOnTop) {
    Solid(L"CArea", 1, CRect(0, 0, 60, 100), kRed, true);
    Solid(L"CArea", 2, CRect(40, 0, 100, 100), kGreen);
    Solid(L"CArea", 3, CRect(50, 20, 70, 40), kBlue);
    // The area is listed last but drawn first.
    Solid(L"CArea", 4, CRect(0, 60, 160, 100), kYellow, true);
    window.Manager().Invalidate();
    std::vector<DWORD> pixels;
    window.CaptureClient(pixels);
    // The points are picked for what overlaps there: (45, 10) lies in the first area and the green
    // control, (55, 30) in the green and the blue control, (55, 80) in the green control and the
    // yellow area, and (120, 80) in the yellow area alone.
    auto at = [&](int x, int y) { return pixels[y * 160 + x]; };
    EXPECT_EQ(Pixel(kRed), at(10, 10));
    EXPECT_EQ(Pixel(kGreen), at(45, 10));
    EXPECT_EQ(Pixel(kBlue), at(55, 30));
    EXPECT_EQ(Pixel(kGreen), at(55, 80));  // control over the later area
    EXPECT_EQ(Pixel(kYellow), at(120, 80));
}

TEST_F(PaintManagerTest, PaintingIsClippedToTheUpdateRegion) {
    SolidControl* wide = Solid(L"CArea", 1, CRect(0, 0, 160, 100), kRed);
    window.Manager().Invalidate();
    std::vector<DWORD> pixels;
    window.CaptureClient(pixels);
    ASSERT_EQ(Pixel(kRed), pixels[50 * 160 + 50]);

    wide->SetColour(kBlue);
    // Marks the control's drawing as out of date without invalidating the window. The only pending
    // region is then the 10 x 10 square of the next call, although the whole control has changed
    // its colour.
    wide->SetUpdate(0, 0);
    window.Manager().InvalidateRect(CRect(10, 10, 20, 20), 0);
    window.CaptureClient(pixels);
    EXPECT_EQ(Pixel(kBlue), pixels[15 * 160 + 15]);
    // Still the old red: the control is blue by now, but this point lies outside the invalidated
    // square and must not reach the screen.
    EXPECT_EQ(Pixel(kRed), pixels[50 * 160 + 50]);
}

TEST_F(PaintManagerTest, BackgroundImageInModeZeroKeepsItsOwnSize) {
    const std::wstring file = TestSkins::WriteStrip(L"back", 40, 30, {Pixel(kGreen)});
    ASSERT_FALSE(file.empty());
    ASSERT_EQ(1, window.Manager().LoadBKImage(file.c_str()));
    window.Manager().Invalidate();
    std::vector<DWORD> pixels;
    window.CaptureClient(pixels);
    EXPECT_EQ(Pixel(kGreen), pixels[10 * 160 + 10]);
    // Column 39 of row 29 is the last pixel of a 40 x 30 image drawn from the origin, so a shifted
    // or shrunken image would miss it.
    EXPECT_EQ(Pixel(kGreen), pixels[29 * 160 + 39]);
    EXPECT_EQ(0u, pixels[50 * 160 + 100]); // outside the image: nothing drawn
    EXPECT_EQ(0, window.Manager().LoadBKImage(L"no-such-background.png"));
    TestSkins::Remove(file);
}

TEST_F(PaintManagerTest, StateChoosesTheFrameOfTheStrip) {
    const std::wstring file = TestSkins::WriteStrip(
        L"states", 10, 10, {Pixel(kRed), Pixel(kGreen), Pixel(kBlue), Pixel(kYellow)});
    ASSERT_FALSE(file.empty());
    auto* strip = static_cast<StripControl*>(
        window.Manager().CreateControl(&window, L"MPicture", 1, CRect(20, 20, 60, 60), nullptr, 1, 1));
    ASSERT_NE(nullptr, strip);
    ASSERT_EQ(1, strip->SetImage(file.c_str(), 4));
    // The size is that of one frame, not of the four together.
    EXPECT_EQ(10, strip->GetImageSize().cx);
    EXPECT_EQ(10, strip->GetImageSize().cy);
    // Beginning with 2 keeps a control that ignores its state from passing on the first frame, and
    // the mixed order shows that a state picks its frame whatever was shown before.
    for (int state : {2, 0, 3, 1}) {
        strip->SetState(state);
        const COLORREF expected[] = {kRed, kGreen, kBlue, kYellow};
        EXPECT_EQ(Pixel(expected[state]), window.PixelAfterPaint(40, 40)) << "state " << state;
    }
    TestSkins::Remove(file);
}

TEST_F(PaintManagerTest, RepaintRequestRedrawsExactlyWhatOverlapsAbove) {
    SolidControl* area = Solid(L"CArea", 1, CRect(0, 0, 160, 20), kYellow, true);
    SolidControl* first = Solid(L"CArea", 2, CRect(0, 10, 40, 50), kRed);
    SolidControl* above = Solid(L"CArea", 3, CRect(30, 30, 70, 70), kGreen);
    SolidControl* apart = Solid(L"CArea", 4, CRect(100, 60, 150, 90), kBlue);
    window.Manager().Invalidate();
    // The pixel is of no interest here; the call makes the pending paint happen, which brings each
    // control to one redraw as the base for the counts below.
    window.PixelAfterPaint(0, 0);
    for (auto* control : {area, first, above, apart}) ASSERT_EQ(1, control->Redraws());

    first->UpdateControl(1, 0);
    // The box around (0, 10, 40, 50) and (30, 30, 70, 70). The yellow area also overlaps the first
    // control, but it lies beneath and adds nothing.
    EXPECT_EQ(CRect(0, 10, 70, 70), PendingUpdate()); // the request joined with what lies above
    window.PixelAfterPaint(0, 0);
    EXPECT_EQ(1, area->Redraws());
    EXPECT_EQ(2, first->Redraws());
    EXPECT_EQ(2, above->Redraws());
    EXPECT_EQ(1, apart->Redraws());

    above->UpdateControl(1, 0); // nothing above it
    window.PixelAfterPaint(0, 0);
    // The two controls overlap, yet the first one is listed earlier and so lies below: its drawing
    // stays valid and its count does not move.
    EXPECT_EQ(2, first->Redraws());
    EXPECT_EQ(3, above->Redraws());

    area->UpdateControl(1, 0);  // an area marks the controls over it
    window.PixelAfterPaint(0, 0);
    EXPECT_EQ(2, area->Redraws());
    EXPECT_EQ(3, first->Redraws());
    // The area ends at y = 20 and this control begins at y = 30. It overlaps only the first
    // control, so the marking is not handed on from one marked control to the next.
    EXPECT_EQ(3, above->Redraws());
    EXPECT_EQ(1, apart->Redraws());

    // The same call with a first argument of 0 asks for a paint but leaves the drawing valid, so
    // the count stays at 3.
    first->UpdateControl(0, 0); // cached image still valid: copied, not redrawn
    window.PixelAfterPaint(0, 0);
    EXPECT_EQ(3, first->Redraws());
}

TEST_F(PaintManagerTest, StateChangeCopiesAnotherFrameOfTheCache) {
    const std::wstring file = TestSkins::WriteStrip(L"cached", 10, 10, {Pixel(kRed), Pixel(kBlue)});
    ASSERT_FALSE(file.empty());
    auto* strip = static_cast<StripControl*>(
        window.Manager().CreateControl(&window, L"MPicture", 1, CRect(20, 20, 60, 60), nullptr, 1, 1));
    ASSERT_NE(nullptr, strip);
    ASSERT_EQ(1, strip->SetImage(file.c_str(), 2));
    EXPECT_EQ(Pixel(kRed), window.PixelAfterPaint(40, 40));
    // Taken after the first paint, which had to fill the cache. From here on a state change may
    // only choose another part of it, so the number must stay the same.
    const int renders = strip->CacheRenders();
    strip->SetState(1);
    EXPECT_EQ(Pixel(kBlue), window.PixelAfterPaint(40, 40));
    strip->SetState(0);
    EXPECT_EQ(Pixel(kRed), window.PixelAfterPaint(40, 40));
    EXPECT_EQ(renders, strip->CacheRenders()) << "a state change drew the cache anew";
    TestSkins::Remove(file);
}

TEST_F(PaintManagerTest, RequestFromAnotherThreadOnlyMarksAndInvalidates) {
    SolidControl* first = Solid(L"CArea", 2, CRect(0, 10, 40, 50), kRed);
    SolidControl* above = Solid(L"CArea", 3, CRect(30, 30, 70, 70), kGreen);
    SolidControl* apart = Solid(L"CArea", 4, CRect(100, 60, 150, 90), kBlue);
    window.Manager().Invalidate();
    window.PixelAfterPaint(0, 0);

    first->SetColour(kYellow);
    std::thread worker([first] { first->UpdateControl(1, 0); });
    // The join comes before the counters are read, so they are not read while the worker may still
    // change them, and what they show is the work of the request alone.
    worker.join();
    EXPECT_EQ(1, first->Redraws()); // nothing drawn on the worker
    // Zero is the mark for a drawing that is out of date; the redraw itself waits for the paint on
    // the window's own thread.
    EXPECT_EQ(0, first->GetUpdate());
    EXPECT_FALSE(PendingUpdate().IsRectEmpty());
    EXPECT_EQ(Pixel(kYellow), window.PixelAfterPaint(10, 20));
    EXPECT_EQ(2, first->Redraws());
    // The request also marked the overlapping control above, just as one from the window's thread
    // does.
    EXPECT_EQ(2, above->Redraws());
    EXPECT_EQ(1, apart->Redraws());
}

TEST(PaintManagerLayered, LayeredWindowIsPaintedWholeThroughItsBuffer) {
    ScopedControlClass<SolidControl, ConstructorForm::VisibleEnabled> solids(L"CArea");
    // Away from where the other tests' windows lie: it is read from the screen.
    PaintTestWindow window(120, 80, true, 1700, 900);
    SolidControl::NextColour = kBlue;
    auto* solid = window.Create(L"CArea", 1, CRect(20, 20, 60, 60));
    ASSERT_NE(nullptr, solid);
    window.Manager().SetBackColor(RGB(10, 20, 30), RGB(200, 100, 50));
    solid->UpdateControl(1, 0);
    RECT update{};
    GetUpdateRect(window.Handle(), &update, FALSE);
    EXPECT_EQ(CRect(0, 0, 120, 80), CRect(update)); // a layered window repaints whole
    EXPECT_NE(0, GetWindowLongPtrW(window.Handle(), GWL_EXSTYLE) & WS_EX_LAYERED);
    EXPECT_EQ(Pixel(kBlue), window.PixelAfterPaint(40, 40));
    EXPECT_TRUE(Near(Pixel(RGB(10, 20, 30)), window.PixelAfterPaint(10, 10)));
}

TEST(PaintManagerLayered, TransparentCornersOfACachedSkinShowWhatLiesBeneath) {
    ScopedControlClass<StripControl, ConstructorForm::VisibleEnabled> strips(L"MPicture");
    PaintTestWindow window(120, 80, true, 1700, 780);
    window.Manager().SetBackColor(kRed, kRed);
    // One 40 x 40 frame: opaque green with 10 x 10 transparent corners.
    const std::wstring file = TestSkins::WriteStrip(L"corners", 1, 1, {0});
    const std::wstring path = Pelk::GetSkinPath().GetString() + file;
    ASSERT_TRUE(SkinStripWriter::WritePng(path, 1, 40, 40, [](int, int x, int y) -> uint32_t {
        // A pixel is in a corner only when both coordinates are in an outer band of ten. The image
        // starts at (20, 20) in the window, so window point (22, 22) is image point (2, 2) and
        // (57, 57) is (37, 37), both transparent, while (40, 40) is (20, 20) and green.
        const bool corner = (x < 10 || x >= 30) && (y < 10 || y >= 30);
        return corner ? 0x00000000u : 0xFF000000u | Pixel(kGreen);
    }));
    auto* strip = static_cast<StripControl*>(window.Create(L"MPicture", 1, CRect(20, 20, 60, 60)));
    ASSERT_NE(nullptr, strip);
    ASSERT_EQ(1, strip->SetImage(file.c_str(), 1));
    EXPECT_EQ(Pixel(kGreen), window.PixelAfterPaint(40, 40));
    EXPECT_TRUE(Near(Pixel(kRed), window.PixelAfterPaint(22, 22))) << "corner";
    EXPECT_TRUE(Near(Pixel(kRed), window.PixelAfterPaint(57, 57))) << "corner";
    TestSkins::Remove(file);
}

TEST(PaintManagerSetup, SizeLimitsAndSecondTeardown) {
    // This manager has no window: the size limits are plain values that can be set and asked for
    // without one.
    Pelk::PaintManager manager;
    manager.SetWindowMaxSize(800, 600);
    manager.SetWindowMixSize(400, 300);
    int width = 0, height = 0;
    manager.GetWindowManSize(width, height);
    EXPECT_EQ(400, width);
    EXPECT_EQ(300, height);
    MINMAXINFO info{};
    manager.OnGetMinMaxInfo(&info);
    EXPECT_EQ(400, info.ptMinTrackSize.x);
    EXPECT_EQ(600, info.ptMaxSize.y);

    ScopedControlClass<SolidControl, ConstructorForm::VisibleEnabled> solids(L"CArea");
    PaintTestWindow window(50, 50);
    EXPECT_EQ(1, window.Manager().IsInitialised());
    EXPECT_EQ(102u, window.Manager().GetScrollVID());
    EXPECT_EQ(101u, window.Manager().GetScrollHID());
    // Counted just before the control is made, so the checks below measure only what this window
    // adds and removes.
    const long alive = SolidControl::Alive();
    ASSERT_NE(nullptr, window.Create(L"CArea", 1, CRect(0, 0, 10, 10)));
    window.Manager().DestroyData();
    EXPECT_EQ(0, window.Manager().IsInitialised());
    EXPECT_EQ(alive, SolidControl::Alive()) << "the first teardown deletes the controls";
    // The second does nothing: what was listed since stays listed.
    ASSERT_NE(nullptr, window.Create(L"CArea", 2, CRect(0, 0, 10, 10)));
    window.Manager().DestroyData();
    EXPECT_EQ(0, window.Manager().IsInitialised());
    EXPECT_EQ(1u, window.Manager().GetControls()->size());
    // One more than before: the control made after the first teardown was not deleted by the
    // second.
    EXPECT_EQ(alive + 1, SolidControl::Alive());
}
