/*
 * Checks where CenterWindow puts a window and what BringToTop does to the foreground, the focus
 * and a minimised window, all on real windows. The placement tests read the result back with
 * windowRect and compare it with worked-out coordinates or with the work area from workAreaOf. The
 * fixture holds the input lock for the whole of a test. The two foreground tests also move to a
 * private desktop, and the last one needs a second thread that owns the foreground window and
 * keeps pumping messages until it is told to stop.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <thread>

#include "DesktopInputLock.h"
#include "MWindow.h"
#include "PrivateDesktop.h"
#include "ProbeWindow.h"

namespace {

// Gives screen coordinates for a child window too, so the child test converts the corner back with
// ScreenToClient.
CRect windowRect(Pelk::MWindow& window) {
    RECT rect{};
    window.GetWindowRect(&rect);
    return CRect(rect);
}

CRect workAreaOf(HWND hwnd) {
    MONITORINFO info{};
    // GetMonitorInfoW fails unless the size is filled in first. The nearest-monitor flag gives a
    // monitor even for a window that lies off every screen.
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &info);
    return CRect(info.rcWork);
}

// Windows shown on the X server can take its focus and the clicks of tests
// that play input on it beside these ones, and windows that come and go
// disturb their searches of its window list: those wait while these run.
class WindowPlacementTest : public testing::Test {
    DesktopInputLock input_;
};

// Shown without activation: Wine under Xvfb needs seconds to unmap a window
// that was activated.
HWND showPopup(ProbeWindow& window, HWND owner, CRect rect) {
    // Created without WS_VISIBLE, so that the window first appears through the non-activating call
    // below. The handle is null when creation fails, which the callers assert on.
    HWND hwnd = window.Create(owner, L"placed", WS_POPUP, 0, rect);
    window.ShowWindow(SW_SHOWNOACTIVATE);
    return hwnd;
}

// The odd sizes pin the rounding: the middle 300.5 becomes 300 and the half width 100.5 becomes
// 100, giving 200. Rounding only the middle up would give 201.
TEST_F(WindowPlacementTest, APopupIsCentredOnItsVisibleOwner) {
    ProbeWindow owner;
    ProbeWindow popup;
    ASSERT_NE(showPopup(owner, nullptr, CRect(100, 100, 501, 401)), nullptr);
    ASSERT_NE(showPopup(popup, owner.GetSafeHwnd(), CRect(0, 0, 201, 101)), nullptr);
    popup.CenterWindow(nullptr);
    // (100 + 501) / 2 - 201 / 2 = 300 - 100; (100 + 401) / 2 - 101 / 2 = 250 - 50
    EXPECT_EQ(windowRect(popup), CRect(200, 200, 401, 301));
    popup.DestroyWindow();
    owner.DestroyWindow();
}

TEST_F(WindowPlacementTest, TheGivenWindowWinsOverTheOwner) {
    ProbeWindow owner;
    ProbeWindow other;
    ProbeWindow popup;
    ASSERT_NE(showPopup(owner, nullptr, CRect(100, 100, 500, 400)), nullptr);
    ASSERT_NE(showPopup(other, nullptr, CRect(900, 500, 1100, 700)), nullptr);
    ASSERT_NE(showPopup(popup, owner.GetSafeHwnd(), CRect(0, 0, 100, 50)), nullptr);
    // The middle of `other` is (1000, 600), and half the popup is 50 by 25, hence (950, 575).
    // Centring on the owner would have given (250, 225), the result expected further down.
    popup.CenterWindow(&other);
    EXPECT_EQ(windowRect(popup), CRect(950, 575, 1050, 625));
    // An object without a window counts as none given.
    ProbeWindow windowless;
    popup.CenterWindow(&windowless);
    EXPECT_EQ(windowRect(popup), CRect(250, 225, 350, 275));
    popup.DestroyWindow();
    other.DestroyWindow();
    owner.DestroyWindow();
}

TEST_F(WindowPlacementTest, TheWindowIsKeptInsideTheWorkArea) {
    ProbeWindow owner;
    ProbeWindow popup;
    ASSERT_NE(showPopup(owner, nullptr, CRect(0, 0, 100, 100)), nullptr);
    CRect area = workAreaOf(owner.GetSafeHwnd());
    ASSERT_NE(showPopup(popup, owner.GetSafeHwnd(), CRect(0, 0, 300, 200)), nullptr);

    // The first owner has its middle on the area's bottom right corner, so an unclamped popup
    // would reach 150 past the right edge and 100 past the bottom. The second does the same at the
    // top left.
    struct Case {
        CRect owner;
        int expectedX;
        int expectedY;
    } cases[] = {
        {CRect(area.right - 50, area.bottom - 40, area.right + 50, area.bottom + 40), area.right - 300,
         area.bottom - 200},
        {CRect(area.left - 60, area.top - 60, area.left + 60, area.top + 60), area.left, area.top},
    };
    for (const Case& c : cases) {
        owner.MoveWindow(&c.owner, FALSE);
        popup.CenterWindow(nullptr);
        EXPECT_EQ(windowRect(popup).TopLeft(), CPoint(c.expectedX, c.expectedY));
    }
    // Taller than the work area: the top edge wins.
    popup.MoveWindow(0, 0, 300, area.Height() + 100, FALSE);
    // The owner is still centred on the top left corner. Clamping to the bottom edge alone would
    // leave the top 100 above the area.
    popup.CenterWindow(nullptr);
    EXPECT_EQ(windowRect(popup).top, area.top);
    popup.DestroyWindow();
    owner.DestroyWindow();
}

TEST_F(WindowPlacementTest, AMinimisedOrHiddenOwnerLeavesTheWorkArea) {
    ProbeWindow owner;
    ProbeWindow popup;
    ASSERT_NE(owner.Create(nullptr, L"owner", WS_OVERLAPPEDWINDOW, 0, CRect(50, 50, 450, 350)), nullptr);
    owner.ShowWindow(SW_SHOWMINNOACTIVE);
    ASSERT_TRUE(owner.IsIconic());
    ASSERT_NE(showPopup(popup, owner.GetSafeHwnd(), CRect(0, 0, 200, 100)), nullptr);
    CRect area = workAreaOf(popup.GetSafeHwnd());
    // 100 and 50 are half the popup's size. A work area of 1024 by 768 at the origin gives (412,
    // 334).
    CPoint centred(area.left + area.Width() / 2 - 100, area.top + area.Height() / 2 - 50);

    popup.CenterWindow(nullptr);
    EXPECT_EQ(windowRect(popup).TopLeft(), centred);

    owner.ShowWindow(SW_HIDE);
    // Moved away first, since the expected position is the one it already has and a call that did
    // nothing would pass.
    popup.MoveWindow(0, 0, 200, 100, FALSE);
    popup.CenterWindow(nullptr);
    EXPECT_EQ(windowRect(popup).TopLeft(), centred);

    ProbeWindow alone;
    ASSERT_NE(showPopup(alone, nullptr, CRect(0, 0, 200, 100)), nullptr);
    alone.CenterWindow(nullptr);
    EXPECT_EQ(windowRect(alone).TopLeft(), centred);
    alone.DestroyWindow();
    popup.DestroyWindow();
    owner.DestroyWindow();
}

TEST_F(WindowPlacementTest, AChildIsCentredInItsParentsClientArea) {
    ProbeWindow parent;
    ProbeWindow sibling;
    ProbeWindow child;
    ASSERT_NE(parent.Create(nullptr, L"parent", WS_POPUP | WS_BORDER, 0, CRect(200, 100, 602, 402)), nullptr);
    RECT client{};
    parent.GetClientRect(&client);
    ASSERT_NE(child.Create(parent.GetSafeHwnd(), L"", WS_CHILD | WS_VISIBLE, 0, CRect(0, 0, 100, 60)), nullptr);
    child.CenterWindow(nullptr);
    POINT topLeft = windowRect(child).TopLeft();
    parent.ScreenToClient(&topLeft);
    // A client rectangle starts at zero, so right and bottom are its width and height. Reading
    // them keeps the border out of the sum.
    EXPECT_EQ(CPoint(topLeft), CPoint(client.right / 2 - 50, client.bottom / 2 - 30));

    // Over a sibling: its client area mapped into the parent's coordinates.
    ASSERT_NE(sibling.Create(parent.GetSafeHwnd(), L"", WS_CHILD | WS_VISIBLE, 0, CRect(10, 20, 50, 60)), nullptr);
    // The sibling's middle is (30, 40) in the parent, so y is 40 - 30 = 10.
    child.CenterWindow(&sibling);
    topLeft = windowRect(child).TopLeft();
    parent.ScreenToClient(&topLeft);
    EXPECT_EQ(CPoint(topLeft), CPoint(0, 10)); // x = 30 - 50 clamps at the left edge
    // Takes both children with it.
    parent.DestroyWindow();
}

TEST_F(WindowPlacementTest, BringToTopRestoresAndTakesTheForeground) {
    // On a desktop of our own, no other test process competes for the foreground.
    PrivateDesktop::Run([] {
        ProbeWindow first;
        ProbeWindow second;
        ASSERT_NE(first.Create(nullptr, L"first", WS_POPUP | WS_VISIBLE, 0, CRect(0, 0, 100, 100)), nullptr);
        ASSERT_NE(second.Create(nullptr, L"second", WS_OVERLAPPEDWINDOW, 0, CRect(200, 0, 400, 200)), nullptr);
        // Puts the foreground on `first`, so that the later checks see it really move.
        SetForegroundWindow(first.GetSafeHwnd());
        second.ShowWindow(SW_SHOWMINNOACTIVE);
        ASSERT_TRUE(second.IsIconic());

        second.BringToTop();
        EXPECT_EQ(GetForegroundWindow(), second.GetSafeHwnd());
        EXPECT_FALSE(second.IsIconic());
        EXPECT_TRUE(second.IsWindowVisible());
        EXPECT_EQ(windowRect(second), CRect(200, 0, 400, 200));

        first.BringToTop();
        EXPECT_EQ(GetForegroundWindow(), first.GetSafeHwnd());
        PumpMessages();
    });
}

TEST_F(WindowPlacementTest, BringToTopTakesTheForegroundFromAnotherThread) {
    PrivateDesktop::Run([] {
        ProbeWindow mine;
        ASSERT_NE(mine.Create(nullptr, L"mine", WS_POPUP, 0, CRect(0, 0, 100, 100)), nullptr);
        // Both events are manual-reset: `ready` may be set twice, and `done` stays set even if the
        // thread is not yet waiting for it.
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HWND theirs = nullptr;
        std::thread other([&] {
            if (PrivateDesktop::Attach()) {
                ProbeWindow window;
                theirs = window.Create(nullptr, L"theirs", WS_POPUP | WS_VISIBLE, 0, CRect(300, 0, 400, 100));
                SetForegroundWindow(theirs);
                SetEvent(ready);
                // The thread has to go on serving its window while the foreground changes. A plain
                // wait on `done` would leave messages sent to that window unanswered.
                while (MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0)
                    PumpMessages();
                window.DestroyWindow();
            }
            // Wakes the main thread when attaching failed; `theirs` is then still null.
            SetEvent(ready);
        });
        WaitForSingleObject(ready, 10000);
        // Not an ASSERT: returning early would destroy a thread that is still joinable, which
        // terminates the process.
        EXPECT_NE(theirs, nullptr);
        EXPECT_EQ(GetForegroundWindow(), theirs);

        mine.BringToTop();
        EXPECT_EQ(GetForegroundWindow(), mine.GetSafeHwnd());
        EXPECT_TRUE(mine.IsWindowVisible());
        // The activation gave the window the keyboard focus as well.
        EXPECT_EQ(GetFocus(), mine.GetSafeHwnd());

        // Must come before the join, which would otherwise wait forever. The handles are closed
        // only after it, because the thread waits on one of them.
        SetEvent(done);
        other.join();
        CloseHandle(ready);
        CloseHandle(done);
        PumpMessages();
    });
}

} // namespace
