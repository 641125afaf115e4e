// Control timers on the paint window (their ids and records) and the
// window's tooltip.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "MControl.h"
#include "PaintTestWindow.h"
#include "ScopedControlClass.h"
#include "SolidControl.h"
#include "TickDriver.h"

using Pelk::MControl;

namespace {

// Drives control timers and the multimedia tick on a real window and checks who is called and how
// often. Most timer checks do not wait: they hand WM_TIMER straight to the paint manager with a
// chosen id and watch a control's tick counter, with intervals of 100000 ms so that the real
// timers stay out of the way. The value here is the exclusive upper bound of that scan, so ids 0
// to 239 are tried and a timer with a higher id would look missing. The tooltip test sends mouse
// moves and reads the text back from the tooltip window, and the last fixture separates a
// control's timer from the tick that also reaches its child.
constexpr UINT kControlTimerIds = 240;

// A control that counts the timer calls it gets.
class TimerControl : public MControl {
public:
    TimerControl(Pelk::MObject* parent, UINT id, CRect rect, int visible, int enabled)
        : MControl(parent, id, rect, visible, enabled, 1) {}
    void DrawControl(HDC&, CRect) override {}
    int OnControlTimer() override {
        ++ticks;
        return 1;
    }
    int ticks = 0;
};

// The members' order matters: the class registration is built before the window and destroyed
// after it, so L"MPicture" stands for TimerControl as long as the window exists.
class PaintTimers : public testing::Test {
protected:
    ScopedControlClass<TimerControl, Pelk::ConstructorForm::VisibleEnabled> timers{L"MPicture"};
    PaintTestWindow window{120, 80};

    TimerControl* Make(UINT id) {
        // The cast holds only because the fixture has tied L"MPicture" to TimerControl.
        return static_cast<TimerControl*>(window.Create(L"MPicture", id, CRect(0, 0, 10, 10)));
    }
    // The ids whose WM_TIMER reaches the control, found by offering every
    // control timer id to the window.
    std::vector<UINT> IdsOf(TimerControl* control) {
        // The search has a side effect: each hit is a real call, so it raises the tick counts of
        // controls that have timers. Callers take their baseline after it.
        std::vector<UINT> found;
        for (UINT id = 0; id < kControlTimerIds; ++id) {
            const int before = control->ticks;
            window.Manager().OnWindowMessage(WM_TIMER, id, 0);
            if (control->ticks != before) found.push_back(id);
        }
        return found;
    }
};

} // namespace

// SetTimer answers 1 for a new pair of control and key and 0 when the pair already has a timer.
// KillTimer answers 1 when it stopped one and 0 when there was none.
TEST_F(PaintTimers, TheFirstControlTimerIsSeventeenAndComesBackAfterAKill) {
    TimerControl* control = Make(1);
    TimerControl* other = Make(2);
    Pelk::PaintManager& manager = window.Manager();
    EXPECT_EQ(manager.SetTimer(control, 5, 20), 1);
    EXPECT_EQ(IdsOf(control), std::vector<UINT>{17});
    EXPECT_EQ(manager.SetTimer(control, 5, 20), 0);
    // The real timer reaches the control through the window.
    const int before = control->ticks;
    // The unsigned difference stays right when GetTickCount wraps to zero, and the 3000 ms limit
    // ends the loop if no timer arrives.
    const DWORD start = GetTickCount();
    // WM_TIMER comes through the message queue, so the wait must pump; sleeping alone would never
    // let the call through.
    while (control->ticks == before && GetTickCount() - start < 3000) {
        window.Pump();
        Sleep(5);
    }
    EXPECT_GT(control->ticks, before);
    EXPECT_EQ(other->ticks, 0);

    EXPECT_EQ(manager.KillTimer(control, 5), 1);
    EXPECT_EQ(manager.KillTimer(control, 5), 0);
    EXPECT_TRUE(IdsOf(control).empty());
    EXPECT_EQ(manager.SetTimer(control, 5, 20), 1);
    // Id 17 was freed by the kill, so the same pair gets it again rather than 18.
    EXPECT_EQ(IdsOf(control), std::vector<UINT>{17});
    // Another key or control takes the next id.
    EXPECT_EQ(manager.SetTimer(other, 5, 20), 1);
    EXPECT_EQ(IdsOf(other), std::vector<UINT>{18});
}

