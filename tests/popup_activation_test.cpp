// The balloon, the key tip and the loading window inform without taking
// activation: the dialog under them stays the active window, and its open
// in-place editor keeps the keyboard focus. The balloon still goes where it
// went when it lost the focus: a press in its window, or that window losing
// activation (except in mode 5).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CEditWnd.h"
#include "CKeyboardTips.h"
#include "LoadingWnd.h"
#include "MAirBladder.h"
#include "MEdit.h"
#include "ProbeDialog.h"

namespace {

constexpr UINT kFieldId = 40;
const CRect kField(10, 10, 210, 42);

enum class PopupKind { Balloon, KeyTip, Loading };

// One run of PopupActivation: kind picks the branch in Show, and name becomes the suffix of the
// test's name, so it has to be unique and made of letters and digits.
struct Case {
    const char* name;
    PopupKind kind;
};

class PopupActivation : public testing::TestWithParam<Case> {
protected:
    // Leaves the dialog active with the field's editor open and focused, the state the popups must
    // preserve. A failed ASSERT here makes googletest skip the test body, though TearDown still
    // runs.
    void SetUp() override {
        dialog = std::make_unique<ProbeDialog>();
        ::SetForegroundWindow(dialog->Handle());
        dialog->Pump();
        field = dialog->MakeAs<Pelk::MEdit>(L"MEdit", kFieldId, kField, L"Name");
        ASSERT_NE(field, nullptr);
        // The point (100, 26) falls inside kField, which spans 10 to 210 across and 10 to 42 down,
        // so the click opens the field's in-place editor.
        dialog->Press(100, 26);
        dialog->Release(100, 26);
        dialog->Pump();
        ASSERT_NE(field->GetEditWindow(), nullptr);
        editor = field->GetEditWindow()->GetSafeHwnd();
        ASSERT_TRUE(::IsWindowVisible(editor));
        ::SetFocus(editor);
        dialog->Pump();
    }
    // The tip and the loading window go before the dialog whose handle they were created with.
    // Only the Loading case sets loading, hence the null test.
    void TearDown() override {
        tips.reset();
        if (loading && loading->GetSafeHwnd()) loading->DestroyWindow();
        loading.reset();
        dialog.reset();
    }
    // Shows the popup the way its users do; its window.
    HWND Show(PopupKind kind) {
        const POINT anchor = dialog->Screen(300, 200);
        switch (kind) {
        case PopupKind::Balloon:
            dialog->SetAirBladderMsg(L"A tip over the dialog", anchor, Pelk::AIRBLADDER_TYPE_STAY);
            // A missing balloon yields nullptr, so the caller's ASSERT_NE reports it instead of a
            // null pointer being followed.
            return dialog->Manager().GetAirBladder() ? dialog->Manager().GetAirBladder()->GetSafeHwnd() : nullptr;
        case PopupKind::KeyTip:
            tips = std::make_unique<Pelk::CKeyboardTips>();
            tips->Create(dialog->Handle(), L"KeyboardTip Window", 0x96000080, 0, CRect());
            tips->SetAirBladderMsg(L"Key", L"Ctrl", L"Copy", anchor);
            // SW_SHOW normally activates the window it shows, so here the popup itself has to
            // decline activation.
            tips->ShowWindow(SW_SHOW);
            return tips->GetSafeHwnd();
        case PopupKind::Loading:
            loading = std::make_unique<Pelk::LoadingWnd>();
            loading->CreateDlg(dialog->Handle(), CRect(anchor.x, anchor.y, anchor.x + 300, anchor.y + 150));
            loading->ShowWindow(SW_SHOW);
            return loading->GetSafeHwnd();
        }
        return nullptr;
    }

    std::unique_ptr<ProbeDialog> dialog;
    std::unique_ptr<Pelk::CKeyboardTips> tips;
    std::unique_ptr<Pelk::LoadingWnd> loading;
    // The fixture does not delete field; editor keeps the handle seen in SetUp, so the checks
    // notice if that very window closes or loses the focus.
    Pelk::MEdit* field = nullptr;
    HWND editor = nullptr;
};

} // namespace

