// The scroll bars: range computation, the thumb, page jumps, drags, the one
// notification they send, the edges where the arithmetic would divide by
// zero, and what they draw.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <vector>

#include "CScrollHorizontal.h"
#include "CScrollVertical.h"
#include "MPanel.h"
#include "PaintTestWindow.h"
#include "ScopedControlClass.h"

using Pelk::CScrollHorizontal;
using Pelk::CScrollVertical;
using Pelk::MScroll;

namespace {

// The code that each notification from a bar must carry in these tests; wParam then holds the new
// position and lParam is 0.
constexpr UINT kScrolled = 8;

// The parent of a bar under test: keeps what the bar tells it.
class BarOwner : public Pelk::MObject {
public:
    struct Notification {
        UINT id, code;
        WPARAM wParam;
        LPARAM lParam;
        // The number of repaint requests already received when this notification arrived. It
        // records the order of the two kinds of call, which separate lists would lose.
        int repaintsBefore;
    };
    std::vector<Notification> notifications;
    std::vector<int> repaintFlags;

    LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override {
        notifications.push_back({id, code, wParam, lParam, static_cast<int>(repaintFlags.size())});
        return 0;
    }
    LRESULT OnControlUpdate(CRect, int flag, Pelk::MControl*) override {
        repaintFlags.push_back(flag);
        return 0;
    }
};

// The bar keeps its owner as parent, so the tests declare the owner first and it outlives the bar.
// The bar is 7 pixels wide, and length is the track along which the thumb moves.
std::unique_ptr<CScrollVertical> VerticalBar(BarOwner& owner, int length, int range) {
    auto bar = std::make_unique<CScrollVertical>(&owner, 1, CRect(0, 0, 7, length), 1);
    bar->SetScrollMaxRange(range);
    return bar;
}

std::unique_ptr<CScrollHorizontal> HorizontalBar(BarOwner& owner, int length, int range) {
    auto bar = std::make_unique<CScrollHorizontal>(&owner, 2, CRect(0, 0, length, 7), 1);
    bar->SetScrollMaxRange(range);
    return bar;
}

} // namespace

TEST(ScrollBar, ANewBarHasRangeThousandPositionZeroStepTen) {
    BarOwner owner;
    CScrollVertical vertical(&owner, 1, CRect(), 1);
    CScrollHorizontal horizontal(&owner, 2, CRect(), 1);
    // The casts give the list one common element type, so both directions go through the same
    // checks by way of the base class.
    for (MScroll* bar : {static_cast<MScroll*>(&vertical), static_cast<MScroll*>(&horizontal)}) {
        EXPECT_EQ(bar->GetScrollMaxRange(), 1000);
        EXPECT_EQ(bar->GetScrollCurrentPos(), 0);
        EXPECT_EQ(bar->GetScrollStep(), 10);
        // An empty rectangle leaves a tenth of the range as the page.
        EXPECT_EQ(bar->GetScrollPage(), 100);
        // Nothing to show a thumb on, so nothing to hit either.
        EXPECT_TRUE(bar->GetThumbRect().IsRectEmpty());
        EXPECT_EQ(bar->OnControlLButtonDown(0, CPoint(0, 0)), 0);
    }
    EXPECT_TRUE(owner.notifications.empty());
}

TEST(ScrollBar, ThumbSizeAndPlaceFollowRangeAndPosition) {
    BarOwner owner;
    auto bar = VerticalBar(owner, 300, 3000);
    // Page 300 of 3000 would give a 30-pixel thumb; it is raised to 100.
    EXPECT_EQ(bar->GetScrollPage(), 300);
    // 300 × 300 / 3000 gives the 30 pixels, and the minimum makes them 100. That leaves 300 - 100
    // = 200 pixels of travel, the divisor behind the positions in these tests.
    EXPECT_EQ(bar->GetThumbRect().Height(), 100);
    bar->SetScrollCurrentPos(1350);
    // The thumb's offset is position × travel / range: 1350 × 200 / 3000 = 90, so it covers 90 to
    // 190. The horizontal bar gives the same numbers along x.
    EXPECT_EQ(bar->GetThumbRect(), CRect(0, 90, 7, 190));
    auto horizontal = HorizontalBar(owner, 300, 3000);
    horizontal->SetScrollCurrentPos(1350);
    EXPECT_EQ(horizontal->GetThumbRect(), CRect(90, 0, 190, 7));
    // None of this is the user's doing: no notification.
    EXPECT_TRUE(owner.notifications.empty());
}

