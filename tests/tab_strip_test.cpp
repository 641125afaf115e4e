// The tab strip and its pages on a real dialog: layout rules, selection and
// its notification, tabs chosen by real window messages, the hover and
// selected looks read back, the tooltip, and the slide between pages driven
// by the strip's window timer.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "ClientPixels.h"
#include "MPicture.h"
#include "MTabCtrl.h"
#include "MTabLayout.h"
#include "PaintManager.h"
#include "ProbeDialog.h"
#include "TestSkins.h"
#include "TickDriver.h"

namespace {

using Kind = ProbeDialog::Event::Kind;

// Colours in this file are written 0xRRGGBB, the form the pixel checks take. A COLORREF holds red
// in its low byte instead, so a colour must pass through Colorref before it goes to the dialog.
constexpr DWORD kBack = 0x101418;
// The four frames of the tab icon.
constexpr DWORD kIconNormal = 0xC03030;
constexpr DWORD kIconHover = 0x30C030;
constexpr DWORD kIconSelected = 0x3030C0;
constexpr DWORD kIconSpare = 0xA0A030;

// Swaps the places of red and blue: 0x101418 has red 0x10, green 0x14 and blue 0x18, and comes out
// as the COLORREF 0x181410.
constexpr COLORREF Colorref(DWORD rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Gives each test a fresh dialog and one icon file. The helpers hand out raw pointers to controls
// made on that dialog; no test deletes them, and they must not be used once TearDown has reset the
// dialog.
class TabStripTest : public testing::Test {
protected:
    void SetUp() override {
        dialog = std::make_unique<ProbeDialog>();
        dialog->Manager().SetBackColor(Colorref(kBack), Colorref(kBack));
        // The order of the colours is the order of the frames in the file, which is 128 x 32
        // pixels. The hover test relies on it: a normal tab shows the first frame, a hovered tab
        // the second and the selected tab the third.
        icon = TestSkins::WriteStrip(L"tabicon", 32, 32,
                                     {kIconNormal, kIconHover, kIconSelected, kIconSpare});
        ASSERT_FALSE(icon.empty());
    }
    void TearDown() override {
        // The dialog goes first, so that the skin files are removed only after the window that was
        // drawing with them is gone.
        dialog.reset();
        TestSkins::Remove(icon);
        for (const std::wstring& file : extra) TestSkins::Remove(file);
    }

    Pelk::MTabCtrl* MakeStrip(UINT id, CRect rect, Pelk::TAB_TYPE type) {
        auto* strip = dialog->MakeAs<Pelk::MTabCtrl>(L"MTabCtrl", id, rect);
        // A strip that could not be made is passed on as null, so callers check the result before
        // they use it.
        if (strip) strip->SetTabType(type);
        return strip;
    }

    // The main window's vertical strip: 80 x 80 tabs with their texts.
    Pelk::MTabCtrl* MakeVerticalStrip(UINT id, int tabs, std::vector<Pelk::MControl*>* pages) {
        // The strip is 500 pixels high. Tabs of 80 pixels with one between them fill 81 * n - 1,
        // so six (485) still fit.
        Pelk::MTabCtrl* strip = MakeStrip(id, CRect(20, 20, 100, 520), Pelk::TAB_TYPE_VERTICAL);
        if (!strip) return nullptr;
        strip->SetTabCtrlWidth(80);
        strip->SetTabCtrlHeight(80);
        // Tab n gets the item ID 10 + n and the page ID 200 + n. Tests look items and pages up by
        // these numbers, so the offsets must stay in step with them.
        for (int tab = 0; tab < tabs; ++tab) {
            Pelk::MControl* page = nullptr;
            // With a null list the tabs have no pages. Otherwise the pages are made by the dialog,
            // not by the strip, so deleting a tab hides its page but leaves the control alive.
            if (pages) {
                page = dialog->Make(L"MTabLayout", 200 + tab, CRect(120, 20, 700, 520));
                pages->push_back(page);
            }
            const std::wstring text = L"Tab " + std::to_wstring(tab);
            EXPECT_EQ(1, strip->InsertItem(10 + tab, text.c_str(), icon.c_str(), page, 4, 0));
        }
        // Preferred and minimum size are equal, which fixes the tabs at 80 pixels whatever room
        // the strip has.
        strip->SetItemWidth(80, 80, 1);
        strip->SetItemHeight(80, 80, 1);
        return strip;
    }

    std::unique_ptr<ProbeDialog> dialog;
    std::wstring icon;
    std::vector<std::wstring> extra;
};

// An index without a tab gives a rectangle of -1 on every side, which no laid-out tab here has, so
// a missing tab fails the position checks instead of crashing the test.
RECT TabRect(Pelk::MTabCtrl* strip, int index) {
    Pelk::TabItemInfo* info = strip->GetItemInfo(index);
    return info ? info->tabRect : RECT{-1, -1, -1, -1};
}

// A missing tab measures 0, since both its edges are -1.
int RectWidth(Pelk::MTabCtrl* strip, int index) {
    const RECT rect = TabRect(strip, index);
    return rect.right - rect.left;
}

// --- rules, one case at a time -----------------------------------------------------

TEST_F(TabStripTest, SelectingTheCurrentOrAnOutOfRangeIndexSendsNothing) {
    Pelk::MTabCtrl* strip = MakeVerticalStrip(5, 3, nullptr);
    ASSERT_NE(nullptr, strip);
    // SetSelectItem returns the selection it replaces. The -1 shows that inserting tabs selects
    // none of them.
    EXPECT_EQ(-1, strip->SetSelectItem(1));
    dialog->ClearLog();
    // The current tab, one below the range, the first index past the three tabs, and one far
    // outside. In each case the call answers the unchanged selection, 1.
    for (int index : {1, -1, 3, 100}) {
        EXPECT_EQ(1, strip->SetSelectItem(index)) << index;
        EXPECT_EQ(1, strip->GetSelectItem()) << index;
    }
    EXPECT_TRUE(dialog->Notifications(5).empty());

    EXPECT_EQ(1, strip->SetSelectItem(0)) << "answers the selection before";
    const auto notes = dialog->Notifications(5);
    ASSERT_EQ(1u, notes.size());
    // A selection is reported with code 2, the new index in wParam and 0 in lParam.
    EXPECT_EQ(2u, notes[0].code);
    EXPECT_EQ(0u, notes[0].wParam);
    EXPECT_EQ(0, notes[0].lParam);
}

TEST_F(TabStripTest, VerticalTabsLieOnePixelApartAndHorizontalTabsTouch) {
    Pelk::MTabCtrl* vertical = MakeVerticalStrip(5, 3, nullptr);
    ASSERT_NE(nullptr, vertical);
    for (int index = 0; index < 3; ++index) {
        const RECT rect = TabRect(vertical, index);
        EXPECT_EQ(20, rect.left);
        EXPECT_EQ(100, rect.right);
        // The step is the 80 pixel tab plus the one pixel gap, so the tops are 20, 101 and 182.
        EXPECT_EQ(20 + index * 81, rect.top) << index;
        EXPECT_EQ(rect.top + 80, rect.bottom) << index;
    }
    // An index past the end answers ID 0, so an item whose own ID is 0 can't be told from a
    // missing one this way. Index 2 gives 10 + 2.
    EXPECT_EQ(0, vertical->GetItemID(3));
    EXPECT_EQ(12, vertical->GetItemID(2));
    EXPECT_EQ(nullptr, vertical->GetItemInfo(-1));

    Pelk::MTabCtrl* horizontal = MakeStrip(6, CRect(150, 30, 650, 300), Pelk::TAB_TYPE_HORIZONTAL);
    ASSERT_NE(nullptr, horizontal);
    // Frame count -1 reads the icon as three frames: 128 / 3 pixels wide.
    for (int tab = 0; tab < 3; ++tab) {
        EXPECT_EQ(1, horizontal->InsertItem(tab, L"", icon.c_str(), nullptr, -1, 0));
    }
    // The division drops the remainder: 128 / 3 is 42, and the last two pixels of the file belong
    // to no frame.
    EXPECT_EQ(42, horizontal->GetItemInfo(0)->iconFrameWidth);
    EXPECT_EQ(3, horizontal->GetItemInfo(0)->iconFrames);
    // No tab height was set here and the strip was made 270 pixels high, yet it shrinks to the 32
    // pixels of the icon.
    EXPECT_EQ(32, horizontal->GetCtrlHeight()) << "the strip takes the icon's height";
    for (int index = 0; index < 3; ++index) {
        const RECT rect = TabRect(horizontal, index);
        // Without a gap the step equals the frame width, so the lefts are 150, 192 and 234.
        EXPECT_EQ(150 + index * 42, rect.left) << index;
        EXPECT_EQ(rect.left + 42, rect.right) << index;
        EXPECT_EQ(30, rect.top);
        EXPECT_EQ(62, rect.bottom);
    }
}

TEST_F(TabStripTest, TheWidthRuleSharesTheRoomBetweenMinimumAndPreferred) {
    Pelk::MTabCtrl* strip = MakeStrip(6, CRect(0, 0, 300, 40), Pelk::TAB_TYPE_HORIZONTAL);
    ASSERT_NE(nullptr, strip);
    strip->SetTabCtrlHeight(40);
    for (int tab = 0; tab < 4; ++tab) strip->InsertItem(tab, L"", icon.c_str(), nullptr, 4, 0);
    // The first number is the preferred width and the second the minimum. A tab gets an equal
    // share of the strip, held between the two.
    strip->SetItemWidth(100, 50, 1);
    EXPECT_EQ(75, RectWidth(strip, 0)) << "300 / 4 lies between 50 and 100";
    // The share of 75 is more than the preferred 60, so the tabs stop at 60 and leave 300 - 4 * 60
    // = 60 pixels free.
    strip->SetItemWidth(60, 50, 1);
    EXPECT_EQ(60, RectWidth(strip, 3));
    // The share of 75 is below the minimum of 90, and the minimum wins even though four tabs then
    // need 360 pixels. The last one runs from 270 to 360, past the strip's right edge at 300.
    strip->SetItemWidth(120, 90, 1);
    EXPECT_EQ(90, RectWidth(strip, 1));
    EXPECT_EQ(270, TabRect(strip, 3).left);
}

TEST_F(TabStripTest, HidingKeepsTheSelectionAndDeletingTheLastFallsBackSilently) {
    Pelk::MTabCtrl* strip = MakeVerticalStrip(5, 4, nullptr);
    ASSERT_NE(nullptr, strip);
    strip->SetSelectItem(3);
    dialog->ClearLog();

    strip->SetItemVisible(3, 0);
    EXPECT_EQ(3, strip->GetSelectItem()) << "a hidden selected tab stays selected";
    const RECT hidden = TabRect(strip, 3);
    EXPECT_TRUE(IsRectEmpty(&hidden));
    strip->SetItemVisible(1, 0);
    // Tab 2 moves up into the second place, at 101, where tab 1 was before it was hidden. Its
    // index stays 2.
    EXPECT_EQ(20 + 81, TabRect(strip, 2).top) << "hidden tabs take no room";

    // Tabs 0 and 2 are still shown and tab 1 is hidden, so the selection falls back to 2.
    strip->DeleteItem(3);
    EXPECT_EQ(2, strip->GetSelectItem()) << "the last shown tab";
    // Hiding both remaining shown tabs first leaves nothing to fall back to when the selected one
    // is deleted. Two hidden tabs stay in the list, which is why the count is 2 while the
    // selection is -1.
    strip->SetItemVisible(0, 0);
    strip->SetItemVisible(2, 0);
    strip->DeleteItem(2);
    EXPECT_EQ(-1, strip->GetSelectItem()) << "no tab shown";
    EXPECT_EQ(2, strip->GetItemCount());
    EXPECT_TRUE(dialog->Notifications(5).empty()) << "the fall-back is silent";
    // An index outside the list deletes nothing.
    strip->DeleteItem(7);
    EXPECT_EQ(2, strip->GetItemCount());
}

// Deleting the selected tab takes its page out of sight even where the
// page is not the strip's own, and the tab that takes over shows its page.
TEST_F(TabStripTest, DeletingTheSelectedTabHidesItsPage) {
    std::vector<Pelk::MControl*> pages;
    Pelk::MTabCtrl* strip = MakeVerticalStrip(5, 3, &pages);
    ASSERT_NE(nullptr, strip);
    ASSERT_EQ(3u, pages.size());
    strip->SetSelectItem(2);
    // The dialog handles its waiting messages before the page's visibility is read.
    dialog->Pump();
    ASSERT_EQ(1, pages[2]->IsVisible());
    strip->DeleteItem(2);
    EXPECT_EQ(1, strip->GetSelectItem());
    EXPECT_EQ(0, pages[2]->IsVisible()) << "the page went with its tab";
    EXPECT_EQ(1, pages[1]->IsVisible());
    EXPECT_EQ(0, pages[0]->IsVisible());
    // The page made for tab 2 has the ID 202. The manager still finds it, so the strip hid the
    // page without destroying it.
    EXPECT_EQ(pages[2], dialog->Manager().GetControl(202)) << "its maker keeps it";
    // A page that is not selected stays hidden.
    strip->DeleteItem(0);
    EXPECT_EQ(0, pages[0]->IsVisible());
    EXPECT_EQ(1, pages[1]->IsVisible());
}

TEST_F(TabStripTest, AReleaseAtTheWindowEdgeSelectsNothingAndStaysPressed) {
    // The strip starts at the window's origin, so that points with x or y equal to 0 lie on its
    // first tab and still count as the window's edge.
    Pelk::MTabCtrl* strip = MakeStrip(5, CRect(0, 0, 300, 40), Pelk::TAB_TYPE_HORIZONTAL);
    ASSERT_NE(nullptr, strip);
    for (int tab = 0; tab < 3; ++tab) strip->InsertItem(tab, L"", icon.c_str(), nullptr, 4, 0);
    strip->SetSelectItem(2);
    // The mouse handlers are called directly. The move comes first because it sets the hovered
    // tab, which the test needs before the press.
    strip->OnControlMouseMove(0, CPoint(10, 10));
    ASSERT_EQ(0, strip->GetHoverItem());
    strip->OnControlLButtonDown(0, CPoint(10, 10));
    dialog->ClearLog();
    // A coordinate of 0 or less on either axis is refused. The press stays open after each of
    // these releases, so the loop can try the next one without pressing again.
    for (CPoint edge : {CPoint(0, 10), CPoint(10, 0), CPoint(-3, 10)}) {
        strip->OnControlLButtonUp(0, edge);
        EXPECT_EQ(1, strip->IsTabPressed());
        EXPECT_EQ(2, strip->GetSelectItem());
    }
    EXPECT_TRUE(dialog->Log().empty());
    // The same press, released inside the tab, now ends and selects tab 0. This shows that the
    // releases before it failed because of their position.
    strip->OnControlLButtonUp(0, CPoint(10, 10));
    EXPECT_EQ(0, strip->IsTabPressed());
    EXPECT_EQ(0, strip->GetSelectItem());
}

TEST_F(TabStripTest, OnlyTheExactClassNameMakesAPageOwnedByTheStrip) {
    Pelk::MTabCtrl* strip = MakeStrip(5, CRect(0, 0, 300, 300), Pelk::TAB_TYPE_HORIZONTAL);
    ASSERT_NE(nullptr, strip);
    // The name is compared with its case, and a real control class such as MPanel is refused like
    // an unknown name. No refused call may leave a child behind, which the empty control list
    // checks.
    for (const wchar_t* name : {L"mtablayout", L"MTABLAYOUT", L"", L"MPanel"}) {
        EXPECT_EQ(nullptr, strip->CreatePanel(name, 7, CRect(0, 40, 300, 300)));
    }
    EXPECT_EQ(nullptr, strip->CreatePanel(nullptr, 7, CRect(0, 40, 300, 300)));
    EXPECT_TRUE(strip->GetControls()->empty());
    Pelk::MControl* page = strip->CreatePanel(L"MTabLayout", 7, CRect(0, 40, 300, 300));
    ASSERT_NE(nullptr, dynamic_cast<Pelk::MTabLayout*>(page));
    EXPECT_EQ(strip, page->GetParantObject());
    EXPECT_EQ(&dialog->Manager(), page->GetManager());
    EXPECT_EQ(1, page->IsRunTimer());
    ASSERT_EQ(1u, strip->GetControls()->size());

    // A page of its own goes with its tab; one made elsewhere stays.
    Pelk::MControl* outside = dialog->Make(L"MTabLayout", 8, CRect(400, 40, 700, 300));
    ASSERT_NE(nullptr, outside);
    strip->InsertItem(1, L"", icon.c_str(), page, 4, 0);
    strip->InsertItem(2, L"", icon.c_str(), outside, 4, 0);
    // This destroys the page the strip made, so the page pointer must not be used from here on.
    // The second tab moves to index 0, and the next call deletes that one.
    strip->DeleteItem(0);
    EXPECT_TRUE(strip->GetControls()->empty());
    strip->DeleteItem(0);
    EXPECT_EQ(outside, dialog->Manager().GetControl(8));
}

TEST_F(TabStripTest, APageTakesTheMouseOnlyOverItsChildren) {
    auto* page = dialog->MakeAs<Pelk::MTabLayout>(L"MTabLayout", 8, CRect(100, 100, 400, 400));
    ASSERT_NE(nullptr, page);
    Pelk::MControl* child = page->CreateControl(L"MPicture", 9, CRect(150, 150, 200, 200), L"", 1, 1);
    ASSERT_NE(nullptr, child);
    // The first point is inside the child at 150 to 200. The second is inside the page but over no
    // child, so the page lets the mouse through to what lies beneath it.
    EXPECT_EQ(1, page->OnCheckMouseResponse(0, CPoint(160, 160)));
    EXPECT_EQ(0, page->OnCheckMouseResponse(0, CPoint(300, 300)));
    // A hidden child no longer counts, so the same point that was taken before is now let through.
    child->SetControlVisible(0);
    EXPECT_EQ(0, page->OnCheckMouseResponse(0, CPoint(160, 160)));
}

// --- the main window's strip, clicked through window messages ------------------------

TEST_F(TabStripTest, AClickOnATabNotifiesBeforeThePagesSwitch) {
    std::vector<Pelk::MControl*> pages;
    Pelk::MTabCtrl* strip = MakeVerticalStrip(5, 5, &pages);
    ASSERT_NE(nullptr, strip);
    strip->SetSelectItem(0);
    const RECT tab3 = TabRect(strip, 3);
    const int x = (tab3.left + tab3.right) / 2;
    const int y = (tab3.top + tab3.bottom) / 2;
    // The mouse goes to the tab before the log is cleared, which keeps the repaints caused by
    // hovering out of the order checked below.
    dialog->MoveTo(x, y);
    dialog->ClearLog();
    dialog->Click(x, y);

    const auto log = dialog->Log();
    int notified = -1;
    int firstPageRepaint = -1;
    // Finds the first notification of the strip and the first repaint of a page, whose IDs run
    // from 200 to 204. Their places in the log give the order of the two events, and -1 means the
    // event did not happen.
    for (int index = 0; index < static_cast<int>(log.size()); ++index) {
        const auto& event = log[index];
        if (event.kind == Kind::Notify && event.id == 5 && notified < 0) notified = index;
        if (event.kind == Kind::Repaint && event.id >= 200 && event.id < 205 && firstPageRepaint < 0) {
            firstPageRepaint = index;
        }
    }
    ASSERT_GE(notified, 0);
    EXPECT_EQ(2u, log[notified].code);
    EXPECT_EQ(3u, log[notified].wParam);
    EXPECT_EQ(0, log[notified].lParam);
    ASSERT_GE(firstPageRepaint, 0);
    EXPECT_LT(notified, firstPageRepaint);
    EXPECT_EQ(1u, dialog->Notifications(5).size());
    int shown = 0;
    // IsVisible answers 0 or 1, so the sum is the number of pages shown at once.
    for (Pelk::MControl* page : pages) shown += page->IsVisible();
    EXPECT_EQ(1, shown);
    EXPECT_EQ(1, pages[3]->IsVisible());
    EXPECT_EQ(3, strip->GetSelectItem());
}

// The centre of a tab's icon in the vertical form.
POINT IconCentre(const RECT& tab) {
    // Icon and a 25 pixel text line are centred together in the 80 pixel tab. The icon starts 24
    // pixels in and 23 / 2 = 11 down, so its centre is at +40, +27; for tab 1 at (20, 101) that is
    // (60, 128).
    return POINT{tab.left + (80 - 32) / 2 + 16, tab.top + (80 - 32 - 25) / 2 + 16};
}

TEST_F(TabStripTest, HoverAndSelectionShowTheirIconFramesAndTheTextAsTooltip) {
    Pelk::MTabCtrl* strip = MakeVerticalStrip(5, 5, nullptr);
    ASSERT_NE(nullptr, strip);
    strip->SetSelectItem(3);
    const RECT tab1 = TabRect(strip, 1);
    const POINT hover = IconCentre(tab1);
    dialog->MoveTo(hover.x, hover.y);
    dialog->MoveTo(hover.x + 1, hover.y + 1);
    ASSERT_EQ(1, strip->GetHoverItem());

    const ClientPixels pixels = dialog->Capture();
    pixels.SaveForTest();
    const POINT normal = IconCentre(TabRect(strip, 0));
    const POINT selected = IconCentre(TabRect(strip, 3));
    EXPECT_TRUE(pixels.IsNear(normal.x, normal.y, kIconNormal));
    EXPECT_TRUE(pixels.IsNear(hover.x, hover.y, kIconHover));
    EXPECT_TRUE(pixels.IsNear(selected.x, selected.y, kIconSelected));
    // Texts below the icons: white on normal tabs, the accent on lit ones.
    const RECT normalText{tab1.left, TabRect(strip, 0).top + 49, tab1.right, TabRect(strip, 0).top + 69};
    // The band from 49 to 69 pixels down lies below the icon, which ends at 11 + 32 = 43, so
    // whatever differs from the background there is text.
    EXPECT_GT(pixels.CountOther(normalText, kBack, 30), 10);
    const RECT hoverText{tab1.left, tab1.top + 49, tab1.right, tab1.top + 69};
    // Smoothed letter edges blend with the background, so the accent is matched with a wide
    // tolerance. The count of 0 for white proves that the text changed its colour.
    EXPECT_GT(pixels.Count(hoverText, 0x11A9FD, 60), 0);
    EXPECT_EQ(0, pixels.Count(hoverText, 0xFFFFFF, 30));

    EXPECT_EQ(5, dialog->Manager().GetTooltipCtrlID());
    HWND tooltip = dialog->Manager().GetTooltipWindow();
    ASSERT_TRUE(tooltip && IsWindow(tooltip));
    wchar_t text[64] = L"";
    TOOLINFOW tool{};
    // The V2 size leaves out the structure's last field. Version 5 of the common controls refuses
    // a larger size, and the text would then stay empty.
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    // The window handle and uId together name the tool, so both must match what the manager
    // registered.
    tool.hwnd = dialog->Handle();
    tool.uId = 1313;
    tool.lpszText = text;
    SendMessageW(tooltip, TTM_GETTEXTW, 64, reinterpret_cast<LPARAM>(&tool));
    EXPECT_STREQ(L"Tab 1", text);

    // This point is right of the strip and below it, so the hover ends, the tooltip no longer
    // belongs to the strip and the icon goes back to its normal frame.
    dialog->MoveTo(600, 560);
    EXPECT_EQ(-1, strip->GetHoverItem());
    EXPECT_NE(5, dialog->Manager().GetTooltipCtrlID());
    EXPECT_TRUE(dialog->Capture().IsNear(hover.x, hover.y, kIconNormal));
}

// --- the slide -------------------------------------------------------------------------

constexpr DWORD kOldLeft = 0xE03020;
constexpr DWORD kOldRight = 0x20B0A0;
constexpr DWORD kNewLeft = 0xE0C020;
constexpr DWORD kNewRight = 0x6030B0;

// Sets up a strip from x = 100 to 500 whose tabs 1 and 3 have pages of two colours that meet at x
// = 300. With known colours on both sides, one pixel row shows how far each page has moved. The
// pages of tabs 0 and 2 stay empty.
class TabSlideTest : public TabStripTest {
protected:
    void SetUp() override {
        TabStripTest::SetUp();
        strip = MakeStrip(5, CRect(100, 50, 500, 350), Pelk::TAB_TYPE_HORIZONTAL);
        ASSERT_NE(nullptr, strip);
        strip->SetTabCtrlHeight(40);
        for (int tab = 0; tab < 4; ++tab) {
            Pelk::MControl* page = strip->CreatePanel(L"MTabLayout", 200 + tab, CRect(100, 90, 500, 350));
            ASSERT_NE(nullptr, page);
            if (tab == 1) Fill(page, kOldLeft, kOldRight, L"old");
            if (tab == 3) Fill(page, kNewLeft, kNewRight, L"new");
            strip->InsertItem(tab, L"", icon.c_str(), page, 4, 0);
        }
        // Tab 1 is selected before the animation is switched on, so the tests start with a page at
        // rest and no slide under way.
        strip->SetSelectItem(1);
        strip->EnableAnimateChangeTab(1);
        strip->SetUpdataRect(CRect(100, 90, 500, 350));
    }

    // A page of two halves, each a picture of one colour.
    void Fill(Pelk::MControl* page, DWORD left, DWORD right, const std::wstring& name) {
        auto* panel = dynamic_cast<Pelk::MPanel*>(page);
        // A fatal check leaves this helper but not the SetUp that called it, which goes on with
        // its next tab.
        ASSERT_NE(nullptr, panel);
        for (int half = 0; half < 2; ++half) {
            const std::wstring file = TestSkins::WriteStrip((name + (half ? L"-right" : L"-left")).c_str(), 10, 10, {half ? right : left});
            // Listed at once, so that TearDown removes the file even if a later check fails.
            extra.push_back(file);
            // The left half covers 100 to 300 and the right half 300 to 500. Stretching spreads
            // the 10 x 10 picture over the whole half.
            auto* picture = dynamic_cast<Pelk::MPicture*>(panel->CreateControl(
                L"MPicture", 300 + half, CRect(100 + half * 200, 90, 300 + half * 200, 350), L"", 1, 1));
            ASSERT_NE(nullptr, picture);
            ASSERT_EQ(1, picture->SetImage(file.c_str(), 1));
            picture->SetShowMode(Pelk::SHOW_MODE_STRETCH, 0);
        }
    }

    // Runs one step of the slide by hand. It answers false once the strip has no slide timer left,
    // and the loops below use that as the end of the slide.
    bool Tick() { return FireControlTimer(dialog->Manager(), strip, Pelk::MTabCtrl::kSlideTimerKey); }

    // Selects with the slide's system timer held still: the test drives
    // its ticks one by one.
    void SelectHeld(int index) {
        strip->SetSelectItem(index);
        const UINT id = dialog->Manager().GetTimerId(strip, Pelk::MTabCtrl::kSlideTimerKey);
        ASSERT_NE(0u, id);
        // Stops the ticks from Windows, while the manager keeps its entry for the timer, so Tick
        // can still reach the strip. Without this a real tick during a capture would move the
        // pages further than the test counts.
        KillTimer(dialog->Manager().GetPaintWnd(), id);
    }

    Pelk::MTabCtrl* strip = nullptr;
};

TEST_F(TabSlideTest, TheOldPageLeavesLeftAndTheNewEntersFromTheRight) {
    ClientPixels before = dialog->Capture();
    EXPECT_EQ(299, before.LastInRow(200, kOldLeft, 100, 500));
    SelectHeld(3);
    EXPECT_EQ(1, strip->IsSliding());
    for (int tick = 1; tick <= 3; ++tick) {
        ASSERT_TRUE(Tick()) << tick;
        // A step is a tenth of the strip's 400 pixels.
        EXPECT_EQ(40 * tick, strip->GetSlideOffset());
        const ClientPixels pixels = dialog->Capture();
        pixels.SaveForTest((L"tick" + std::to_wstring(tick)).c_str());
        EXPECT_EQ(100, pixels.FirstInRow(200, kOldLeft, 100, 500)) << tick;
        // After one tick the old page's left half shows from 100 to 259, its right half from 260
        // to 459, and the new page starts at 460.
        EXPECT_EQ(299 - 40 * tick, pixels.LastInRow(200, kOldLeft, 100, 500)) << tick;
        EXPECT_EQ(300 - 40 * tick, pixels.FirstInRow(200, kOldRight, 100, 500)) << tick;
        EXPECT_EQ(500 - 40 * tick, pixels.FirstInRow(200, kNewLeft, 100, 500)) << tick;
        // After three ticks at most 120 pixels of the new page are in view, less than its 200
        // pixel left half, so that colour reaches the right edge.
        EXPECT_EQ(499, pixels.LastInRow(200, kNewLeft, 100, 500)) << tick;
    }
    int ticks = 3;
    while (Tick()) ++ticks;
    EXPECT_EQ(10, ticks) << "ten steps of a tenth";
    EXPECT_EQ(0, strip->IsSliding());
    EXPECT_FALSE(Tick()) << "no tick reaches the strip after the slide";
    const ClientPixels after = dialog->Capture();
    EXPECT_EQ(299, after.LastInRow(200, kNewLeft, 100, 500));
    EXPECT_EQ(300, after.FirstInRow(200, kNewRight, 100, 500));
    EXPECT_EQ(-1, after.FirstInRow(200, kOldLeft, 100, 500));

    // Back to tab 1: the other way round.
    SelectHeld(1);
    ASSERT_TRUE(Tick());
    // Going to a lower index gives a negative offset and moves the pages right. Tab 3's page now
    // starts at 140 with its halves meeting at 340, and the last 40 pixels of tab 1's page fill
    // 100 to 139.
    EXPECT_EQ(-40, strip->GetSlideOffset());
    const ClientPixels back = dialog->Capture();
    back.SaveForTest(L"back");
    EXPECT_EQ(140, back.FirstInRow(200, kNewLeft, 100, 500));
    EXPECT_EQ(340, back.FirstInRow(200, kNewRight, 100, 500));
    EXPECT_EQ(100, back.FirstInRow(200, kOldRight, 100, 500)) << "tab 1's right edge enters";
    EXPECT_EQ(139, back.LastInRow(200, kOldRight, 100, 500));
    while (Tick()) {
    }
    EXPECT_EQ(299, dialog->Capture().LastInRow(200, kOldLeft, 100, 500));
}

TEST_F(TabStripTest, AVerticalSlideMovesThePagesUpAndDown) {
    Pelk::MTabCtrl* strip = MakeStrip(5, CRect(100, 50, 500, 350), Pelk::TAB_TYPE_VERTICAL);
    ASSERT_NE(nullptr, strip);
    strip->SetTabCtrlWidth(80);
    strip->SetTabCtrlHeight(60);
    // Here the halves lie one above the other: the colours named left are the top halves and those
    // named right the bottom halves.
    const DWORD colours[2][2] = {{kOldLeft, kOldRight}, {kNewLeft, kNewRight}};
    for (int tab = 0; tab < 2; ++tab) {
        auto* page = dynamic_cast<Pelk::MPanel*>(
            strip->CreatePanel(L"MTabLayout", 200 + tab, CRect(180, 50, 500, 350)));
        ASSERT_NE(nullptr, page);
        for (int half = 0; half < 2; ++half) {
            const std::wstring name = L"vertical" + std::to_wstring(tab) + std::to_wstring(half);
            extra.push_back(TestSkins::WriteStrip(name.c_str(), 10, 10, {colours[tab][half]}));
            auto* picture = dynamic_cast<Pelk::MPicture*>(page->CreateControl(
                L"MPicture", 300 + half, CRect(180, 50 + half * 150, 500, 200 + half * 150), L"", 1, 1));
            ASSERT_NE(nullptr, picture);
            ASSERT_EQ(1, picture->SetImage(extra.back().c_str(), 1));
            picture->SetShowMode(Pelk::SHOW_MODE_STRETCH, 0);
        }
        strip->InsertItem(tab, L"", icon.c_str(), page, 4, 0);
    }
    strip->SetItemWidth(80, 80, 1);
    strip->SetItemHeight(60, 60, 1);
    strip->SetSelectItem(0);
    // Switched on after the first selection, as in the slide fixture, so that only the changes
    // below slide.
    strip->EnableAnimateChangeTab(1);
    strip->SetUpdataRect(CRect(180, 50, 500, 350));
    auto select = [&](int index) {
        strip->SetSelectItem(index);
        KillTimer(dialog->Manager().GetPaintWnd(),
                  dialog->Manager().GetTimerId(strip, Pelk::MTabCtrl::kSlideTimerKey));
    };
    auto tick = [&] {
        return FireControlTimer(dialog->Manager(), strip, Pelk::MTabCtrl::kSlideTimerKey);
    };
    select(1);
    ASSERT_TRUE(tick());
    ClientPixels pixels = dialog->Capture();
    pixels.SaveForTest(L"up");
    // A tenth of the strip's 300 pixels: the old page moved up, the new
    // one entering from below.
    EXPECT_EQ(169, pixels.LastInColumn(300, kOldLeft, 50, 350));
    EXPECT_EQ(170, pixels.FirstInColumn(300, kOldRight, 50, 350));
    EXPECT_EQ(320, pixels.FirstInColumn(300, kNewLeft, 50, 350));
    while (tick()) {
    }
    select(0);
    ASSERT_TRUE(tick());
    pixels = dialog->Capture();
    // The page in view has moved from 50 to 80, and the 30 pixels above it show the bottom of the
    // page that comes back.
    EXPECT_EQ(80, pixels.FirstInColumn(300, kNewLeft, 50, 350)) << "moved down";
    EXPECT_EQ(79, pixels.LastInColumn(300, kOldRight, 50, 350)) << "the old page's bottom enters";
}

TEST_F(TabStripTest, ASlideOfATinyStripEnds) {
    // The strip is 5 pixels wide, so a tenth of it is 0 in whole numbers. A step must still be at
    // least one pixel, or the slide would not end.
    Pelk::MTabCtrl* strip = MakeStrip(5, CRect(600, 400, 605, 440), Pelk::TAB_TYPE_HORIZONTAL);
    ASSERT_NE(nullptr, strip);
    for (int tab = 0; tab < 2; ++tab) {
        Pelk::MControl* page = strip->CreatePanel(L"MTabLayout", 200 + tab, CRect(600, 420, 605, 440));
        strip->InsertItem(tab, L"", L"", page, 4, 5);
    }
    strip->SetSelectItem(0);
    strip->EnableAnimateChangeTab(1);
    strip->SetSelectItem(1);
    KillTimer(dialog->Manager().GetPaintWnd(),
              dialog->Manager().GetTimerId(strip, Pelk::MTabCtrl::kSlideTimerKey));
    int ticks = 0;
    // The limit of 50 turns a slide that doesn't end into a failed check instead of a test that
    // hangs.
    while (ticks < 50 && FireControlTimer(dialog->Manager(), strip, Pelk::MTabCtrl::kSlideTimerKey)) {
        ++ticks;
    }
    EXPECT_EQ(5, ticks) << "a pixel a tick";
    EXPECT_EQ(0, strip->IsSliding());
}

} // namespace
