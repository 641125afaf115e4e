// Lifetimes and locks around the calls that the paint manager makes into
// controls: a control that outlives its manager, handlers that remove
// controls while a list is being walked, timer code that runs without the
// timer lock, one multimedia tick per window and no tick while the window
// is hidden.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "PaintTestWindow.h"
#include "ScopedControlClass.h"
#include "SolidControl.h"

using Pelk::ConstructorForm;

namespace {

const CRect kLeft(10, 10, 60, 60);
const CRect kRight(70, 10, 120, 60);

// Removes a control of its window from its own handlers.
class RemovingControl : public SolidControl {
public:
    using SolidControl::SolidControl;
    int OnControlLButtonDown(UINT flags, CPoint point) override {
        SolidControl::OnControlLButtonDown(flags, point);
        if (victim) GetManager()->RemoveControl(victim);
        if (removeSelf) GetManager()->RemoveControl(this);
        return 1;
    }
    MControl* victim = nullptr;
    bool removeSelf = false;
};

// Timer code that waits for another thread to work on the timer list.
class WaitingTimerControl : public SolidControl {
public:
    using SolidControl::SolidControl;
    int OnControlTimer() override {
        SetEvent(entered);
        finishedInTime = WaitForSingleObject(workerDone, 3000) == WAIT_OBJECT_0;
        return 1;
    }
    HANDLE entered = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE workerDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool finishedInTime = false;
};

class PaintLifetimeTest : public testing::Test {
protected:
    ScopedControlClass<RemovingControl, ConstructorForm::VisibleEnabled> removing{L"CArea"};
    ScopedControlClass<WaitingTimerControl, ConstructorForm::VisibleEnabled> waiting{L"MPicture"};
};

void WaitForTicks(const SolidControl* control, int ticks) {
    for (int i = 0; i < 200 && control->Ticks() < ticks; ++i) Sleep(5);
}

} // namespace

TEST_F(PaintLifetimeTest, ControlOfItsCallerOutlivesTheManager) {
    SolidControl* kept = nullptr;
    {
        PaintTestWindow window(100, 60);
        // Kind 2: made and initialised, listed nowhere, owned by the caller.
        kept = static_cast<SolidControl*>(
            window.Manager().CreateControl(2, &window, L"CArea", 1, kLeft, nullptr, 1, 1));
        ASSERT_NE(nullptr, kept);
        ASSERT_EQ(&window.Manager(), kept->GetManager());
    }
    EXPECT_EQ(nullptr, kept->GetManager()) << "the control still points at a freed manager";
    kept->SetParent(nullptr);
    delete kept; // touches no manager
    EXPECT_EQ(0, SolidControl::CallsAfterDeath());
}

TEST_F(PaintLifetimeTest, HandlerRemovesItselfAndASiblingDuringTheDispatch) {
    PaintTestWindow window(140, 70);
    HWND handle = window.Handle();
    const long aliveBefore = SolidControl::Alive();
    auto* pressed = static_cast<RemovingControl*>(window.Create(L"CArea", 1, kLeft));
    auto* sibling = static_cast<SolidControl*>(window.Create(L"CArea", 2, kRight));
    ASSERT_TRUE(pressed && sibling);
    pressed->victim = sibling;
    pressed->removeSelf = true;
    POINT inside{30, 30};
    ClientToScreen(handle, &inside);
    SetCursorPos(inside.x, inside.y);

    SendMessageW(handle, WM_MOUSEMOVE, 0, MAKELPARAM(30, 30));
    ASSERT_EQ(pressed, window.Manager().GetHoverControl());
    // The press runs in the hover control's handler, which removes both.
    SendMessageW(handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30));
    EXPECT_EQ(aliveBefore, SolidControl::Alive()) << "removed controls are deleted after the dispatch";
    EXPECT_TRUE(window.Manager().GetControls()->empty());
    EXPECT_EQ(nullptr, window.Manager().GetHoverControl());
    SendMessageW(handle, WM_LBUTTONUP, 0, MAKELPARAM(30, 30));
    SendMessageW(handle, WM_MOUSEMOVE, 0, MAKELPARAM(80, 30));
    window.Manager().Invalidate();
    window.Pump();
    EXPECT_EQ(0, SolidControl::CallsAfterDeath());
}

TEST_F(PaintLifetimeTest, TimerCodeRunsWithoutTheTimerLock) {
    PaintTestWindow window(100, 60);
    auto* control = static_cast<WaitingTimerControl*>(window.Create(L"MPicture", 1, kLeft));
    ASSERT_NE(nullptr, control);
    Pelk::PaintManager& manager = window.Manager();
    ASSERT_EQ(1, manager.SetTimer(control, 5, 10));
    // While the timer code runs on the window's thread, another thread
    // stops a timer, which needs the timer list.
    std::thread worker([&] {
        WaitForSingleObject(control->entered, INFINITE);
        manager.KillTimer(control, 6);
        SetEvent(control->workerDone);
    });
    for (int i = 0; i < 300 && WaitForSingleObject(control->entered, 0) != WAIT_OBJECT_0; ++i) {
        window.Pump();
        Sleep(5);
    }
    worker.join();
    manager.KillTimer(control);
    EXPECT_TRUE(control->finishedInTime) << "the other thread waited for the timer lock";
}

TEST_F(PaintLifetimeTest, SecondTickReplacesTheFirst) {
    PaintTestWindow window(100, 60);
    auto& manager = window.Manager();
    Pelk::TqTimer& timers = manager;
    manager.SetMTimer(20);
    manager.SetMTimer(5);
    // KillTimer of an id nobody has stops nothing and counts what runs.
    EXPECT_EQ(1, timers.KillTimer(0xFFFFFFFFu));
    manager.KillMTimer();
    EXPECT_EQ(0, timers.KillTimer(0xFFFFFFFFu));
}

TEST_F(PaintLifetimeTest, TickReachesNoControlWhileTheWindowIsHidden) {
    PaintTestWindow window(100, 60);
    auto* ticked = static_cast<SolidControl*>(window.Create(L"CArea", 1, kLeft));
    ASSERT_NE(nullptr, ticked);
    ticked->SetTicking();
    ticked->AddMTimer();
    window.Manager().SetMTimer(2);
    WaitForTicks(ticked, 3);
    ASSERT_GE(ticked->Ticks(), 3) << "the tick does not run at all";

    ShowWindow(window.Handle(), SW_HIDE); // hidden to the tray
    Sleep(20);                            // a tick that was running ends
    const int before = ticked->Ticks();
    Sleep(150);
    EXPECT_EQ(before, ticked->Ticks());

    ShowWindow(window.Handle(), SW_SHOWNOACTIVATE);
    WaitForTicks(ticked, before + 3);
    EXPECT_GE(ticked->Ticks(), before + 3);
    window.Manager().KillMTimer();
}