// Two timers are given up for every six made, so at most 201 are live at once. Ids 17 to 239
// without the three excluded ones leave 220, so the scan range is wide enough.
TEST_F(PaintTimers, NewIdsAvoidTheOverlayTimersAndEveryIdInUse) {
    Pelk::PaintManager& manager = window.Manager();
    // The fixed seed repeats the same draws in each run. The map below is ordered by address,
    // though, so the control a draw picks may differ between runs.
    std::mt19937 random(4);
    std::map<TimerControl*, UINT> live;
    for (int made = 0; made < 300; ++made) {
        TimerControl* control = Make(100 + made);
        ASSERT_EQ(manager.SetTimer(control, 1, 100000), 1) << made;
        const std::vector<UINT> ids = IdsOf(control);
        // Exactly one id must reach the control; two would mean that it shares an id or kept an
        // old record.
        ASSERT_EQ(ids.size(), 1u) << made;
        const UINT id = ids[0];
        EXPECT_TRUE(id != 66 && id != 88 && id != 99) << id;
        for (const auto& [other, otherId] : live) EXPECT_NE(otherId, id) << made;
        live[control] = id;
        // Records go now and then: their ids may be used again.
        if (made % 3 == 2) {
            auto victim = live.begin();
            std::advance(victim, random() % live.size());
            // Gives up the record in one of two ways: stopping the timer while the control stays,
            // or removing the control itself.
            if (random() % 2) {
                manager.KillTimer(victim->first);
            } else {
                manager.RemoveControl(victim->first);
            }
            live.erase(victim);
        }
    }
    // 300 timers were made and every third round dropped one, which is 100, so 200 remain.
    EXPECT_EQ(live.size(), 200u);
}

// Interleaves the two controls' timers, so the first one's records are not neighbours when they
// are removed together.
TEST_F(PaintTimers, KillingAControlsTimersRemovesExactlyItsOwn) {
    Pelk::PaintManager& manager = window.Manager();
    TimerControl* first = Make(1);
    TimerControl* second = Make(2);
    ASSERT_EQ(manager.SetTimer(first, 1, 100000), 1);
    ASSERT_EQ(manager.SetTimer(second, 1, 100000), 1);
    ASSERT_EQ(manager.SetTimer(first, 2, 100000), 1);
    ASSERT_EQ(manager.KillTimer(first, 2), 1);
    EXPECT_EQ(IdsOf(first).size(), 1u);
    // The form without a key drops all timers of the control, including the record of key 2 that
    // was already stopped.
    manager.KillTimer(first);
    EXPECT_TRUE(IdsOf(first).empty());
    EXPECT_EQ(IdsOf(second).size(), 1u);
    // The stopped record went too: the same key is a new timer now.
    EXPECT_EQ(manager.KillTimer(first, 2), 0);
    EXPECT_EQ(manager.SetTimer(first, 2, 100000), 1);
    EXPECT_EQ(IdsOf(first).size(), 1u);
}

namespace {

// Asks the tooltip for the text of one tool. The window and uId together name the tool, so both
// must match the pair it was added under; otherwise the zeroed buffer comes back as an empty
// string.
CString TipText(HWND tooltip, HWND owner) {
    wchar_t buffer[256] = {};
    TOOLINFOW tool{};
    // The V2 size leaves out the structure's last, reserved field, which older versions of the
    // common controls do not accept.
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.hwnd = owner;
    tool.uId = 1313;
    tool.lpszText = buffer;
    ::SendMessageW(tooltip, TTM_GETTEXTW, 256, reinterpret_cast<LPARAM>(&tool));
    return CString(buffer);
}

} // namespace

