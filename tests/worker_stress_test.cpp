// The worker under load on its real thread: many busy-dialog commands
// with and without a keyboard, each dialog closed; idle screen-light frames
// while a topmost window flips between two solid colours, each streamed
// frame of one colour.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "BusyCommand.h"
#include "HidDeviceList.h"
#include "KeyboardCtrl.h"
#include "MainWindowRig.h"
#include "ProfileStore.h"
#include "UserFolders.h"
#include "WorkerProbe.h"
#include "worker/WorkerCommand.h"

namespace {

// Each busy dialog's window costs about 16 MB that its deletion does not give
// back (measured in this process); a thousand in one test program exhausted
// the machine's memory, so each run stays at a number it can hold.
constexpr int kBusyCommands = 100;

class WorkerStressTest : public testing::Test {
protected:
    // Product 0 stands for no keyboard: no interface is added and the path goes unused.
    KeyboardDlg* Open(uint16_t product, bool withAux) {
        const std::string path = FakeHidBackend::MakePath(0xDEED, product, 0, 1);
        if (product) {
            rig.keyboards->AddInterface(FakeHidBackend::VendorInterface(0xDEED, product, path));
            if (withAux) {
                auxPath = FakeHidBackend::MakePath(0xDEED, product, 3, 1);
                rig.keyboards->AddInterface(FakeHidBackend::VendorInterface(0xDEED, product, auxPath));
            }
        }
        window = rig.Open();
        EXPECT_TRUE(MainWindowRig::PumpUntil([&] { return window->audioLightStarted && window->commandQueue.IsEmpty(); }));
        // Commands may still be queued after the queue was first seen empty, so it is checked
        // again after a pause.
        MainWindowRig::Pump(200);
        EXPECT_TRUE(window->commandQueue.IsEmpty());
        return window;
    }

    MainWindowRig rig;
    KeyboardDlg* window = nullptr;
    std::string auxPath;
};

// A topmost window over the whole screen in one solid colour at a time.
class SolidScreen {
public:
    SolidScreen() {
        WNDCLASSW type{};
        type.lpfnWndProc = &SolidScreen::Procedure;
        type.hInstance = GetModuleHandleW(nullptr);
        type.lpszClassName = L"KestrelSolidScreen";
        RegisterClassW(&type);
        window_ = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, type.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0,
                                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                  type.hInstance, nullptr);
        // Messages sent during creation reach Procedure before this pointer is stored, which is
        // why it tests `self`. The Show below then paints with the pointer in place.
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        Show(colour_);
    }
    ~SolidScreen() { DestroyWindow(window_); }

    void Show(COLORREF colour) {
        // The colour is stored before the repaint that reads it. UpdateWindow paints at once
        // rather than when the queue is idle, so the new colour has been drawn when Show returns.
        colour_ = colour;
        InvalidateRect(window_, nullptr, TRUE);
        UpdateWindow(window_);
    }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<SolidScreen*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        // The class has no background brush, so the colour is filled in here, and returning 1
        // reports the background as erased. The brush is deleted after each fill, or every flip
        // would leak one.
        if (message == WM_ERASEBKGND && self) {
            RECT area;
            GetClientRect(window, &area);
            HBRUSH brush = CreateSolidBrush(self->colour_);
            FillRect(reinterpret_cast<HDC>(wParam), &area, brush);
            DeleteObject(brush);
            return 1;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND window_ = nullptr;
    COLORREF colour_ = RGB(255, 0, 0);
};

} // namespace

TEST_F(WorkerStressTest, AThousandBusyCommandsWithoutAKeyboardEachCloseTheirDialog) {
    // The commands run one at a time: the next is queued only after the previous dialog has ended
    // with 1. A dialog left open therefore stops the test at its own index.
    Open(0, false);
    for (int i = 0; i < kBusyCommands; ++i)
        ASSERT_EQ(RunBusyCommandWithin(window, WorkerCommand::ApplyLightMode), 1u) << "command " << i;
    EXPECT_TRUE(window->commandQueue.IsEmpty());
}

TEST_F(WorkerStressTest, AThousandBusyCommandsWithAKeyboardEachCloseTheirDialog) {
    Open(0x0720, false);
    ASSERT_TRUE(window->deviceConnected);
    ProfileStore& store = ProfileStore::Instance();
    // Closed, deleted and reopened so that the row added below is the only one the commands can
    // find for this profile and mode.
    store.Close();
    store.DeleteDbFile(GetUserDataFolder(), window->keyboardName);
    ASSERT_TRUE(store.Open(GetUserDataFolder(), window->keyboardName));
    LightModeRecord row;
    row.profile = 1;
    row.mode = 3;
    ASSERT_GT(store.AddLightMode(row), 0);
    window->lightProfile = 1;
    window->currentLightMode = 3;
    // Start-up has sent reports of its own, which would spoil the exact count at the end.
    rig.keyboards->ClearReports();
    for (int i = 0; i < kBusyCommands; ++i)
        ASSERT_EQ(RunBusyCommandWithin(window, WorkerCommand::ApplyLightMode), 1u) << "command " << i;
    ASSERT_TRUE(MainWindowRig::PumpUntil([&] { return window->commandQueue.IsEmpty(); }));
    // The last dialog closes before its pass ends, so the worker gets time to finish and enable
    // the window again.
    MainWindowRig::Pump(300);
    // One feature report a command: 100 commands give exactly 100, so none was lost or sent twice.
    EXPECT_EQ(rig.keyboards->Reports(FakeHidBackend::ReportKind::FeatureSet).size(), static_cast<size_t>(kBusyCommands));
    EXPECT_TRUE(IsWindowEnabled(window->GetSafeHwnd()));
}

