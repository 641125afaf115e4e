// The paint manager's mouse routing under real input: the cursor really
// moves and the buttons and wheel go through the system's input queue, so
// hover, leave, capture and the system's window move behave as for a user.
#include <windows.h>

#include <gtest/gtest.h>

#include <thread>

#include "DesktopInputLock.h"
#include "InputTestWindow.h"
#include "RealInput.h"
#include "RecordingControl.h"
#include "ScopedControlClass.h"

using Call = RecordingControl::Call;
using Pelk::ConstructorForm;

namespace {

class InputMouseTest : public testing::Test {
protected:
    InputMouseTest() {
        RecordingControl::Log().clear();
        left = static_cast<RecordingControl*>(window.Create(L"MPicture", 1, CRect(20, 20, 120, 120)));
        right = static_cast<RecordingControl*>(window.Create(L"MPicture", 2, CRect(200, 20, 300, 120)));
        window.Manager().Invalidate();
        window.Pump();
    }
    ~InputMouseTest() override {
        // No button may stay down for the next test.
        RealInput::Button(MOUSEEVENTF_LEFTUP);
        RealInput::Button(MOUSEEVENTF_RIGHTUP);
        window.PumpFor(30);
    }

    // Moves the cursor to a client point and waits for the move to be routed.
    void MoveTo(int x, int y) {
        const size_t before = RecordingControl::Log().size();
        RealInput::MoveTo(window.Screen(x, y));
        window.PumpUntil([&] { return RecordingControl::Log().size() > before; }, 500);
        window.PumpFor(20);
    }
    bool Hovering(Pelk::MControl* control) {
        return window.PumpUntil([&] { return window.Manager().GetHoverControl() == control; });
    }
    static size_t CountOf(UINT id, Call call) { return RecordingControl::Calls(id, call).size(); }

    DesktopInputLock desktop;
    ScopedControlClass<RecordingControl, ConstructorForm::VisibleEnabled> recording{L"MPicture"};
    InputTestWindow window{1100, 300, 400, 300};
    RecordingControl* left = nullptr;
    RecordingControl* right = nullptr;
};

} // namespace

TEST_F(InputMouseTest, HoverFollowsTheCursorAndLeavingTheWindowEndsIt) {
    MoveTo(70, 70);
    ASSERT_TRUE(Hovering(left));
    ASSERT_FALSE(RecordingControl::Calls(1, Call::Move).empty());
    EXPECT_EQ(CPoint(70, 70), RecordingControl::Calls(1, Call::Move).back().point);

    MoveTo(250, 70);
    ASSERT_TRUE(Hovering(right));
    MoveTo(160, 200);
    EXPECT_TRUE(Hovering(nullptr));
    MoveTo(260, 80);
    ASSERT_TRUE(Hovering(right));

    // Off the window: the system reports the leave, and the hover control
    // is told with a move to (-1, -1).
    RealInput::MoveTo(window.Screen(-60, 80));
    ASSERT_TRUE(Hovering(nullptr));
    ASSERT_FALSE(RecordingControl::Calls(2, Call::Move).empty());
    EXPECT_EQ(CPoint(-1, -1), RecordingControl::Calls(2, Call::Move).back().point);
}