TEST(PaintTooltip, AHoveredControlsTipGoesIntoTheWindowsTooltip) {
    ScopedControlClass<SolidControl, Pelk::ConstructorForm::VisibleEnabled> solids(L"MSlider");
    PaintTestWindow window(200, 120);
    Pelk::PaintManager& manager = window.Manager();
    MControl* control = window.Create(L"MSlider", 42, CRect(20, 20, 120, 60));
    control->SetTooltip(L"Switch the lights off");
    POINT screen{70, 40};
    // SetCursorPos takes screen coordinates while the mouse messages carry client ones, so the
    // same point is needed in both forms.
    ClientToScreen(window.Handle(), &screen);
    SetCursorPos(screen.x, screen.y);
    ::SendMessageW(window.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(70, 40));
    ::SendMessageW(window.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(71, 40));
    HWND tooltip = manager.GetTooltipWindow();
    ASSERT_NE(tooltip, nullptr);
    wchar_t className[64] = {};
    GetClassNameW(tooltip, className, 64);
    EXPECT_STREQ(className, L"tooltips_class32");
    EXPECT_EQ(GetWindow(tooltip, GW_OWNER), window.Handle());
    EXPECT_EQ(TipText(tooltip, window.Handle()), CString(L"Switch the lights off"));
    EXPECT_EQ(manager.GetTooltipCtrlID(), 42);

    // An empty text empties the tip but keeps its owner.
    manager.SetTooltip(L"", CRect());
    EXPECT_EQ(TipText(tooltip, window.Handle()), CString(L""));
    EXPECT_EQ(manager.GetTooltipCtrlID(), 42);
    manager.SetTooltip(L"Again", CRect());
    EXPECT_EQ(TipText(tooltip, window.Handle()), CString(L"Again"));
    EXPECT_EQ(manager.GetTooltipWindow(), tooltip);
    // Clearing goes further than an empty text: it also resets the owner's id to 0.
    manager.ClearTooltip();
    EXPECT_EQ(TipText(tooltip, window.Handle()), CString(L""));
    EXPECT_EQ(manager.GetTooltipCtrlID(), 0);
}

namespace {

// A control with a control timer and a ticking child of its own, both also
// registered for the multimedia tick.
class TickedFamily : public testing::Test {
protected:
    void SetUp() override {
        parent = static_cast<SolidControl*>(window.Create(L"CArea", 1, CRect(0, 0, 60, 60)));
        ASSERT_NE(parent, nullptr);
        child = new SolidControl(parent, 2, CRect(5, 5, 20, 20), 1, 1);
        parent->AddChild(child);
        parent->SetTicking();
        child->SetTicking();
        // Only the parent calls AddMTimer here, so the child's count in the tests shows what a
        // registered parent's tick does for its child.
        parent->AddMTimer();
    }
    ScopedControlClass<SolidControl, Pelk::ConstructorForm::VisibleEnabled> solids{L"CArea"};
    PaintTestWindow window{120, 80};
    SolidControl* parent = nullptr;
    SolidControl* child = nullptr;
};

} // namespace

// Each round adds one WM_TIMER call, which must reach the parent alone, and one tick, which must
// reach both. In round 2 the parent goes from 2 to 3 and then 4, while the child stays at 1 and
// then becomes 2.
TEST_F(TickedFamily, AControlTimerRunsItsControlsOwnCodeAndTheTickTicksTheChildOnce) {
    TickDriver driver(window.Manager());
    ASSERT_EQ(window.Manager().SetTimer(parent, 7, 100000), 1);
    const UINT id = window.Manager().GetTimerId(parent, 7);
    ASSERT_NE(id, 0u);
    for (int round = 1; round <= 3; ++round) {
        window.Manager().OnWindowMessage(WM_TIMER, id, 0);
        EXPECT_EQ(parent->Ticks(), 2 * round - 1);
        EXPECT_EQ(child->Ticks(), round - 1) << "the timer reached the ticking child";
        driver.Tick();
        EXPECT_EQ(parent->Ticks(), 2 * round);
        EXPECT_EQ(child->Ticks(), round) << "one tick, one call";
    }
    // Stops the timer while the parent is still alive.
    window.Manager().KillTimer(parent);
}

// Compares tick counts before, during and after minimising; the ticks missed meanwhile are not
// made up later.
TEST_F(TickedFamily, NoTickReachesAMinimisedWindow) {
    TickDriver driver(window.Manager());
    driver.Tick();
    ASSERT_EQ(parent->Ticks(), 1);
    ShowWindow(window.Handle(), SW_MINIMIZE);
    window.Pump();
    ASSERT_TRUE(IsIconic(window.Handle()));
    // A minimised window still counts as visible to Windows, so a visibility check alone would not
    // hold the ticks back.
    ASSERT_TRUE(IsWindowVisible(window.Handle()));
    // Three ticks would raise both counts to 4 if they got through.
    driver.Tick(3);
    EXPECT_EQ(parent->Ticks(), 1);
    EXPECT_EQ(child->Ticks(), 1);
    ShowWindow(window.Handle(), SW_SHOWNOACTIVATE);
    ShowWindow(window.Handle(), SW_RESTORE);
    window.Pump();
    ASSERT_FALSE(IsIconic(window.Handle()));
    driver.Tick();
    EXPECT_EQ(parent->Ticks(), 2);
    EXPECT_EQ(child->Ticks(), 2);
}
