// The panel: its factory, its two bars, its rectangle and virtual size, the
// wheel, drawing while scrolled, enabling, and repaint requests of children.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <vector>

#include "CScrollHorizontal.h"
#include "CScrollVertical.h"
#include "MPanel.h"
#include "PaintTestWindow.h"
#include "ScopedControlClass.h"
#include "SolidControl.h"

using Pelk::ConstructorForm;
using Pelk::MControl;
using Pelk::MPanel;
using Pelk::MScroll;

namespace {

// A pixel as the test window reads it back: 0x00RRGGBB.
constexpr DWORD Rgb(BYTE red, BYTE green, BYTE blue) {
    // Red goes into the high byte, the reverse of the RGB macro: Rgb(20, 200, 40) is 0x14C828,
    // while RGB(20, 200, 40) is 0x28C814. The two must not be mixed in a comparison.
    return (static_cast<DWORD>(red) << 16) | (static_cast<DWORD>(green) << 8) | blue;
}

// A panel standing in for a library container ("MTabLayout").
class TestPanel : public MPanel {
public:
    TestPanel(Pelk::MObject* parent, UINT id, CRect rect, int visible)
        : MPanel(parent, id, rect, visible) {}
};

// A control that counts its initialisations and deletions.
class CountedControl : public MControl {
public:
    CountedControl(Pelk::MObject* parent, UINT id, CRect rect, int visible, int enabled)
        : MControl(parent, id, rect, visible, enabled, 1) {
        // The count is shared by all instances, so a test can tell whether a control was destroyed
        // without touching a pointer that may be dangling.
        ++alive;
    }
    ~CountedControl() override { --alive; }
    void InitControl(Pelk::PaintManager* manager) override {
        // Counted rather than flagged, so that a second initialisation would show too.
        ++initialised;
        initManager = manager;
    }
    void DrawControl(HDC&, CRect) override {}

    inline static int alive = 0;
    int initialised = 0;
    Pelk::PaintManager* initManager = nullptr;
};

// Takes a panel's notifications and repaint requests.
class Sink : public Pelk::MObject {
public:
    struct Note {
        UINT id, code;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Note> notes;
    LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override {
        notes.push_back({id, code, wParam, lParam});
        // An arbitrary answer that a caller can recognise: if SendMessageW returns 77, the result
        // came back from here through the panels in between.
        return 77;
    }
};

// Ties three control names to the test classes for the length of one test. The panel is registered
// with the Visible form because its constructor takes no enabled argument.
class PanelTest : public testing::Test {
protected:
    ScopedControlClass<TestPanel, ConstructorForm::Visible> panels{L"MTabLayout"};
    ScopedControlClass<CountedControl, ConstructorForm::VisibleEnabled> counted{L"MPicture"};
    ScopedControlClass<SolidControl, ConstructorForm::VisibleEnabled> solids{L"MSlider"};
};

} // namespace

// Names must match exactly: another case, a trailing space, an empty or null name, or the name of
// a class that is not offered all give null and leave both lists as they were.
TEST_F(PanelTest, UnknownNamesMakeNothing) {
    Sink sink;
    TestPanel panel(&sink, 3, CRect(0, 0, 100, 100), 1);
    // The list is not empty at the start, since it already holds the two bars; hence the
    // comparison with a count taken beforehand.
    const auto before = panel.GetControls()->size();
    // The cast gives the null entry the same type as the strings; a bare nullptr would stop the
    // list's element type from being deduced.
    for (const wchar_t* name : {L"", static_cast<const wchar_t*>(nullptr), L"carea", L"mpicture",
                                L"MPicture ", L"MPanel", L"CScrollVertical", L"BatteryCtrl"}) {
        EXPECT_EQ(panel.CreateControl(name, 9, CRect(0, 0, 10, 10), L"", 1, 1), nullptr);
        EXPECT_EQ(panel.CreateArea(name, 9, CRect(0, 0, 10, 10), L"", 1, 1), nullptr);
    }
    EXPECT_EQ(panel.GetControls()->size(), before);
    EXPECT_TRUE(panel.GetAreas()->empty());
    EXPECT_EQ(CountedControl::alive, 0);
}

// The panel's parent is a plain sink and not a window, so there is no manager to hand on. Creating
// still works, but InitControl is not called.
TEST_F(PanelTest, WithoutAManagerControlsAreListedButNotInitialised) {
    Sink sink;
    TestPanel panel(&sink, 3, CRect(0, 0, 100, 100), 1);
    auto* child = static_cast<CountedControl*>(panel.CreateControl(L"MPicture", 9, CRect(0, 0, 10, 10), L"", 1, 1));
    auto* area = static_cast<CountedControl*>(panel.CreateArea(L"MPicture", 10, CRect(0, 0, 10, 10), L"", 1, 1));
    ASSERT_NE(child, nullptr);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(panel.GetControls()->back(), child);
    EXPECT_EQ(panel.GetAreas()->back(), area);
    EXPECT_EQ(child->GetManager(), nullptr);
    EXPECT_EQ(child->initialised, 0);
    EXPECT_EQ(panel.IsInitialised(), 0);
    // The lookup by id covers the areas as well as the controls, and an unknown id gives null.
    EXPECT_EQ(panel.GetControl(10), area);
    EXPECT_EQ(panel.GetControl(55), nullptr);
}

// Creating a panel in a window initialises it, and its bars have the manager by then. A child made
// afterwards is initialised at once, exactly once, with that same manager.
TEST_F(PanelTest, InsideAWindowControlsGetTheManagerFirst) {
    PaintTestWindow window(200, 200);
    auto* panel = static_cast<TestPanel*>(window.Create(L"MTabLayout", 3, CRect(0, 0, 200, 200)));
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->IsInitialised(), 1);
    EXPECT_EQ(panel->GetScrollVertical()->GetManager(), &window.Manager());
    auto* child = static_cast<CountedControl*>(panel->CreateControl(L"MPicture", 9, CRect(0, 0, 10, 10), L"", 1, 1));
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->initialised, 1);
    EXPECT_EQ(child->initManager, &window.Manager());
    EXPECT_EQ(child->GetParantObject(), panel);
}