TEST_F(InputMouseTest, LeftPressCapturesTheMouseUntilTheReleaseOutsideTheControl) {
    MoveTo(70, 70);
    ASSERT_TRUE(Hovering(left));
    RealInput::Button(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(window.PumpUntil([&] { return CountOf(1, Call::Down) == 1; }));
    EXPECT_EQ(window.Handle(), GetCapture());
    EXPECT_EQ(1, window.Manager().IsCaptured());
    EXPECT_EQ(left, window.Manager().GetFocusControl());

    // Outside the window the captured mouse still reports to it, and the
    // hover control stays while the button is held.
    RealInput::MoveTo(window.Screen(-40, 90));
    window.PumpFor(150);
    EXPECT_EQ(left, window.Manager().GetHoverControl());
    RealInput::Button(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(window.PumpUntil([&] { return CountOf(1, Call::Up) == 1; }));
    EXPECT_EQ(CPoint(-40, 90), RecordingControl::Calls(1, Call::Up)[0].point);
    EXPECT_EQ(nullptr, GetCapture());
    EXPECT_EQ(0, window.Manager().IsCaptured());
    EXPECT_EQ(nullptr, window.Manager().GetHoverControl());
    EXPECT_EQ(0u, CountOf(2, Call::Down));
}

TEST_F(InputMouseTest, RightPressCapturesTheMouseUntilTheRelease) {
    MoveTo(250, 70);
    ASSERT_TRUE(Hovering(right));
    RealInput::Button(MOUSEEVENTF_RIGHTDOWN);
    ASSERT_TRUE(window.PumpUntil([&] { return CountOf(2, Call::RightDown) == 1; }));
    EXPECT_EQ(window.Handle(), GetCapture());
    EXPECT_EQ(right, window.Manager().GetFocusControl());
    RealInput::Button(MOUSEEVENTF_RIGHTUP);
    ASSERT_TRUE(window.PumpUntil([&] { return CountOf(2, Call::RightUp) == 1; }));
    EXPECT_EQ(nullptr, GetCapture());
    EXPECT_EQ(0, window.Manager().IsCaptured());
    // Released inside: the control stays the hover control.
    EXPECT_EQ(right, window.Manager().GetHoverControl());
}

TEST_F(InputMouseTest, PressOnAnotherControlTakesTheFocusFromTheFirst) {
    MoveTo(70, 70);
    ASSERT_TRUE(Hovering(left));
    RealInput::Button(MOUSEEVENTF_LEFTDOWN);
    RealInput::Button(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(window.PumpUntil([&] { return CountOf(1, Call::Up) == 1; }));
    EXPECT_EQ(left, window.Manager().GetFocusControl());

    MoveTo(250, 70);
    ASSERT_TRUE(Hovering(right));
    RecordingControl::Log().clear();
    RealInput::Button(MOUSEEVENTF_LEFTDOWN);
    RealInput::Button(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(window.PumpUntil([&] { return CountOf(2, Call::Up) == 1; }));
    EXPECT_EQ(right, window.Manager().GetFocusControl());
    const auto focus = RecordingControl::Calls(Call::Focus);
    ASSERT_EQ(1u, focus.size());
    EXPECT_EQ(1u, focus[0].id);
    EXPECT_EQ(0u, focus[0].value);
}

TEST_F(InputMouseTest, WheelNotchesAreStepsForTheHoverControl) {
    MoveTo(70, 70);
    ASSERT_TRUE(Hovering(left));
    window.Activate();

    // Two notches toward the user: two steps in direction 1.
    RealInput::Wheel(-240);
    ASSERT_TRUE(window.PumpUntil([] { return RecordingControl::Calls(1, Call::Scroll).size() == 2; }));
    window.PumpFor(50);
    auto scrolls = RecordingControl::Calls(Call::Scroll);
    ASSERT_EQ(2u, scrolls.size());
    for (const auto& scroll : scrolls) {
        EXPECT_EQ(1u, scroll.value);
        // The wheel's screen point arrives in client coordinates.
        EXPECT_EQ(CPoint(70, 70), scroll.point);
    }

    RealInput::Wheel(120);
    ASSERT_TRUE(window.PumpUntil([] { return RecordingControl::Calls(1, Call::Scroll).size() == 3; }));
    EXPECT_EQ(0u, RecordingControl::Calls(1, Call::Scroll).back().value);

    // Less than a notch is no step.
    RealInput::Wheel(60);
    window.PumpFor(150);
    EXPECT_EQ(3u, RecordingControl::Calls(Call::Scroll).size());

    // A hover control that refuses the step: the list is offered it, in order.
    left->TakeScrolls(false);
    RecordingControl::Log().clear();
    RealInput::Wheel(-120);
    ASSERT_TRUE(window.PumpUntil([] { return RecordingControl::Calls(1, Call::Scroll).size() == 2; }));
    window.PumpFor(50);
    EXPECT_EQ(0u, RecordingControl::Calls(2, Call::Scroll).size());
}

TEST_F(InputMouseTest, PressOnEmptySpaceMovesTheWindowOnlyWithWindowDrag) {
    RECT before{};
    GetWindowRect(window.Handle(), &before);
    MoveTo(350, 250);
    ASSERT_TRUE(Hovering(nullptr));
    RealInput::Button(MOUSEEVENTF_LEFTDOWN);
    RealInput::Button(MOUSEEVENTF_LEFTUP);
    window.PumpFor(150);
    EXPECT_EQ(0, window.CaptionPresses());

    // A press on a control takes the mouse even with window drag on.
    window.Manager().EnableWndDrag(1);
    MoveTo(70, 70);
    ASSERT_TRUE(Hovering(left));
    RealInput::Button(MOUSEEVENTF_LEFTDOWN);
    RealInput::Button(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(window.PumpUntil([&] { return CountOf(1, Call::Up) == 1; }));
    EXPECT_EQ(0, window.CaptionPresses());

    // On empty space the press becomes a caption press, and the system's
    // move loop moves the window with the mouse until the release.
    window.AllowSystemMove(true);
    MoveTo(350, 250);
    ASSERT_TRUE(Hovering(nullptr));
    const POINT start = window.Screen(350, 250);
    std::thread user([start] {
        Sleep(300);
        RealInput::MoveTo(POINT{start.x - 60, start.y + 20});
        Sleep(150);
        RealInput::MoveTo(POINT{start.x - 90, start.y + 40});
        Sleep(300);
        RealInput::Button(MOUSEEVENTF_LEFTUP);
    });
    RealInput::Button(MOUSEEVENTF_LEFTDOWN);
    window.PumpUntil([&] { return window.CaptionPresses() == 1; });
    user.join();
    window.PumpFor(200);
    EXPECT_EQ(1, window.CaptionPresses());
    RECT after{};
    GetWindowRect(window.Handle(), &after);
    EXPECT_EQ(before.left - 90, after.left);
    EXPECT_EQ(before.top + 40, after.top);
}

TEST_F(InputMouseTest, DeactivationWhileTheButtonIsHeldReleasesTheControl) {
    MoveTo(70, 70);
    ASSERT_TRUE(Hovering(left));
    RealInput::Button(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(window.PumpUntil([&] { return CountOf(1, Call::Down) == 1; }));

    InputTestWindow other(1100, 700, 120, 80);
    other.Activate();
    window.PumpUntil([&] { return CountOf(1, Call::Up) == 1; });
    ASSERT_EQ(1u, CountOf(1, Call::Up));
    EXPECT_EQ(CPoint(-1, -1), RecordingControl::Calls(1, Call::Up)[0].point);
    EXPECT_EQ(nullptr, window.Manager().GetHoverControl());
    EXPECT_EQ(0, window.Manager().IsCaptured());
}
