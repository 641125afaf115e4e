// The two list boxes (DListBox, MListBox) on their shared base: the return
// values of the list operations, the bar and the wheel, the mouse rules of
// each twin through real window messages, what the rows look like, the drag
// picture and a worker thread refilling a list while the UI thread uses it.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "CScrollVertical.h"
#include "ClientPixels.h"
#include "DListBox.h"
#include "MImageList.h"
#include "MListBox.h"
#include "Manager.h"
#include "MRender.h"
#include "ProbeDialog.h"
#include "ProbePanel.h"
#include "PngFile.h"
#include "ScreenPixels.h"
#include "TestSkins.h"

namespace {

using Kind = ProbeDialog::Event::Kind;

// The colours are written 0xRRGGBB, the form in which captured pixels are compared. Colorref and
// Argb turn them into what the library's setters take.
constexpr DWORD kBack = 0x101418;
constexpr DWORD kHover = 0x30C030;
constexpr DWORD kSelect = 0x3030C0;
constexpr DWORD kIconNormal = 0xE0A000;
constexpr DWORD kIconSelected = 0x00E0E0;
constexpr DWORD kEditBox = 0xC000C0;
constexpr DWORD kEditEdge = 0x602060;
constexpr DWORD kWhite = 0xFFFFFF;
constexpr DWORD kRed = 0xFF0000;
constexpr UINT kListId = 21;
// The list's place on the dialog: 200 x 160.
const CRect kListRect(20, 20, 220, 180);

// COLORREF keeps red in the lowest byte, so the order is reversed: 0x3030C0 becomes 0x00C03030.
constexpr COLORREF Colorref(DWORD rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }
// Adds full alpha; without it the colour would be completely transparent.
constexpr Gdiplus::ARGB Argb(DWORD rgb) { return 0xFF000000u | rgb; }

enum class Twin { D, M };

std::string TwinName(Twin twin) { return twin == Twin::D ? "DListBox" : "MListBox"; }

// Builds a list without parent or window, which is enough for the operations that only touch its
// rows.
std::unique_ptr<Pelk::MListBoxBase> MakeLoose(Twin twin) {
    if (twin == Twin::D) return std::make_unique<Pelk::DListBox>(nullptr, 1, kListRect, 1);
    return std::make_unique<Pelk::MListBox>(nullptr, 1, kListRect, 1);
}

// Row i gets the text "row i" and the data 100 + i. The lookups below count on this: data 102
// belongs to row 2.
void Fill(Pelk::MListBoxBase& list, int rows, const wchar_t* prefix = L"row ") {
    for (int i = 0; i < rows; ++i) {
        CString text(prefix);
        text.AppendFormat(L"%d", i);
        list.AddString(text, static_cast<long>(100 + i), 0);
    }
}

// Notifications carry the row in an unsigned wParam; the casts bring "no row" back as -1.
int Wide(WPARAM value) { return static_cast<int>(static_cast<INT_PTR>(value)); }

// --- the return values (no window needed) ---------------------------------------------

struct ReturnCase {
    const char* what;
    int rows;
    std::function<void(Pelk::MListBoxBase&)> check;
};

std::vector<ReturnCase> ReturnCases() {
    return {
        {"insert at count is refused", 5,
         [](Pelk::MListBoxBase& list) {
             // Valid positions are 0 to 4 here. The index just past the end is refused and the
             // list stays as it was.
             EXPECT_EQ(-1, list.InsertString(5, L"x", 0, 0));
             EXPECT_EQ(5, list.GetItemCount());
         }},
        {"insert at 0 returns the last index", 5,
         [](Pelk::MListBoxBase& list) {
             // The result is the index of the new last row, not the place of the insertion: 5 rows
             // become 6, so it is 5 for position 0 and also for position 2 in the next case.
             EXPECT_EQ(5, list.InsertString(0, L"top", 0, 7));
             EXPECT_EQ(CString(L"top").Compare(list.GetItemText(0)), 0);
             EXPECT_EQ(7, list.GetItemData(0));
         }},
        {"insert in the middle goes before the row", 5,
         [](Pelk::MListBoxBase& list) {
             EXPECT_EQ(5, list.InsertString(2, L"mid", 0, 0));
             EXPECT_EQ(0, list.GetItemText(2).Compare(L"mid"));
             EXPECT_EQ(0, list.GetItemText(3).Compare(L"row 2"));
         }},
        {"an empty list takes only -1", 0,
         [](Pelk::MListBoxBase& list) {
             // Position 0 equals the count of an empty list, so it is refused like any other index
             // at the end. Only -1 appends, and the first row then has index 0.
             EXPECT_EQ(-1, list.InsertString(0, L"x", 0, 0));
             EXPECT_EQ(-1, list.InsertString(-2, L"x", 0, 0));
             EXPECT_EQ(0, list.GetItemCount());
             EXPECT_EQ(0, list.InsertString(-1, L"x", 0, 0));
             EXPECT_EQ(1, list.AddString(L"y", 0));
         }},
        {"GetItemRect is always empty", 3,
         [](Pelk::MListBoxBase& list) {
             // Row 1 exists and still gets an empty rectangle, which is why the tests below work
             // out row positions from the row height.
             const CRect rect = list.GetItemRect(1);
             EXPECT_EQ(0, rect.left);
             EXPECT_EQ(0, rect.top);
             EXPECT_EQ(0, rect.right);
             EXPECT_EQ(0, rect.bottom);
         }},
        {"SetCurSel accepts -1 .. count - 1", 4,
         [](Pelk::MListBoxBase& list) {
             EXPECT_EQ(0, list.SetCurSel(4));
             EXPECT_EQ(0, list.SetCurSel(-2));
             EXPECT_EQ(1, list.SetCurSel(3));
             EXPECT_EQ(3, list.GetCurSel());
             // Clearing the selection with -1 counts as accepted and returns 1, while a refused
             // index returns 0.
             EXPECT_EQ(1, list.SetCurSel(-1));
             EXPECT_EQ(-1, list.GetCurSel());
         }},
        {"FindString is exact and case-sensitive", 3,
         [](Pelk::MListBoxBase& list) {
             EXPECT_EQ(1, list.FindString(L"row 1"));
             EXPECT_EQ(-1, list.FindString(L"Row 1"));
             // The beginning of a row's text is not a match.
             EXPECT_EQ(-1, list.FindString(L"row"));
         }},
        {"data lookups", 3,
         [](Pelk::MListBoxBase& list) {
             EXPECT_EQ(2, list.FindItemData(102));
             EXPECT_EQ(-1, list.FindItemData(5));
             // Returns the index of the row it selected, not a success flag; that is 1 because row
             // 1 holds 101. Data that no row has gives -1 and keeps the selection.
             EXPECT_EQ(1, list.SetCurData(101));
             EXPECT_EQ(1, list.GetCurSel());
             EXPECT_EQ(-1, list.SetCurData(5));
             EXPECT_EQ(1, list.GetCurSel());
             // An index out of range reads as 0, which cannot be told apart from a row whose data
             // is 0.
             EXPECT_EQ(0, list.GetItemData(3));
             EXPECT_EQ(0, list.SetItemData(3, 9));
             EXPECT_EQ(1, list.SetItemData(0, 9));
             EXPECT_EQ(9, list.GetItemData(0));
         }},
        {"text operations out of range", 2,
         [](Pelk::MListBoxBase& list) {
             EXPECT_TRUE(list.GetItemText(2).IsEmpty());
             EXPECT_TRUE(list.GetItemText(-1).IsEmpty());
             EXPECT_EQ(0, list.ModifyItemString(2, L"x"));
             EXPECT_EQ(1, list.ModifyItemString(1, L"renamed"));
             EXPECT_EQ(0, list.GetItemText(1).Compare(L"renamed"));
         }},
        {"delete clears the selection", 4,
         [](Pelk::MListBoxBase& list) {
             list.SetCurSel(2);
             // A refused delete leaves the selection alone. A successful one clears it, even
             // though the deleted row 1 was not the selected one.
             EXPECT_EQ(0, list.DeleteItem(4));
             EXPECT_EQ(2, list.GetCurSel());
             EXPECT_EQ(1, list.DeleteItem(1));
             EXPECT_EQ(-1, list.GetCurSel());
             EXPECT_EQ(3, list.GetItemCount());
             // The rows behind the deleted one move up by one, so the old row 2 is now row 1.
             EXPECT_EQ(0, list.GetItemText(1).Compare(L"row 2"));
             EXPECT_EQ(1, list.DeleteAllItems());
             EXPECT_EQ(0, list.GetItemCount());
         }},
        {"swap exchanges valid rows only", 3,
         [](Pelk::MListBoxBase& list) {
             list.SwapItem(0, 2);
             EXPECT_EQ(0, list.GetItemText(0).Compare(L"row 2"));
             EXPECT_EQ(0, list.GetItemText(2).Compare(L"row 0"));
             // If either index is out of range, nothing is exchanged.
             list.SwapItem(0, 3);
             list.SwapItem(-1, 0);
             EXPECT_EQ(0, list.GetItemText(0).Compare(L"row 2"));
         }},
    };
}

TEST(ListBoxReturnValues, TableForBothTwins) {
    for (Twin twin : {Twin::D, Twin::M}) {
        for (const ReturnCase& row : ReturnCases()) {
            SCOPED_TRACE(TwinName(twin) + ": " + row.what);
            // Every case gets a new list, so no case depends on what an earlier one left behind.
            auto list = MakeLoose(twin);
            Fill(*list, row.rows);
            row.check(*list);
        }
    }
}

TEST(ListBoxReturnValues, GetCurDataFollowsTheSelection) {
    Pelk::DListBox list(nullptr, 1, kListRect, 1);
    // With no rows and no selection the data reads as 0.
    EXPECT_EQ(0, list.GetCurData());
    Fill(list, 3);
    list.SetCurSel(2);
    EXPECT_EQ(102, list.GetCurData());
}

// --- on the probe dialog ----------------------------------------------------------------------

class ListBoxTest : public testing::Test {
protected:
    // Builds a dialog with one panel covering 800 x 600 and writes two image strips. The
    // background has one known colour, so a pixel that differs from it was drawn by a list.
    void SetUp() override {
        dialog = std::make_unique<ProbeDialog>();
        dialog->Manager().SetBackColor(Colorref(kBack), Colorref(kBack));
        panel = dynamic_cast<Pelk::MPanel*>(dialog->Make(ProbePanel::kClassName, 900, CRect(0, 0, 800, 600)));
        ASSERT_NE(nullptr, panel);
        // Frame 0 is the normal icon and frame 1 the one for the selected row.
        icon = TestSkins::WriteStrip(L"list_icon", 12, 12, {kIconNormal, kIconSelected});
        // Only frame 1 has the edit box colour, so a pixel of that colour shows which frame was
        // drawn.
        editBox = TestSkins::WriteBorderedStrip(L"list_edit", 40, 30, {kBack, kEditBox, kBack, kBack},
                                                kEditEdge, 2);
        ASSERT_FALSE(icon.empty());
        ASSERT_FALSE(editBox.empty());
    }
    void TearDown() override {
        // The dialog goes first, so the lists that use the strips are gone before the files are
        // removed.
        dialog.reset();
        TestSkins::Remove(icon);
        TestSkins::Remove(editBox);
    }

