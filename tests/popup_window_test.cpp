// The popup window base on a real dialog: its styles, the dispatch (erase and
// the close request answered before the controls see them), closing on
// deactivation, moving and resizing without endless repositioning, the
// whole-area repaint on resize, reports to the parent, and translucency.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "MControl.h"
#include "MPopupWnd.h"
#include "PelkMessages.h"
#include "ProbeDialog.h"
#include "ScopedControlClass.h"

namespace {

// A control that writes down every window message its paint manager offers
// it and every notification it gets as a parent.
class WatchControl : public Pelk::MControl {
public:
    WatchControl(Pelk::MObject* parent, UINT id, CRect rect, int visible, int enabled)
        : MControl(parent, id, rect, visible, enabled, 1) {}
    void DrawControl(HDC&, CRect) override {}
    LRESULT OnWindowMessage(UINT message, WPARAM, LPARAM) override {
        messages.push_back(message);
        return 0;
    }
    // The odd return value 77 lets a test recognise that an answer came from this handler rather
    // than from a default.
    LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override {
        reports.push_back({id, code, wParam, lParam});
        return 77;
    }
    bool Saw(UINT message) const {
        for (UINT seen : messages)
            if (seen == message) return true;
        return false;
    }
    struct Report {
        UINT id;
        UINT code;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<UINT> messages;
    std::vector<Report> reports;
};

// Records the base's callbacks. OnDestroy and OnWindowPosChanged count and then pass on to
// MPopupWnd, so its own handling still happens; InitUI and UISize do not call the base.
class TestPopup : public Pelk::MPopupWnd {
public:
    void InitUI(CRect client) override {
        initClient = client;
        // CArea is the name the fixture's watchClass ties to WatchControl. Should another class be
        // made, the cast gives null, which the tests catch with ASSERT_NE before using watch.
        watch = dynamic_cast<WatchControl*>(CreateControl(L"CArea", 5, CRect(0, 0, 20, 20), L"", 1, 1));
    }
    void UISize(CRect client) override { sizes.push_back(client); }
    int OnDestroy() override {
        ++destroyed;
        return MPopupWnd::OnDestroy();
    }
    int OnWindowPosChanged(WINDOWPOS* position) override {
        ++posChanged;
        return MPopupWnd::OnWindowPosChanged(position);
    }
    CRect initClient;
    WatchControl* watch = nullptr;
    std::vector<CRect> sizes;
    int destroyed = 0;
    int posChanged = 0;
};

class PopupWindowTest : public testing::Test {
protected:
    void SetUp() override {
        dialog = std::make_unique<ProbeDialog>();
        popup = std::make_unique<TestPopup>();
    }
    void TearDown() override {
        // A test may have closed the window already or never created it, so the handle is checked.
        if (popup->GetSafeHwnd()) popup->DestroyWindow();
        popup.reset();
        dialog.reset();
    }
    // The rectangle runs from (100, 120) to (300, 270), a window of 200 by 150, and
    // RoundedRegionOfTheWindowsSize picks its points for that size. Pumping handles the messages
    // queued by creation before a test looks.
    HWND Create(DWORD style = WS_POPUP | WS_VISIBLE, DWORD exStyle = 0) {
        HWND hwnd = popup->Create(dialog->Handle(), L"popup", style, exStyle, CRect(100, 120, 300, 270));
        dialog->Pump();
        return hwnd;
    }
    // Whether a WM_CLOSE for the popup waits in the queue, and its wParam.
    bool ClosePending(WPARAM& wParam) {
        MSG message{};
        // PM_NOREMOVE leaves the message queued, so a later Pump still delivers it and closes the
        // window. Without a match wParam keeps the caller's value.
        if (!::PeekMessageW(&message, popup->GetSafeHwnd(), WM_CLOSE, WM_CLOSE, PM_NOREMOVE)) return false;
        wParam = message.wParam;
        return true;
    }

    // Declared first, so it is constructed before the dialog and the popup and destroyed after
    // them, covering the whole life of the control made from it.
    ScopedControlClass<WatchControl, Pelk::ConstructorForm::VisibleEnabled> watchClass{L"CArea"};
    std::unique_ptr<ProbeDialog> dialog;
    std::unique_ptr<TestPopup> popup;
};

TEST_F(PopupWindowTest, BecomesACaptionlessToolWindowWithItsControls) {
    HWND hwnd = Create(WS_POPUP | WS_CAPTION | WS_THICKFRAME, WS_EX_APPWINDOW | WS_EX_CLIENTEDGE);
    ASSERT_NE(hwnd, nullptr);
    const DWORD style = static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_STYLE));
    EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME), 0u);
    // Compared with the full mask, since a mere non-zero result would pass with just one of the
    // two bits set.
    EXPECT_EQ(style & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN), static_cast<DWORD>(WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
    const DWORD exStyle = static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_EXSTYLE));
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(exStyle & (WS_EX_APPWINDOW | WS_EX_CLIENTEDGE));
    wchar_t className[32] = {};
    ::GetClassNameW(hwnd, className, 32);
    EXPECT_STREQ(className, L"JorvClient");
    ASSERT_NE(popup->watch, nullptr);
    EXPECT_EQ(popup->GetControl(5), popup->watch);
    EXPECT_EQ(popup->watch->GetManager(), popup->GetPaintManager());
    EXPECT_GT(popup->initClient.Width(), 0);
}

TEST_F(PopupWindowTest, CloseRequestPostsWmCloseWithItsValueAndSkipsTheControls) {
    HWND hwnd = Create();
    ASSERT_NE(popup->watch, nullptr);
    // Drops what was recorded during creation, so Saw answers for the messages sent from here on.
    popup->watch->messages.clear();
    EXPECT_EQ(::SendMessageW(hwnd, Pelk::PELK_WM_CLOSE_DIALOG, 6, 0), 1);
    EXPECT_EQ(::SendMessageW(hwnd, WM_ERASEBKGND, 0, 0), 1);
    EXPECT_FALSE(popup->watch->Saw(Pelk::PELK_WM_CLOSE_DIALOG));
    EXPECT_FALSE(popup->watch->Saw(WM_ERASEBKGND));
    WPARAM closeValue = 0;
    // SendMessageW has returned, yet the close is only posted: the window lives until the queue is
    // pumped, and the 6 travels as the wParam of WM_CLOSE.
    ASSERT_TRUE(ClosePending(closeValue));
    EXPECT_EQ(closeValue, 6u);
    // Other messages reach the controls.
    ::SendMessageW(hwnd, WM_USER + 7, 0, 0);
    EXPECT_TRUE(popup->watch->Saw(WM_USER + 7));
    // The default procedure takes the close: the window goes, the object stays.
    dialog->Pump();
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(popup->destroyed, 1);
    EXPECT_EQ(popup->GetSafeHwnd(), nullptr);
}

TEST_F(PopupWindowTest, LosingActivationClosesIt) {
    HWND hwnd = Create();
    ::SetForegroundWindow(hwnd);
    ::SetActiveWindow(hwnd);
    dialog->Pump();
    ASSERT_TRUE(::IsWindow(hwnd));
    // Another window is activated: the popup gets WM_NCACTIVATE (0).
    ::SendMessageW(hwnd, WM_NCACTIVATE, FALSE, 0);
    // Starting at 99 shows that the 0 compared below came from the queued message.
    WPARAM closeValue = 99;
    ASSERT_TRUE(ClosePending(closeValue));
    EXPECT_EQ(closeValue, 0u);
    dialog->Pump();
    EXPECT_FALSE(::IsWindow(hwnd));
    // Being activated closes nothing.
    HWND second = Create();
    ::SendMessageW(second, WM_NCACTIVATE, TRUE, 0);
    EXPECT_FALSE(ClosePending(closeValue));
}

TEST_F(PopupWindowTest, MovingAndResizingReturnAndRepaintTheWholeArea) {
    HWND hwnd = Create();
    ASSERT_NE(hwnd, nullptr);
    ::ValidateRect(hwnd, nullptr);
    popup->posChanged = 0;
    popup->sizes.clear();
    EXPECT_TRUE(::SetWindowPos(hwnd, nullptr, 150, 160, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
    EXPECT_TRUE(::SetWindowPos(hwnd, nullptr, 0, 0, 260, 180, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
    EXPECT_TRUE(::MoveWindow(hwnd, 90, 80, 240, 200, TRUE));
    // Each change and each frame refresh it makes: a few rounds, not endless.
    EXPECT_GE(popup->posChanged, 3);
    // Three calls must give at least three notifications; the ceiling of 12 leaves four for each,
    // while a handler that kept repositioning would exceed it.
    EXPECT_LE(popup->posChanged, 12);
    CRect window;
    ::GetWindowRect(hwnd, &window);
    // MoveWindow takes a width and height: 90 + 240 = 330 and 80 + 200 = 280. With no frame the
    // client area equals the window, hence the 240 by 200 in sizes.
    EXPECT_EQ(window, CRect(90, 80, 330, 280));
    ASSERT_FALSE(popup->sizes.empty());
    EXPECT_EQ(popup->sizes.back(), CRect(0, 0, 240, 200));
    ::ValidateRect(hwnd, nullptr);
    ::SendMessageW(hwnd, WM_SIZE, 0, MAKELPARAM(240, 200));
    CRect update;
    // The area was validated first and the size sent is the current one, so the update rectangle
    // comes from the WM_SIZE handling itself.
    ASSERT_TRUE(::GetUpdateRect(hwnd, &update, FALSE));
    EXPECT_EQ(update, CRect(0, 0, 240, 200));
}

TEST_F(PopupWindowTest, ReportsGoToTheParentControlOnly) {
    EXPECT_EQ(popup->SendMessageToParent(2, 3, 4), 0) << "no parent";
    Create();
    WatchControl parent(nullptr, 1, CRect(), 1, 1);
    popup->SetParent(&parent);
    EXPECT_EQ(popup->GetParent(), &parent);
    EXPECT_EQ(popup->SendMessageToParent(2, 3, 4), 77);
    ASSERT_EQ(parent.reports.size(), 1u);
    EXPECT_EQ(parent.reports[0].id, 0u);
    EXPECT_EQ(parent.reports[0].code, 2u);
    EXPECT_EQ(parent.reports[0].wParam, 3u);
    EXPECT_EQ(parent.reports[0].lParam, 4);
    // A control's notification arrives in the popup's own OnMessage (0 here).
    EXPECT_EQ(popup->OnBaseMessage(5, 2, 0, 0), 0);
    // parent is a local that dies with the test body, before TearDown destroys the popup, so the
    // popup must let go of it here.
    popup->SetParent(nullptr);
}

TEST_F(PopupWindowTest, TranslucencyByColourKeyOrAlpha) {
    HWND hwnd = Create();
    popup->SetColorKey(0xFFFFFF);
    popup->SetupBackTranslucent();
    EXPECT_FALSE(::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    popup->SetColorKey(0xF1F1F1);
    popup->SetupBackTranslucent();
    ASSERT_TRUE(::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED);
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(::GetLayeredWindowAttributes(hwnd, &key, &alpha, &flags));
    EXPECT_EQ(key, 0xF1F1F1u);
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_COLORKEY));
    popup->SetAlpha(128);
    popup->SetupBackTranslucent();
    ASSERT_TRUE(::GetLayeredWindowAttributes(hwnd, &key, &alpha, &flags));
    EXPECT_EQ(alpha, 128);
    // The colour key is still set at this point, yet flags hold LWA_ALPHA alone: an alpha of 128
    // replaces the key instead of joining it.
    EXPECT_EQ(flags, static_cast<DWORD>(LWA_ALPHA));
}

TEST_F(PopupWindowTest, RoundedRegionOfTheWindowsSize) {
    HWND hwnd = Create();
    popup->SetupRegion(20);
    // GetWindowRgn copies into an existing region, so an empty one is made first; the test owns it
    // and deletes it.
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    EXPECT_NE(::GetWindowRgn(hwnd, region), ERROR);
    // The corner pixel (0, 0) lies outside the rounding, while (100, 75) is the centre of the 200
    // by 150 window.
    EXPECT_FALSE(::PtInRegion(region, 0, 0)) << "corner cut";
    EXPECT_TRUE(::PtInRegion(region, 100, 75));
    ::DeleteObject(region);
}

} // namespace