TEST(ScrollBar, AClickBesideTheThumbJumpsAPageAndNotifiesAfterTheRepaint) {
    BarOwner owner;
    auto bar = VerticalBar(owner, 300, 3000);
    // The thumb covers 0 to 100, so 250 is below it. The result is the signed distance moved in
    // pixels: one page is 300 × 300 / 3000 = 30, the size of the thumb before it was raised to its
    // minimum.
    EXPECT_EQ(bar->OnControlLButtonDown(0, CPoint(3, 250)), 30);
    EXPECT_EQ(bar->GetThumbRect().top, 30);
    // The new position is worked out back from the thumb's pixel offset, so it moves in steps of
    // range / travel, here 15 units a pixel: 30 pixels make 450.
    EXPECT_EQ(bar->GetScrollCurrentPos(), 30 * 3000 / 200);
    ASSERT_EQ(owner.notifications.size(), 1u);
    const auto& jump = owner.notifications[0];
    EXPECT_EQ(jump.id, 1u);
    EXPECT_EQ(jump.code, kScrolled);
    EXPECT_EQ(jump.wParam, static_cast<WPARAM>(450));
    EXPECT_EQ(jump.lParam, 0);
    // The repaint request (rebuild) came first.
    ASSERT_EQ(jump.repaintsBefore, 1);
    EXPECT_EQ(owner.repaintFlags[0], 1);
    // A click above the thumb jumps back, and no further than the top.
    bar->OnControlLButtonUp(0, CPoint(3, 250));
    // The thumb now covers 30 to 130, so 5 is above it, and a whole page back lands exactly on 0.
    EXPECT_EQ(bar->OnControlLButtonDown(0, CPoint(3, 5)), -30);
    EXPECT_EQ(bar->OnControlLButtonDown(0, CPoint(3, 250)), 30);
    bar->SetScrollCurrentPos(45);
    // 45 × 200 / 3000 = 3, so less than a page is left above the thumb. The click at 1 further
    // down therefore moves it by -3 and not by -30, and the position becomes 0.
    EXPECT_EQ(bar->GetThumbRect().top, 3);
    EXPECT_EQ(bar->OnControlLButtonDown(0, CPoint(3, 200)), 30);
    bar->SetScrollCurrentPos(45);
    EXPECT_EQ(bar->OnControlLButtonDown(0, CPoint(3, 1)), -3);
    EXPECT_EQ(bar->GetScrollCurrentPos(), 0);
}

TEST(ScrollBar, DragsStopAtBothEnds) {
    struct Case {
        const char* name;
        bool vertical;
        // The whole distance the pointer travels along the bar, far more than the 200 pixels the
        // thumb has; the sign gives the direction.
        int towards;
        int expected;
    };
    for (const Case& test : {Case{"down", true, 5000, 3000}, Case{"up", true, -5000, 0},
                             Case{"right", false, 5000, 3000}, Case{"left", false, -5000, 0}}) {
        SCOPED_TRACE(test.name);
        BarOwner owner;
        std::unique_ptr<MScroll> bar;
        if (test.vertical) bar = VerticalBar(owner, 300, 3000);
        else bar = HorizontalBar(owner, 300, 3000);
        bar->SetScrollCurrentPos(1500);
        auto at = [&](int along) { return test.vertical ? CPoint(3, along) : CPoint(along, 3); };
        const CRect thumb = bar->GetThumbRect();
        // Position 1500 puts the thumb's start at 1500 × 200 / 3000 = 100, so the press at 110
        // lands on the thumb. It returns 1 for a grip, where a click beside the thumb returns a
        // distance.
        const int grip = test.vertical ? thumb.top + 10 : thumb.left + 10;
        EXPECT_EQ(bar->OnControlLButtonDown(0, at(grip)), 1);
        EXPECT_EQ(bar->GetThumbState(), 2);
        // The pointer runs far past the end in small steps and in one.
        for (int step = 1; step <= 10; ++step) bar->OnControlMouseMove(MK_LBUTTON, at(grip + test.towards * step / 10));
        EXPECT_EQ(bar->GetScrollCurrentPos(), test.expected);
        const CRect stopped = bar->GetThumbRect();
        // The thumb is 100 long on a track of 300, so its start can be at most 200; that offset
        // stands for the full range of 3000.
        EXPECT_EQ(test.vertical ? stopped.top : stopped.left, test.expected == 0 ? 0 : 200);
        EXPECT_FALSE(owner.notifications.empty());
        EXPECT_EQ(owner.notifications.back().wParam, static_cast<WPARAM>(test.expected));
        for (const auto& notification : owner.notifications) EXPECT_EQ(notification.code, kScrolled);
        // The release comes from outside the bar, at -100, and must still end the drag and return
        // the thumb to state 0.
        bar->OnControlLButtonUp(0, at(-100));
        EXPECT_EQ(bar->GetThumbState(), 0);
    }
}