    // Goes through the panel, since the dialog's own factory does not know DListBox. Hover and
    // selection get distinct colours that the pixel checks can tell apart. Returns null when the
    // control could not be made.
    Pelk::MListBoxBase* Make(Twin twin, CRect rect = kListRect) {
        auto* list = dynamic_cast<Pelk::MListBoxBase*>(
            panel->CreateControl(twin == Twin::D ? L"DListBox" : L"MListBox", kListId, rect, L"", 1, 1));
        if (list) {
            list->SetHoverColor(Argb(kHover));
            list->SetSelectColor(Argb(kSelect));
        }
        return list;
    }

    // The y of the first selection-coloured pixel in the list's column x.
    int FirstSelectedY(int x) {
        return dialog->Capture().FirstInColumn(x, kSelect, kListRect.top, kListRect.bottom, 12);
    }

    // Moves the pointer first, so that the row under it is the one hovered when the press arrives.
    // The messages are posted and take effect in Pump.
    void RightClick(int x, int y) {
        dialog->MoveTo(x, y);
        ::PostMessageW(dialog->Handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(x, y));
        ::PostMessageW(dialog->Handle(), WM_RBUTTONUP, 0, MAKELPARAM(x, y));
        dialog->Pump();
    }

    // Follows the order Windows uses: press, release, double click, release. The second press
    // reaches the list only as WM_LBUTTONDBLCLK.
    void DoubleClick(int x, int y) {
        dialog->Click(x, y);
        ::PostMessageW(dialog->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y));
        ::PostMessageW(dialog->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(x, y));
        dialog->Pump();
    }

    // The notifications of the list, "code:wParam:lParam" each.
    std::string Sent() {
        // The entries keep the order of arrival, so a comparison checks the sequence too. Callers
        // clear the log before the action they want to see.
        std::string out;
        for (const auto& event : dialog->Notifications(kListId)) {
            if (!out.empty()) out += ' ';
            out += std::to_string(event.code) + ':' + std::to_string(Wide(event.wParam)) + ':' +
                   std::to_string(static_cast<long long>(event.lParam));
        }
        return out;
    }

    // Declared before the dialog, so it exists when SetUp asks for the panel class by name and is
    // destroyed only after the dialog.
    ProbePanel::Scope panelClass{ProbePanel::kClassName};
    std::unique_ptr<ProbeDialog> dialog;
    // Belongs to the dialog and is invalid once the dialog is reset.
    Pelk::MPanel* panel = nullptr;
    std::wstring icon;
    std::wstring editBox;
};

TEST_F(ListBoxTest, FactoriesKnowDListBoxOnlyInPanels) {
    EXPECT_EQ(nullptr, dialog->Make(L"DListBox", 30, CRect(0, 0, 10, 10)));
    EXPECT_NE(nullptr, dynamic_cast<Pelk::MListBox*>(dialog->Make(L"MListBox", 31, CRect(0, 0, 10, 10))));
    EXPECT_NE(nullptr, dynamic_cast<Pelk::DListBox*>(Make(Twin::D)));
}

TEST_F(ListBoxTest, BarShowsOnlyWhileTheRowsOverflow) {
    for (Twin twin : {Twin::D, Twin::M}) {
        SCOPED_TRACE(TwinName(twin));
        Pelk::MListBoxBase* list = Make(twin);
        ASSERT_NE(nullptr, list);
        // The twins start with different row heights, 32 and 30. One height for both makes 5 rows
        // exactly 160 pixels, the height of the list, and 6 rows 192.
        list->SetItemHeight(32);
        Pelk::MControl* bar = list->GetScrollVertical();
        Fill(*list, 5);
        list->SetCurSel(0);
        EXPECT_EQ(0, bar->IsVisible()) << "5 rows of 32 fit in 160";
        // Without the bar the selection fill runs to the list's right edge.
        EXPECT_TRUE(dialog->Capture().IsNear(kListRect.right - 3, kListRect.top + 16, kSelect, 12));
        list->AddString(L"row 5", 0);
        EXPECT_EQ(1, bar->IsVisible()) << "6 rows do not";
        dialog->Capture();
        // The list may have scrolled when the row was added, so the row now at the top is
        // selected. A scroll to the end moves by 192 - 160 = 32 pixels, exactly one row, which
        // keeps the fill at the top edge.
        list->SetCurSel(list->GetFirstVisible());
        const ClientPixels shown = dialog->Capture();
        const int rowY = kListRect.top + 5;
        // The bar takes the rightmost 7 pixels, x 213 to 219. The pixel at 217 lies inside it and
        // the one at 210 still belongs to the row.
        EXPECT_FALSE(shown.IsNear(kListRect.right - 3, rowY, kSelect, 12)) << "the bar's strip";
        EXPECT_TRUE(shown.IsNear(kListRect.right - 10, rowY, kSelect, 12));
        const RECT strip{kListRect.right - 7, kListRect.top, kListRect.right, kListRect.bottom};
        EXPECT_GT(shown.CountOther(strip, kBack), 100) << "the bar is drawn";
        list->DeleteItem(5);
        EXPECT_EQ(0, bar->IsVisible());
        // Brings the bar back first, so that emptying the list has something to hide.
        list->AddString(L"row 5", 0);
        list->DeleteAllItems();
        EXPECT_EQ(0, bar->IsVisible());
        // Both twins use the same id and place, so this list has to go before the next one is
        // made.
        panel->RemoveControl(list);
        dialog->Pump();
    }
}

// One notch moves the bar by 100 units, and the range of the bar is the content height. The rows
// shift by overflow * position / content, rounded down: 32 * 100 / 192 = 16 pixels for the D list
// and 20 * 100 / 180 = 11 for the M list.
TEST_F(ListBoxTest, WheelNotchShiftsTheRowsByTheContentOffset) {
    struct Row {
        Twin twin;
        int rowHeight;
    };
    for (const Row& row : {Row{Twin::D, 32}, Row{Twin::M, 30}}) {
        SCOPED_TRACE(TwinName(row.twin));
        Pelk::MListBoxBase* list = Make(row.twin);
        ASSERT_NE(nullptr, list);
        EXPECT_EQ(row.rowHeight, list->GetItemHeight());
        Fill(*list, 6);
        auto* bar = dynamic_cast<Pelk::MScroll*>(list->GetScrollVertical());
        // Start from the top, whichever way the twin scrolls on insert. The
        // pointer rests on row 0, away from the selected row 3.
        const int pointerY = kListRect.top + 5;
        dialog->MoveTo(120, pointerY);
        // Five notches are 500 units, more than either content height, so the bar is at 0
        // afterwards.
        for (int i = 0; i < 5; ++i) dialog->Wheel(120, pointerY, 120);
        ASSERT_EQ(0, bar->GetScrollCurrentPos());
        list->SetCurSel(3);
        const int x = kListRect.left + 150;
        const int top = FirstSelectedY(x);
        EXPECT_EQ(kListRect.top + 3 * row.rowHeight, top);
        const int content = 6 * row.rowHeight;
        dialog->ClearLog();
        dialog->Wheel(120, pointerY, -120);
        EXPECT_EQ(top - (content - 160) * 100 / content, FirstSelectedY(x));
        EXPECT_EQ(100, bar->GetScrollCurrentPos());
        dialog->Wheel(120, pointerY, -120);
        dialog->Wheel(120, pointerY, -120);
        // Three notches would be 300 units. The bar stops at its end, where the shift is the whole
        // overflow, 32 or 20 pixels.
        EXPECT_EQ(top - (content - 160), FirstSelectedY(x)) << "clamped at the end";
        // Scrolling with the wheel must not send the list's owner a code 8.
        for (const auto& event : dialog->Notifications(kListId)) EXPECT_NE(8u, event.code);
        panel->RemoveControl(list);
        dialog->Pump();
    }
}

// After an insertion the D list jumps to its end even if the new row is at the top, while the M
// list stays where it was.
TEST_F(ListBoxTest, InsertAtTheTopScrollsOnlyTheDListToTheEnd) {
    for (Twin twin : {Twin::D, Twin::M}) {
        SCOPED_TRACE(TwinName(twin));
        Pelk::MListBoxBase* list = Make(twin);
        ASSERT_NE(nullptr, list);
        Fill(*list, 10);
        dialog->MoveTo(120, 100);
        for (int i = 0; i < 6; ++i) dialog->Wheel(120, 100, 120);
        // Draws the list once, so the visible range read next belongs to the scrolled position.
        dialog->Capture();
        ASSERT_EQ(0, list->GetFirstVisible());
        list->InsertString(0, L"new top", 0, 0);
        dialog->Capture();
        auto* bar = dynamic_cast<Pelk::MScroll*>(list->GetScrollVertical());
        if (twin == Twin::D) {
            EXPECT_EQ(bar->GetScrollMaxRange(), bar->GetScrollCurrentPos());
            // Ten rows and the new one make 11, so the last index is 10.
            EXPECT_EQ(10, list->GetLastVisible()) << "the last row shows";
            EXPECT_GT(list->GetFirstVisible(), 0);
        } else {
            EXPECT_EQ(0, bar->GetScrollCurrentPos());
            EXPECT_EQ(0, list->GetFirstVisible());
        }
        panel->RemoveControl(list);
        dialog->Pump();
    }
}