TEST_F(PanelTest, KindTwoBelongsToTheCaller) {
    Sink sink;
    MControl* loose = nullptr;
    {
        TestPanel panel(&sink, 3, CRect(0, 0, 100, 100), 1);
        // With a leading 2 the control goes into neither list and keeps the parent given here. The
        // panel cannot find it and does not delete it, so the count is still 1 after the panel is
        // gone.
        loose = panel.CreateControl(2, &sink, L"MPicture", 9, CRect(0, 0, 10, 10), L"", 1, 1);
        ASSERT_NE(loose, nullptr);
        EXPECT_EQ(panel.GetControl(9), nullptr);
        EXPECT_EQ(panel.GetControls()->size(), 2u);
        EXPECT_TRUE(panel.GetAreas()->empty());
    }
    EXPECT_EQ(CountedControl::alive, 1);
    EXPECT_EQ(loose->GetParantObject(), &sink);
    delete loose;
    EXPECT_EQ(CountedControl::alive, 0);
}

// Both bars are 7 pixels thick and run the full length of their edge: the vertical one starts at
// 110 - 7 = 103, the horizontal one at 220 - 7 = 213. They overlap in the corner.
TEST_F(PanelTest, ANewPanelHidesBothBarsOnItsEdges) {
    Sink sink;
    TestPanel panel(&sink, 3, CRect(10, 20, 110, 220), 1);
    auto* vertical = static_cast<MScroll*>(panel.GetScrollVertical());
    auto* horizontal = static_cast<MScroll*>(panel.GetScrollHorizontal());
    EXPECT_EQ(vertical->GetControlID(), 1u);
    EXPECT_EQ(horizontal->GetControlID(), 2u);
    EXPECT_EQ(vertical->IsVisible(), 0);
    EXPECT_EQ(horizontal->IsVisible(), 0);
    EXPECT_EQ(vertical->GetRect(), CRect(103, 20, 110, 220));
    EXPECT_EQ(horizontal->GetRect(), CRect(10, 213, 110, 220));
    EXPECT_EQ(vertical->GetScrollMaxRange(), 0);
    EXPECT_EQ(panel.GetControls()->size(), 2u);
}

