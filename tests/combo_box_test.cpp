// The combo box on a real dialog, driven through the routing: the drop-down's
// size and place (below, or above where the work area ends), its list with
// no row lit and scrolled to the top, wheel scrolling, a pick reaching the
// dialog and closing the drop-down, closing on deactivation, the item
// operations' quirks, the box's frames and text from pixels, items changed
// and selected on a worker thread while the drop-down opens and the box
// draws, the drop-down's scroll bar, and the work area of the box's monitor.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "CColorCombo.h"
#include "CComboBoxList.h"
#include "CComboBoxWnd.h"
#include "ClientPixels.h"
#include "MComboBox.h"
#include "PelkMessages.h"
#include "ProbeDialog.h"
#include "TestSkins.h"
#include "WorkAreas.h"
#include "MScroll.h"

namespace {

constexpr DWORD kBack = 0x101418;
constexpr DWORD kNormal = 0x803030;
constexpr DWORD kHover = 0x308030;
constexpr DWORD kPressed = 0x303080;
constexpr DWORD kDisabled = 0x707030;
constexpr DWORD kSelect = 0x10A8FD; // the library's selection colour
constexpr UINT kBoxId = 101;
const CRect kBox(100, 120, 340, 154);

constexpr COLORREF Colorref(DWORD rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

// A worker thread that is stopped and joined however the test ends.
class Worker {
public:
    template <class Body>
    explicit Worker(Body body) : m_thread([this, body] { body(m_stop); }) {}
    ~Worker() { Stop(); }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;
    void Stop() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

HWND FindDropDown() { return ::FindWindowW(L"JorvClient", L"ComboWnd"); }

class ComboBoxTest : public testing::Test {
protected:
    void SetUp() override {
        strip = TestSkins::WriteStrip(L"combo", 80, 34, {kNormal, kHover, kPressed, kDisabled});
        ASSERT_FALSE(strip.empty());
    }
    void TearDown() override {
        dialog.reset();
        TestSkins::Remove(strip);
    }
    void Open(int dialogTop = 40, int items = 3) {
        dialog = std::make_unique<ProbeDialog>(false, 40, dialogTop);
        dialog->Manager().SetBackColor(Colorref(kBack), Colorref(kBack));
        box = dialog->MakeAs<Pelk::MComboBox>(L"MComboBox", kBoxId, kBox);
        ASSERT_NE(box, nullptr);
        box->SetImage(strip.c_str(), 4);
        for (int i = 0; i < items; ++i) box->AddItem((L"Item " + std::to_wstring(i)).c_str(), 100 + i);
        box->SetCurSel(0);
        dialog->Pump();
    }
    // The worker's repaint requests keep the queue from ever running dry
    // in the stress test: there the pumping stops after a while.
    void Pump() {
        if (!boundedPump) {
            dialog->Pump();
            return;
        }
        MSG message;
        const DWORD start = ::GetTickCount();
        while (::GetTickCount() - start < 30 && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    void ClickBox() {
        dialog->Click(kBox.left + 40, kBox.top + 17);
        dialog->Pump();
    }
    CRect BoxOnScreen() const {
        CRect rect = kBox;
        ::MapWindowPoints(dialog->Handle(), nullptr, reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }
    Pelk::CComboBoxList* List() const {
        return box->GetDropDown() ? box->GetDropDown()->GetList() : nullptr;
    }
    // Mouse input into the drop-down, the cursor put there first.
    void DropDownMouse(UINT message, int x, int y, bool send = false) {
        HWND drop = FindDropDown();
        POINT screen{x, y};
        ::ClientToScreen(drop, &screen);
        ::SetCursorPos(screen.x, screen.y);
        if (send) {
            ::SendMessageW(drop, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, y));
        } else {
            ::PostMessageW(drop, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, y));
            Pump();
        }
    }
    int RowY(int row) const { return 6 + row * Pelk::CComboBoxList::kRowHeight + 15; }
    void DropDownWheel(int delta) {
        HWND drop = FindDropDown();
        POINT screen{60, RowY(1)};
        ::ClientToScreen(drop, &screen);
        ::SetCursorPos(screen.x, screen.y);
        ::PostMessageW(drop, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), MAKELPARAM(screen.x, screen.y));
        Pump();
    }
    int Count(UINT code) const {
        int count = 0;
        for (const auto& event : dialog->Notifications(kBoxId)) count += event.code == code;
        return count;
    }

    bool boundedPump = false;
    std::wstring strip;
    std::unique_ptr<ProbeDialog> dialog;
    Pelk::MComboBox* box = nullptr;
};

TEST_F(ComboBoxTest, OpensBelowTheBoxWithFiveRowsAtMost) {
    for (int items : {3, 8}) {
        SCOPED_TRACE(items);
        Open(40, items);
        box->SetCurSel(2);
        ClickBox();
        HWND drop = FindDropDown();
        ASSERT_NE(drop, nullptr);
        EXPECT_TRUE(box->IsOpen());
        CRect place;
        ::GetWindowRect(drop, &place);
        const CRect screen = BoxOnScreen();
        const int height = items == 3 ? 102 : 162;
        EXPECT_EQ(place, CRect(screen.left + 4, screen.bottom + 2, screen.right - 6, screen.bottom + 2 + height));
        EXPECT_EQ(::GetWindow(drop, GW_OWNER), dialog->Handle());
        EXPECT_TRUE(::GetWindowLongW(drop, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
        auto* list = List();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetControlID(), 88u);
        CRect client;
        ::GetClientRect(drop, &client);
        EXPECT_EQ(list->GetRect(), CRect(3, 6, client.right - 3, client.bottom - 6));
        EXPECT_EQ(list->GetItemCount(), items);
        // Opens with no row lit, at the top, whatever is selected.
        EXPECT_EQ(list->GetHoverIndex(), -1);
        EXPECT_EQ(list->GetSelectIndex(), -1);
        EXPECT_EQ(list->GetScrollPos(), 0);

        DropDownWheel(-120);
        if (items == 3) {
            EXPECT_EQ(list->GetScrollPos(), 0) << "all rows show: nothing to scroll";
        } else {
            EXPECT_EQ(list->GetScrollPos(), 20);
            // To the end (the rows' height) and no further, then back a notch.
            DropDownWheel(-120 * 30);
            EXPECT_EQ(list->GetScrollPos(), 8 * 30);
            DropDownWheel(120);
            EXPECT_EQ(list->GetScrollPos(), 8 * 30 - 20);
        }
        dialog.reset();
        EXPECT_EQ(FindDropDown(), nullptr) << "the box destroys its drop-down";
    }
}

TEST_F(ComboBoxTest, NearTheWorkAreasBottomItOpensAboveAsWideAsTheBox) {
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    Open(work.bottom - 200, 8);
    ClickBox();
    HWND drop = FindDropDown();
    ASSERT_NE(drop, nullptr);
    CRect place;
    ::GetWindowRect(drop, &place);
    const CRect screen = BoxOnScreen();
    EXPECT_EQ(place, CRect(screen.left, screen.top - 162, screen.right, screen.top));
    // The rule itself, at the edge.
    EXPECT_EQ(Pelk::MComboBox::DropDownRect(CRect(0, 0, 100, 30), 1, 74), CRect(4, 32, 94, 74));
    EXPECT_EQ(Pelk::MComboBox::DropDownRect(CRect(0, 50, 100, 80), 1, 123), CRect(0, 8, 100, 50));
}

TEST_F(ComboBoxTest, APickNotifiesTheDialogAndClosesTheDropDown) {
    Open();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        dialog->ClearLog();
        ClickBox();
        HWND drop = FindDropDown();
        ASSERT_NE(drop, nullptr);
        DropDownMouse(WM_MOUSEMOVE, 60, RowY(2));
        EXPECT_EQ(List()->GetHoverIndex(), 2);
        DropDownMouse(WM_LBUTTONDOWN, 60, RowY(2));
        DropDownMouse(WM_LBUTTONUP, 60, RowY(2), true);
        // The pick arrives while the drop-down still exists...
        auto picks = dialog->Notifications(kBoxId);
        ASSERT_EQ(picks.size(), 1u);
        EXPECT_EQ(picks[0].code, 2u);
        EXPECT_EQ(picks[0].wParam, 2u);
        EXPECT_EQ(picks[0].lParam, 0);
        EXPECT_TRUE(::IsWindow(drop));
        EXPECT_EQ(box->GetCurSel(), 2);
        EXPECT_STREQ(box->GetTitle().GetString(), L"Item 2");
        EXPECT_EQ(box->GetCurData(), 102);
        // ...which goes when its close is handled (code 22 to the box).
        dialog->Pump();
        EXPECT_FALSE(::IsWindow(drop));
        EXPECT_FALSE(box->IsOpen());
        EXPECT_EQ(dialog->Notifications(kBoxId).size(), 1u);
    }
}

TEST_F(ComboBoxTest, ActivatingAnotherWindowClosesWithoutAPick) {
    Open();
    ClickBox();
    HWND drop = FindDropDown();
    ASSERT_NE(drop, nullptr);
    dialog->ClearLog();
    ::SetForegroundWindow(dialog->Handle());
    ::SetActiveWindow(dialog->Handle());
    dialog->Pump();
    if (::IsWindow(drop)) {
        // The system may leave activation alone on this desktop: tell the
        // drop-down what it would have told it.
        ::SendMessageW(drop, WM_NCACTIVATE, FALSE, 0);
        dialog->Pump();
    }
    EXPECT_FALSE(::IsWindow(drop));
    EXPECT_FALSE(box->IsOpen());
    EXPECT_TRUE(dialog->Notifications(kBoxId).empty());
    EXPECT_EQ(box->GetCurSel(), 0);
    // The closed drop-down object stays until the next opening; opening
    // again replaces it.
    ClickBox();
    EXPECT_NE(FindDropDown(), nullptr);
    EXPECT_TRUE(box->IsOpen());
}

TEST_F(ComboBoxTest, ItemOperationsKeepTheirQuirks) {
    Open(40, 0);
    EXPECT_EQ(box->InsertItem(0, L"a"), -1) << "index 0 of an empty box is past the end";
    EXPECT_EQ(box->AddItem(L"a", 1), 0);
    EXPECT_EQ(box->AddItem(L"b", 2), 1);
    EXPECT_EQ(box->InsertItem(2, L"x"), -1) << "only -1 appends";
    EXPECT_EQ(box->InsertItem(-2, L"x"), -1);
    EXPECT_EQ(box->InsertItem(0, L"c", 3), 2) << "the last index, whatever the place";
    EXPECT_STREQ(box->GetItemText(0).GetString(), L"c");
    EXPECT_EQ(box->GetItemCount(), 3);
    EXPECT_EQ(box->FindData(2), 2);
    EXPECT_EQ(box->FindData(9), -1);

    EXPECT_EQ(box->SetCurSel(2), 1);
    EXPECT_STREQ(box->GetTitle().GetString(), L"b");
    EXPECT_EQ(box->SetCurSel(3), 0);
    EXPECT_EQ(box->GetCurSel(), 2);
    // Deleting the selection keeps the index and the shown text.
    EXPECT_EQ(box->DeleteItem(2), 1);
    EXPECT_EQ(box->GetCurSel(), 2);
    EXPECT_STREQ(box->GetTitle().GetString(), L"b");
    EXPECT_EQ(box->GetCurData(), 0) << "a selection past the items has no data";
    EXPECT_EQ(box->DeleteItem(5), 0);
    EXPECT_EQ(box->DeleteItem(-1), 1);
    EXPECT_EQ(box->GetItemCount(), 2);

    EXPECT_EQ(box->SetItemText(7, L"z"), 0);
    EXPECT_EQ(box->SelectData(1), 1);
    EXPECT_EQ(box->GetCurSel(), 1);
    EXPECT_EQ(box->SetItemText(1, L"renamed"), 1);
    EXPECT_STREQ(box->GetTitle().GetString(), L"renamed") << "the selected item's text shows";
    EXPECT_EQ(box->SetItemData(1, 44), 1);
    EXPECT_EQ(box->GetItemData(1), 44);
    EXPECT_EQ(box->GetItemData(9), 0);
    EXPECT_EQ(box->SelectData(77), 0);
    EXPECT_EQ(box->SetCurSel(-1), 1);
    EXPECT_TRUE(box->GetTitle().IsEmpty());
    EXPECT_EQ(box->DelAllItems(), 1);
    EXPECT_EQ(box->GetItemCount(), 0);
    EXPECT_EQ(box->GetCurSel(), -1);
    // A programmatic selection notifies nothing.
    EXPECT_TRUE(dialog->Notifications(kBoxId).empty());
    // Stored only.
    EXPECT_EQ(box->SetShowModeMID(1, 2, 3, 4), 1);
    EXPECT_EQ(box->GetTextRect(), CRect(6, 6, kBox.Width() - 30, kBox.Height() - 6));
}

TEST_F(ComboBoxTest, FramesFromPixelsNormalOpenAndDisabled) {
    Open();
    auto frameAt = [&](const ClientPixels& pixels) { return pixels.At(kBox.left + 20, kBox.top + 3); };
    const POINT away{kBox.left + 100, kBox.bottom + 200};
    dialog->MoveTo(away.x, away.y);
    ClientPixels normal = dialog->Capture();
    EXPECT_TRUE(ClientPixels::Near(frameAt(normal), kNormal, 12)) << std::hex << frameAt(normal);
    const CRect text(kBox.left + 6, kBox.top + 6, kBox.right - 30, kBox.bottom - 6);
    EXPECT_GT(normal.CountOther(text, kNormal, 40), 0) << "the selected item's text";

    ClickBox();
    ASSERT_TRUE(box->IsOpen());
    ClientPixels open = dialog->Capture();
    EXPECT_TRUE(ClientPixels::Near(frameAt(open), kPressed, 12)) << std::hex << frameAt(open);
    open.SaveForTest(L"open");

    ::DestroyWindow(FindDropDown());
    dialog->Pump();
    EXPECT_FALSE(box->IsOpen());
    box->SetControlEnabled(0);
    ClientPixels disabled = dialog->Capture();
    EXPECT_TRUE(ClientPixels::Near(frameAt(disabled), kDisabled, 12)) << std::hex << frameAt(disabled);
    EXPECT_GT(disabled.Count(text, 0x808080, 40), 0) << "grey text";
    EXPECT_EQ(disabled.Count(text, 0xFFFFFF, 40), 0) << "no white text";
    // A disabled box does not open.
    ClickBox();
    EXPECT_EQ(FindDropDown(), nullptr);
}

TEST_F(ComboBoxTest, TheDropDownsRowsShowOnItsLayeredSurface) {
    Open(40, 8);
    ClickBox();
    HWND drop = FindDropDown();
    ASSERT_NE(drop, nullptr);
    DropDownMouse(WM_MOUSEMOVE, 60, RowY(1));
    ASSERT_EQ(List()->GetHoverIndex(), 1);
    ::UpdateWindow(drop);
    dialog->Pump();
    ClientPixels pixels = ClientPixels::Read(drop);
    pixels.SaveForTest(L"dropdown");
    CRect client;
    ::GetClientRect(drop, &client);
    // The lit row: the selection colour with text over it.
    const CRect lit(5, 6 + 30, client.right - 12, 6 + 60);
    EXPECT_GT(pixels.Count(lit, kSelect, 16), lit.Width() * 10);
    EXPECT_GT(pixels.Count(lit, 0xFFFFFF, 60), 5) << "white text on the lit row";
    // Only one row is lit; the others show their text too.
    for (int row : {0, 2, 3}) {
        const CRect rect(5, 6 + row * 30, client.right - 12, 6 + (row + 1) * 30);
        EXPECT_EQ(pixels.Count(rect, kSelect, 16), 0) << row;
        EXPECT_GT(pixels.Count(rect, 0xFFFFFF, 60), 5) << row;
    }
}

TEST_F(ComboBoxTest, ColourSwatchReportsPressAndReleaseInside) {
    Open(40, 0);
    auto* swatch = new Pelk::CColorCombo(dialog.get(), 60, CRect(400, 100, 430, 130), 1, 1);
    // No factory makes it: its caller owns it.
    swatch->SetManager(&dialog->Manager());
    swatch->OnControlLButtonDown(0, CPoint(410, 110));
    EXPECT_EQ(swatch->GetState(), 2);
    swatch->OnControlLButtonUp(0, CPoint(500, 500));
    EXPECT_EQ(swatch->GetState(), 2) << "a release outside keeps it pressed";
    swatch->OnControlLButtonUp(0, CPoint(410, 110));
    EXPECT_EQ(swatch->GetState(), 1);
    ASSERT_EQ(dialog->Notifications(60).size(), 2u);
    EXPECT_EQ(dialog->Notifications(60)[0].code, 1u);
    EXPECT_EQ(dialog->Notifications(60)[1].code, 2u);
    swatch->SetControlEnabled(0);
    EXPECT_EQ(swatch->GetState(), 3);
    swatch->OnControlLButtonDown(0, CPoint(410, 110));
    EXPECT_EQ(dialog->Notifications(60).size(), 2u) << "disabled: ignored";
    delete swatch;
}

TEST_F(ComboBoxTest, WorkerChangesItemsWhileTheDropDownOpensScrollsAndPicks) {
    Open(40, 6);
    boundedPump = true;
    std::atomic<int> workerRounds{0};
    Worker worker([&](const std::atomic<bool>& stop) {
        int n = 0;
        while (!stop) {
            box->AddItem(L"w", n);
            box->InsertItem(0, L"i", n);
            box->SetItemText(1, L"t");
            box->GetCurData();
            if (box->GetItemCount() > 12) {
                box->DeleteItem(0);
                box->DeleteItem(box->GetItemCount() - 1);
                box->DeleteItem(0);
            }
            ++n;
            ++workerRounds;
        }
    });
    int picks = 0;
    for (int round = 0; round < 25; ++round) {
        SCOPED_TRACE(round);
        dialog->ClearLog();
        box->OnMessage(Pelk::MComboBox::kOpenRequestId, Pelk::NOTIFY_CLICKED, 0, 0);
        Pump();
        // Every opening makes a drop-down, however the items change.
        HWND drop = FindDropDown();
        ASSERT_NE(drop, nullptr);
        ASSERT_TRUE(box->IsOpen());
        DropDownWheel(-120);
        DropDownMouse(WM_MOUSEMOVE, 60, RowY(round % 5));
        DropDownMouse(WM_LBUTTONDOWN, 60, RowY(round % 5));
        DropDownMouse(WM_LBUTTONUP, 60, RowY(round % 5), true);
        // The pressed row was lit by the move: the release picks it.
        const auto events = dialog->Notifications(kBoxId);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].code, 2u);
        picks += static_cast<int>(events.size());
        for (const DWORD start = ::GetTickCount(); ::IsWindow(drop) && ::GetTickCount() - start < 5000;) Pump();
        EXPECT_FALSE(::IsWindow(drop)) << "a pick closes the drop-down";
        box->SetCurSel(0);
    }
    worker.Stop();
    boundedPump = false;
    dialog->Pump();
    EXPECT_EQ(picks, 25);
    EXPECT_GT(workerRounds.load(), 25) << "the worker ran beside the openings";
    // The worker's rule keeps between 6 and 13 items.
    EXPECT_GE(box->GetItemCount(), 6);
    EXPECT_LE(box->GetItemCount(), 13);
}

// A page reload refills a box and selects on the worker while the window's
// thread draws the shown text: every text read and drawn is one of the
// items', never a torn or freed one.
TEST_F(ComboBoxTest, WorkerRefillsAndSelectsWhileTheUiThreadRepaints) {
    Open(40, 0);
    const std::wstring texts[] = {L"Breathing, slow and even across every key of the board",
                                  L"Wave", L"Ripple from the pressed key outward",
                                  L"Static colour for every key"};
    constexpr int kRounds = 3000;
    // Bounded, and a little slower than free running: every refill asks
    // for repaints, which the dialog logs.
    constexpr int kMostRefills = 30000;
    std::atomic<int> refills{0};
    Worker worker([&](const std::atomic<bool>& stop) {
        for (int n = 0; !stop && n < kMostRefills; ++n) {
            if (n % 8 == 0) std::this_thread::yield();
            box->DelAllItems();
            for (int i = 0; i < 4; ++i) box->AddItem(texts[i].c_str(), 200 + i);
            box->SelectData(200 + n % 4);
            box->SetItemText(n % 4, texts[(n + 1) % 4].c_str());
            ++refills;
        }
    });
    int torn = 0;
    for (int round = 0; round < kRounds && torn == 0; ++round) {
        // Many reads between two paints: a read racing the worker's
        // release of the text it reads is a matter of instructions.
        for (int read = 0; read < 200 && torn == 0; ++read) {
            const CString title = box->GetTitle();
            bool known = title.IsEmpty();
            // A freed buffer shows in its header first (the heap's own
            // links overwrite it): the length is checked with the letters.
            for (const auto& text : texts) {
                known = known || (text == title.GetString() && title.GetLength() == static_cast<int>(text.size()));
            }
            torn += known ? 0 : 1;
        }
        const RECT boxRect = kBox;
        ::InvalidateRect(dialog->Handle(), &boxRect, FALSE);
        box->UpdateControl(1, 0);
        ::UpdateWindow(dialog->Handle());
        // Bounded: the worker's repaint requests never let the queue run dry.
        MSG message;
        for (int i = 0; i < 20 && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) ::DispatchMessageW(&message);
        if (round % 50 == 0) dialog->ClearLog();
    }
    worker.Stop();
    EXPECT_EQ(torn, 0) << "a shown text that is none of the items'";
    EXPECT_GT(refills.load(), 100) << "the worker refilled beside the drawing";
    EXPECT_TRUE(::HeapValidate(::GetProcessHeap(), 0, nullptr));
    dialog->Pump();
    EXPECT_EQ(box->GetItemCount(), 4);
    const CString shown = box->GetTitle();
    EXPECT_STREQ(shown.GetString(), box->GetItemText(box->GetCurSel()).GetString());
}

// Twelve items (as many as the lighting page's pattern combos hold): the
// drop-down shows its bar along the list's right edge, and dragging the
// thumb to the bottom brings the last row into view.
TEST_F(ComboBoxTest, TwelveItemsShowTheBarWhoseThumbDragReachesTheLastRow) {
    Open(40, 12);
    ClickBox();
    HWND drop = FindDropDown();
    ASSERT_NE(drop, nullptr);
    auto* list = List();
    ASSERT_NE(list, nullptr);
    auto* bar = dynamic_cast<Pelk::MScroll*>(list->GetScrollVertical());
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->IsVisible());
    const CRect rows = list->GetRect();
    EXPECT_EQ(bar->GetRect(), CRect(rows.right - 7, rows.top, rows.right, rows.bottom));
    EXPECT_EQ(bar->GetScrollMaxRange(), 12 * 30);
    const CRect thumb = bar->GetThumbRect();
    ASSERT_FALSE(thumb.IsRectEmpty());
    EXPECT_EQ(thumb.top, rows.top);

