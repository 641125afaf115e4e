// The macro record list on a real dialog: scrolling to the newest row, the
// three columns, selection and right clicks, and the delay edit (one native
// "ZdEditWindow" laid over the delay cell, moved and hidden between uses):
// what commits it, what it stores and reports, and what a refill from a
// worker thread does to an open edit.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "CRecordList.h"
#include "ClientPixels.h"
#include "MScroll.h"
#include "PelkMessages.h"
#include "ProbeDialog.h"
#include "ProbePanel.h"

namespace {

constexpr DWORD kBack = 0x101418;
constexpr DWORD kSelectFrame = 0x10A8FD;
constexpr UINT kId = 21;
constexpr int kLeft = 20;
constexpr int kTop = 40;
constexpr int kRow = 41;

constexpr COLORREF Colorref(DWORD rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

std::wstring ClassOf(HWND window) {
    wchar_t name[64] = {};
    ::GetClassNameW(window, name, 64);
    return name;
}

class RecordListTest : public testing::Test {
protected:
    void Make(bool layered, int height) {
        dialog = std::make_unique<ProbeDialog>(layered);
        dialog->Manager().SetBackColor(Colorref(kBack), Colorref(kBack));
        panel = dynamic_cast<Pelk::MPanel*>(
            dialog->Make(ProbePanel::kClassName, 900, CRect(0, 0, 800, 600)));
        ASSERT_NE(nullptr, panel);
        list = dynamic_cast<Pelk::CRecordList*>(panel->CreateControl(
            L"CRecordList", kId, CRect(kLeft, kTop, kLeft + 480, kTop + height), L"", 1, 1));
        ASSERT_NE(nullptr, list);
        // Another control to take the focus.
        other = dynamic_cast<Pelk::MPanel*>(
            dialog->Make(ProbePanel::kClassName, 901, CRect(600, 500, 700, 560)));
        ASSERT_NE(nullptr, other);
    }
    void SetUp() override { Make(false, 300); }
    void TearDown() override { dialog.reset(); }

    void Fill(int rows, int firstDelay = 100) {
        for (int i = 0; i < rows; ++i) {
            list->AddString(L"Key " + CString(std::to_wstring(i).c_str()), i % 2 ? 3 : 2, 4 + i,
                            firstDelay + i);
        }
        // Rows are hit where they were drawn last.
        dialog->Capture();
    }
    // A press and release in row `row` (as drawn, from the list's top) at x.
    void ClickRow(int row, int x, int offset = 0) {
        const int y = kTop + row * kRow + kRow / 2 - offset;
        dialog->Press(kLeft + x, y);
        dialog->Release(kLeft + x, y);
    }
    HWND Edit() const { return list->GetEditorWindow(); }
    bool EditShown() const { return Edit() && ::IsWindowVisible(Edit()); }
    RECT EditClientRect() const {
        RECT rect;
        ::GetWindowRect(Edit(), &rect);
        ::MapWindowPoints(nullptr, dialog->Handle(), reinterpret_cast<POINT*>(&rect), 2);
        return rect;
    }
    void Type(const wchar_t* text) {
        ::SendMessageW(Edit(), EM_SETSEL, 0, -1);
        ::SendMessageW(Edit(), WM_CLEAR, 0, 0);
        for (const wchar_t* ch = text; *ch; ++ch) ::SendMessageW(Edit(), WM_CHAR, *ch, 1);
        dialog->Pump();
    }
    std::vector<ProbeDialog::Event> Closes() const {
        std::vector<ProbeDialog::Event> found;
        for (const auto& event : dialog->Notifications(kId)) {
            if (event.code == Pelk::NOTIFY_EDIT_CLOSED) found.push_back(event);
        }
        return found;
    }
    int DelayOf(int row) { return list->GetRecordItems().at(row).delay; }

    ProbePanel::Scope panelClass{ProbePanel::kClassName};
    std::unique_ptr<ProbeDialog> dialog;
    Pelk::MPanel* panel = nullptr;
    Pelk::MPanel* other = nullptr;
    Pelk::CRecordList* list = nullptr;
};

TEST_F(RecordListTest, NewRowsScrollIntoViewWithTheBarShownOnceTheyDoNotFit) {
    EXPECT_EQ(0, list->AddString(L"A", 2, 4, 10));
    EXPECT_FALSE(list->GetScrollVertical()->IsVisible());
    list->DeleteAllItems();
    Fill(7);
    EXPECT_FALSE(list->GetScrollVertical()->IsVisible()) << "287 pixels fit in 300";
    Fill(5);
    ASSERT_EQ(12, list->GetItemCount());
    auto* bar = dynamic_cast<Pelk::MScroll*>(list->GetScrollVertical());
    ASSERT_NE(nullptr, bar);
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_EQ(492, bar->GetScrollMaxRange());
    EXPECT_EQ(492, bar->GetScrollCurrentPos());
    // s = 492 x (492 - 300) / 492 = 192: the last row lies at 259 .. 300.
    ASSERT_EQ(1, list->SetCurSel(11));
    const ClientPixels pixels = dialog->Capture();
    pixels.SaveForTest();
    const int x = kLeft + 60;
    EXPECT_EQ(kTop + 259, pixels.FirstInColumn(x, kSelectFrame, kTop, kTop + 300, 30));
    EXPECT_EQ(kTop + 299, pixels.LastInColumn(x, kSelectFrame, kTop, kTop + 300, 30));
    // The bar's strip stays free of rows.
    EXPECT_EQ(-1, pixels.FirstInRow(kTop + 259, kSelectFrame, kLeft + 473, kLeft + 480, 30));
}

TEST_F(RecordListTest, TheKindColumnNamesKeyDownAndKeyUpOnly) {
    list->AddString(L"A", 2, 4, 10);
    list->AddString(L"A", 3, 4, 20);
    list->AddString(L"A", 7, 4, 30);
    const ClientPixels pixels = dialog->Capture();
    pixels.SaveForTest();
    auto kindMarks = [&](int row) {
        return pixels.CountOther(CRect(kLeft + 180, kTop + row * kRow, kLeft + 280, kTop + (row + 1) * kRow),
                                 kBack, 40);
    };
    EXPECT_GT(kindMarks(0), kindMarks(1)) << "\"Key Down\" is longer than \"Key Up\"";
    EXPECT_GT(kindMarks(1), 20);
    EXPECT_EQ(0, kindMarks(2));
    EXPECT_GT(pixels.CountOther(CRect(kLeft + 300, kTop + 2 * kRow, kLeft + 420, kTop + 3 * kRow), kBack, 40), 10)
        << "the delay";
}

TEST_F(RecordListTest, SelectionRightClicksAndTheLastRowsDelay) {
    EXPECT_FALSE(list->UpdateDelayTime(5));
    Fill(3);
    EXPECT_EQ(1, list->SetCurSel(2));
    EXPECT_EQ(2, list->GetCurSel());
    EXPECT_EQ(1, list->SetCurSel(2));
    EXPECT_EQ(0, list->SetCurSel(3));
    EXPECT_EQ(0, list->SetCurSel(-2));
    EXPECT_EQ(1, list->SetCurSel(-1));
    EXPECT_EQ(-1, list->GetCurSel());
    EXPECT_TRUE(list->UpdateDelayTime(55));
    EXPECT_EQ(55, DelayOf(2));

    dialog->ClearLog();
    dialog->MoveTo(kLeft + 100, kTop + kRow + 10);
    ::PostMessageW(dialog->Handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(kLeft + 100, kTop + kRow + 10));
    ::PostMessageW(dialog->Handle(), WM_RBUTTONUP, 0, MAKELPARAM(kLeft + 100, kTop + kRow + 10));
    dialog->Pump();
    auto notes = dialog->Notifications(kId);
    ASSERT_EQ(1u, notes.size());
    EXPECT_EQ(5u, notes[0].code);
    EXPECT_EQ(1u, notes[0].wParam);
    EXPECT_EQ(1, list->GetCurSel());

    // Below the rows: the selection goes, nothing is sent.
    dialog->ClearLog();
    dialog->MoveTo(kLeft + 100, kTop + 200);
    ::PostMessageW(dialog->Handle(), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(kLeft + 100, kTop + 200));
    ::PostMessageW(dialog->Handle(), WM_RBUTTONUP, 0, MAKELPARAM(kLeft + 100, kTop + 200));
    dialog->Pump();
    EXPECT_TRUE(dialog->Notifications(kId).empty());
    EXPECT_EQ(-1, list->GetCurSel());

    list->SwapItem(0, 2);
    EXPECT_EQ(55, DelayOf(0));
    list->SwapItem(0, 3);
    EXPECT_EQ(55, DelayOf(0));
}

TEST_F(RecordListTest, ThePressInTheDelayCellShowsOneEditOverTheCell) {
    Fill(3);
    ClickRow(1, 370);
    ASSERT_TRUE(EditShown());
    const HWND edit = Edit();
    EXPECT_EQ(L"ZdEditWindow", ClassOf(edit));
    const RECT at = EditClientRect();
    EXPECT_EQ(320, at.left);
    EXPECT_EQ(91, at.top);
    EXPECT_EQ(440, at.right);
    EXPECT_EQ(108, at.bottom);
    wchar_t text[16] = {};
    ::GetWindowTextW(edit, text, 16);
    EXPECT_STREQ(L"101", text);
    EXPECT_NE(0, ::GetWindowLongW(edit, GWL_STYLE) & ES_NUMBER);
    EXPECT_EQ(5, static_cast<int>(::SendMessageW(edit, EM_GETLIMITTEXT, 0, 0)));
    EXPECT_EQ(edit, ::GetFocus());
    dialog->Capture().SaveForTest();

    // Closed elsewhere in another row and opened again: the same window.
    ClickRow(0, 100);
    EXPECT_FALSE(EditShown());
    ClickRow(2, 350);
    EXPECT_TRUE(EditShown());
    EXPECT_EQ(edit, Edit());
    EXPECT_EQ(91 + kRow, EditClientRect().top);
    ClickRow(0, 100);
    ClickRow(1, 370);
    EXPECT_EQ(edit, Edit());
    EXPECT_EQ(91, EditClientRect().top);
}

TEST_F(RecordListTest, ATypedDelayIsCommittedByAPressInAnotherRowBeforeThatPressIsReported) {
    Fill(3);
    ClickRow(1, 370);
    ASSERT_TRUE(EditShown());
    dialog->ClearLog();
    Type(L"250");
    int changes = 0;
    for (const auto& event : dialog->Notifications(kId)) changes += event.code == 26 ? 1 : 0;
    EXPECT_GE(changes, 3) << "the edit reports every keystroke";
    dialog->ClearLog();
    ClickRow(2, 100);
    const auto notes = dialog->Notifications(kId);
    ASSERT_EQ(2u, notes.size());
    EXPECT_EQ(29u, notes[0].code);
    EXPECT_EQ(0u, notes[0].wParam);
    EXPECT_EQ(1, notes[0].lParam);
    EXPECT_EQ(1u, notes[1].code);
    EXPECT_EQ(2u, notes[1].wParam);
    EXPECT_EQ(250, DelayOf(1));
    EXPECT_FALSE(EditShown());
    EXPECT_NE(Edit(), ::GetFocus());
    const ClientPixels pixels = dialog->Capture();
    EXPECT_GT(pixels.CountOther(CRect(kLeft + 300, kTop + kRow, kLeft + 420, kTop + 2 * kRow), kBack, 40), 10);
}

TEST_F(RecordListTest, APressInAnotherRowsDelayCellCommitsFirstAndOpensThere) {
    Fill(3);
    ClickRow(0, 370);
    Type(L"77");
    dialog->ClearLog();
    ClickRow(2, 370);
    const auto closes = Closes();
    ASSERT_EQ(1u, closes.size());
    EXPECT_EQ(0, closes[0].lParam);
    EXPECT_EQ(77, DelayOf(0));
    EXPECT_TRUE(EditShown());
    EXPECT_EQ(91 + kRow, EditClientRect().top);
    wchar_t text[16] = {};
    ::GetWindowTextW(Edit(), text, 16);
    EXPECT_STREQ(L"102", text);
}

TEST_F(RecordListTest, WhatTheEditStoresAndWhenItStaysOpen) {
    Fill(12);
    // The list shows rows 4 .. 11 from s = 192: row 4 starts 28 above the top.
    const int offset = 192 - 4 * kRow;
    auto click = [&](int row, int x) { ClickRow(row - 4, x, offset); };
    click(6, 370);
    ASSERT_TRUE(EditShown());

    // A press elsewhere in the edited row keeps it open.
    click(6, 220);
    EXPECT_TRUE(EditShown());
    click(6, 50);
    EXPECT_TRUE(EditShown());

    // Unchanged: closed without a report.
    dialog->ClearLog();
    ::SendMessageW(Edit(), WM_KEYDOWN, VK_RETURN, 1);
    dialog->Pump();
    EXPECT_FALSE(EditShown()) << "Enter closes it";
    EXPECT_TRUE(Closes().empty());

    // Emptied: 10.
    click(7, 370);
    Type(L"");
    dialog->ClearLog();
    ::SendMessageW(Edit(), WM_KEYDOWN, VK_RETURN, 1);
    dialog->Pump();
    ASSERT_EQ(1u, Closes().size());
    EXPECT_EQ(7, Closes()[0].lParam);
    EXPECT_EQ(10, DelayOf(7));

    // Letters are refused and a sixth digit is not taken.
    click(8, 370);
    Type(L"12a34567");
    wchar_t text[16] = {};
    ::GetWindowTextW(Edit(), text, 16);
    EXPECT_EQ(5u, std::wcslen(text));
    EXPECT_EQ(std::wstring::npos, std::wstring(text).find(L'a'));

    // A wheel step that moves the list commits.
    dialog->ClearLog();
    dialog->Wheel(kLeft + 100, kTop + 100, 120);
    EXPECT_FALSE(EditShown());
    ASSERT_EQ(1u, Closes().size());
    EXPECT_EQ(8, Closes()[0].lParam);
    EXPECT_EQ(std::stoi(text), DelayOf(8));

    // Moving the focus to another control commits as well.
    ClickRow(1, 370);
    ASSERT_TRUE(EditShown());
    const int row = list->GetCurSel();
    Type(L"4321");
    dialog->ClearLog();
    dialog->Press(650, 530);
    dialog->Release(650, 530);
    EXPECT_FALSE(EditShown());
    ASSERT_EQ(1u, Closes().size());
    EXPECT_EQ(row, Closes()[0].lParam);
    EXPECT_EQ(4321, DelayOf(row));
}

TEST_F(RecordListTest, ARefillWithTheEditOpenWritesNothingAndReportsNothing) {
    Fill(3);
    ClickRow(1, 370);
    Type(L"999");
    dialog->ClearLog();
    std::thread worker([&] {
        list->DeleteAllItems();
        for (int i = 0; i < 3; ++i) list->AddString(L"New", 2, 4, 500 + i);
    });
    worker.join();
    dialog->Pump();
    EXPECT_FALSE(EditShown()) << "hidden on the UI thread";
    ClickRow(2, 100);
    ::SendMessageW(Edit(), WM_KEYDOWN, VK_RETURN, 1);
    dialog->Pump();
    EXPECT_TRUE(Closes().empty());
    EXPECT_EQ(500, DelayOf(0));
    EXPECT_EQ(501, DelayOf(1));
    EXPECT_EQ(502, DelayOf(2));

    // Deleting a row on the UI thread drops the edit the same way.
    ClickRow(1, 370);
    Type(L"888");
    dialog->ClearLog();
    EXPECT_EQ(1, list->DeleteItem(0));
    EXPECT_FALSE(EditShown());
    ClickRow(0, 100);
    EXPECT_TRUE(Closes().empty());
    EXPECT_EQ(501, DelayOf(0));
    EXPECT_EQ(0, list->DeleteItem(5));
}

TEST_F(RecordListTest, AWorkersRefillsMeetHoversPressesAndEditsWithoutStaleReports) {
    Fill(10);
    std::atomic<bool> stop{false};
    std::atomic<int> refills{0};
    std::thread worker([&] {
        while (!stop && refills < 2000) {
            list->DeleteAllItems();
            for (int i = 0; i < 10; ++i) list->AddString(L"Ev", 2 + i % 2, i, 100 + i);
            ++refills;
        }
    });
    int staleReports = 0;
    for (int round = 0; round < 60; ++round) {
        dialog->MoveTo(kLeft + 50, kTop + 20 + (round % 7) * kRow);
        ClickRow(round % 6, 370);
        const int atOpen = refills;
        if (EditShown()) Type(L"3");
        dialog->ClearLog();
        const int beforeClose = refills;
        ClickRow((round + 1) % 6, 100);
        if (beforeClose != atOpen) staleReports += static_cast<int>(Closes().size());
        if (round % 10 == 0) dialog->Wheel(kLeft + 100, kTop + 100, round % 20 ? 120 : -120);
        dialog->Capture();
        // The UI thread reads what the worker frees: each row whole, as the
        // worker added it or with the delay typed here.
        for (const Pelk::RecordItem& row : list->GetRecordItems()) {
            EXPECT_TRUE(row.delay == 100 + row.value || row.delay == 3) << row.delay << " " << row.value;
            EXPECT_STREQ(row.text.GetString(), L"Ev");
        }
    }
    stop = true;
    worker.join();
    EXPECT_GT(refills.load(), 0);
    EXPECT_EQ(0, staleReports);
    EXPECT_EQ(10, list->GetItemCount());
}

// The macro save on the UI thread while the worker's page reload refills
// the list: the save reads a copy taken under the row lock, so every row it
// sees is whole (its text, kind, value and delay from one event) and the
// rows are those of one fill, in order.
TEST_F(RecordListTest, TheUiThreadSavesFromACopyWhileAWorkerRefills) {
    constexpr int kSaves = 40000;
    constexpr int kMostRefills = 20000;
    std::atomic<bool> stop{false};
    std::atomic<int> refills{0};
    std::thread worker([&] {
        for (int fill = 0; !stop && fill < kMostRefills; ++fill) {
            list->DeleteAllItems();
            for (int i = 0; i < 8; ++i) {
                // A text of its own per fill, so a freed row's text is a
                // freed buffer, not one still shared with another row.
                const std::wstring text = L"Key " + std::to_wstring(fill) + L"." + std::to_wstring(i);
                list->AddString(CString(text.c_str()), 2 + i % 2, fill * 8 + i, 1000 + i);
            }
            ++refills;
        }
    });
    int broken = 0;
    for (int save = 0; save < kSaves && broken == 0; ++save) {
        const std::vector<Pelk::RecordItem> rows = list->GetRecordItems();
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const Pelk::RecordItem& row = rows[i];
            const int fill = row.value / 8;
            const std::wstring text = L"Key " + std::to_wstring(fill) + L"." + std::to_wstring(row.value % 8);
            const bool whole = row.text.GetString() == text && row.type == 2 + row.value % 2 &&
                               row.delay == 1000 + row.value % 8 && row.value % 8 == static_cast<int>(i) &&
                               rows[0].value / 8 == fill;
            broken += whole ? 0 : 1;
        }
        // The window's thread goes on serving the window (the worker's
        // requests wait for it), bounded: those requests never let the queue
        // run dry. The repaint requests pile up in the dialog's log.
        if (save % 10 == 0) {
            MSG message;
            for (int i = 0; i < 20 && ::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
                ::DispatchMessageW(&message);
            }
        }
        if (save % 100 == 0) dialog->ClearLog();
    }
    stop = true;
    worker.join();
    EXPECT_EQ(0, broken) << "a saved row that is no event of one fill";
    EXPECT_GT(refills.load(), 10) << "the worker refilled beside the saves";
    EXPECT_EQ(8, list->GetItemCount());
}

class LayeredRecordListTest : public RecordListTest {
protected:
    void SetUp() override { Make(true, 300); }
};

TEST_F(LayeredRecordListTest, TheEditIsAPopupPlacedInScreenCoordinatesEachTime) {
    Fill(3);
    ClickRow(1, 370);
    ASSERT_TRUE(EditShown());
    EXPECT_EQ(0, ::GetWindowLongW(Edit(), GWL_STYLE) & WS_CHILD);
    RECT at = EditClientRect();
    EXPECT_EQ(320, at.left);
    EXPECT_EQ(91, at.top);
    ClickRow(0, 100);
    ClickRow(2, 370);
    ASSERT_TRUE(EditShown());
    at = EditClientRect();
    EXPECT_EQ(320, at.left);
    EXPECT_EQ(91 + kRow, at.top);
    EXPECT_EQ(440, at.right);
}

} // namespace
