// The main window under load in the test process: keyboards arriving and
// going (each connection update closes the program's popups) while the UI
// thread keeps opening message boxes and the close-behaviour dialog.
#include <gtest/gtest.h>

#include <windows.h>
#include <dbt.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "CImageButton.h"
#include "LanguageTexts.h"
#include "MainWindowRig.h"
#include "Settings.h"
#include "dialogs/CUIMessageBox.h"
#include "window/HidePopupWindows.h"

namespace {

constexpr int kChanges = 100;
// Beyond this the popups are closed by the test itself and the run fails.
constexpr DWORD kRunLimitMs = 240000;

const std::wstring kUsbPath =
    L"\\\\?\\hid#vid_deed&pid_0720&mi_00&col01#7&1a2b3c4d&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";

std::vector<uint8_t> Broadcast(const std::wstring& path) {
    const size_t size = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + (path.size() + 1) * sizeof(wchar_t);
    std::vector<uint8_t> bytes(size, 0);
    auto* broadcast = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(bytes.data());
    broadcast->dbcc_size = static_cast<DWORD>(size);
    broadcast->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    std::memcpy(broadcast->dbcc_name, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
    return bytes;
}

// A window with its real worker whose exit keeps the process.
class StressDlg : public KeyboardDlg {
public:
    void EndProcess(UINT exitCode) override { exits.push_back(exitCode); }
    std::vector<UINT> exits;
};

CString Text(int id) {
    CString text;
    GetLangString(text, id, L"KB.DIALOG");
    return text;
}

} // namespace

TEST(MainWindowDispatchStressTest, PopupsOpenedDuringArrivalsAndRemovalsEachEndWithTheirResult) {
    MainWindowRig rig;
    auto made = std::make_unique<StressDlg>();
    StressDlg* window = made.get();
    rig.Open(std::move(made));
    const HWND hwnd = window->GetSafeHwnd();
    ASSERT_TRUE(MainWindowRig::PumpUntil([&] { return window->commandQueue.IsEmpty() && window->audioLightStarted; }));

    std::atomic<bool> changesDone{false};
    std::atomic<bool> uiDone{false};
    std::atomic<int> unanswered{0};
    const std::string usb = FakeHidBackend::MakePath(0xDEED, 0x0720, 0, 1);
    std::thread changes([&] {
        for (int change = 0; change < kChanges; ++change) {
            const bool arrival = change % 2 == 0;
            if (arrival)
                rig.keyboards->AddInterface(FakeHidBackend::VendorInterface(0xDEED, 0x0720, usb));
            else
                rig.keyboards->RemoveInterface(usb);
            std::vector<uint8_t> broadcast = Broadcast(kUsbPath);
            DWORD_PTR result = 0;
            if (!SendMessageTimeoutW(hwnd, WM_DEVICECHANGE, arrival ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE,
                                     reinterpret_cast<LPARAM>(broadcast.data()), SMTO_NORMAL, 30000, &result))
                ++unanswered;
            // Let the worker's rescan and its popup clean-up come between.
            while (!window->commandQueue.IsEmpty()) Sleep(5);
        }
        changesDone = true;
        // What the last update left open is closed here, as the next
        // connection update would.
        const DWORD start = GetTickCount();
        while (!uiDone) {
            HidePopupWindows();
            Sleep(50);
            if (GetTickCount() - start > kRunLimitMs) break;
        }
    });

    int boxes = 0;
    int dialogs = 0;
    std::vector<int> boxResults;
    const DWORD start = GetTickCount();
    while (!changesDone && GetTickCount() - start < kRunLimitMs) {
        // A box without a button: only the popup clean-up ends it, with 2.
        boxResults.push_back(ShowMessageBox(hwnd, L"Busy", L"Waiting for the keyboard", 1));
        ++boxes;
        // The close-behaviour dialog closed from outside: no choice stored.
        SendMessageW(hwnd, WM_COMMAND, KeyboardDlg::kTrayCloseBehaviourItem, 0);
        ++dialogs;
    }
    uiDone = true;
    changes.join();

    EXPECT_TRUE(changesDone) << "the run did not end in time";
    EXPECT_EQ(unanswered, 0);
    EXPECT_GT(boxes, 0);
    EXPECT_GT(dialogs, 0);
    for (size_t i = 0; i < boxResults.size(); ++i) EXPECT_EQ(boxResults[i], 2) << "box " << i;
    EXPECT_EQ(GetRegInt(L"exit_mode"), 0) << "no dialog stored a choice";
    EXPECT_STREQ(window->closeButton->GetTooltip(), Text(171).GetString());
    EXPECT_TRUE(window->exits.empty());
    EXPECT_TRUE(window->IsRunning());
    EXPECT_TRUE(IsWindowVisible(hwnd));
}