    ::UpdateWindow(drop);
    dialog->Pump();
    ClientPixels before = ClientPixels::Read(drop);
    before.SaveForTest(L"dropdown-bar");
    // The bar's column differs from the rows' column beside it.
    const CRect barColumn(bar->GetRect().left, thumb.top, bar->GetRect().right, thumb.bottom);
    const CRect rowColumn(bar->GetRect().left - 20, thumb.top, bar->GetRect().left - 13, thumb.bottom);
    EXPECT_GT(before.CountOther(barColumn, before.At(rowColumn.left, rowColumn.top + 3), 24),
              barColumn.Width() * barColumn.Height() / 2)
        << "the bar is drawn over the list";

    const int x = (thumb.left + thumb.right) / 2;
    int y = (thumb.top + thumb.bottom) / 2;
    DropDownMouse(WM_MOUSEMOVE, x, y);
    DropDownMouse(WM_LBUTTONDOWN, x, y);
    EXPECT_EQ(bar->GetThumbState(), 2) << "the press took the thumb";
    HWND dropNow = FindDropDown();
    for (int step = 0; step < 12 && dropNow; ++step) {
        y += 20;
        POINT screen{x, y};
        ::ClientToScreen(drop, &screen);
        ::SetCursorPos(screen.x, screen.y);
        ::PostMessageW(drop, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y));
        Pump();
    }
    DropDownMouse(WM_LBUTTONUP, x, y);
    EXPECT_EQ(bar->GetScrollCurrentPos(), bar->GetScrollMaxRange()) << "the thumb reached the end";
    EXPECT_EQ(bar->GetThumbRect().bottom, rows.bottom);
    ::UpdateWindow(drop);
    dialog->Pump();
    ClientPixels::Read(drop).SaveForTest(L"dropdown-bar-end");
    EXPECT_EQ(list->GetLastVisible(), 11) << "the last row shows";
    // The drag picked nothing; a click on the last row picks it.
    EXPECT_TRUE(dialog->Notifications(kBoxId).empty());
    const int lastRowY = rows.bottom - 15;
    DropDownMouse(WM_MOUSEMOVE, 60, lastRowY);
    EXPECT_EQ(list->GetHoverIndex(), 11);
    DropDownMouse(WM_LBUTTONDOWN, 60, lastRowY);
    DropDownMouse(WM_LBUTTONUP, 60, lastRowY, true);
    ASSERT_EQ(dialog->Notifications(kBoxId).size(), 1u);
    EXPECT_EQ(dialog->Notifications(kBoxId)[0].wParam, 11u);
}