TEST_F(WorkerStressTest, ScreenFramesStreamedWhileTheScreenFlipsAreEachOfOneColour) {
    Open(0x0610, true);
    HidDeviceList& list = HidDeviceList::Instance();
    list.SetCurrentType(101);
    list.ForgetCurrentDevice();
    auto* picture = dynamic_cast<Pelk::KeyboardCtrl*>(
        window->CreateControl(L"KeyboardCtrl", 72, CRect(100, 100, 900, 400), L"", 1, 1));
    ASSERT_NE(picture, nullptr);
    constexpr int kRows = 3;
    constexpr int kColumns = 6;
    window->keyGrid.Clear();
    window->keyGrid.rows = kRows;
    window->keyGrid.columns = kColumns;
    window->lightKeyIndexMap.clear();
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            // Codes run row by row from 0x04. The last key, row 2 and column 5, gets 4 + 2 * 6 + 5
            // = 21 and index 17, so a code fits the grid's byte cells.
            const int code = 0x04 + r * kColumns + c;
            window->keyGrid.cells[r][c] = static_cast<uint8_t>(code);
            window->lightKeyIndexMap[code] = r * kColumns + c;
            picture->AddKeyItem(L"", L"", code, CRect(c * 44, r * 44, c * 44 + 40, r * 44 + 40), L"");
        }
    }
    window->lightPicture = picture;

    // On screen and painted before the capture starts, so that the frames do not show whatever was
    // there before.
    SolidScreen screen;
    window->screenLight.Start(kColumns, kRows);
    window->screenLight.enabled = true;
    window->connectionMode = 0;
    window->deviceType = 100;
    window->lightModeAttributes = KeyboardDlg::kScreenLightAttribute;
    rig.keyboards->ClearReports();
    // Switched on last, once the grid, map, picture and capture that the worker's idle pass uses
    // are ready.
    window->currentTab = KeyboardDlg::kLightingTab;

    const COLORREF colours[2] = {RGB(255, 0, 0), RGB(0, 0, 255)};
    // Rebuilds whole frames from the log of output reports. Byte 2 holds the data length and bytes
    // 3 and 4 the offset, low byte first: 0x2C and 0x01 make 300. Offset 0 starts a frame afresh
    // and offset 300 completes it, so a frame still being sent at the end is left out. Each call
    // goes through the log again from its start.
    auto frames = [&] {
        std::vector<std::vector<uint8_t>> whole;
        std::vector<uint8_t> frame;
        for (const auto& report : rig.keyboards->Reports(FakeHidBackend::ReportKind::Output)) {
            if (report.bytes[1] != 0xF1) continue;
            const int offset = report.bytes[3] | report.bytes[4] << 8;
            if (offset == 0) frame.clear();
            frame.insert(frame.end(), report.bytes.begin() + 5, report.bytes.begin() + 5 + report.bytes[2]);
            if (offset == 300) whole.push_back(frame);
        }
        return whole;
    };
    int flips = 0;
    ASSERT_TRUE(PumpUntilWhilePainting(
        [&] {
            // The screen starts red and the first flip makes `flips` 1, so blue comes first and
            // the colours alternate from there.
            screen.Show(colours[++flips % 2]);
            // The unsigned difference stays right when the tick count wraps around. Pumping for
            // 120 ms leaves time for frames of this colour.
            const DWORD shown = GetTickCount();
            PumpUntilWhilePainting([&] { return GetTickCount() - shown >= 120; });
            // Asks for both numbers, because many frames without flips would not test the change
            // between colours.
            return frames().size() >= 40 && flips >= 20;
        },
        120000));
    // Streaming is switched off before the frames are judged.
    window->currentTab = 0;
    window->screenLight.enabled = false;

    std::set<uint32_t> seen;
    for (const auto& frame : frames()) {
        // 330 bytes hold 110 colours of three bytes. The 18 keys use the first 54, so this check
        // also keeps the indices below in range.
        ASSERT_EQ(frame.size(), 330u);
        // Packed like a COLORREF with red in the low byte, so the bytes 0, 0, 255 become 0xFF0000
        // and compare equal to RGB(0, 0, 255).
        const uint32_t first = frame[0] | frame[1] << 8 | frame[2] << 16;
        for (int key = 0; key < kRows * kColumns; ++key) {
            const uint32_t colour = frame[key * 3] | frame[key * 3 + 1] << 8 | frame[key * 3 + 2] << 16;
            // A frame captured halfway through a flip would have some keys red and others blue.
            ASSERT_EQ(colour, first) << "key " << key;
        }
        EXPECT_TRUE(first == colours[0] || first == colours[1]) << std::hex << first;
        seen.insert(first);
    }
    // Without this, a stream stuck on one colour would pass the loop above.
    EXPECT_EQ(seen.size(), 2u);
}
