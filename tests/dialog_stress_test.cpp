// Dialogs whose panels hold ticking controls under the 10 ms multimedia
// tick, children added and removed while it runs, windows destroyed in the
// middle of it: no call may reach a control after it was deleted.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <random>
#include <vector>

#include "DesktopInputLock.h"
#include "MDialog.h"
#include "MPanel.h"
#include "ProbeWindow.h"
#include "ScopedControlClass.h"
#include "SolidControl.h"

using Pelk::ConstructorForm;
using Pelk::MControl;

namespace {

constexpr int kDialogs = 50;
constexpr int kAliveAtOnce = 5;
constexpr int kPanels = 3;
constexpr int kChildrenPerPanel = 4;

class TickingPanel : public Pelk::MPanel {
public:
    TickingPanel(Pelk::MObject* parent, UINT id, CRect rect, int visible)
        : MPanel(parent, id, rect, visible) {
        SetRunTimer(1);
    }
};

class TickingDialog : public Pelk::MDialog {
public:
    std::vector<TickingPanel*> panels;

    void InitUI(CRect) override {
        for (int p = 0; p < kPanels; ++p) {
            auto* panel = static_cast<TickingPanel*>(
                CreateControl(L"MTabLayout", 100 + p, CRect(p * 60, 0, p * 60 + 60, 60), L"", 1, 1));
            panel->AddMTimer();
            panels.push_back(panel);
            for (int c = 0; c < kChildrenPerPanel; ++c) AddChild(panel, c);
        }
        SetMTimer(10);
    }

    void AddChild(TickingPanel* panel, int index) {
        const CRect place = panel->GetRect();
        auto* child = static_cast<SolidControl*>(panel->CreateControl(
            L"MSlider", 1000 + index, CRect(place.left + index * 10, 10, place.left + index * 10 + 20, 30),
            L"", 1, 1));
        if (child) child->SetTicking();
    }

    // Removes one child of a panel (never a bar) and adds another.
    void Churn(std::mt19937& random) {
        TickingPanel* panel = panels[random() % panels.size()];
        MControl* victim = nullptr;
        {
            auto* children = panel->GetControls();
            for (MControl* child : *children) {
                if (child->GetControlID() >= 1000 && random() % 2 == 0) {
                    victim = child;
                    break;
                }
            }
        }
        if (victim) panel->RemoveControl(victim);
        AddChild(panel, static_cast<int>(random() % kChildrenPerPanel));
    }
};

// Handles messages for a while. Ticking windows always have a paint
// waiting, so pumping "until none is waiting" would never end.
void PumpFor(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    MSG message;
    while (GetTickCount() - start < milliseconds) {
        if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        } else {
            Sleep(1);
        }
    }
}

} // namespace

TEST(DialogStress, TicksNeverReachADeletedControl) {
    ScopedControlClass<TickingPanel, ConstructorForm::Visible> panels(L"MTabLayout");
    ScopedControlClass<SolidControl, ConstructorForm::VisibleEnabled> solids(L"MSlider");
    const long ticksBefore = SolidControl::TotalTicks();
    // Ticks reach only the controls of a window that is shown, and windows of
    // a desktop of the process's own count as hidden: these show on the
    // shared one, out of the way in a corner, while it is held.
    DesktopInputLock input;
    {
        ProbeWindow owner;
        ASSERT_NE(owner.CreatePopup(), nullptr);
        std::mt19937 random(17);
        std::vector<std::unique_ptr<TickingDialog>> open;
        for (int made = 0; made < kDialogs; ++made) {
            auto dialog = std::make_unique<TickingDialog>();
            ASSERT_NE(dialog->Create(owner.GetSafeHwnd(), L"stress", WS_POPUP, WS_EX_NOACTIVATE, CRect(1600, 900, 1800, 980)),
                      nullptr);
            dialog->ShowWindow(SW_SHOWNOACTIVATE);
            open.push_back(std::move(dialog));
            // The oldest goes while its tick runs; the others churn.
            while (static_cast<int>(open.size()) > kAliveAtOnce || (made == kDialogs - 1 && !open.empty())) {
                for (int round = 0; round < 6; ++round) {
                    for (auto& alive : open) alive->Churn(random);
                    PumpFor(5 + random() % 10);
                }
                open.front()->DestroyWindow();
                open.erase(open.begin());
            }
        }
        PumpFor(50);
        owner.DestroyWindow();
    }
    EXPECT_EQ(SolidControl::CallsAfterDeath(), 0);
    EXPECT_EQ(SolidControl::Alive(), 0);
    // The children did tick meanwhile, or the test showed nothing.
    EXPECT_GT(SolidControl::TotalTicks() - ticksBefore, 1000);
}
