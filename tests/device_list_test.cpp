// The device list on a real dialog: which rows it shows in which order and
// look, hit testing by the rectangles stored at drawing, the current device,
// and a worker thread rescanning while the UI thread hovers and presses.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "CDeviceCtrl.h"
#include "ClientPixels.h"
#include "ProbeDialog.h"
#include "TestSkins.h"

namespace {

constexpr DWORD kBack = 0x101418;
constexpr DWORD kGreyRow = 0x303848;    // frame 0: not connected
constexpr DWORD kConnected = 0x2060C0;  // frame 1: connected
constexpr DWORD kGreyText = 0x808080;
constexpr DWORD kWhite = 0xFFFFFF;
constexpr UINT kId = 19;
// In the dialog's client coordinates, 300 wide and 200 high. The y values in the tests count from
// its top.
const CRect kRect(100, 100, 400, 300);

// The constants are written 0xRRGGBB while a COLORREF keeps red in the lowest byte, so 0x101418
// becomes 0x181410.
constexpr COLORREF Colorref(DWORD rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

class DeviceListTest : public testing::Test {
protected:
    void SetUp() override {
        dialog = std::make_unique<ProbeDialog>();
        dialog->Manager().SetBackColor(Colorref(kBack), Colorref(kBack));
        // The colours are in frame order, grey as frame 0 and connected as frame 1, and SetImage
        // below is told there are two frames. The height of 38 is also the row height the tests
        // measure.
        strip = TestSkins::WriteStrip(L"devices", 60, 38, {kGreyRow, kConnected});
        list = dialog->MakeAs<Pelk::CDeviceCtrl>(L"CDeviceCtrl", kId, kRect, L"", 1, 0);
        ASSERT_NE(nullptr, list);
        EXPECT_EQ(1, list->IsEnabled()) << "the factory enables the list whatever it is asked";
        list->SetTextColor(Gdiplus::Color(0xFFFFFFFF));
        list->SetFontWidth(20);
        list->SetFontStyle(1);
        ASSERT_EQ(1, list->SetImage(strip.c_str(), 2));
        // The order of adding fixes the row numbers reported in wParam: 201 is row 0, 202 is row 1
        // and 101 is row 2. The type is the key that SetDeviceState takes and GetCurDeviceType
        // returns.
        list->AddDevice(L"QK720 wired", 0xDEED, 1, 201, false);
        list->AddDevice(L"QK720 dongle", 0xDEED, 2, 202, false);
        list->AddDevice(L"QK610", 0xDEED, 3, 101, false);
        list->UpdateControl(1, 0);
    }
    void TearDown() override {
        // The dialog goes first, so the list is done with the strip before its file is removed.
        // gtest runs this after a failed ASSERT in SetUp too.
        dialog.reset();
        TestSkins::Remove(strip);
    }

    // Which look the list shows at y (relative to its top), probed at its
    // left edge clear of the names.
    DWORD RowAt(const ClientPixels& pixels, int y) const {
        return pixels.At(kRect.left + 3, kRect.top + y);
    }
    // The log is cleared first, so the result holds only what this one press and release caused.
    std::vector<ProbeDialog::Event> PressAt(int y) {
        dialog->ClearLog();
        dialog->Press(kRect.left + 150, kRect.top + y);
        dialog->Release(kRect.left + 150, kRect.top + y);
        return dialog->Notifications(kId);
    }

    std::unique_ptr<ProbeDialog> dialog;
    Pelk::CDeviceCtrl* list = nullptr;
    std::wstring strip;
};

TEST_F(DeviceListTest, NothingIsShownWhileNoDeviceIsConnected) {
    ClientPixels pixels = dialog->Capture();
    EXPECT_EQ(0, pixels.CountOther(kRect, kBack, 8));
    EXPECT_TRUE(PressAt(19).empty());
    // 0 is the answer for no current device, so it must not be used as a real type.
    EXPECT_EQ(0, list->GetCurDeviceType());

    // Rows shown as not connected stay hidden too while none is connected.
    list->AddDevice(L"offline", 0, 0, 300, true);
    list->UpdateControl(1, 0);
    pixels = dialog->Capture();
    EXPECT_EQ(0, pixels.CountOther(kRect, kBack, 8));
    EXPECT_TRUE(PressAt(19).empty());
}

TEST_F(DeviceListTest, OneConnectedRowIsShownAtTheTopAndBecomesCurrent) {
    // 202 was added second, yet it is drawn at the very top: hidden rows take up no space.
    list->SetDeviceState(202, 1);
    EXPECT_EQ(1, list->GetConnectCount());
    EXPECT_EQ(202, list->GetCurDeviceType());
    const ClientPixels pixels = dialog->Capture();
    pixels.SaveForTest();
    EXPECT_EQ(0, pixels.FirstInColumn(kRect.left + 3, kConnected, kRect.top, kRect.bottom) - kRect.top);
    EXPECT_EQ(37, pixels.LastInColumn(kRect.left + 3, kConnected, kRect.top, kRect.bottom) - kRect.top);
    EXPECT_EQ(0, pixels.FirstInRow(kRect.top + 3, kConnected, kRect.left, kRect.right) - kRect.left);
    // The last column is 299, so the frame is stretched over the whole width of the list.
    EXPECT_EQ(kRect.Width() - 1,
              pixels.LastInRow(kRect.top + 3, kConnected, kRect.left, kRect.right) - kRect.left);
    EXPECT_GT(pixels.Count(CRect(kRect.left, kRect.top, kRect.right, kRect.top + 38), kWhite, 60), 20)
        << "the name in the text colour";
    EXPECT_EQ(0, pixels.CountOther(CRect(kRect.left, kRect.top + 38, kRect.right, kRect.bottom), kBack));
}

TEST_F(DeviceListTest, ConnectedRowsComeFirstThenTheGreyOnesAtAPitchOfFifty) {
    list->SetDeviceState(201, 1);
    // State 2 shows the row as grey: it is drawn but not counted, so the count below is 2. The
    // drawn order becomes 201 at 0 to 37, 101 at 50 to 87 and 202 at 100 to 137.
    list->SetDeviceState(202, 2);
    list->SetDeviceState(101, 1);
    EXPECT_EQ(2, list->GetConnectCount());
    const ClientPixels pixels = dialog->Capture();
    pixels.SaveForTest();
    EXPECT_TRUE(ClientPixels::Near(kConnected, RowAt(pixels, 0), 10));
    EXPECT_TRUE(ClientPixels::Near(kConnected, RowAt(pixels, 37), 10));
    EXPECT_TRUE(ClientPixels::Near(kBack, RowAt(pixels, 38), 8)) << "gap";
    EXPECT_TRUE(ClientPixels::Near(kBack, RowAt(pixels, 49), 8)) << "gap";
    EXPECT_TRUE(ClientPixels::Near(kConnected, RowAt(pixels, 50), 10));
    EXPECT_TRUE(ClientPixels::Near(kConnected, RowAt(pixels, 87), 10));
    EXPECT_TRUE(ClientPixels::Near(kGreyRow, RowAt(pixels, 100), 10));
    EXPECT_TRUE(ClientPixels::Near(kGreyRow, RowAt(pixels, 137), 10));
    EXPECT_TRUE(ClientPixels::Near(kBack, RowAt(pixels, 138), 8));
    const CRect greyRow(kRect.left, kRect.top + 100, kRect.right, kRect.top + 138);
    EXPECT_GT(pixels.Count(greyRow, kGreyText, 30), 20) << "the grey name";
    EXPECT_EQ(0, pixels.Count(greyRow, kWhite, 40));

    // Hits follow the drawn places: the second connected row is list row 2.
    auto notes = PressAt(75);
    ASSERT_EQ(1u, notes.size());
    EXPECT_EQ(1u, notes[0].code);
    EXPECT_EQ(2u, notes[0].wParam);
    EXPECT_EQ(101, list->GetCurDeviceType());
    // 120 falls in the third drawn row, which is list row 1. A grey row can be picked and become
    // current as well.
    notes = PressAt(120);
    ASSERT_EQ(1u, notes.size());
    EXPECT_EQ(1u, notes[0].wParam);
    EXPECT_EQ(202, list->GetCurDeviceType());
    notes = PressAt(10);
    ASSERT_EQ(1u, notes.size());
    EXPECT_EQ(0u, notes[0].wParam);
    EXPECT_EQ(LoadCursorW(nullptr, IDC_HAND), list->GetCursor());

    // Between rows and below them nothing is sent.
    for (int y : {38, 44, 49, 88, 99, 140, 190}) {
        // The values sit at the edges: 38 and 49 are the first and last lines of the first gap, 88
        // and 99 those of the second, and 140 and 190 lie below the last row, which ends at 137.
        EXPECT_TRUE(PressAt(y).empty()) << "y " << y;
    }
    EXPECT_EQ(201, list->GetCurDeviceType());
}

TEST_F(DeviceListTest, ResetHidesEverythingButKeepsTheLastScansAnswers) {
    list->SetDeviceState(201, 1);
    list->SetDeviceState(101, 1);
    list->ResetAllState();
    EXPECT_EQ(0, dialog->Capture().CountOther(kRect, kBack, 8));
    // Resetting hides the rows but does not recount, so the count and the current type still
    // answer from before it.
    EXPECT_EQ(2, list->GetConnectCount());
    EXPECT_EQ(101, list->GetCurDeviceType());
    EXPECT_TRUE(PressAt(10).empty()) << "hidden rows are not hit";

    // An unknown type changes no row, but the count is taken anew.
    list->SetDeviceState(999, 1);
    // The reset had left no row connected, so the recount made by this call finds none and the
    // current type drops to 0.
    EXPECT_EQ(0, list->GetConnectCount());
    EXPECT_EQ(0, list->GetCurDeviceType());

    // Connects a device again, so the zeros after ClearList come from the clearing and not from
    // the step before.
    list->SetDeviceState(201, 1);
    list->ClearList();
    EXPECT_EQ(0, list->GetCurDeviceType());
    EXPECT_EQ(0, list->GetConnectCount());
    EXPECT_EQ(0, dialog->Capture().CountOther(kRect, kBack, 8));
}

// The pointer rests on a row when a rescan hides every row: a press there
// with no move in between selects nothing, and the current device stays.
TEST_F(DeviceListTest, APressWhereAVanishedRowWasDrawnSelectsNothing) {
    list->SetDeviceState(201, 1);
    list->SetDeviceState(101, 1);
    dialog->Capture();
    // Onto the second row (101), and pressed there: it becomes current.
    EXPECT_EQ(1u, PressAt(60).size());
    EXPECT_EQ(101, list->GetCurDeviceType());
    // Leaves the pointer over the first row, 201, while 101 is current, so a press that wrongly
    // used the old hover would change the current type to 201.
    dialog->MoveTo(kRect.left + 150, kRect.top + 10);
    list->ResetAllState();
    // Hits are tested against the rectangles stored at drawing, so the list has to be drawn once
    // with its rows hidden.
    dialog->Capture();
    dialog->ClearLog();
    const POINT screen = dialog->Screen(kRect.left + 150, kRect.top + 10);
    ::SetCursorPos(screen.x, screen.y);
    ::PostMessageW(dialog->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(kRect.left + 150, kRect.top + 10));
    dialog->Pump();
    dialog->Release(kRect.left + 150, kRect.top + 10);
    EXPECT_TRUE(dialog->Notifications(kId).empty()) << "no row is drawn there";
    EXPECT_EQ(101, list->GetCurDeviceType()) << "the current device stays";
}

TEST_F(DeviceListTest, AWorkerRescansWhileTheUiThreadHoversAndPresses) {
    std::atomic<bool> stop{false};
    std::atomic<int> scans{0};
    std::thread worker([&] {
        // The worker ends after 3000 scans even if it is not told to stop, and the flag is read
        // only between scans, so a scan once begun is completed.
        while (!stop && scans < 3000) {
            list->ResetAllState();
            list->SetDeviceState(201, 1);
            // Even scans connect 101 and odd ones 202, so the second connected row keeps changing
            // under the pointer.
            list->SetDeviceState(scans % 2 ? 202 : 101, 1);
            ++scans;
        }
    });
    for (int round = 0; round < 80 && scans < 3000; ++round) {
        // Steps of 17 wrapped at 150 give 0, 17, 34, 51 and so on up to 136, then 3, so the
        // pointer meets rows and gaps at shifting places.
        const int y = (round * 17) % 150;
        dialog->MoveTo(kRect.left + 20, kRect.top + y);
        dialog->Press(kRect.left + 21, kRect.top + y);
        dialog->Release(kRect.left + 21, kRect.top + y);
        const int type = list->GetCurDeviceType();
        // The answer depends on how far the worker has got, so only its being a known type or 0 is
        // checked. Keep this an EXPECT: an ASSERT would return with the thread still joinable, and
        // destroying it then ends the program.
        EXPECT_TRUE(type == 0 || type == 201 || type == 202 || type == 101) << type;
        dialog->Capture();
    }
    stop = true;
    // Joining before the last checks means that they see the result of a whole scan, with 201 and
    // one other device connected.
    worker.join();
    EXPECT_GT(scans.load(), 0);
    EXPECT_EQ(2, list->GetConnectCount());
    const ClientPixels pixels = dialog->Capture();
    // 60 lies in the second drawn row, which is connected whichever of 101 and 202 came last.
    EXPECT_TRUE(ClientPixels::Near(kConnected, RowAt(pixels, 60), 10));
}

} // namespace
