// Keys and keyboard focus under real input: Tab and Shift+Tab walk the tab
// stops of the control list, key-downs go to the hover control first and
// then down the list, and a press moves the focus.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "DesktopInputLock.h"
#include "InputTestWindow.h"
#include "RealInput.h"
#include "RecordingControl.h"
#include "ScopedControlClass.h"

using Call = RecordingControl::Call;
using Pelk::ConstructorForm;
using Pelk::MControl;

namespace {

class InputFocusTest : public testing::Test {
protected:
    InputFocusTest() {
        RecordingControl::Log().clear();
        // Six in a row: 2 is disabled, 4 hidden, 6 no tab stop.
        for (UINT id = 1; id <= 6; ++id) {
            const int left = 10 + static_cast<int>(id - 1) * 60;
            auto* control = static_cast<RecordingControl*>(
                window.Create(L"MPicture", id, CRect(left, 20, left + 50, 70), id == 4 ? 0 : 1, id == 2 ? 0 : 1));
            control->SetTabStop(id == 6 ? 0 : 1);
            controls.push_back(control);
        }
        window.Manager().Invalidate();
        // No control under the cursor: keys are not taken by a hover control.
        RealInput::MoveTo(window.Screen(200, 150));
        window.PumpFor(50);
        window.Activate();
    }

    // Presses a key (with modifiers) and waits until its messages are routed.
    void Press(WORD vk, WORD modifier = 0, WORD second = 0) {
        RealInput::Press(vk, modifier, second);
        window.PumpFor(120);
    }
    UINT FocusId() {
        MControl* focus = window.Manager().GetFocusControl();
        return focus ? focus->GetControlID() : 0;
    }

    DesktopInputLock desktop;
    ScopedControlClass<RecordingControl, ConstructorForm::VisibleEnabled> recording{L"MPicture"};
    InputTestWindow window{1100, 300, 400, 200};
    std::vector<RecordingControl*> controls;
};

} // namespace

TEST_F(InputFocusTest, TabAndShiftTabSkipDisabledHiddenAndNonStopControls) {
    ASSERT_EQ(nullptr, window.Manager().GetHoverControl());
    std::vector<UINT> forward;
    for (int step = 0; step < 4; ++step) {
        Press(VK_TAB);
        forward.push_back(FocusId());
    }
    EXPECT_EQ((std::vector<UINT>{1, 3, 5, 1}), forward);

    std::vector<UINT> backward;
    for (int step = 0; step < 3; ++step) {
        Press(VK_TAB, VK_SHIFT);
        backward.push_back(FocusId());
    }
    EXPECT_EQ((std::vector<UINT>{5, 3, 1}), backward);

    // Each move told the old control it lost the focus and the new one it has it.
    const auto focus = RecordingControl::Calls(Call::Focus);
    ASSERT_EQ(13u, focus.size());
    EXPECT_EQ(1u, focus[0].id);
    EXPECT_EQ(1u, focus[0].value);
    EXPECT_EQ(1u, focus[1].id);
    EXPECT_EQ(0u, focus[1].value);
    EXPECT_EQ(3u, focus[2].id);
    EXPECT_EQ(1u, focus[2].value);

    // Tab with Ctrl or Alt held moves nothing, and the Tab itself is no key
    // for the controls.
    RecordingControl::Log().clear();
    Press(VK_TAB, VK_CONTROL);
    Press(VK_TAB, VK_CONTROL, VK_SHIFT);
    EXPECT_EQ(1u, FocusId());
    EXPECT_TRUE(RecordingControl::Calls(Call::Focus).empty());
    RecordingControl::Log().clear();
    Press(VK_TAB);
    for (const auto& key : RecordingControl::Calls(Call::Key)) EXPECT_NE(static_cast<UINT>(VK_TAB), key.value);
    EXPECT_EQ(3u, FocusId());
}

TEST_F(InputFocusTest, FocusInsideAContainerIsClearedByTab) {
    RecordingControl::NextColour = RGB(10, 10, 10);
    auto* child = new RecordingControl(controls[0], 11, CRect(15, 25, 30, 40), 1, 1);
    child->SetManager(&window.Manager());
    child->SetTabStop(1);
    controls[0]->AddChild(child);
    window.Manager().SetFocusControl(child);
    EXPECT_EQ(11u, FocusId());

    RecordingControl::Log().clear();
    Press(VK_TAB);
    EXPECT_EQ(0u, FocusId());
    const auto focus = RecordingControl::Calls(Call::Focus);
    ASSERT_EQ(1u, focus.size());
    EXPECT_EQ(11u, focus[0].id);
    EXPECT_EQ(0u, focus[0].value);
}

TEST_F(InputFocusTest, KeysGoToTheHoverControlFirstThenDownTheList) {
    controls[0]->TakeKeys(false);
    Press('K', VK_SHIFT);
    std::vector<UINT> order;
    for (const auto& key : RecordingControl::Calls(Call::Key)) {
        if (key.value == 'K') {
            order.push_back(key.id);
            EXPECT_EQ(0x10u, key.extra);
        }
    }
    EXPECT_EQ((std::vector<UINT>{1, 2}), order);

    RealInput::MoveTo(window.Screen(5 * 60 - 25, 45)); // over control 5
    ASSERT_TRUE(window.PumpUntil([&] { return window.Manager().GetHoverControl() == controls[4]; }));
    RecordingControl::Log().clear();
    Press('J', VK_CONTROL);
    std::vector<RecordingControl::Entry> keys;
    for (const auto& key : RecordingControl::Calls(Call::Key)) {
        if (key.value == 'J') keys.push_back(key);
    }
    ASSERT_EQ(1u, keys.size());
    EXPECT_EQ(5u, keys[0].id);
    EXPECT_EQ(0x11u, keys[0].extra);
}

TEST_F(InputFocusTest, KeyDownsAreConsumedSoAltF4ReachesNoDefaultHandling) {
    Press(VK_F4, VK_MENU);
    EXPECT_TRUE(IsWindow(window.Handle()));
    bool sawF4 = false;
    for (const auto& key : RecordingControl::Calls(Call::Key)) {
        if (key.value == VK_F4) {
            sawF4 = true;
            EXPECT_EQ(0x12u, key.extra);
        }
    }
    EXPECT_TRUE(sawF4);
}