// The move goes by id and not by object, so a child that happens to have id 1 or 2 is reshaped
// like a bar; 300 - 7 = 293 and 200 - 7 = 193 are its new edges. The child with id 3 keeps its
// rectangle.
TEST_F(PanelTest, SetControlRectForgetsTheVirtualSizeAndMovesIdsOneAndTwo) {
    Sink sink;
    TestPanel panel(&sink, 3, CRect(0, 0, 100, 100), 1);
    MControl* first = panel.CreateControl(L"MPicture", 1, CRect(5, 5, 20, 20), L"", 1, 1);
    MControl* second = panel.CreateControl(L"MPicture", 2, CRect(5, 5, 20, 20), L"", 1, 1);
    MControl* other = panel.CreateControl(L"MPicture", 3, CRect(5, 5, 20, 20), L"", 1, 1);
    panel.SetVirtualHeight(500);
    panel.SetVirtualWidth(700);
    panel.SetControlRect(CRect(0, 0, 300, 200));
    // Setting a rectangle drops both virtual sizes, so a caller who wants to scroll has to set
    // them again afterwards.
    EXPECT_EQ(panel.GetVirtualHeight(), 0);
    EXPECT_EQ(panel.GetVirtualWidth(), 0);
    EXPECT_EQ(first->GetRect(), CRect(293, 0, 300, 200));
    EXPECT_EQ(second->GetRect(), CRect(0, 193, 300, 200));
    EXPECT_EQ(other->GetRect(), CRect(5, 5, 20, 20));
    EXPECT_EQ(panel.GetScrollVertical()->IsVisible(), 0);
    EXPECT_EQ(panel.GetScrollHorizontal()->IsVisible(), 0);
}

// Two nested panels lie between the leaf and the sink. Each note must arrive with the sender's own
// id, code and parameters, and the answer must travel back.
TEST_F(PanelTest, NotificationsPassUnchanged) {
    Sink sink;
    TestPanel outer(&sink, 3, CRect(0, 0, 100, 100), 1);
    auto* inner = static_cast<TestPanel*>(outer.CreateControl(L"MTabLayout", 4, CRect(0, 0, 50, 50), L"", 1, 1));
    ASSERT_NE(inner, nullptr);
    MControl* leaf = inner->CreateControl(L"MPicture", 42, CRect(0, 0, 10, 10), L"", 1, 1);
    EXPECT_EQ(leaf->SendMessageW(5, 6, 7), 77);
    // The bars' notifications travel the same way.
    static_cast<MScroll*>(inner->GetScrollVertical())->SendMessageW(8, 30, 0);
    ASSERT_EQ(sink.notes.size(), 2u);
    EXPECT_EQ(sink.notes[0].id, 42u);
    EXPECT_EQ(sink.notes[0].code, 5u);
    EXPECT_EQ(sink.notes[0].wParam, 6u);
    EXPECT_EQ(sink.notes[0].lParam, 7);
    // This is the id of the inner panel's vertical bar. The outer panel's bar has the same id, so
    // the receiver cannot tell from the note which panel was scrolled.
    EXPECT_EQ(sink.notes[1].id, 1u);
    EXPECT_EQ(sink.notes[1].code, 8u);
}

// SetEnabled goes through the list of controls, which includes the bars, and leaves the list of
// areas alone.
TEST_F(PanelTest, EnablingReachesEveryChildButNoArea) {
    PaintTestWindow window(200, 200);
    auto* panel = static_cast<TestPanel*>(window.Create(L"MTabLayout", 3, CRect(0, 0, 200, 200)));
    MControl* child = panel->CreateControl(L"MPicture", 9, CRect(0, 0, 10, 10), L"", 1, 1);
    MControl* area = panel->CreateArea(L"MPicture", 10, CRect(0, 0, 10, 10), L"", 1, 1);
    panel->SetEnabled(0);
    EXPECT_EQ(panel->IsEnabled(), 0);
    EXPECT_EQ(child->IsEnabled(), 0);
    EXPECT_EQ(panel->GetScrollVertical()->IsEnabled(), 0);
    EXPECT_EQ(area->IsEnabled(), 1);
    panel->SetEnabled(1);
    EXPECT_EQ(child->IsEnabled(), 1);
}

