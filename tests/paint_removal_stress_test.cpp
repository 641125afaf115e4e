// Controls removed while hovered, focused, ticking and running timers get no
// further call: thousands of add and remove cycles with input in between,
// while the multimedia tick runs on its own thread.
#include <gtest/gtest.h>

#include "PaintTestWindow.h"
#include "ScopedControlClass.h"
#include "SolidControl.h"

namespace {

constexpr int kCycles = 3000;
const CRect kPlace(20, 20, 80, 80);

LPARAM At(int x, int y) { return MAKELPARAM(x, y); }

} // namespace

TEST(PaintRemovalStress, RemovedControlGetsNoFurtherCall) {
    ScopedControlClass<SolidControl, Pelk::ConstructorForm::VisibleEnabled> solids(L"CArea");
    PaintTestWindow window(200, 100);
    HWND handle = window.Handle();
    Pelk::PaintManager& manager = window.Manager();
    POINT inside{50, 50};
    ClientToScreen(handle, &inside);
    // The real cursor is put where the sent messages say the mouse is, so code that asks for the
    // cursor position gets an answer that agrees with them.
    SetCursorPos(inside.x, inside.y);
    const long aliveBefore = SolidControl::Alive();
    manager.SetMTimer(1);

    for (int cycle = 0; cycle < kCycles; ++cycle) {
        // The ids go round from 100 to 106, so an id soon belongs to a new control after its
        // former owner has gone.
        auto* control = static_cast<SolidControl*>(window.Create(L"CArea", 100 + cycle % 7, kPlace));
        ASSERT_NE(nullptr, control);
        control->SetTicking();
        control->AddMTimer();
        control->SetTooltip(L"tip");
        ASSERT_EQ(1, manager.SetTimer(control, 1, 1));

        SendMessageW(handle, WM_MOUSEMOVE, 0, At(50, 50));
        manager.SetFocusControl(control);
        ASSERT_EQ(control, manager.GetHoverControl());
        ASSERT_EQ(control, manager.GetFocusControl());
        // Cycles divisible by 3 are also the ones that end in RemoveControl below, so that path
        // meets a control with the button still down; the button up message comes after the
        // removal.
        if (cycle % 3 == 0) SendMessageW(handle, WM_LBUTTONDOWN, MK_LBUTTON, At(50, 50));
        if (cycle % 5 == 0) Sleep(1); // let ticks and timers land on the live control

        switch (cycle % 3) {
        case 0: manager.RemoveControl(control); break;
        case 1: manager.ClearControls(); break;
        default: manager.ClearAllControls(); break;
        }

        EXPECT_EQ(nullptr, manager.GetHoverControl());
        EXPECT_EQ(nullptr, manager.GetFocusControl());
        EXPECT_EQ(0, manager.GetTooltipCtrlID());
        // Input, timers and ticks after the removal.
        SendMessageW(handle, WM_LBUTTONUP, 0, At(50, 50));
        SendMessageW(handle, WM_MOUSEMOVE, 0, At(51, 50));
        SendMessageW(handle, WM_KEYDOWN, 'A', 0);
        // The timer ids run from 17 to 216 over the cycles, so timer messages keep arriving after
        // their control has been removed.
        SendMessageW(handle, WM_TIMER, 17 + cycle % 200, 0);
        SendMessageW(handle, WM_MOUSELEAVE, 0, 0);
        if (cycle % 100 == 0) window.Pump();
    }
    manager.KillMTimer();
    window.Pump();

    EXPECT_EQ(0, SolidControl::CallsAfterDeath());
    EXPECT_EQ(aliveBefore, SolidControl::Alive());
    // Without this the test would also pass if the tick thread never called a control, and then
    // the removals would have raced against nothing.
    EXPECT_GT(SolidControl::TotalTicks(), 0) << "the tick never reached a live control";
}

TEST(PaintRemovalStress, RemovingAChildClearsWhatPointsIntoTheSubtree) {
    ScopedControlClass<SolidControl, Pelk::ConstructorForm::VisibleEnabled> solids(L"CArea");
    PaintTestWindow window(200, 100);
    Pelk::PaintManager& manager = window.Manager();
    manager.SetMTimer(1);
    auto* parent = static_cast<SolidControl*>(window.Create(L"CArea", 1, CRect(0, 0, 200, 100)));
    ASSERT_NE(nullptr, parent);
    for (int cycle = 0; cycle < 500; ++cycle) {
        // The child is made directly and handed to its parent, so it is not in the manager's own
        // list. The manager still holds it as focus, timer and tick target, and removal through
        // the parent has to clear these too.
        auto* child = new SolidControl(parent, 50, kPlace, 1, 1);
        parent->AddChild(child);
        child->SetTicking();
        child->AddMTimer();
        manager.SetTimer(child, 7, 1);
        manager.SetFocusControl(child);
        // Called directly on the parent, with no window message in between, so that the parent
        // passes the move on and captures the child under the point.
        parent->OnMouseMove(0, CPoint(50, 50));
        ASSERT_EQ(child, parent->GetCapturedChild());
        if (cycle % 10 == 0) Sleep(1);
        parent->RemoveControl(child);
        EXPECT_EQ(nullptr, parent->GetCapturedChild());
        EXPECT_EQ(nullptr, manager.GetFocusControl());
        // The point still lies in the rectangle of the removed child, so a leftover capture or
        // list entry would lead the move to it; the key press does the same for a leftover focus.
        parent->OnMouseMove(0, CPoint(55, 50));
        parent->OnKeyDown('B', 1, 0);
        if (cycle % 50 == 0) window.Pump();
    }
    manager.KillMTimer();
    window.Pump();
    EXPECT_EQ(0, SolidControl::CallsAfterDeath());
}
