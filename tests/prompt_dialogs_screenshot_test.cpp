// The three small dialogs of the program with the shipped skins and texts,
// opened as the program opens them (one modal loop inside the other), set
// side by side and saved as prompt_dialogs_screenshot.png beside the test
// programs for a look. Layered windows show on black under Xvfb.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DesktopInputLock.h"
#include "EnglishTexts.h"
#include "Manager.h"
#include "ModalStepper.h"
#include "PngFile.h"
#include "ScreenPixels.h"
#include "Settings.h"
#include "dialogs/CUIMessageBox.h"
#include "dialogs/CloseWindowTipDlg.h"
#include "dialogs/WaitDlg.h"

namespace {

const testing::Environment* const kEnglish = testing::AddGlobalTestEnvironment(new EnglishTexts);

constexpr RECT kShot{20, 20, 980, 280};
constexpr POINT kTipAt{40, 40};
constexpr POINT kBusyAt{430, 90};
constexpr POINT kBoxAt{570, 40};

// Distinct colours in a window's part of the picture: a drawn dialog has its
// skin, texts and buttons, a missing one a single colour.
int Colours(const std::vector<DWORD>& shot, RECT part) {
    const int width = kShot.right - kShot.left;
    std::vector<DWORD> seen;
    for (int y = part.top; y < part.bottom; ++y) {
        for (int x = part.left; x < part.right; ++x) {
            const DWORD pixel = shot[(y - kShot.top) * width + (x - kShot.left)];
            if (seen.size() < 64 && std::find(seen.begin(), seen.end(), pixel) == seen.end()) seen.push_back(pixel);
        }
    }
    return static_cast<int>(seen.size());
}

RECT At(POINT origin, int width, int height) { return RECT{origin.x, origin.y, origin.x + width, origin.y + height}; }

TEST(PromptDialogsScreenshot, AllThreeWithTheSkinSet) {
    DesktopInputLock desktop;
    GetRegInt(L"exit_mode");  // makes the settings key
    SetRegString(L"exit_mode", L"2");
    HWND parent = CreateWindowExW(0, L"STATIC", L"parent", WS_POPUP, 0, 0, 1280, 720, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    std::vector<DWORD> shot;
    int boxResult = -1;
    UINT busyResult = 0xFFFFFFFF;

    CloseWindowTipDlg tip;
    ModalStepper tipStep(L"CloseWindowTipDlg", [&](HWND tipWindow) {
        SetWindowPos(tipWindow, nullptr, kTipAt.x, kTipAt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        WaitDlg busy;
        ModalStepper busyStep(L"WaitDlg", [&](HWND busyWindow) {
            SetWindowPos(busyWindow, nullptr, kBusyAt.x, kBusyAt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
            int tick = 0;
            ModalStepper boxStep(L"MessageBox", [&](HWND boxWindow) {
                if (tick++ == 0) {
                    SetWindowPos(boxWindow, nullptr, kBoxAt.x, kBoxAt.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
                    return false;
                }
                shot = ScreenPixels::Capture(kShot);
                if (Colours(shot, At(kTipAt, CloseWindowTipDlg::kWidth, CloseWindowTipDlg::kHeight)) < 8 ||
                    Colours(shot, At(kBusyAt, WaitDlg::kSize, WaitDlg::kSize)) < 8 ||
                    Colours(shot, At(kBoxAt, CUIMessageBox::kWidth, CUIMessageBox::kHeight)) < 8) {
                    return false;
                }
                PostMessageW(boxWindow, WM_CLOSE, 2, 0);
                return true;
            });
            boxResult = ShowMessageBox(busyWindow, L"Restore factory settings",
                                       L"All profiles, key assignments and macros of the keyboard are reset.", 4);
            busy.DoOK();
            return true;
        });
        busyResult = busy.ShowCentered(parent);
        PostMessageW(tipWindow, WM_CLOSE, 0, 0);
        return true;
    });
    tip.DoModal(parent);
    DestroyWindow(parent);

    EXPECT_EQ(2, boxResult);
    EXPECT_EQ(1u, busyResult);
    ASSERT_EQ(static_cast<size_t>((kShot.right - kShot.left) * (kShot.bottom - kShot.top)), shot.size());
    const std::wstring path = std::wstring(Pelk::GetModulePath().GetString()) + L"prompt_dialogs_screenshot.png";
    EXPECT_TRUE(PngFile::Save(shot, kShot.right - kShot.left, kShot.bottom - kShot.top, path));
    // The busy dialog's rim is its background colour.
    const int width = kShot.right - kShot.left;
    const DWORD rim = shot[(kBusyAt.y - kShot.top) * width + (kBusyAt.x + WaitDlg::kSize / 2 - kShot.left)];
    EXPECT_LE(ScreenPixels::Distance2(0x333333, rim), 3 * 8 * 8) << std::hex << rim;
}

} // namespace
