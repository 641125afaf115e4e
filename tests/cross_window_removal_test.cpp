// Controls removed inside the dispatch of another window of the thread: a
// dialog whose handler removes a combo box, or the panel holding it, while
// the box reports a pick from its drop-down's window (the box, the panel and
// the drop-down are all still on the stack of that window's dispatch), and a
// window with controls made and destroyed inside another window's handler.
// Run with Wine's heap checking (freed blocks are filled), so a use of freed
// memory on the way back crashes the test.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "CComboBoxList.h"
#include "CComboBoxWnd.h"
#include "MComboBox.h"
#include "MenuWnd.h"
#include "PaintTestWindow.h"
#include "PelkMessages.h"
#include "ProbeDialog.h"
#include "ProbePanel.h"
#include "ScopedControlClass.h"
#include "SolidControl.h"

namespace {

constexpr UINT kBoxId = 101;
constexpr UINT kPanelId = 300;
const CRect kBox(100, 120, 340, 154);

HWND FindDropDown() { return ::FindWindowW(L"JorvClient", L"ComboWnd"); }

// Removes what it is told to the moment the box reports its pick.
class RemovingDialog : public ProbeDialog {
public:
    LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override {
        ProbeDialog::OnMessage(id, code, wParam, lParam);
        if (id == kBoxId && code == Pelk::NOTIFY_CLICKED && target) {
            Manager().RemoveControl(target);
            target = nullptr;
            ++removals;
        }
        return 0;
    }
    Pelk::MControl* target = nullptr;
    int removals = 0;
};

struct Case {
    const char* name;
    bool inPanel;
};

class ComboRemoval : public testing::TestWithParam<Case> {
protected:
    ProbePanel::Scope panels{ProbePanel::kClassName};
};

void PickRow(int row) {
    HWND drop = FindDropDown();
    ASSERT_NE(drop, nullptr);
    const int y = 6 + row * Pelk::CComboBoxList::kRowHeight + 15;
    POINT screen{60, y};
    ::ClientToScreen(drop, &screen);
    ::SetCursorPos(screen.x, screen.y);
    ::SendMessageW(drop, WM_MOUSEMOVE, 0, MAKELPARAM(60, y));
    ::SendMessageW(drop, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(60, y));
    ::SendMessageW(drop, WM_LBUTTONUP, 0, MAKELPARAM(60, y));
}

// Runs what it is given when pressed.
class PressHandler : public SolidControl {
public:
    using SolidControl::SolidControl;
    int OnControlLButtonDown(UINT flags, CPoint point) override {
        SolidControl::OnControlLButtonDown(flags, point);
        if (onPress) onPress();
        return 1;
    }
    std::function<void()> onPress;
};

} // namespace

TEST(CrossWindowRemoval, AWindowMadeAndGoneInsideAnotherWindowsHandlerLeavesNoTrace) {
    ScopedControlClass<SolidControl, Pelk::ConstructorForm::VisibleEnabled> solids{L"CArea"};
    ScopedControlClass<PressHandler, Pelk::ConstructorForm::VisibleEnabled> handlers{L"MPicture"};
    PaintTestWindow window(200, 100);
    auto* handler = static_cast<PressHandler*>(window.Create(L"MPicture", 1, CRect(10, 10, 60, 60)));
    ASSERT_NE(handler, nullptr);
    const long aliveBefore = SolidControl::Alive();
    const int menusBefore = Pelk::MenuWnd::LiveCount();
    int made = 0;
    handler->onPress = [&] {
        // A short-lived window of the same thread: its controls are retired
        // while this dispatch runs and deleted with their manager.
        PaintTestWindow inner(120, 80, false, 300, 300);
        for (UINT id = 1; id <= 4; ++id) {
            if (inner.Create(L"CArea", id, CRect(id * 10, 10, id * 10 + 20, 40))) ++made;
        }
        inner.Pump();
        // A context menu whose window goes inside the handler, as a menu
        // run from a handler does: its manager is deleted with the menu and
        // clears its entries only then.
        auto* menu = new Pelk::MenuWnd(nullptr);
        ASSERT_EQ(menu->Create(window.Handle(), CPoint(300, 300), WM_APP + 5), 1);
        menu->AddMenu(L"One", 5);
        menu->AddMenu(L"Two", 6);
        ::DestroyWindow(menu->GetSafeHwnd());
    };
    for (int round = 0; round < 3; ++round) {
        POINT screen{30, 30};
        ::ClientToScreen(window.Handle(), &screen);
        ::SetCursorPos(screen.x, screen.y);
        ::SendMessageW(window.Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(30, 30));
        ::SendMessageW(window.Handle(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30));
        ::SendMessageW(window.Handle(), WM_LBUTTONUP, 0, MAKELPARAM(30, 30));
        window.Pump();
    }
    EXPECT_EQ(made, 12);
    EXPECT_EQ(SolidControl::Alive(), aliveBefore) << "the inner windows' controls were freed";
    EXPECT_EQ(SolidControl::CallsAfterDeath(), 0);
    EXPECT_EQ(Pelk::MenuWnd::LiveCount(), menusBefore);
}

