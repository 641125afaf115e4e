// The close-behaviour dialog on real windows: its controls and texts at the
// rectangles it computes (c = 180 in its 360 x 200 client area), the choice
// it opens with from "exit_mode", what applying writes, and that a dialog
// closed any other way writes nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "CRadioButton.h"
#include "DesktopInputLock.h"
#include "DialogAccess.h"
#include "EnglishTexts.h"
#include "LanguageTexts.h"
#include "MButton.h"
#include "MControlFont.h"
#include "ModalStepper.h"
#include "Settings.h"
#include "dialogs/CloseWindowTipDlg.h"

namespace {

// The initialiser registers the environment during static initialisation, so it is in place before
// the first test runs. googletest takes ownership of the object, so this pointer must not be
// deleted.
const testing::Environment* const kEnglish = testing::AddGlobalTestEnvironment(new EnglishTexts);

constexpr const wchar_t* kSetting = L"exit_mode";

// Expected labels come from the language lookup instead of literals, so the checks pin which text
// id a control uses and not its wording.
CString Text(int id) {
    CString text;
    return GetLangString(text, id, L"KB.DIALOG");
}

// The stored text itself, so that "untouched" means untouched, not merely
// "reads as the same number".
std::optional<std::wstring> StoredExitMode() {
    // The size goes in as bytes, 128 for these 64 characters. A longer value, or one of another
    // type than REG_SZ, makes the call fail and reads as nullopt, just like a missing value.
    wchar_t value[64] = {};
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, GetSettingsKeyPath(), kSetting, RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(value);
}

// Puts the setting into a known state, where nullopt means that the value is absent. The ASSERT
// ends this helper alone: a caller goes on with whatever was stored before.
void StoreExitMode(const std::optional<std::wstring>& value) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, GetSettingsKeyPath(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                             nullptr, &key, nullptr));
    if (value) {
        // REG_SZ data is counted in bytes with its terminator, so L"2" is written as (1 + 1) * 2 =
        // 4 bytes.
        RegSetValueExW(key, kSetting, 0, REG_SZ, reinterpret_cast<const BYTE*>(value->c_str()),
                       static_cast<DWORD>((value->size() + 1) * sizeof(wchar_t)));
    } else {
        // The result is ignored because a value that does not exist is already the state asked
        // for.
        RegDeleteValueW(key, kSetting);
    }
    RegCloseKey(key);
}

CPoint Centre(const CRect& rect) { return CPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2); }

// Client coordinates written out by hand. The layout test compares the controls with them and the
// other tests aim their clicks by them, so a moved control has to be changed here too.
const CRect kHideRect(30, 60, 355, 90);
const CRect kExitRect(30, 95, 355, 125);
const CRect kApplyRect(240, 150, 340, 180);

struct ChoiceCase {
    const wchar_t* stored;    // null: no value
    UINT openChecked;         // the radio checked when it opens
    UINT clicked;             // the radio clicked before Apply, 0 for none
    const wchar_t* written;   // "exit_mode" afterwards
};

// googletest finds this by argument-dependent lookup when it names a case. The null check matters,
// since a std::wstring must not be built from a null pointer.
void PrintTo(const ChoiceCase& c, std::ostream* out) {
    *out << "stored " << (c.stored ? testing::PrintToString(std::wstring(c.stored)) : "none") << ", click "
         << c.clicked << " -> " << testing::PrintToString(std::wstring(c.written));
}

class CloseBehaviourChoice : public testing::TestWithParam<ChoiceCase> {
protected:
    // As a member it is constructed before the test body and destroyed after it, so it spans the
    // dialog's whole modal loop.
    DesktopInputLock desktop_;
};