TEST_F(ListBoxTest, DListBoxMouseRules) {
    Pelk::MListBoxBase* list = Make(Twin::D);
    ASSERT_NE(nullptr, list);
    Fill(*list, 3);
    // The rows have to be drawn once before they react to the pointer.
    dialog->Capture();
    const int x = 100;
    dialog->ClearLog();
    dialog->Click(x, kListRect.top + 32 + 10);
    EXPECT_EQ("1:1:0 2:1:0", Sent()) << "press and release on row 1";
    EXPECT_EQ(1, list->GetCurSel());

    // Three rows of 32 end at 96, so 130 is inside the list but below its rows.
    const int below = kListRect.top + 130;
    dialog->ClearLog();
    dialog->Click(x, below);
    EXPECT_EQ("", Sent()) << "a left click below the rows sends nothing";
    EXPECT_EQ(1, list->GetCurSel());

    // Unlike the left button, the right one reports a press below the rows, with row -1, and
    // clears the selection.
    RightClick(x, below);
    EXPECT_EQ("5:-1:0", Sent());
    EXPECT_EQ(-1, list->GetCurSel());

    dialog->ClearLog();
    RightClick(x, kListRect.top + 64 + 5);
    EXPECT_EQ("5:2:0", Sent());
    EXPECT_EQ(2, list->GetCurSel());

    dialog->ClearLog();
    DoubleClick(x, kListRect.top + 5);
    // The first press and release send 1 and 2. The double click itself sends nothing, and its
    // release sends a second 2.
    EXPECT_EQ("1:0:0 2:0:0 2:0:0", Sent()) << "no code 3; the last release is a release";

    list->SetEnabled(0);
    dialog->ClearLog();
    dialog->Click(x, kListRect.top + 5);
    RightClick(x, kListRect.top + 5);
    EXPECT_EQ("", Sent()) << "a disabled list reports nothing";
}

TEST_F(ListBoxTest, MListBoxMouseRules) {
    Pelk::MListBoxBase* list = Make(Twin::M);
    ASSERT_NE(nullptr, list);
    // Editing is switched on, so the check for no editor below the rows tests the position and not
    // a disabled feature.
    list->EnableShowEdit(1);
    Fill(*list, 3);
    dialog->Capture();
    const int x = 100;
    dialog->ClearLog();
    dialog->Click(x, kListRect.top + 30 + 10);
    EXPECT_EQ("1:1:0", Sent()) << "a press, never a code 2";
    EXPECT_EQ(1, list->GetCurSel());

    const int below = kListRect.top + 130;
    dialog->ClearLog();
    DoubleClick(x, below);
    // Here a left press below the rows clears the selection and reports -1; the D list ignores the
    // same press.
    EXPECT_EQ("1:-1:0 3:-1:0", Sent()) << "the press cleared the selection; 3 reports it";
    EXPECT_EQ(-1, list->GetEditIndex()) << "no editor below the rows";

    list->SetCurSel(1);
    dialog->ClearLog();
    ::PostMessageW(dialog->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, below));
    dialog->Pump();
    // Sent without the press before it, the double click reports the current selection, row 1,
    // although the pointer is below the rows.
    EXPECT_EQ("3:1:0", Sent()) << "a double click alone keeps the selection";

    dialog->ClearLog();
    RightClick(x, below);
    // The right press below the rows is silent, but it still clears the selection, as the next
    // check shows.
    EXPECT_EQ("", Sent()) << "no code 5 off the rows";
    EXPECT_EQ(-1, list->GetCurSel());
    RightClick(x, kListRect.top + 60 + 5);
    EXPECT_EQ("5:2:0", Sent());

    dialog->ClearLog();
    // Three rows need no bar, yet its 7 pixel strip does not react. The pixel at right - 8 is the
    // last one that hits a row.
    dialog->Click(kListRect.right - 3, kListRect.top + 5);
    EXPECT_EQ("", Sent()) << "the rightmost 7 pixels miss";
    EXPECT_EQ(2, list->GetCurSel());
    dialog->Click(kListRect.right - 8, kListRect.top + 5);
    EXPECT_EQ("1:0:0", Sent());
}

TEST_F(ListBoxTest, DListBoxRowsShowHoverSelectionAndIconFrames) {
    auto* list = dynamic_cast<Pelk::DListBox*>(Make(Twin::D));
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(1, list->SetImage(icon.c_str(), 2));
    ASSERT_EQ(0, list->SetImage(L"no such icon.png", 2));
    // Loaded once more after the refused file, so the drawing below does not depend on what a
    // failed load leaves in place.
    ASSERT_EQ(1, list->SetImage(icon.c_str(), 2));
    Fill(*list, 3);
    // Row 3 has no text; it is there to show that only the icon is drawn for it.
    list->AddString(L"", 0);
    list->SetCurSel(0);
    // Rows take the pointer once they are drawn.
    dialog->Capture();
    // The offset 80 / 32 falls in row 2, so the hovered row differs from the selected row 0 and
    // both fills can be checked in one picture.
    dialog->MoveTo(150, kListRect.top + 64 + 16);
    const ClientPixels shown = dialog->Capture();
    shown.SaveForTest();
    auto rowY = [](int row) { return kListRect.top + row * 32 + 16; };
    const int iconX = kListRect.left + 25;
    EXPECT_TRUE(shown.IsNear(iconX, rowY(0), kIconSelected, 12)) << "frame 1 on the selected row";
    EXPECT_TRUE(shown.IsNear(iconX, rowY(1), kIconNormal, 12));
    EXPECT_TRUE(shown.IsNear(iconX, rowY(2), kIconNormal, 12)) << "hovered, not selected";
    EXPECT_TRUE(shown.IsNear(kListRect.left + 180, rowY(0), kSelect, 12));
    EXPECT_TRUE(shown.IsNear(kListRect.left + 180, rowY(2), kHover, 12));
    EXPECT_TRUE(shown.IsNear(kListRect.left + 180, rowY(1), kBack, 12)) << "a plain row shows what lies beneath";
    EXPECT_TRUE(shown.IsNear(kListRect.left, rowY(2), kBack, 12)) << "the fill starts at x 1";
    const RECT text1{kListRect.left + 50, rowY(1) - 10, kListRect.left + 150, rowY(1) + 10};
    EXPECT_GT(shown.CountOther(text1, kBack), 10) << "row 1 shows its text";
    const RECT text3{kListRect.left + 45, rowY(3) - 14, kListRect.right, rowY(3) + 14};
    // The area begins to the right of the icon. It has to be pure background, as row 3 is neither
    // hovered nor selected.
    EXPECT_EQ(0, shown.CountOther(text3, kBack)) << "an empty row draws background and icon only";
    EXPECT_TRUE(shown.IsNear(iconX, rowY(3), kIconNormal, 12));
}