// Follows one panel through three stages: content that fits, a virtual height above its own 200
// pixels, and back to none. In the middle stage the child is left out of the painting and the
// panel answers the wheel itself.
TEST_F(PanelTest, ContentTallerThanThePanelDrawsNoChildAndTakesTheWheel) {
    SolidControl::NextColour = RGB(20, 200, 40);
    PaintTestWindow window(200, 200);
    window.Manager().SetBackColor(RGB(0, 0, 90), RGB(0, 0, 90));
    auto* panel = static_cast<TestPanel*>(window.Create(L"MTabLayout", 3, CRect(0, 0, 200, 200)));
    auto* child = static_cast<SolidControl*>(panel->CreateControl(L"MSlider", 9, CRect(20, 20, 80, 80), L"", 1, 1));
    ASSERT_NE(child, nullptr);
    InvalidateRect(window.Handle(), nullptr, FALSE);
    EXPECT_EQ(window.PixelAfterPaint(50, 50), Rgb(20, 200, 40));
    // The count is kept so that the next paint can prove that the child was skipped and not merely
    // painted over.
    const int redraws = child->Redraws();

    panel->SetVirtualHeight(1000);
    InvalidateRect(window.Handle(), nullptr, FALSE);
    EXPECT_EQ(window.PixelAfterPaint(50, 50), Rgb(0, 0, 90));
    EXPECT_EQ(child->Redraws(), redraws);
    // The wheel is the panel's now; the bar's range is still the 0 of the
    // last SetControlRect, so nothing moves.
    EXPECT_EQ(panel->OnScroll(1, 1, CPoint(50, 50)), 1);
    EXPECT_EQ(static_cast<MScroll*>(panel->GetScrollVertical())->GetScrollCurrentPos(), 0);
    EXPECT_EQ(panel->VerticalOffset(), 0);
    CPoint point(50, 50);
    // The answer 1 says that the panel is scrolling; the point stays the same because the offset
    // is still 0.
    EXPECT_EQ(panel->OnMousePointChange(point), 1);
    EXPECT_EQ(point, CPoint(50, 50));

    // With a range the wheel moves the content by the bar's step.
    auto* bar = static_cast<MScroll*>(panel->GetScrollVertical());
    bar->SetScrollMaxRange(800);
    EXPECT_EQ(panel->OnScroll(1, 1, CPoint(50, 50)), 1);
    EXPECT_EQ(bar->GetScrollCurrentPos(), 10);
    // The offset is the hidden height times the bar's position over its range: (1000 - 200) * 10 /
    // 800 = 10 pixels.
    EXPECT_EQ(panel->VerticalOffset(), (1000 - 200) * 10 / 800);
    EXPECT_EQ(panel->OnScroll(1, 0, CPoint(50, 50)), 1);
    // The first step back takes the position from 10 to 0; this second one must stop there and not
    // go negative.
    EXPECT_EQ(panel->OnScroll(1, 0, CPoint(50, 50)), 1);
    EXPECT_EQ(bar->GetScrollCurrentPos(), 0);

    // Without scrolling the wheel goes on to the children.
    panel->SetVirtualHeight(0);
    EXPECT_EQ(panel->OnScroll(1, 1, CPoint(50, 50)), 0);
    InvalidateRect(window.Handle(), nullptr, FALSE);
    EXPECT_EQ(window.PixelAfterPaint(50, 50), Rgb(20, 200, 40));
}

// Below covers 20 to 80 and above covers 60 to 120, so they share the square from 60 to 80, while
// apart touches neither. Above was created later and lies on top, so it has to be redrawn whenever
// below is.
TEST_F(PanelTest, AChildsRepaintMarksTheLaterSiblingsItMeets) {
    PaintTestWindow window(200, 200);
    auto* panel = static_cast<TestPanel*>(window.Create(L"MTabLayout", 3, CRect(0, 0, 200, 200)));
    auto* below = static_cast<SolidControl*>(panel->CreateControl(L"MSlider", 9, CRect(20, 20, 80, 80), L"", 1, 1));
    auto* above = static_cast<SolidControl*>(panel->CreateControl(L"MSlider", 10, CRect(60, 60, 120, 120), L"", 1, 1));
    auto* apart = static_cast<SolidControl*>(panel->CreateControl(L"MSlider", 11, CRect(150, 150, 190, 190), L"", 1, 1));
    InvalidateRect(window.Handle(), nullptr, FALSE);
    // Called for the paint alone; the pixel is not used. After it GetUpdate answers 1, which means
    // the control's image is current.
    window.PixelAfterPaint(0, 0);
    ASSERT_EQ(below->GetUpdate(), 1);
    ASSERT_EQ(above->GetUpdate(), 1);
    // With flag 1 the control's image becomes stale, and so does that of the later sibling it
    // meets.
    below->UpdateControl(1, 0);
    EXPECT_EQ(below->GetUpdate(), 0);
    EXPECT_EQ(above->GetUpdate(), 0);
    EXPECT_EQ(apart->GetUpdate(), 1);
    // Only the window area is asked for with flag 0.
    window.PixelAfterPaint(0, 0);
    above->UpdateControl(0, 0);
    EXPECT_EQ(above->GetUpdate(), 1);
    EXPECT_EQ(below->GetUpdate(), 1);
}