TEST_P(CloseBehaviourChoice, OpensWithTheStoredChoiceAndApplyWritesTheCheckedOne) {
    const ChoiceCase& c = GetParam();
    StoreExitMode(c.stored ? std::optional<std::wstring>(c.stored) : std::nullopt);
    CloseWindowTipDlg dialog;
    // -1 is neither checked nor unchecked, so the comparisons below fail if the callback never got
    // as far as reading the radios.
    int hideChecked = -1;
    int exitChecked = -1;
    int tick = 0;
    // DoModal blocks, so the steps run from this callback: false asks for another call, true ends
    // the steps.
    ModalStepper stepper(L"CloseWindowTipDlg", [&](HWND window) {
        auto* hide = dynamic_cast<Pelk::CRadioButton*>(dialog.GetControl(CloseWindowTipDlg::kHideRadioId));
        auto* exit = dynamic_cast<Pelk::CRadioButton*>(dialog.GetControl(CloseWindowTipDlg::kExitRadioId));
        // Leaving before tick is counted keeps the first step for a call in which both radios
        // exist.
        if (!hide || !exit) return false;
        // The opening state is read before the click, which would change it. Apply waits for the
        // next call, so that the radio click can be handled first.
        if (tick++ == 0) {
            hideChecked = hide->GetCheck();
            exitChecked = exit->GetCheck();
            if (c.clicked) {
                const CPoint at = Centre(c.clicked == CloseWindowTipDlg::kHideRadioId ? kHideRect : kExitRect);
                DialogAccess::PostClick(window, 40, at.y);
            }
            return false;
        }
        DialogAccess::PostClick(window, Centre(kApplyRect).x, Centre(kApplyRect).y);
        return true;
    });

    // 1 is the result after Apply; a dialog closed from outside gives 0, as the next test expects.
    EXPECT_EQ(1u, dialog.DoModal(nullptr));

    EXPECT_FALSE(stepper.TimedOut());
    EXPECT_EQ(c.openChecked == CloseWindowTipDlg::kHideRadioId ? 1 : 0, hideChecked);
    EXPECT_EQ(c.openChecked == CloseWindowTipDlg::kExitRadioId ? 1 : 0, exitChecked);
    EXPECT_EQ(std::optional<std::wstring>(c.written), StoredExitMode());
}

// Stored "2" opens on exit, and so does "2abc", which Apply rewrites as a plain "2". "0", "1",
// "exit" and a missing value open on hide, and Apply without a click then leaves "1".
INSTANTIATE_TEST_SUITE_P(
    Stored, CloseBehaviourChoice,
    testing::Values(ChoiceCase{L"2", CloseWindowTipDlg::kExitRadioId, 0, L"2"},
                    ChoiceCase{L"2", CloseWindowTipDlg::kExitRadioId, CloseWindowTipDlg::kHideRadioId, L"1"},
                    ChoiceCase{L"1", CloseWindowTipDlg::kHideRadioId, CloseWindowTipDlg::kExitRadioId, L"2"},
                    ChoiceCase{L"0", CloseWindowTipDlg::kHideRadioId, 0, L"1"},
                    ChoiceCase{nullptr, CloseWindowTipDlg::kHideRadioId, 0, L"1"},
                    ChoiceCase{L"2abc", CloseWindowTipDlg::kExitRadioId, 0, L"2"},
                    ChoiceCase{L"exit", CloseWindowTipDlg::kHideRadioId, CloseWindowTipDlg::kExitRadioId, L"2"}));

// Closed without Apply, as the popup clean-up closes it: the stored text
// stays exactly as it was, also when there was none.
TEST(CloseBehaviourDialog, ClosedFromOutsideWritesNothing) {
    DesktopInputLock desktop;
    // The cast gives the list one element type; a bare nullptr beside the strings would not let it
    // be deduced.
    for (const wchar_t* stored : {L"0", L"2", static_cast<const wchar_t*>(nullptr)}) {
        StoreExitMode(stored ? std::optional<std::wstring>(stored) : std::nullopt);
        CloseWindowTipDlg dialog;
        int tick = 0;
        ModalStepper stepper(L"CloseWindowTipDlg", [&](HWND window) {
            if (tick++ == 0) {
                // A choice made but not applied.
                DialogAccess::PostClick(window, 40, Centre(kExitRect).y);
                // Ending on hide makes a stray write visible in each round: it would leave "1",
                // which differs from "0", from "2" and from no value.
                DialogAccess::PostClick(window, 40, Centre(kHideRect).y);
                return false;
            }
            PostMessageW(window, WM_CLOSE, 0, 0);
            return true;
        });
        EXPECT_EQ(0u, dialog.DoModal(nullptr));
        EXPECT_FALSE(stepper.TimedOut());
        EXPECT_EQ(stored ? std::optional<std::wstring>(stored) : std::nullopt, StoredExitMode());
    }
}