TEST_F(ListBoxTest, MListBoxDrawsImageListIconsAndWhiteHighlightText) {
    const std::wstring stripA = TestSkins::WriteStrip(L"list_a", 8, 8, {kIconNormal});
    Pelk::MImageList images;
    // The image list is given a full path, so the skin folder is put in front of the strip's name.
    // The result is the index of the image, 0 for the first.
    ASSERT_EQ(0, images.AddImage((std::wstring(Pelk::GetSkinPath().GetString()) + stripA).c_str(), 5, 1));
    images.SetDrawImgSize(16, 16);
    auto* list = dynamic_cast<Pelk::MListBox*>(Make(Twin::M));
    ASSERT_NE(nullptr, list);
    list->SetImageList(&images);
    // Large bold letters leave enough pixels in the full text colour for the counts below, despite
    // the smoothed edges.
    list->SetFont(list->GetTextFont().GetString(), 20, Gdiplus::FontStyleBold);
    list->SetTextColor(Gdiplus::Color(Argb(kRed)));
    list->AddString(L"WWWW", 0);
    list->AddString(L"WWWW", -1);
    list->AddString(L"WWWW", 0);
    list->SetCurSel(0);
    dialog->Capture();
    // The offset 75 / 30 falls in row 2. Row 0 is selected, row 2 hovered and row 1 plain.
    dialog->MoveTo(150, kListRect.top + 60 + 15);
    const ClientPixels shown = dialog->Capture();
    shown.SaveForTest();
    auto rowY = [](int row) { return kListRect.top + row * 30 + 15; };
    const int iconX = kListRect.left + 25;
    EXPECT_TRUE(shown.IsNear(iconX, rowY(0), kIconNormal, 12));
    EXPECT_FALSE(shown.IsNear(iconX, rowY(1), kIconNormal, 40)) << "image index -1 has no icon";
    EXPECT_TRUE(shown.IsNear(iconX, rowY(2), kIconNormal, 12));
    auto textBox = [&](int row) { return RECT{kListRect.left + 50, rowY(row) - 12, kListRect.left + 170, rowY(row) + 12}; };
    EXPECT_GT(shown.Count(textBox(1), kRed, 60), 10) << "a plain row in the text colour";
    for (int row : {0, 2}) {
        SCOPED_TRACE(row);
        // Selected and hovered rows both replace the list's red text colour with white.
        EXPECT_EQ(0, shown.Count(textBox(row), kRed, 60)) << "no red on highlighted rows";
        EXPECT_GT(shown.Count(textBox(row), kWhite, 40), 10) << "white text";
    }
    EXPECT_TRUE(shown.IsNear(kListRect.left, rowY(0), kSelect, 12)) << "the fill starts at x 0";
    // The list holds the address of the local image list, so it is removed before that object goes
    // out of scope.
    panel->RemoveControl(list);
    dialog->Pump();
    TestSkins::Remove(stripA);
}

// --- the focus a list keeps --------------------------------------------------------------

std::atomic<int> g_focusLosses{0};

// Counts each time the focus is taken away and then behaves as the D list does. It is registered
// under the name DListBox, so the usual factory call creates it.
class FocusCountingList : public Pelk::DListBox {
public:
    using DListBox::DListBox;
    int SetControlFocus(int focus) override {
        if (focus == 0) ++g_focusLosses;
        return DListBox::SetControlFocus(focus);
    }
};

// The editor closes on focus loss: a list in a panel must keep the focus
// while its own rows are pressed, and lose it to anything else.
TEST_F(ListBoxTest, ListInAPanelKeepsTheFocusWhilePressedAgain) {
    ScopedControlClass<FocusCountingList, Pelk::ConstructorForm::Visible> counting(L"DListBox");
    Pelk::MListBoxBase* list = Make(Twin::D);
    ASSERT_NE(nullptr, list);
    Fill(*list, 3);
    dialog->Capture();
    dialog->Click(100, kListRect.top + 5);
    // Everything below counts losses, which means nothing unless the list has the focus first.
    ASSERT_EQ(list, dialog->Manager().GetFocusControl());
    g_focusLosses = 0;
    dialog->Click(100, kListRect.top + 40);
    RightClick(100, kListRect.top + 70);
    dialog->Click(100, kListRect.top + 40);
    EXPECT_EQ(0, g_focusLosses.load()) << "presses on the focused list";
    EXPECT_EQ(list, dialog->Manager().GetFocusControl());
    // A point inside the panel but outside the list.
    dialog->Click(500, 400);
    EXPECT_EQ(1, g_focusLosses.load()) << "a press beside it in the panel";
    // Gives the focus back to the list, so that the next press elsewhere can take it away.
    dialog->Click(100, kListRect.top + 40);
    // Made by the dialog and not by the panel, so here the focus moves between two top-level
    // controls.
    Pelk::MControl* outside = dialog->Make(L"MListBox", 50, CRect(600, 20, 780, 100));
    ASSERT_NE(nullptr, outside);
    g_focusLosses = 0;
    dialog->Click(650, 40);
    EXPECT_EQ(1, g_focusLosses.load()) << "a press on another top-level control";
}

// --- the drag picture ---------------------------------------------------------------------