TEST(ScrollBar, RowsMoveByTheStepWithoutNotifying) {
    BarOwner owner;
    auto bar = VerticalBar(owner, 300, 3000);
    bar->SetScrollCurrentPos(20);
    // Three rows of the default step 10 would lead from 20 to -10, so the position stops at 0. The
    // result tells whether anything moved: 1 here, and 0 for the same call at the top.
    EXPECT_EQ(bar->ScrollRow(-3), 1);
    EXPECT_EQ(bar->GetScrollCurrentPos(), 0);
    EXPECT_EQ(bar->ScrollRow(-3), 0);
    EXPECT_EQ(bar->ScrollRow(5), 1);
    EXPECT_EQ(bar->GetScrollCurrentPos(), 50);
    bar->SetScrollCurrentPos(2995);
    // 2995 + 10 would pass the end and is cut to 3000. It still counts as a move, while the next
    // call changes nothing and returns 0.
    EXPECT_EQ(bar->ScrollRow(1), 1);
    EXPECT_EQ(bar->GetScrollCurrentPos(), 3000);
    EXPECT_EQ(bar->ScrollRow(1), 0);
    EXPECT_TRUE(owner.notifications.empty());
}

TEST(ScrollBar, PastTheMaximumTheVerticalBarPullsBackTheHorizontalKeeps) {
    BarOwner owner;
    auto vertical = VerticalBar(owner, 300, 3000);
    // 5000 × 200 / 3000 would put the thumb at 333. The vertical bar holds it at 200 and takes the
    // position back to 3000; the horizontal one keeps 5000, and its thumb ends near 433, beyond
    // the 300-pixel track.
    vertical->SetScrollCurrentPos(5000);
    EXPECT_EQ(vertical->GetThumbRect(), CRect(0, 200, 7, 300));
    EXPECT_EQ(vertical->GetScrollCurrentPos(), 3000);
    auto horizontal = HorizontalBar(owner, 300, 3000);
    horizontal->SetScrollCurrentPos(5000);
    EXPECT_EQ(horizontal->GetScrollCurrentPos(), 5000);
    EXPECT_GT(horizontal->GetThumbRect().right, 300);
    EXPECT_TRUE(owner.notifications.empty());
}