TEST_P(ComboRemoval, RemovingTheBoxOnItsPickLeavesNothingFreedOnTheStack) {
    auto dialog = std::make_unique<RemovingDialog>();
    Pelk::MComboBox* box = nullptr;
    if (GetParam().inPanel) {
        auto* panel = dialog->MakeAs<Pelk::MPanel>(ProbePanel::kClassName, kPanelId, CRect(50, 50, 500, 400));
        ASSERT_NE(panel, nullptr);
        box = dynamic_cast<Pelk::MComboBox*>(panel->CreateControl(L"MComboBox", kBoxId, kBox, L"", 1, 1));
        dialog->target = panel;
    } else {
        box = dialog->MakeAs<Pelk::MComboBox>(L"MComboBox", kBoxId, kBox);
        dialog->target = box;
    }
    ASSERT_NE(box, nullptr);
    for (int i = 0; i < 3; ++i) box->AddItem((L"Item " + std::to_wstring(i)).c_str(), 100 + i);
    dialog->Pump();

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        dialog->Click(kBox.left + 40, kBox.top + 17);
        dialog->Pump();
        ASSERT_NE(FindDropDown(), nullptr);
        PickRow(1);
        // The handler ran inside the drop-down's dispatch and returned.
        ASSERT_EQ(dialog->removals, 1);
        auto picks = dialog->Notifications(kBoxId);
        ASSERT_EQ(picks.size(), 1u);
        EXPECT_EQ(picks[0].wParam, 1u);
        dialog->Pump();
        EXPECT_EQ(FindDropDown(), nullptr) << "the retired drop-down closed";
        EXPECT_EQ(dialog->Manager().GetControl(kBoxId), nullptr);
        // Again, on a box made anew.
        dialog->ClearLog();
        dialog->removals = 0;
        if (GetParam().inPanel) {
            auto* panel = dialog->MakeAs<Pelk::MPanel>(ProbePanel::kClassName, kPanelId, CRect(50, 50, 500, 400));
            box = dynamic_cast<Pelk::MComboBox*>(panel->CreateControl(L"MComboBox", kBoxId, kBox, L"", 1, 1));
            dialog->target = panel;
        } else {
            box = dialog->MakeAs<Pelk::MComboBox>(L"MComboBox", kBoxId, kBox);
            dialog->target = box;
        }
        ASSERT_NE(box, nullptr);
        for (int i = 0; i < 3; ++i) box->AddItem((L"Item " + std::to_wstring(i)).c_str(), 100 + i);
        dialog->Pump();
    }
    dialog.reset();
    EXPECT_EQ(FindDropDown(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Removed, ComboRemoval,
                         testing::Values(Case{"Box", false}, Case{"Panel", true}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });
