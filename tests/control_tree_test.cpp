// The control object model without a window: flags, the tree, repaint
// requests, input routing and the text-and-image base's members.
#include <gtest/gtest.h>

#include <vector>

#include "ImportPatch.h"
#include "LabelControl.h"
#include "MControlFont.h"
#include "SolidControl.h"

using Pelk::MControl;

namespace {

// One repaint request as the container received it. The tests count these to tell changes that ask
// for a repaint from those that stay silent.
struct Update {
    CRect rect;
    int flag;
    MControl* control;
};

// A container that records what its children ask of it.
class RecordingParent : public Pelk::MObject {
public:
    // Only records the request and paints nothing, so the tests need no window.
    LRESULT OnControlUpdate(CRect rect, int flag, MControl* control) override {
        updates.push_back({rect, flag, control});
        return 0;
    }
    LRESULT OnBaseMessage(UINT id, UINT code, WPARAM wParam, LPARAM) override {
        messages.push_back({id, code, static_cast<UINT>(wParam)});
        return 0;
    }
    std::vector<Update> updates;
    struct Message { UINT id, code, value; };
    std::vector<Message> messages;
};

// A control that records the input its own handlers get.
class InputControl : public MControl {
public:
    // The control starts visible and enabled. A dblClk of 1 makes a double click arrive as an
    // event of its own instead of as a press.
    InputControl(Pelk::MObject* parent, UINT id, CRect rect, int dblClk = 0)
        : MControl(parent, id, rect, 1, 1, 1) { m_doubleClick = dblClk; }
    void DrawControl(HDC&, CRect) override {}
    // Like the other input handlers here it answers 1, for taken. A test that gets 0 back from a
    // routing call therefore knows that no handler took the input.
    int OnControlLButtonDown(UINT, CPoint point) override { downs.push_back(point); return 1; }
    int OnControlLButtonDblClk(UINT, CPoint) override { ++doubleClicks; return 1; }
    int OnControlMouseMove(UINT, CPoint point) override { moves.push_back(point); return 1; }
    int OnControlKeyDown(UINT vk, UINT, UINT) override { keys.push_back(vk); return 1; }
    // Changes the point in place, as a container with scrolled content would: with a shift of 100,
    // (20, 20) becomes (120, 20). The default of 0 leaves points alone.
    int OnMousePointChange(CPoint& point) override { point.Offset(shift, 0); return 0; }
    // Children are added the way a container's factory adds them.
    template <class T> T* Add(T* child) { AdoptChild(child); return child; }
    template <class T> T* AddArea(T* area) { AdoptArea(area); return area; }
    // Sets the flag directly, so the key test needs neither a click nor a window to give a child
    // the focus.
    void SetFocusedFlag(int focused) { m_focused = focused; }
    int shift = 0;
    std::vector<CPoint> downs, moves;
    std::vector<UINT> keys;
    int doubleClicks = 0;
};

} // namespace

TEST(ControlTree, ClassNamesCompareExactly) {
    RecordingParent window;
    InputControl control(&window, 1, CRect(0, 0, 10, 10));
    // InputControl sets no class name of its own, so the one found here comes from MControl.
    EXPECT_EQ(1, control.IsClass(L"ZdControl"));
    EXPECT_EQ(0, control.IsClass(L"zdcontrol"));
    EXPECT_EQ(0, window.IsClass(L""));   // no class name: of no class
    EXPECT_EQ(0, window.IsClass(nullptr));
}

TEST(ControlTree, NotificationsReachTheParentWithTheControlsId) {
    RecordingParent parent;
    InputControl control(&parent, 7, CRect(0, 0, 10, 10));
    EXPECT_EQ(0, control.SendMessageW(2, 11, 22));
    control.SendMessageW(26, 0, 0);
    ASSERT_EQ(2u, parent.messages.size());
    EXPECT_EQ(7u, parent.messages[0].id);
    EXPECT_EQ(2u, parent.messages[0].code);
    EXPECT_EQ(11u, parent.messages[0].value);
    EXPECT_EQ(26u, parent.messages[1].code);
    control.SetParent(nullptr);
    EXPECT_EQ(0, control.SendMessageW(2, 0, 0)); // nobody to tell
    EXPECT_EQ(2u, parent.messages.size());
}

TEST(ControlTree, VisibilityRectAndEnableAskForRepaintsOnlyOnChange) {
    RecordingParent parent;
    InputControl control(&parent, 7, CRect(10, 10, 50, 30));
    // The control was built visible, so this changes nothing and must not ask for a repaint.
    control.SetVisible(1);
    EXPECT_TRUE(parent.updates.empty());
    control.SetVisible(0);
    ASSERT_EQ(1u, parent.updates.size());
    // Hiding asks for the control's own rectangle, so that what lies beneath it gets painted.
    EXPECT_EQ(CRect(10, 10, 50, 30), parent.updates[0].rect);
    EXPECT_EQ(1, parent.updates[0].flag);
    EXPECT_EQ(&control, parent.updates[0].control);

    control.SetRect(CRect(0, 0, 5, 5)); // hidden: no request
    EXPECT_EQ(1u, parent.updates.size());
    control.SetVisible(1, 0);           // shown without a repaint
    EXPECT_EQ(1u, parent.updates.size());
    control.SetRect(CRect(100, 100, 120, 110));
    ASSERT_EQ(2u, parent.updates.size());
    // The old rectangle in this union is (0, 0, 5, 5), set while the control was hidden, and not
    // the first one, (10, 10, 50, 30). A silent SetRect still takes effect.
    EXPECT_EQ(CRect(0, 0, 120, 110), parent.updates[1].rect); // old joined with new

    control.UpdateControl(1, 0);
    control.SetVisible(0, 0);
    control.UpdateControl(1, 0);        // hidden, not forced
    control.UpdateControl(0, 1);        // forced
    // Two requests were there before, and of the three UpdateControl calls the first and the last
    // get through, which makes four. The first argument is the flag handed on; the second forces
    // the request for a hidden control.
    ASSERT_EQ(4u, parent.updates.size());
    EXPECT_EQ(0, parent.updates[3].flag);

    control.SetEnabled(0);              // hidden: changed, no request
    EXPECT_EQ(0, control.IsEnabled());
    EXPECT_EQ(4u, parent.updates.size());
    control.SetVisible(1, 0);
    // The control is visible again, so only the unchanged value can be the reason that no request
    // comes.
    control.SetEnabled(0);              // unchanged
    EXPECT_EQ(4u, parent.updates.size());
    control.SetEnabled(1);
    ASSERT_EQ(5u, parent.updates.size());
    EXPECT_EQ(control.GetRect(), parent.updates[4].rect);
    EXPECT_EQ(1, parent.updates[4].flag);
}

TEST(ControlTree, GetControlFindsGrandchildBeforeAreaAndRemoveTakesOnlyDirectChildren) {
    RecordingParent parent;
    auto* root = new InputControl(&parent, 1, CRect(0, 0, 100, 100));
    auto* child = root->Add(new InputControl(root, 2, CRect(0, 0, 50, 50)));
    auto* grandchild = child->Add(new InputControl(child, 9, CRect(0, 0, 10, 10)));
    // Id 9 is used twice on purpose, by this area and by the grandchild, so that the lookup below
    // shows which one is searched first.
    auto* area = root->AddArea(new InputControl(root, 9, CRect(0, 0, 100, 100)));
    auto* areaOnly = root->AddArea(new InputControl(root, 8, CRect(0, 0, 100, 100)));
    EXPECT_EQ(grandchild, root->GetControl(9)); // the children's subtrees before the areas
    EXPECT_EQ(areaOnly, root->GetControl(8));
    EXPECT_EQ(0, root->RemoveControl(area));   // an area is no child: kept
    EXPECT_EQ(area, root->GetAreas()->front());
    EXPECT_EQ(nullptr, root->GetControl(42));

    // A count taken beforehand is compared instead of 0, as SolidControl objects made elsewhere
    // could still be alive.
    const long before = SolidControl::Alive();
    auto* solid = root->Add(new SolidControl(root, 5, CRect(0, 0, 5, 5), 1, 1));
    EXPECT_EQ(0, root->RemoveControl(grandchild)); // not a direct child: kept
    EXPECT_EQ(grandchild, root->GetControl(9));
    root->RemoveControl(solid);
    // RemoveControl deletes the child as well as unlinking it, so solid must not be used from here
    // on.
    EXPECT_EQ(before, SolidControl::Alive());
    EXPECT_EQ(nullptr, root->GetControl(5));
    // Being built with a parent does not hand a control over to that parent, so the test deletes
    // root itself.
    delete root;
}