TEST(ScrollBar, SizeAndInfoSetThePageAndTheStep) {
    BarOwner owner;
    auto bar = VerticalBar(owner, 300, 3000);
    bar->SetScrollSize(1500, 25);
    EXPECT_EQ(bar->GetScrollPage(), 1500);
    EXPECT_EQ(bar->GetScrollStep(), 25);
    // 1500 × 300 / 3000 = 150 is above the minimum of 100, so here the thumb shows the true
    // proportion.
    EXPECT_EQ(bar->GetThumbRect().Height(), 150);
    // A page set by the owner stays when the range changes.
    bar->SetScrollMaxRange(6000);
    EXPECT_EQ(bar->GetScrollPage(), 1500);
    // Zero means something different for each argument: the page returns to a tenth of the range,
    // 6000 / 10 = 600, while the step stays as it was.
    bar->SetScrollSize(0, 0);
    EXPECT_EQ(bar->GetScrollPage(), 600);
    EXPECT_EQ(bar->GetScrollStep(), 25);
    // The arguments are range, position, page and step. A page of 400 would give 400 × 300 / 2000
    // = 60 pixels, so the minimum of 100 applies and the travel is 200 again.
    bar->SetScrollInfo(2000, 1000, 400, 5);
    EXPECT_EQ(bar->GetScrollPage(), 400);
    EXPECT_EQ(bar->GetScrollStep(), 5);
    EXPECT_EQ(bar->GetThumbRect().top, 1000 * 200 / 2000);
    bar->SetScrollFinalPos();
    EXPECT_EQ(bar->GetScrollCurrentPos(), 2000);
    // The position measured from the end: range - length puts the thumb last.
    bar->SetScrollCurrentPosEx(2000 - 300);
    EXPECT_EQ(bar->GetThumbRect().bottom, 300);
}

TEST(ScrollBar, DegenerateBarsStaySane) {
    struct Case {
        const char* name;
        int length, range, page;
        // True while the page is smaller than the range; with an equal or larger page, or no range
        // at all, there is nowhere to scroll. A page of 0 in this table means the bar's own page
        // is kept.
        bool scrollable;
    };
    for (const Case& test : {Case{"range 0", 300, 0, 0, false}, Case{"page = range", 300, 3000, 3000, false},
                             Case{"page > range", 300, 3000, 5000, false}, Case{"30 px", 30, 3000, 0, true},
                             Case{"50 px", 50, 3000, 0, true}, Case{"1 px", 1, 3000, 0, true}}) {
        SCOPED_TRACE(test.name);
        BarOwner owner;
        auto bar = VerticalBar(owner, test.length, test.range);
        if (test.page) bar->SetScrollSize(test.page, 0);
        bar->SetScrollCurrentPos(test.range / 2);
        EXPECT_EQ(bar->IsScrollable(), test.scrollable ? 1 : 0);
        const CRect thumb = bar->GetThumbRect();
        if (test.range == 0) {
            EXPECT_TRUE(thumb.IsRectEmpty());
        } else {
            // The usual minimum of 100 can't hold on tracks of 1, 30 or 50 pixels. The thumb has
            // to fit the track yet keep at least one pixel, even where that leaves no travel to
            // divide by.
            EXPECT_GE(thumb.Height(), 1);
            EXPECT_LE(thumb.Height(), test.length);
            EXPECT_GE(thumb.top, 0);
            EXPECT_LE(thumb.bottom, test.length);
        }
        // Input works only where there is something to scroll.
        const int along = test.length - 1;
        const int down = bar->OnControlLButtonDown(0, CPoint(3, along));
        // The pointer runs to nearly three times the bar's length, whether or not the press took
        // hold. The position must stay between 0 and the range either way.
        for (int y = 0; y < test.length * 3; y += 7) bar->OnControlMouseMove(MK_LBUTTON, CPoint(3, y));
        bar->OnControlLButtonUp(0, CPoint(3, 0));
        if (!test.scrollable) {
            EXPECT_EQ(down, 0);
            EXPECT_TRUE(owner.notifications.empty());
        }
        EXPECT_GE(bar->GetScrollCurrentPos(), 0);
        EXPECT_LE(bar->GetScrollCurrentPos(), std::max(test.range, 0));
    }
}

namespace {

// A panel standing in for a library container, so the test window can make
// one by class name.
class BarPanel : public Pelk::MPanel {
public:
    // The argument list ends with the visible flag, matching the ConstructorForm::Visible under
    // which the tests register this class.
    BarPanel(Pelk::MObject* parent, UINT id, CRect rect, int visible)
        : MPanel(parent, id, rect, visible) {}
};

} // namespace