TEST_P(PopupActivation, TheDialogStaysActiveWithItsEditorOpen) {
    // Both preconditions are fatal: without them the later comparisons could not tell what the
    // popup changed.
    ASSERT_EQ(::GetForegroundWindow(), dialog->Handle()) << "the dialog is active to begin with";
    ASSERT_EQ(::GetFocus(), editor);
    HWND popup = Show(GetParam().kind);
    ASSERT_NE(popup, nullptr);
    // Pumping for 300 ms gives an unwanted change of activation or focus time to show before the
    // checks.
    dialog->PumpFor(300);
    EXPECT_TRUE(::IsWindowVisible(popup));
    EXPECT_TRUE(::GetWindowLongW(popup, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
    // The foreground window is system-wide, while the active and focus windows belong to this
    // thread's input state, so the three are checked separately.
    EXPECT_EQ(::GetForegroundWindow(), dialog->Handle());
    EXPECT_EQ(::GetActiveWindow(), dialog->Handle());
    EXPECT_EQ(::GetFocus(), editor) << "the editor kept the focus";
    EXPECT_TRUE(::IsWindowVisible(editor)) << "the editor stayed open";
    // A second request moves the popup: still no activation.
    if (GetParam().kind == PopupKind::Balloon) {
        dialog->SetAirBladderMsg(L"Another tip", dialog->Screen(320, 260), Pelk::AIRBLADDER_TYPE_STAY);
        dialog->PumpFor(100);
        EXPECT_EQ(::GetForegroundWindow(), dialog->Handle());
        EXPECT_EQ(::GetFocus(), editor);
    }
}

INSTANTIATE_TEST_SUITE_P(Popups, PopupActivation,
                         testing::Values(Case{"Balloon", PopupKind::Balloon}, Case{"KeyTip", PopupKind::KeyTip},
                                         Case{"LoadingWindow", PopupKind::Loading}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

namespace {

enum class FocusMove { PressInTheDialog, AnotherWindowActivated };

struct HideCase {
    const char* name;
    FocusMove move;
    Pelk::AIRBLADDER_MODE mode;
    bool hides;
};

class BalloonFocusMove : public testing::TestWithParam<HideCase> {};

} // namespace

TEST_P(BalloonFocusMove, HidesAsLosingTheFocusDid) {
    ProbeDialog dialog;
    ::SetForegroundWindow(dialog.Handle());
    dialog.Pump();
    Pelk::PaintManager& manager = dialog.Manager();
    manager.SetAirBladderMsg(L"Stays until the focus moves", dialog.Screen(300, 200), Pelk::AIRBLADDER_TYPE_STAY,
                             GetParam().mode);
    manager.ShowAirBladder(SW_SHOW, 0);
    dialog.Pump();
    HWND balloon = manager.GetAirBladder()->GetSafeHwnd();
    ASSERT_TRUE(::IsWindowVisible(balloon));
    HWND other = nullptr;
    if (GetParam().move == FocusMove::PressInTheDialog) {
        dialog.Press(700, 500);
        dialog.Release(700, 500);
    } else {
        // Created with no owner or parent, so bringing it to the front takes activation away from
        // the dialog.
        other = ::CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 900, 700, 80, 40, nullptr, nullptr,
                                  nullptr, nullptr);
        ASSERT_NE(other, nullptr);
        ::SetForegroundWindow(other);
    }
    dialog.PumpFor(200);
    // Comparing with FALSE turns the BOOL into a plain bool: a visible balloon gives false, which
    // matches hides in the RightShort cases. A destroyed window would count as hidden too.
    EXPECT_EQ(::IsWindowVisible(balloon) == FALSE, GetParam().hides);
    if (other) ::DestroyWindow(other);
}

// Both moves run against both modes, and the expectation follows the mode alone: BELOW hides,
// RIGHT_SHORT stays.
INSTANTIATE_TEST_SUITE_P(
    Balloon, BalloonFocusMove,
    testing::Values(HideCase{"PressBelow", FocusMove::PressInTheDialog, Pelk::AIRBLADDER_MODE_BELOW, true},
                    HideCase{"DeactivatedBelow", FocusMove::AnotherWindowActivated, Pelk::AIRBLADDER_MODE_BELOW, true},
                    HideCase{"PressRightShort", FocusMove::PressInTheDialog, Pelk::AIRBLADDER_MODE_RIGHT_SHORT, false},
                    HideCase{"DeactivatedRightShort", FocusMove::AnotherWindowActivated,
                             Pelk::AIRBLADDER_MODE_RIGHT_SHORT, false}),
    [](const testing::TestParamInfo<HideCase>& info) { return std::string(info.param.name); });
