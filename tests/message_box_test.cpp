// The program's message box on real windows: its window, its texts and
// buttons at the rectangles it computes from its 380 x 200 client area,
// clicked with posted mouse messages, and the box without buttons that only
// a close from outside ends.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <ostream>

#include "CRect.h"
#include "DesktopInputLock.h"
#include "DialogAccess.h"
#include "EnglishTexts.h"
#include "LanguageTexts.h"
#include "MButton.h"
#include "MText.h"
#include "ModalStepper.h"
#include "dialogs/CUIMessageBox.h"

namespace {

const testing::Environment* const kEnglish = testing::AddGlobalTestEnvironment(new EnglishTexts);

CString Text(int id) {
    CString text;
    return GetLangString(text, id, L"KB.DIALOG");
}

CPoint Centre(const CRect& rect) { return CPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2); }

// What the first step of a box saw of its window.
struct WindowLook {
    std::wstring className;
    DWORD exStyle = 0;
    RECT client{};
    POINT offCentre{};
    CString title;
    CString message;
};

WindowLook LookAt(HWND window) {
    WindowLook look;
    look.className = DialogAccess::ClassName(window);
    look.exStyle = static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE));
    GetClientRect(window, &look.client);
    look.offCentre = DialogAccess::OffsetFromWorkAreaCentre(window);
    auto* box = DialogAccess::ObjectOf<CUIMessageBox>(window);
    if (!box) return look;
    if (auto* title = dynamic_cast<Pelk::MText*>(box->GetControl(CUIMessageBox::kTitleId))) look.title = title->GetTitle();
    if (auto* message = dynamic_cast<Pelk::MText*>(box->GetControl(CUIMessageBox::kMessageId))) {
        look.message = message->GetTitle();
    }
    return look;
}

void ExpectBoxWindow(const WindowLook& look) {
    EXPECT_EQ(L"JorvClient", look.className);
    EXPECT_TRUE(look.exStyle & WS_EX_TOOLWINDOW);
    EXPECT_TRUE(look.exStyle & WS_EX_LAYERED);
    EXPECT_EQ(CUIMessageBox::kWidth, look.client.right - look.client.left);
    EXPECT_EQ(CUIMessageBox::kHeight, look.client.bottom - look.client.top);
    EXPECT_LE(std::abs(look.offCentre.x), 1);
    EXPECT_LE(std::abs(look.offCentre.y), 1);
    EXPECT_STREQ(L"Delete the profile?", look.title);
    EXPECT_STREQ(L"The profile and its keys go for good.", look.message);
}

struct ButtonCase {
    int style;
    UINT id;          // the button clicked
    CRect rect;       // where the box must have put it
    int textId;
    int expected;     // the box's result
};

void PrintTo(const ButtonCase& c, std::ostream* out) {
    *out << "style " << c.style << ", button " << c.id << " -> " << c.expected;
}

class MessageBoxButtons : public testing::TestWithParam<ButtonCase> {
protected:
    DesktopInputLock desktop_;
};

TEST_P(MessageBoxButtons, ClickInsideTheComputedRectangleEndsTheBox) {
    const ButtonCase& c = GetParam();
    WindowLook look;
    CRect placed;
    CString caption;
    bool survivedMissedClick = false;
    int tick = 0;
    ModalStepper stepper(L"MessageBox", [&](HWND window) {
        auto* box = DialogAccess::ObjectOf<CUIMessageBox>(window);
        if (!box) return false;
        if (tick++ == 0) {
            look = LookAt(window);
            if (auto* button = dynamic_cast<Pelk::MButton*>(box->GetControl(c.id))) {
                placed = button->GetRect();
                caption = button->GetTitle();
            }
            // Just left of the button: a click there must leave the box open.
            DialogAccess::PostClick(window, c.rect.left - 4, Centre(c.rect).y);
            return false;
        }
        survivedMissedClick = true;
        DialogAccess::PostClick(window, Centre(c.rect).x, Centre(c.rect).y);
        return true;
    });

    const int result = ShowMessageBox(nullptr, L"Delete the profile?", L"The profile and its keys go for good.", c.style);

    EXPECT_FALSE(stepper.TimedOut());
    EXPECT_EQ(c.expected, result);
    EXPECT_TRUE(survivedMissedClick);
    ExpectBoxWindow(look);
    EXPECT_EQ(c.rect, placed);
    EXPECT_FALSE(Text(c.textId).IsEmpty());
    EXPECT_STREQ(Text(c.textId), caption);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, MessageBoxButtons,
    testing::Values(ButtonCase{0, CUIMessageBox::kFirstButtonId, CRect(60, 160, 320, 190), 20, 1},
                    ButtonCase{4, CUIMessageBox::kFirstButtonId, CRect(70, 160, 170, 190), 23, 1},
                    ButtonCase{4, CUIMessageBox::kSecondButtonId, CRect(210, 160, 310, 190), 25, 2}));

TEST(PromptBox, OneButtonStyleHasNoSecondButton) {
    DesktopInputLock desktop;
    bool second = true;
    ModalStepper stepper(L"MessageBox", [&](HWND window) {
        auto* box = DialogAccess::ObjectOf<CUIMessageBox>(window);
        if (!box) return false;
        second = box->GetControl(CUIMessageBox::kSecondButtonId) != nullptr;
        PostMessageW(window, WM_CLOSE, 2, 0);
        return true;
    });
    EXPECT_EQ(2, ShowMessageBox(nullptr, L"t", L"m", 0));
    EXPECT_FALSE(second);
}

// Style 1 (any style but 0 and 4): title and message, no button; clicks where
// buttons would be do nothing, and the close that the popup clean-up posts
// (WM_CLOSE with wParam 2) ends it with 2.
TEST(PromptBox, StyleWithoutButtonsEndsOnlyByTheCloseFromOutside) {
    DesktopInputLock desktop;
    WindowLook look;
    bool anyButton = true;
    bool survivedClicks = false;
    int tick = 0;
    ModalStepper stepper(L"MessageBox", [&](HWND window) {
        auto* box = DialogAccess::ObjectOf<CUIMessageBox>(window);
        if (!box) return false;
        if (tick++ == 0) {
            look = LookAt(window);
            anyButton = box->GetControl(CUIMessageBox::kFirstButtonId) || box->GetControl(CUIMessageBox::kSecondButtonId);
            for (const CPoint& at : {CPoint(190, 175), CPoint(120, 175), CPoint(260, 175)}) {
                DialogAccess::PostClick(window, at.x, at.y);
            }
            return false;
        }
        survivedClicks = true;
        PostMessageW(window, WM_CLOSE, 2, 0);
        return true;
    });

    const int result = ShowMessageBox(nullptr, L"Delete the profile?", L"The profile and its keys go for good.", 1);

    EXPECT_FALSE(stepper.TimedOut());
    EXPECT_EQ(2, result);
    EXPECT_FALSE(anyButton);
    EXPECT_TRUE(survivedClicks);
    ExpectBoxWindow(look);
}

// The box raised over an owner stays above it, takes it out of input while
// it runs and gives it back afterwards; the box window is gone.
TEST(PromptBox, DisablesItsOwnerWhileItRunsAndLeavesNoWindow) {
    DesktopInputLock desktop;
    HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, owner);
    bool ownerEnabled = true;
    HWND boxOwner = nullptr;
    HWND seen = nullptr;
    ModalStepper stepper(L"MessageBox", [&](HWND window) {
        seen = window;
        ownerEnabled = IsWindowEnabled(owner) != 0;
        boxOwner = GetWindow(window, GW_OWNER);
        PostMessageW(window, WM_CLOSE, 2, 0);
        return true;
    });
    EXPECT_EQ(2, ShowMessageBox(owner, L"t", L"m", 4));
    EXPECT_FALSE(ownerEnabled);
    EXPECT_EQ(owner, boxOwner);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_FALSE(IsWindow(seen));
    DestroyWindow(owner);
}

// A missing title or message (null) shows as empty, not as a crash.
TEST(PromptBox, NullTextsShowEmpty) {
    DesktopInputLock desktop;
    WindowLook look;
    ModalStepper stepper(L"MessageBox", [&](HWND window) {
        look = LookAt(window);
        PostMessageW(window, WM_CLOSE, 2, 0);
        return true;
    });
    EXPECT_EQ(2, ShowMessageBox(nullptr, nullptr, nullptr, 0));
    EXPECT_TRUE(look.title.IsEmpty());
    EXPECT_TRUE(look.message.IsEmpty());
}

} // namespace