int DragTextWidth(Pelk::MControlFont& list, const wchar_t* text) {
    Gdiplus::FontFamily* family = list.GetFontFamily(list.GetTextFont().GetString());
    Gdiplus::Font font(family ? family : Gdiplus::FontFamily::GenericSansSerif(),
                       static_cast<Gdiplus::REAL>(list.GetFontWidth() + 2), list.GetFontStyle(),
                       Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetFormatFlags(0x1800);
    return Pelk::MRender::GetTextBounds(font, format, CString(text)).Width;
}

int BitmapWidth(HBITMAP bitmap) {
    BITMAP info{};
    // Gives -1 for a null bitmap, which differs from the starting value -2 of g_dragWidth. A -2
    // therefore means that the picture was not asked for.
    return bitmap && ::GetObjectW(bitmap, sizeof(info), &info) ? info.bmWidth : -1;
}

std::atomic<int> g_dragWidth{-2};

// Records the picture it hands the paint manager.
class RecordingListBox : public Pelk::MListBox {
public:
    using MListBox::MListBox;
    // Only looks at the picture and passes the same handle on to the caller.
    HBITMAP GetControlDropBitmap() override {
        HBITMAP bitmap = MListBox::GetControlDropBitmap();
        g_dragWidth = BitmapWidth(bitmap);
        return bitmap;
    }
};

TEST_F(ListBoxTest, PressOnADragListHandsOverTheHoveredRowsPicture) {
    ScopedControlClass<RecordingListBox, Pelk::ConstructorForm::Visible> recording(L"MListBox");
    auto* list = dynamic_cast<Pelk::MListBox*>(dialog->Make(L"MListBox", 40, CRect(300, 20, 700, 180)));
    ASSERT_NE(nullptr, list);
    // The press below is expected to ask for a picture only because dragging is switched on.
    list->SetDragDrop(1);
    list->AddString(L"short", 0);
    list->AddString(L"a much longer row text that the picture cuts at three hundred pixels", 0);
    dialog->Capture();
    g_dragWidth = -2;
    dialog->Press(400, 20 + 15);
    dialog->Release(400, 20 + 15);
    // The picture is 60 pixels wider than the text and at most 300 wide. The second row's long
    // text reaches that limit.
    EXPECT_EQ(std::min(300, DragTextWidth(*list, L"short") + 60), g_dragWidth.load());
    EXPECT_EQ(0, list->GetCurSel());
    dialog->Press(400, 20 + 45);
    dialog->Release(400, 20 + 45);
    EXPECT_EQ(300, g_dragWidth.load());

    Pelk::MListBoxBase* dlist = Make(Twin::D);
    ASSERT_NE(nullptr, dlist);
    dlist->AddString(L"name", 0);
    dialog->Capture();
    // The picture is made for the row under the pointer, so the pointer is put on row 0 before the
    // direct call.
    dialog->MoveTo(60, kListRect.top + 10);
    HBITMAP picture = dlist->GetControlDropBitmap();
    EXPECT_EQ(DragTextWidth(*dlist, L"name") + 60, BitmapWidth(picture));
    // The caller owns the bitmap here and has to delete it.
    if (picture) ::DeleteObject(picture);
    EXPECT_EQ(0, dlist->GetCurSel()) << "the dragged row becomes the selection";
    // The only row ends at 32, so an offset of 100 has no row beneath it.
    dialog->MoveTo(60, kListRect.top + 100);
    EXPECT_EQ(nullptr, dlist->GetControlDropBitmap()) << "no row under the pointer";
}

// --- the rename editor --------------------------------------------------------------------

std::wstring WindowText(HWND window) {
    wchar_t text[64] = {};
    ::GetWindowTextW(window, text, 64);
    return text;
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

// A RECT is laid out as two points, so mapping 2 points converts both corners from screen to
// client coordinates.
RECT ClientRectOf(HWND child, HWND parent) {
    RECT rect{};
    ::GetWindowRect(child, &rect);
    ::MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Only posts the characters; the editor gets them when the dialog is pumped.
void Type(HWND editor, const wchar_t* text) {
    for (const wchar_t* c = text; *c; ++c) ::PostMessageW(editor, WM_CHAR, *c, 1);
}

int Count(const std::vector<ProbeDialog::Event>& events, UINT code) {
    int count = 0;
    for (const auto& event : events) count += event.code == code ? 1 : 0;
    return count;
}

// Where each twin puts its editor. With the list at x 20 to 220, the D row gives an editor from 70
// to 210 and the M row one from 23 to 219.
struct EditRow {
    Twin twin;
    int rowHeight;
    int below;     // the editor's top below the row's top
    int left;      // from the list's left
    int rightGap;  // short of the list's right
};

class ListBoxEditTest : public ListBoxTest, public testing::WithParamInterface<EditRow> {
protected:
    // Selects the row and opens the editor the way the twin does it.
    void OpenOn(Pelk::MListBoxBase* list, int row) {
        const int y = kListRect.top + row * GetParam().rowHeight + 10;
        // The D list has no double click of its own, so its row is selected by a click and
        // ShowEdit is called. The M list opens the editor itself.
        if (GetParam().twin == Twin::D) {
            dialog->Click(100, y);
            list->ShowEdit();
        } else {
            DoubleClick(100, y);
        }
        dialog->Pump();
    }
    Pelk::MListBoxBase* MakeEditable() {
        Pelk::MListBoxBase* list = Make(GetParam().twin);
        if (!list) return nullptr;
        list->EnableShowEdit(1);
        // The D list has one strip for the edit box and another for its icons. The M list takes
        // the edit box strip through SetImage.
        if (auto* d = dynamic_cast<Pelk::DListBox*>(list)) {
            d->SetEditImage(editBox.c_str(), 4);
            d->SetImage(icon.c_str(), 2);
        } else {
            list->SetImage(editBox.c_str(), 4);
        }
        Fill(*list, 4);
        dialog->Capture();
        return list;
    }
};

// Follows one editor window through three edits: ended by a press on another row, closed with
// unchanged text, and ended with Enter on an empty text.
TEST_P(ListBoxEditTest, RenameThroughTheEditWindow) {
    const EditRow& row = GetParam();
    Pelk::MListBoxBase* list = MakeEditable();
    ASSERT_NE(nullptr, list);
    OpenOn(list, 1);
    HWND editor = list->GetEditorWindow();
    ASSERT_NE(nullptr, editor);
    EXPECT_EQ(L"ZdEditWindow", ClassOf(editor));
    EXPECT_TRUE(::IsWindowVisible(editor));
    EXPECT_EQ(editor, ::GetFocus());
    EXPECT_EQ(1, list->IsFocused());
    EXPECT_EQ(1, list->GetEditIndex());
    EXPECT_EQ(L"row 1", WindowText(editor));
    const RECT at = ClientRectOf(editor, dialog->Handle());
    const int rowTop = kListRect.top + row.rowHeight;
    EXPECT_EQ(rowTop + row.below, at.top);
    EXPECT_EQ(20, at.bottom - at.top);
    EXPECT_EQ(kListRect.left + row.left, at.left);
    EXPECT_EQ(kListRect.right - row.rightGap, at.right);

    // The edit box lies under the editor: frame 1 of the strip.
    const ClientPixels open = dialog->Capture();
    // Three pixels below the row's top is still above the editor, which starts 5 or 4 pixels down,
    // so the edit box is visible there.
    EXPECT_TRUE(open.IsNear(100, rowTop + 3, kEditBox, 12)) << "the edit box above the editor";

    dialog->ClearLog();
    Type(editor, L"ab");
    dialog->Pump();
    EXPECT_EQ(2, Count(dialog->Notifications(kListId), 26)) << "one 26 per change";
    EXPECT_EQ(0, list->GetTitle().Compare(L"row 1ab"));
    EXPECT_EQ(0, list->GetItemText(1).Compare(L"row 1")) << "the row takes the text when the editor closes";

    dialog->ClearLog();
    dialog->Click(100, kListRect.top + 3 * row.rowHeight + 10);
    // The press arrives first, then the rename with the edited row 1 in lParam. Only the D list
    // adds a code 2 for the release.
    EXPECT_EQ(row.twin == Twin::D ? "1:3:0 29:0:1 2:3:0" : "1:3:0 29:0:1", Sent());
    EXPECT_EQ(0, list->GetItemText(1).Compare(L"row 1ab"));
    EXPECT_FALSE(::IsWindowVisible(editor));
    EXPECT_EQ(-1, list->GetEditIndex());
    EXPECT_EQ(0, list->IsFocused());
    const ClientPixels renamed = dialog->Capture();
    const RECT text1{kListRect.left + 40, rowTop + 4, kListRect.left + 190, rowTop + row.rowHeight - 4};
    EXPECT_GT(renamed.CountOther(text1, kBack), 10) << "the renamed row shows its text again";

    // The next edit reuses the window; a press on the edited row keeps it.
    OpenOn(list, 2);
    EXPECT_EQ(editor, list->GetEditorWindow());
    EXPECT_TRUE(::IsWindowVisible(editor));
    EXPECT_EQ(kListRect.top + 2 * row.rowHeight + row.below, ClientRectOf(editor, dialog->Handle()).top);
    dialog->ClearLog();
    // Hits the list and not the editor in both twins: the D editor starts further right at x 70,
    // and the M editor starts one pixel lower.
    dialog->Click(30, kListRect.top + 2 * row.rowHeight + 3);
    EXPECT_TRUE(::IsWindowVisible(editor)) << "a press on the edited row";
    EXPECT_EQ(2, list->GetEditIndex());
    dialog->Click(100, kListRect.top + 10);
    // Code 29 is sent only when the text differs from the row's.
    EXPECT_EQ(0, Count(dialog->Notifications(kListId), 29)) << "unchanged text";
    EXPECT_FALSE(::IsWindowVisible(editor));

    // Emptied and ended with Enter: the empty text is a new name too.
    OpenOn(list, 0);
    EXPECT_EQ(editor, list->GetEditorWindow());
    ::SetWindowTextW(editor, L"");
    // Cleared after the text is set, so a code 26 caused by that change is not part of the
    // sequence checked next.
    dialog->ClearLog();
    ::PostMessageW(editor, WM_KEYDOWN, VK_RETURN, 1);
    dialog->Pump();
    EXPECT_EQ("29:0:0", Sent());
    EXPECT_TRUE(list->GetItemText(0).IsEmpty());
    EXPECT_FALSE(::IsWindowVisible(editor));
    EXPECT_NE(editor, ::GetFocus()) << "keys go back to the window";
}

// Deleting row 1 moves row 2 to the index that was being edited. If the edit were still pending,
// closing the editor would write its text to the wrong row.
TEST_P(ListBoxEditTest, DeletingTheEditedRowClosesWithoutCommitting) {
    Pelk::MListBoxBase* list = MakeEditable();
    ASSERT_NE(nullptr, list);
    OpenOn(list, 1);
    HWND editor = list->GetEditorWindow();
    ASSERT_NE(nullptr, editor);
    Type(editor, L"x");
    dialog->Pump();
    dialog->ClearLog();
    EXPECT_EQ(1, list->DeleteItem(1));
    dialog->Pump();
    EXPECT_EQ(0, Count(dialog->Notifications(kListId), 29));
    EXPECT_FALSE(::IsWindowVisible(editor));
    EXPECT_EQ(-1, list->GetEditIndex());
    EXPECT_EQ(0, list->IsFocused());
    EXPECT_EQ(0, list->GetItemText(1).Compare(L"row 2")) << "no row took the text";
    // A later Enter or focus loss has nothing to commit.
    list->SetControlFocus(0);
    EXPECT_EQ(0, Count(dialog->Notifications(kListId), 29));
    // The editor has to open again after such a close, in the same window.
    OpenOn(list, 0);
    EXPECT_EQ(editor, list->GetEditorWindow());
    EXPECT_TRUE(::IsWindowVisible(editor));
    EXPECT_EQ(0, list->GetEditIndex());
}

TEST_P(ListBoxEditTest, DeleteAllFromAWorkerClosesTheEditorWithoutWaitingForTheUiThread) {
    Pelk::MListBoxBase* list = MakeEditable();
    ASSERT_NE(nullptr, list);
    OpenOn(list, 2);
    HWND editor = list->GetEditorWindow();
    ASSERT_NE(nullptr, editor);
    Type(editor, L"y");
    dialog->Pump();
    dialog->ClearLog();
    // Set by the worker when DeleteAllItems has returned; it is atomic because this thread polls
    // it.
    std::atomic<bool> done{false};
    std::thread worker([&] {
        list->DeleteAllItems();
        done = true;
    });
    // The UI thread does not pump meanwhile: a worker that waited for it
    // would never finish.
    const DWORD start = ::GetTickCount();
    while (!done && ::GetTickCount() - start < 5000) ::Sleep(5);
    EXPECT_TRUE(done.load()) << "the worker waited for the UI thread";
    // If the worker is still waiting for this thread, pumping lets it finish, so the join does not
    // hang after the failure above.
    if (!done) dialog->Pump();
    worker.join();
    // Checked before pumping: the worker has already ended the edit itself, while the window is
    // expected to be hidden only once messages run.
    EXPECT_EQ(-1, list->GetEditIndex());
    dialog->Pump();
    EXPECT_FALSE(::IsWindowVisible(editor));
    EXPECT_EQ(0, Count(dialog->Notifications(kListId), 29));
    for (const auto& event : dialog->Log()) {
        if (event.kind == Kind::Notify) {
            // Even with the worker making the change, notifications have to arrive on the UI
            // thread.
            EXPECT_EQ(dialog->UiThread(), event.thread);
        }
    }
    Fill(*list, 3);
    dialog->Capture();
    OpenOn(list, 1);
    EXPECT_EQ(editor, list->GetEditorWindow());
    EXPECT_TRUE(::IsWindowVisible(editor));
    EXPECT_EQ(L"row 1", WindowText(editor));
}

// Runs every ListBoxEditTest once per twin and names the runs after the list class.
INSTANTIATE_TEST_SUITE_P(Twins, ListBoxEditTest,
                         testing::Values(EditRow{Twin::D, 32, 5, 50, 10}, EditRow{Twin::M, 30, 4, 3, 1}),
                         [](const testing::TestParamInfo<EditRow>& info) { return TwinName(info.param.twin); });

// --- the editor on a layered window, and both lists as the skins draw them ------------------

TEST_F(ListBoxTest, OnALayeredWindowTheEditorIsAPopupOverTheRow) {
    // SetUp made a normal dialog. It is replaced by a layered one, and the pointer to the old
    // panel is dropped first because that panel goes with its dialog.
    panel = nullptr;
    dialog.reset();
    dialog = std::make_unique<ProbeDialog>(true);
    panel = dynamic_cast<Pelk::MPanel*>(dialog->Make(ProbePanel::kClassName, 900, CRect(0, 0, 800, 600)));
    ASSERT_NE(nullptr, panel);
    Pelk::MListBoxBase* list = Make(Twin::D);
    ASSERT_NE(nullptr, list);
    list->EnableShowEdit(1);
    Fill(*list, 4);
    dialog->Capture();
    // A popup is placed in screen coordinates, so the expected values are the dialog's client
    // origin plus the list's offsets: row 1 gives 20 + 32 + 5 = 57 below it.
    const POINT origin = dialog->Screen(0, 0);
    // The second row shows that the editor moves along when it is opened elsewhere.
    for (int row : {1, 3}) {
        SCOPED_TRACE(row);
        dialog->Click(100, kListRect.top + row * 32 + 10);
        list->ShowEdit();
        HWND editor = list->GetEditorWindow();
        ASSERT_NE(nullptr, editor);
        EXPECT_TRUE(::GetWindowLongW(editor, GWL_STYLE) & WS_POPUP);
        RECT at{};
        ::GetWindowRect(editor, &at);
        EXPECT_EQ(origin.y + kListRect.top + row * 32 + 5, at.top) << "screen coordinates";
        EXPECT_EQ(origin.x + kListRect.left + 50, at.left);
        EXPECT_EQ(20, at.bottom - at.top);
    }
}

// Takes the picture from the screen and not from the dialog, so that the editor, a window of its
// own, is in it as well.
void SaveScreen(const RECT& rect, const wchar_t* name) {
    const std::vector<DWORD> pixels = ScreenPixels::Capture(rect);
    std::wstring path = Pelk::GetModulePath().GetString();
    path += L"test-shots\\";
    ::CreateDirectoryW(path.c_str(), nullptr);
    path += name;
    EXPECT_TRUE(PngFile::Save(pixels, rect.right - rect.left, rect.bottom - rect.top, path));
}

DWORD ScreenAt(int x, int y) { return ScreenPixels::Capture(RECT{x, y, x + 1, y + 1}).at(0); }

TEST_F(ListBoxTest, ScreenshotOfBothListsWithTheSkinSet) {
    auto* d = dynamic_cast<Pelk::DListBox*>(Make(Twin::D));
    // Stands to the right of the D list, so both fit in the saved area of 480 x 200.
    auto* m = dynamic_cast<Pelk::MListBox*>(Make(Twin::M, CRect(260, 20, 460, 180)));
    ASSERT_NE(nullptr, d);
    ASSERT_NE(nullptr, m);
    for (Pelk::MListBoxBase* list : {static_cast<Pelk::MListBoxBase*>(d), static_cast<Pelk::MListBoxBase*>(m)}) {
        list->SetHoverColor(Pelk::Manager::GetSelectColor().GetValue());
        list->SetSelectColor(0xFF2A3A4A);
        list->EnableShowEdit(1);
    }
    EXPECT_EQ(1, d->SetEditImage(L"img_edit.png", 4));
    EXPECT_EQ(1, d->SetImage(L"icon//icon_circle.png", 2)) << "the double slash loads";
    EXPECT_EQ(1, m->SetImage(L"img_edit.png", 4));
    Pelk::MImageList images;
    images.AddImage((std::wstring(Pelk::GetSkinPath().GetString()) + L"icon//icon_circle.png").c_str(), 1, 2);
    images.SetDrawImgSize(12, 12);
    m->SetImageList(&images);
    const wchar_t* names[] = {L"Gaming", L"Office", L"Night", L"Streaming", L"Travel", L"Macro set"};
    for (const wchar_t* name : names) {
        d->AddString(name, 0);
        m->AddString(name, 0);
    }
    dialog->Capture();

    // The D list renames its second visible row, the pointer over another.
    const int dFirst = d->GetFirstVisible();
    dialog->Click(100, kListRect.top + 32 + 10);
    d->ShowEdit();
    HWND editor = d->GetEditorWindow();
    ASSERT_NE(nullptr, editor);
    Type(editor, L" 2");
    m->SetCurSel(0);
    dialog->MoveTo(100, kListRect.top + 3 * 32 + 10);
    dialog->Capture();
    // Gives the windows time to paint before the screen is read.
    dialog->PumpFor(50);
    RECT at{};
    ::GetWindowRect(editor, &at);
    const POINT origin = dialog->Screen(0, 0);
    SaveScreen(RECT{origin.x, origin.y, origin.x + 480, origin.y + 200}, L"ListBoxTest.Screenshot-DListBox-editing.png");
    // The pixel is near the right end of the editor, away from the short text, so it shows the
    // background.
    EXPECT_LT(ScreenPixels::Distance2(ScreenAt(at.right - 4, (at.top + at.bottom) / 2), 0x061835), 300)
        << "the editor's dark blue background";
    EXPECT_EQ(dFirst + 1, d->GetEditIndex());

    // The M list opens its editor by a double click.
    DoubleClick(300, 20 + 2 * 30 + 10);
    HWND mEditor = m->GetEditorWindow();
    ASSERT_NE(nullptr, mEditor);
    EXPECT_FALSE(::IsWindowVisible(editor)) << "the D list lost the focus and closed";
    // The D list's editor was closed by losing the focus, and that stored the typed text, the old
    // name plus " 2".
    EXPECT_EQ(0, d->GetItemText(dFirst + 1).Compare((std::wstring(names[dFirst + 1]) + L" 2").c_str()));
    dialog->MoveTo(300, 20 + 4 * 30 + 10);
    dialog->Capture();
    dialog->PumpFor(50);
    ::GetWindowRect(mEditor, &at);
    SaveScreen(RECT{origin.x, origin.y, origin.x + 480, origin.y + 200}, L"ListBoxTest.Screenshot-MListBox-editing.png");
    EXPECT_LT(ScreenPixels::Distance2(ScreenAt(at.right - 4, (at.top + at.bottom) / 2), 0xF7F8F8), 300)
        << "the editor's light grey background";
    // The list still points to the local image list, so it goes first.
    panel->RemoveControl(m);
    dialog->Pump();
}

// --- a worker refilling the list --------------------------------------------------------------

TEST_F(ListBoxTest, WorkerRefillsWhileTheUiThreadUsesTheList) {
    Pelk::MListBoxBase* list = Make(Twin::D);
    ASSERT_NE(nullptr, list);
    constexpr int kRefills = 2000;
    constexpr int kRows = 200;
    std::atomic<bool> done{false};
    // The worker empties and refills the list while the UI thread hovers, scrolls and draws it.
    // The test passes only if no call on either side breaks the other.
    std::thread worker([&] {
        for (int refill = 0; refill < kRefills; ++refill) {
            list->DeleteAllItems();
            for (int row = 0; row < kRows; ++row) {
                CString text;
                text.Format(L"%d-%d", refill, row);
                list->AddString(text, static_cast<long>(row), 0);
            }
            // Swaps the first and last row as the final step of a refill, so the finished list
            // shows whether the last swap took effect.
            list->SwapItem(0, kRows - 1);
        }
        done = true;
    });
    int step = 0;
    while (!done) {
        // Spreads the pointer over the list without randomness: y runs from 25 to 174 and stays
        // inside the list's 20 to 180.
        const int y = kListRect.top + 5 + (step * 37) % 150;
        dialog->MoveTo(60 + step % 100, y);
        // One notch up for every two down, so the list keeps moving in both directions.
        dialog->Wheel(100, y, (step % 3 == 0) ? 120 : -120);
        if (step % 5 == 0) dialog->Capture();
        // Keeps the log from growing without limit; the thread check at the end therefore covers
        // the events since the last clearing.
        if (step % 50 == 0) dialog->ClearLog();
        ++step;
    }
    worker.join();
    dialog->Pump();
    // Makes sure the UI thread used the list at least once before the worker was done.
    EXPECT_GT(step, 0);
    EXPECT_EQ(kRows, list->GetItemCount());
    CString last;
    last.Format(L"%d-%d", kRefills - 1, kRows - 1);
    // After the swap, row 0 holds "1999-199" and row 199 holds "1999-0".
    EXPECT_EQ(0, list->GetItemText(0).Compare(last));
    last.Format(L"%d-%d", kRefills - 1, 0);
    EXPECT_EQ(0, list->GetItemText(kRows - 1).Compare(last));
    for (const auto& event : dialog->Log()) {
        if (event.kind == Kind::Notify) {
            EXPECT_EQ(dialog->UiThread(), event.thread);
        }
    }
    dialog->Capture().SaveForTest();
}

} // namespace