TEST(ControlTree, HiddenOrUnresponsiveControlTakesNoInput) {
    RecordingParent parent;
    InputControl control(&parent, 1, CRect(0, 0, 20, 20));
    control.SetVisible(0);
    // The point lies inside the control's rectangle, so only the visible flag can be what turns
    // the input away.
    EXPECT_EQ(0, control.OnLButtonDown(0, CPoint(5, 5)));
    EXPECT_EQ(0, control.OnMouseMove(0, CPoint(5, 5)));
    EXPECT_EQ(0, control.OnKeyDown('A', 1, 0));
    // Shown again first, so that the refusals below are due to the response flag alone.
    control.SetVisible(1);
    control.SetRresponse(0);
    EXPECT_EQ(0, control.OnLButtonDown(0, CPoint(5, 5)));
    EXPECT_EQ(0, control.OnScroll(1, 1, CPoint(5, 5)));
    EXPECT_TRUE(control.downs.empty());
}

TEST(ControlTree, DoubleClickCountsAsPressWithoutTheFlag) {
    RecordingParent parent;
    InputControl plain(&parent, 1, CRect(0, 0, 20, 20));
    // Windows reports the second press of a fast pair as a double click where the window class
    // asks for them. Routing it to the press handler keeps a plain control from losing every
    // second click.
    EXPECT_EQ(1, plain.OnLButtonDblClk(0, CPoint(5, 5)));
    EXPECT_EQ(1u, plain.downs.size());
    EXPECT_EQ(0, plain.doubleClicks);
    InputControl withFlag(&parent, 2, CRect(0, 0, 20, 20), 1);
    withFlag.OnLButtonDblClk(0, CPoint(5, 5));
    EXPECT_EQ(1, withFlag.doubleClicks);
}

TEST(ControlTree, PressedControlKeepsMovesWithItsCapturedChild) {
    RecordingParent parent;
    InputControl root(&parent, 10, CRect(0, 0, 100, 100));
    auto* child = root.Add(new InputControl(&root, 11, CRect(10, 10, 30, 30)));
    // This move comes before the press because it makes the child under the point the captured
    // one, which the held button then keeps.
    root.OnMouseMove(0, CPoint(15, 15));
    EXPECT_EQ(child, root.GetCapturedChild());
    root.OnLButtonDown(MK_LBUTTON, CPoint(15, 15));
    ASSERT_EQ(1u, child->downs.size());
    root.OnMouseMove(MK_LBUTTON, CPoint(80, 80)); // outside the child, button held
    EXPECT_EQ(CPoint(80, 80), child->moves.back());
    // Root must not take the dragged move as its own: either it recorded no move at all or its
    // last one was another point.
    EXPECT_TRUE(root.moves.empty() || root.moves.back() != CPoint(80, 80));
    root.OnLButtonUp(0, CPoint(80, 80));
    // The capture is not checked right after the release. It is this next move, at a point outside
    // the child, that has to clear it.
    root.OnMouseMove(0, CPoint(90, 90));          // released: the move leaves the child
    EXPECT_EQ(nullptr, root.GetCapturedChild());
}

TEST(ControlTree, ScrollBarsGetTheRawPointOthersTheConverted) {
    RecordingParent parent;
    InputControl root(&parent, 10, CRect(0, 0, 200, 100));
    root.shift = 100; // content scrolled by 100 pixels
    // Both children have the same class and rectangle and differ only in their ids, 1 and 5. So it
    // is the id that makes a child count as a scroll bar and get the point without the shift.
    auto* bar = root.Add(new InputControl(&root, 1, CRect(0, 0, 200, 100)));
    auto* content = root.Add(new InputControl(&root, 5, CRect(0, 0, 200, 100)));
    root.OnMouseMove(0, CPoint(20, 20));
    // Both children cover the point and both must have received the move: the first one does not
    // keep it from the second.
    ASSERT_FALSE(bar->moves.empty());
    ASSERT_FALSE(content->moves.empty());
    EXPECT_EQ(CPoint(20, 20), bar->moves.back());
    EXPECT_EQ(CPoint(120, 20), content->moves.back());
}