// A monitor of its own for the box: the drop-down is placed by the work
// area of the monitor that holds the box, not by the primary one.
class OneWorkArea final : public Pelk::WorkAreas {
public:
    explicit OneWorkArea(CRect area) : m_area(area) {}
    CRect WorkAreaOf(const CRect& screenRect) const override {
        asked = screenRect;
        return m_area;
    }
    mutable CRect asked;

private:
    CRect m_area;
};

TEST_F(ComboBoxTest, TheDropDownOpensInsideTheWorkAreaOfTheBoxsMonitor) {
    Open(40, 8);
    const CRect screen = BoxOnScreen();
    RECT primary{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &primary, 0);
    ASSERT_LT(screen.bottom + 2 + 162, primary.bottom) << "on the primary work area it would open below";
    // A second monitor whose work area ends 100 pixels under the box.
    OneWorkArea second(CRect(screen.left - 300, screen.top - 400, screen.right + 300, screen.bottom + 100));
    Pelk::WorkAreas::Replace(&second);
    ClickBox();
    Pelk::WorkAreas::Replace(nullptr);
    HWND drop = FindDropDown();
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(second.asked, screen) << "asked for the box's monitor";
    CRect place;
    ::GetWindowRect(drop, &place);
    EXPECT_EQ(place, CRect(screen.left, screen.top - 162, screen.right, screen.top)) << "above, inside that area";
    const CRect area = second.WorkAreaOf(screen);
    CRect inside;
    EXPECT_TRUE(inside.IntersectRect(&place, &area) && inside == place);

    // The system's monitors again: the primary one holds the box.
    ::DestroyWindow(drop);
    dialog->Pump();
    ClickBox();
    drop = FindDropDown();
    ASSERT_NE(drop, nullptr);
    ::GetWindowRect(drop, &place);
    EXPECT_EQ(place.top, screen.bottom + 2);
}

} // namespace