TEST(CloseBehaviourDialog, ControlsTextsAndWindow) {
    DesktopInputLock desktop;
    StoreExitMode(L"0");
    // made tells a control that was not found from one whose rectangle and text happen to be
    // empty.
    struct Seen {
        CRect rect;
        CString text;
        bool made = false;
    };
    Seen heading, hide, exit, apply;
    std::wstring className;
    DWORD exStyle = 0;
    RECT client{};
    POINT offCentre{};
    CString hideGroup, exitGroup;
    CloseWindowTipDlg dialog;
    // The window exists just while the dialog runs, so the callback copies what it sees and the
    // checks wait until DoModal has returned.
    ModalStepper stepper(L"CloseWindowTipDlg", [&](HWND window) {
        auto look = [&](UINT id, Seen& seen) {
            if (auto* control = dynamic_cast<Pelk::MControlFont*>(dialog.GetControl(id))) {
                seen.made = true;
                seen.rect = control->GetRect();
                seen.text = control->GetTitle();
            }
        };
        look(CloseWindowTipDlg::kHeadingId, heading);
        look(CloseWindowTipDlg::kHideRadioId, hide);
        look(CloseWindowTipDlg::kExitRadioId, exit);
        look(CloseWindowTipDlg::kApplyId, apply);
        if (auto* radio = dynamic_cast<Pelk::CRadioButton*>(dialog.GetControl(CloseWindowTipDlg::kHideRadioId))) {
            hideGroup = radio->GetGroupName();
        }
        if (auto* radio = dynamic_cast<Pelk::CRadioButton*>(dialog.GetControl(CloseWindowTipDlg::kExitRadioId))) {
            exitGroup = radio->GetGroupName();
        }
        className = DialogAccess::ClassName(window);
        exStyle = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
        GetClientRect(window, &client);
        offCentre = DialogAccess::OffsetFromWorkAreaCentre(window);
        PostMessageW(window, WM_CLOSE, 0, 0);
        return true;
    });
    dialog.DoModal(nullptr);

    EXPECT_EQ(L"JorvClient", className);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST);
    EXPECT_FALSE(exStyle & (WS_EX_LAYERED | WS_EX_TOOLWINDOW));
    EXPECT_EQ(CloseWindowTipDlg::kWidth, client.right);
    EXPECT_EQ(CloseWindowTipDlg::kHeight, client.bottom);
    // One pixel of tolerance leaves room for odd sizes, whose centre falls between two pixels.
    EXPECT_LE(std::abs(offCentre.x), 1);
    EXPECT_LE(std::abs(offCentre.y), 1);

    ASSERT_TRUE(heading.made && hide.made && exit.made && apply.made);
    EXPECT_EQ(CRect(50, 5, 310, 35), heading.rect);
    EXPECT_EQ(kHideRect, hide.rect);
    EXPECT_EQ(kExitRect, exit.rect);
    EXPECT_EQ(kApplyRect, apply.rect);
    // Checked first because two missing texts would compare as equal below and hide a wrong id.
    for (int id : {170, 171, 172, 22}) EXPECT_FALSE(Text(id).IsEmpty()) << id;
    EXPECT_STREQ(Text(170), heading.text);
    EXPECT_STREQ(Text(171), hide.text);
    // The exit choice has a label of its own, not the heading's.
    EXPECT_STREQ(Text(172), exit.text);
    EXPECT_STRNE(heading.text, exit.text);
    EXPECT_STREQ(Text(22), apply.text);
    EXPECT_STREQ(L"exit_mode", hideGroup);
    EXPECT_STREQ(L"exit_mode", exitGroup);
}

} // namespace
