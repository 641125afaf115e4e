// The busy dialog on real windows: where it sits over its parent, that it
// stays on top and ignores the user, that its animation really plays on
// screen, and that the worker's DoOK ends it from another thread, also when
// it came before the dialog's window existed.
#include <gtest/gtest.h>

#include <windows.h>

#include <thread>
#include <vector>

#include "CGifPicture.h"
#include "DesktopInputLock.h"
#include "DialogAccess.h"
#include "ModalStepper.h"
#include "ScreenPixels.h"
#include "dialogs/WaitDlg.h"

namespace {

// The main window's size and place in the cases the busy dialog is shown
// over; hidden, since only its window rectangle counts.
class ParentWindow {
public:
    ParentWindow(int x, int y, int width, int height)
        : window_(CreateWindowExW(0, L"STATIC", L"parent", WS_POPUP, x, y, width, height, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr)) {}
    ~ParentWindow() { DestroyWindow(window_); }
    ParentWindow(const ParentWindow&) = delete;
    ParentWindow& operator=(const ParentWindow&) = delete;
    HWND Handle() const { return window_; }

private:
    HWND window_;
};

int CountDifferent(const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
    if (a.size() != b.size()) return -1;
    int different = 0;
    for (size_t i = 0; i < a.size(); ++i) different += ScreenPixels::Distance2(a[i], b[i]) > 3 * 16 * 16 ? 1 : 0;
    return different;
}

bool Uniform(const std::vector<DWORD>& pixels) {
    for (DWORD pixel : pixels) {
        if (ScreenPixels::Distance2(pixel, pixels.front()) > 3 * 16 * 16) return false;
    }
    return true;
}

struct PlacementCase {
    RECT parent;
    RECT expected;
};

class BusyDialogPlacement : public testing::TestWithParam<PlacementCase> {
protected:
    DesktopInputLock desktop_;
};

// Centred over the parent's window rectangle, halves truncated.
TEST_P(BusyDialogPlacement, CentresOverTheParent) {
    const PlacementCase& c = GetParam();
    ParentWindow parent(c.parent.left, c.parent.top, c.parent.right - c.parent.left, c.parent.bottom - c.parent.top);
    RECT placed{};
    WaitDlg dialog;
    ModalStepper stepper(L"WaitDlg", [&](HWND window) {
        GetWindowRect(window, &placed);
        dialog.DoOK();
        return true;
    });
    EXPECT_EQ(1u, dialog.ShowCentered(parent.Handle()));
    EXPECT_TRUE(EqualRect(&c.expected, &placed)) << placed.left << "," << placed.top << "," << placed.right << ","
                                                 << placed.bottom;
}

INSTANTIATE_TEST_SUITE_P(Parents, BusyDialogPlacement,
                         testing::Values(PlacementCase{{0, 0, 1280, 720}, {589, 309, 691, 411}},
                                         PlacementCase{{100, 50, 1381, 771}, {689, 359, 791, 461}},
                                         PlacementCase{{300, 200, 403, 303}, {300, 200, 402, 302}}));

// Over a 1280 x 720 main window at (0, 0): its window and look, clicks and
// keys that change nothing, an animation whose frames change on screen, and
// DoOK from another thread that ends it with 1.
TEST(BusyDialog, PlaysTopmostIgnoresTheUserAndEndsByTheWorker) {
    DesktopInputLock desktop;
    ParentWindow parent(0, 0, 1280, 720);
    WaitDlg dialog;

    std::wstring className;
    DWORD exStyle = 0;
    RECT first{};
    RECT afterInput{};
    bool survivedInput = false;
    int startFrame = -1;
    int laterFrame = -1;
    int changedPixels = 0;
    bool drawn = false;
    std::vector<DWORD> before;
    int tick = 0;
    ModalStepper stepper(L"WaitDlg", [&](HWND window) {
        auto* animation = dynamic_cast<Pelk::CGifPicture*>(dialog.GetControl(WaitDlg::kAnimationId));
        if (!animation) return false;
        ++tick;
        if (tick == 1) {
            className = DialogAccess::ClassName(window);
            exStyle = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
            GetWindowRect(window, &first);
            // On the animation (a press on the one-pixel rim would start the
            // system's window move, which the dialog allows on purpose).
            DialogAccess::PostClick(window, 51, 51);
            DialogAccess::PostClick(window, 20, 80);
            PostMessageW(window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(51, 51));
            PostMessageW(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(51, 51));
            PostMessageW(window, WM_RBUTTONUP, 0, MAKELPARAM(51, 51));
            for (WPARAM key : {VK_ESCAPE, VK_RETURN, VK_SPACE}) {
                PostMessageW(window, WM_KEYDOWN, key, 0);
                PostMessageW(window, WM_KEYUP, key, 0);
            }
            return false;
        }
        if (tick == 2) {
            survivedInput = true;
            GetWindowRect(window, &afterInput);
        }
        RECT screen{};
        GetWindowRect(window, &screen);
        screen.left += 1;
        screen.top += 1;
        screen.right -= 1;
        screen.bottom -= 1;
        const std::vector<DWORD> now = ScreenPixels::Capture(screen);
        if (!drawn) {
            // The first picture on screen and its frame, once there is one.
            if (Uniform(now)) return false;
            drawn = true;
            before = now;
            startFrame = animation->GetCurrentFrame();
            return false;
        }
        laterFrame = animation->GetCurrentFrame();
        changedPixels = CountDifferent(before, now);
        if (laterFrame == startFrame || changedPixels < 20) return false;
        std::thread worker([&] { dialog.DoOK(); });
        worker.join();
        return true;
    });

    const UINT result = dialog.ShowCentered(parent.Handle());

    EXPECT_FALSE(stepper.TimedOut());
    EXPECT_EQ(1u, result);
    EXPECT_EQ(L"JorvClient", className);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(exStyle & WS_EX_LAYERED);
    const RECT expected{589, 309, 691, 411};
    EXPECT_TRUE(EqualRect(&expected, &first));
    EXPECT_TRUE(survivedInput);
    EXPECT_TRUE(EqualRect(&first, &afterInput));
    EXPECT_TRUE(drawn);
    EXPECT_NE(startFrame, laterFrame);
    EXPECT_GE(changedPixels, 20);
}

// The command was over before the UI thread made the window: the worker's
// DoOK found no window, and the dialog ends with 1 as soon as it appears.
TEST(BusyDialog, DoneBeforeItsWindowExistsEndsAsItAppears) {
    DesktopInputLock desktop;
    ParentWindow parent(0, 0, 1280, 720);
    WaitDlg dialog;
    std::thread worker([&] { dialog.DoOK(); });
    worker.join();
    EXPECT_TRUE(dialog.IsDone());
    // Nothing here closes it; only the watchdog would, with its own result.
    ModalStepper watchdog(L"WaitDlg", [](HWND) { return false; }, 20000);
    EXPECT_EQ(1u, dialog.ShowCentered(parent.Handle()));
    EXPECT_FALSE(watchdog.TimedOut());
}

// The close that the popup clean-up posts (WM_CLOSE with wParam 0) ends it
// with that result; the parent is usable again afterwards.
TEST(BusyDialog, CloseFromOutsideEndsItWithTheClosesResult) {
    DesktopInputLock desktop;
    ParentWindow parent(0, 0, 1280, 720);
    WaitDlg dialog;
    bool parentEnabled = true;
    ModalStepper stepper(L"WaitDlg", [&](HWND window) {
        parentEnabled = IsWindowEnabled(parent.Handle()) != 0;
        PostMessageW(window, WM_CLOSE, 0, 0);
        return true;
    });
    EXPECT_EQ(0u, dialog.ShowCentered(parent.Handle()));
    EXPECT_FALSE(parentEnabled);
    EXPECT_TRUE(IsWindowEnabled(parent.Handle()));
    EXPECT_FALSE(dialog.IsDone());
}

} // namespace