TEST(ControlTree, FocusedChildOwnsTheKey) {
    RecordingParent parent;
    InputControl root(&parent, 10, CRect(0, 0, 100, 100));
    auto* first = root.Add(new InputControl(&root, 11, CRect(0, 0, 10, 10)));
    auto* focused = root.Add(new InputControl(&root, 12, CRect(20, 0, 30, 10)));
    focused->SetFocusedFlag(1);
    // The focused child was added second, so the key is routed by the flag and not by the order of
    // the children.
    EXPECT_EQ(1, root.OnKeyDown('K', 1, 0));
    EXPECT_EQ(std::vector<UINT>{'K'}, focused->keys);
    EXPECT_TRUE(first->keys.empty());
    EXPECT_TRUE(root.keys.empty());
    focused->SetVisible(0);
    // The key does not fall back to the other child or to root's own handler.
    EXPECT_EQ(0, root.OnKeyDown('L', 1, 0)); // hidden focused child: nobody
}

TEST(ControlTree, CursorKeywordsAreCaseSensitive) {
    RecordingParent parent;
    InputControl control(&parent, 1, CRect(0, 0, 10, 10));
    EXPECT_EQ(0, control.SetCursorEx(L"Hand"));
    // An unknown keyword leaves the cursor as it was: null here, and still the hand after the
    // nonsense word below.
    EXPECT_EQ(nullptr, control.GetCursor());
    control.SetCursorEx(L"hand");
    // With a null instance LoadCursorW gives the shared system cursor, so equal handles mean the
    // same cursor and nothing has to be destroyed.
    EXPECT_EQ(LoadCursorW(nullptr, IDC_HAND), control.GetCursor());
    control.SetCursorEx(L"nonsense");
    EXPECT_EQ(LoadCursorW(nullptr, IDC_HAND), control.GetCursor());
}

TEST(ControlTree, PositionItemPlacesValuesBetweenEdges) {
    // The using line for PositionItem2Value makes the function callable from the test.
    struct Placer : InputControl {
        using InputControl::InputControl;
        using MControl::PositionItem2Value;
    };
    RecordingParent parent;
    Placer placer(&parent, 1, CRect());
    // The edges are 10 and 110. Mode 2 is a percentage of the length: 50 gives 60, and 150 stops
    // at the far edge. Mode 0 is a distance in pixels whose fraction is dropped first: 7.9 counts
    // as 7, giving 17, or 110 - 7 = 103 from the far edge. Mode 1 counts from the middle, 60, to
    // 65 or back to 55. An unknown mode gives 0.
    const struct { int mode, fromFar; float value; int expected; } cases[] = {
        {2, 0, 50.0f, 60}, {2, 0, 150.0f, 110}, {0, 0, 7.9f, 17}, {0, 1, 7.9f, 103},
        {1, 0, 5.0f, 65},  {1, 1, 5.0f, 55},    {3, 0, 1.0f, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, placer.PositionItem2Value({c.mode, c.fromFar, c.value}, 10, 110))
            << "mode " << c.mode << " value " << c.value;
    }
}

TEST(ControlTree, MemoryImageIsKeptForTheSameSize) {
    RecordingParent parent;
    InputControl control(&parent, 1, CRect(0, 0, 30, 20));
    HDC screen = GetDC(nullptr);
    control.UpdateMemDC(screen, 30, 20);
    HDC first = control.GetMemDC();
    ASSERT_NE(nullptr, first);
    // Clears the update flag, so that the 1 read below must come from the second UpdateMemDC,
    // which sets it even when it keeps the image.
    control.SetUpdate(0, 0);
    control.UpdateMemDC(screen, 30, 20);
    EXPECT_EQ(first, control.GetMemDC());
    EXPECT_EQ(1, control.GetUpdate());
    // The screen DC only served as a model for the memory image and has to be given back to the
    // system by whoever got it.
    ReleaseDC(nullptr, screen);
}