TEST(ScrollBar, TheThumbLightsUpUnderThePointer) {
    // The registration comes before the window, so the name is known when Create looks it up, and
    // it is undone only after the window has been destroyed.
    ScopedControlClass<BarPanel, Pelk::ConstructorForm::Visible> panels(L"MTabLayout");
    PaintTestWindow window(200, 320);
    auto* panel = static_cast<BarPanel*>(window.Create(L"MTabLayout", 5, CRect(0, 0, 200, 320)));
    ASSERT_NE(panel, nullptr);
    auto* bar = static_cast<CScrollVertical*>(panel->GetScrollVertical());
    // The window's own scroll image: four 7-pixel frames.
    ASSERT_NE(bar->GetImage(), nullptr);
    EXPECT_EQ(bar->GetImageSize().cx, 7);
    bar->SetScrollMaxRange(3000);
    bar->SetVisible(1);
    const CRect thumb = bar->GetThumbRect();
    // The bar sits at the right edge of the panel: 200 - 7 = 193.
    ASSERT_EQ(thumb.left, 193);
    const CPoint middle = thumb.CenterPoint();
    const COLORREF normal = window.PixelAfterPaint(middle.x, middle.y);
    // Fifty pixels below the thumb there is only track. The pixel is compared again under the
    // pointer to show that the highlight stays on the thumb.
    const COLORREF track = window.PixelAfterPaint(middle.x, thumb.bottom + 50);
    EXPECT_NE(normal, track);
    EXPECT_EQ(bar->OnControlMouseMove(0, middle), 1);
    EXPECT_EQ(bar->GetThumbState(), 1);
    const COLORREF hot = window.PixelAfterPaint(middle.x, middle.y);
    EXPECT_NE(hot, normal);
    EXPECT_EQ(window.PixelAfterPaint(middle.x, thumb.bottom + 50), track);
    // The point (10, 10) is off the bar, and a move there must take the highlight back without a
    // separate leave call.
    bar->OnControlMouseMove(0, CPoint(10, 10));
    EXPECT_EQ(window.PixelAfterPaint(middle.x, middle.y), normal);
}

TEST(ScrollBar, TheHorizontalBarDrawsItsLineAndThumb) {
    ScopedControlClass<BarPanel, Pelk::ConstructorForm::Visible> panels(L"MTabLayout");
    PaintTestWindow window(320, 100);
    // A known grey behind the bar makes the blended colour of the line predictable.
    window.Manager().SetBackColor(RGB(120, 120, 120), RGB(120, 120, 120));
    auto* panel = static_cast<BarPanel*>(window.Create(L"MTabLayout", 5, CRect(0, 0, 320, 100)));
    ASSERT_NE(panel, nullptr);
    auto* bar = static_cast<CScrollHorizontal*>(panel->GetScrollHorizontal());
    bar->SetScrollMaxRange(3000);
    bar->SetVisible(1);
    const CRect rect = bar->GetRect();
    ASSERT_EQ(rect, CRect(0, 93, 320, 100));
    const CRect thumb = bar->GetThumbRect();
    // The line lies across the middle row, away from the thumb: alpha 200
    // of (20, 20, 20) over the grey 120 comes to about 42.
    const COLORREF line = window.PixelAfterPaint(300, rect.top + rect.Height() / 2);
    // (20 × 200 + 120 × 55) / 255 is about 41.6. The tolerance of 12 leaves room for how the line
    // is smoothed but stays far from the plain grey of 120.
    EXPECT_NEAR(GetRValue(line), 42, 12);
    EXPECT_NEAR(GetGValue(line), 42, 12);
    EXPECT_NEAR(GetBValue(line), 42, 12);
    // The bar's top row, 93, shows the plain background: away from the thumb only the thin middle
    // line is drawn, not a filled track.
    EXPECT_EQ(window.PixelAfterPaint(300, rect.top), RGB(120, 120, 120));
    const COLORREF normal = window.PixelAfterPaint(thumb.CenterPoint().x, thumb.CenterPoint().y);
    EXPECT_NE(normal, RGB(120, 120, 120));
    bar->OnControlLButtonDown(0, thumb.CenterPoint());
    EXPECT_EQ(bar->GetThumbState(), 2);
    EXPECT_NE(window.PixelAfterPaint(thumb.CenterPoint().x, thumb.CenterPoint().y), normal);
}