TEST(ControlFont, DefaultsAndRepaintRules) {
    RecordingParent parent;
    // A null title is allowed and reads back as an empty one.
    LabelControl label(&parent, 3, CRect(0, 0, 100, 20), nullptr, 1);
    Pelk::MControlFont& font = label;
    EXPECT_TRUE(font.GetTitle().IsEmpty());
    EXPECT_EQ(14, font.GetFontWidth());
    EXPECT_EQ(L"SourceHanSansCN-Regular", font.GetTextFont());
    EXPECT_EQ(4, font.GetImageCount());
    // Both start at 9, a value the defaults do not use, so the test sees that GetAlignment writes
    // both.
    UINT horizontal = 9, vertical = 9;
    font.GetAlignment(horizontal, vertical);
    EXPECT_EQ(0u, horizontal);
    EXPECT_EQ(4u, vertical);

    font.SetAlignment(1);
    font.SetAlignment(1);
    // The second SetAlignment repeats the value already set, so only the first one asks for a
    // repaint.
    EXPECT_EQ(1u, parent.updates.size());
    EXPECT_EQ(0, font.SetImage(L"anything.png", 4)); // no paint manager yet
    EXPECT_EQ(1u, parent.updates.size());

    // Hidden without a request of its own, so the count stays at 1. The title is still stored
    // while hidden; only the repaint is left out.
    font.SetVisible(0, 0);
    font.SetTitle(L"hidden");
    EXPECT_EQ(L"hidden", font.GetTitle());
    EXPECT_EQ(1u, parent.updates.size());
}

TEST(ControlFont, GdiFontIsCachedUntilTheTitleChanges) {
    RecordingParent parent;
    LabelControl label(&parent, 3, CRect(0, 0, 100, 20), L"a", 1);
    HFONT first = label.GetGDIFont();
    ASSERT_NE(nullptr, first);
    // A new width is stored but does not drop the cached font. The same handle comes back until
    // SetTitle is called below, and the next font then has both the new width and the bold style.
    label.SetFontWidth(20);
    EXPECT_EQ(first, label.GetGDIFont());
    label.SetFontStyle(Gdiplus::FontStyleBold);
    label.SetTitle(L"b");
    HFONT second = label.GetGDIFont();
    ASSERT_NE(nullptr, second);
    LOGFONTW logfont{};
    GetObjectW(second, sizeof(logfont), &logfont);
    // A negative lfHeight asks GDI for a character height, without the internal leading, so the
    // width of 20 appears as -20.
    EXPECT_EQ(-20, logfont.lfHeight);
    EXPECT_EQ(FW_BOLD, logfont.lfWeight);
    EXPECT_EQ(nullptr, label.GetFontFamily(L"Any")); // no paint manager
}

namespace {

// Makes GDI+'s allocator in the library answer null, as it does without memory.
void* WINAPI NoGdiplusMemory(size_t) { return nullptr; }

} // namespace

TEST(ControlFont, TextBrushThatCannotBeMadeLeavesNoBrush) {
    RecordingParent parent;
    LabelControl label(&parent, 3, CRect(0, 0, 100, 20), L"a", 1);
    ASSERT_NE(nullptr, label.GetTextBrush());
    {
        // GDI+ classes get their memory from GdipAlloc, so a null answer makes creating a brush
        // fail. The import is replaced in Pelk.dll only and only for this block, which leaves the
        // test's own GDI+ calls working.
        ImportPatch allocator(L"Pelk.dll", "gdiplus.dll", "GdipAlloc", reinterpret_cast<void*>(&NoGdiplusMemory));
        // Were the patch not in place, brushes would be made as usual and the checks below would
        // test nothing.
        ASSERT_TRUE(allocator.IsActive());
        label.SetTextColor(Gdiplus::Color(0xFF102030));
        // The old brush must be gone too, or text would go on being drawn in the previous colour.
        // The new colour itself is kept although its brush could not be made.
        EXPECT_EQ(nullptr, label.GetTextBrush());
        EXPECT_EQ(0xFF102030u, label.GetTextColor().GetValue());
        // The constructor makes a brush as well, so it has to cope with the same failure.
        LabelControl starved(&parent, 4, CRect(0, 0, 10, 10), L"b", 1);
        EXPECT_EQ(nullptr, starved.GetTextBrush());
    }
    // Memory is back after the block, and setting a colour makes a brush again: one failure does
    // not leave the label without a brush for good.
    label.SetTextColor(Gdiplus::Color(0xFF405060));
    ASSERT_NE(nullptr, label.GetTextBrush());
    Gdiplus::Color colour;
    label.GetTextBrush()->GetColor(&colour);
    EXPECT_EQ(0xFF405060u, colour.GetValue());
}
