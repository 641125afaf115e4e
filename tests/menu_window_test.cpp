// The popup menu with real entries, driven by real window messages through
// its modal loop: its size and place, widening for long titles, separators,
// the click that posts the caller's message before the menu closes, closing
// on deactivation, a press and release apart doing nothing, the entries'
// looks (highlight, icon frames, grey when disabled), changes queued before
// the window exists, and the menu freeing itself exactly once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ButtonDrawing.h"
#include "ClientPixels.h"
#include "MRender.h"
#include "MenuItem.h"
#include "MenuWnd.h"
#include "PelkMessages.h"
#include "ProbeDialog.h"
#include "RealInput.h"
#include "TestSkins.h"

namespace {

constexpr UINT kMenuMessage = WM_APP + 0x21;
constexpr DWORD kSelect = 0x10A8FD;
constexpr DWORD kLine = 0xE02020;
constexpr DWORD kIconA = 0x20E020;
constexpr DWORD kIconB = 0x2020E0;

// What the owner window got: each menu report, and whether the menu's
// window still existed when it came.
struct Report {
    WPARAM wParam;
    LPARAM lParam;
    bool menuAlive;
};
std::vector<Report> g_reports;
HWND g_menuWindow = nullptr;

LRESULT CALLBACK OwnerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kMenuMessage) {
        g_reports.push_back({wParam, lParam, g_menuWindow && ::IsWindow(g_menuWindow) != FALSE});
        return 0;
    }
    return ::DefWindowProcW(hwnd, message, wParam, lParam);
}

class MenuWindowTest : public testing::Test {
protected:
    void SetUp() override {
        dialog = std::make_unique<ProbeDialog>();
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = OwnerProc;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"MenuOwnerProbe";
        ::RegisterClassW(&windowClass);
        owner = ::CreateWindowExW(0, L"MenuOwnerProbe", L"owner", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
        ASSERT_NE(owner, nullptr);
        g_reports.clear();
        liveBefore = Pelk::MenuWnd::LiveCount();
    }
    void TearDown() override {
        if (g_menuWindow && ::IsWindow(g_menuWindow)) ::DestroyWindow(g_menuWindow);
        g_menuWindow = nullptr;
        dialog->Pump();
        EXPECT_EQ(Pelk::MenuWnd::LiveCount(), liveBefore) << "every menu freed itself";
        ::DestroyWindow(owner);
        dialog.reset();
        for (const auto& file : files) TestSkins::Remove(file);
    }
    // A menu of three entries 605, 606, 607 at point.
    Pelk::MenuWnd* Make(POINT point, bool create = true) {
        auto* menu = new Pelk::MenuWnd(dialog.get());
        if (create) Create(menu, point);
        menu->AddMenu(L"Alpha", 605);
        menu->AddMenu(L"Beta", 606);
        menu->AddMenu(L"Gamma", 607);
        return menu;
    }
    void Create(Pelk::MenuWnd* menu, POINT point) {
        ASSERT_EQ(menu->Create(owner, CPoint(point.x, point.y), kMenuMessage, CString(), 30, 300,
                               Pelk::BACK_MODE_FRAME),
                  1);
        g_menuWindow = menu->GetSafeHwnd();
    }
    CRect WindowRect() const {
        CRect rect;
        ::GetWindowRect(g_menuWindow, &rect);
        return rect;
    }
    // Queues mouse input for the menu's modal loop (client coordinates).
    void Queue(UINT message, int x, int y) {
        POINT screen{x, y};
        ::ClientToScreen(g_menuWindow, &screen);
        ::SetCursorPos(screen.x, screen.y);
        ::PostMessageW(g_menuWindow, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, y));
    }
    // Shows the menu without its loop, to look at it.
    ClientPixels Look() {
        ::ShowWindow(g_menuWindow, SW_SHOWNOACTIVATE);
        ::UpdateWindow(g_menuWindow);
        dialog->Pump();
        return ClientPixels::Read(g_menuWindow);
    }
    Pelk::MenuItem* Entry(Pelk::MenuWnd* menu, UINT id) {
        return dynamic_cast<Pelk::MenuItem*>(menu->GetControl(id));
    }

    std::unique_ptr<ProbeDialog> dialog;
    HWND owner = nullptr;
    int liveBefore = 0;
    std::vector<std::wstring> files;
};

TEST_F(MenuWindowTest, ThreeEntriesMakeA300By117MenuAtThePointEvenAtTheScreensEdge) {
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const POINT points[] = {{200, 150}, {work.right - 40, 300}, {300, work.bottom - 30}};
    for (POINT point : points) {
        SCOPED_TRACE(point.x);
        auto* menu = Make(point);
        EXPECT_EQ(WindowRect(), CRect(point.x, point.y, point.x + 300, point.y + 117));
        wchar_t title[32] = {};
        ::GetWindowTextW(g_menuWindow, title, 32);
        EXPECT_STREQ(title, L"Menu Window");
        EXPECT_TRUE(::GetWindowLongW(g_menuWindow, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
        EXPECT_EQ(Entry(menu, 606)->GetRect(), CRect(2, 41, 298, 76));
        ::DestroyWindow(g_menuWindow);
        EXPECT_EQ(Pelk::MenuWnd::LiveCount(), liveBefore);
    }
}

TEST_F(MenuWindowTest, BeforeItsFirstEntryTheMenuIsWidthByWidth) {
    auto* menu = new Pelk::MenuWnd(dialog.get());
    Create(menu, POINT{100, 100});
    EXPECT_EQ(WindowRect(), CRect(100, 100, 400, 400));
    ::DestroyWindow(g_menuWindow);
}

TEST_F(MenuWindowTest, ALongTitleWidensTheMenuAndShorterOnesDoNotNarrowIt) {
    auto* menu = Make(POINT{100, 100});
    const std::wstring longTitle(60, L'W');
    menu->AddMenu(longTitle.c_str(), 700);
    std::unique_ptr<Gdiplus::Font> font(Pelk::ButtonDrawing::CreateFont(*Entry(menu, 700)));
    Gdiplus::StringFormat format;
    format.SetFormatFlags(Pelk::ButtonDrawing::kTextFlags);
    const int textWidth = Pelk::MRender::GetTextBounds(*font, format, CString(longTitle.c_str())).Width;
    ASSERT_GT(textWidth, 291);
    EXPECT_EQ(menu->GetMenuWidth(), textWidth + 9);
    menu->AddMenu(L"short", 701);
    EXPECT_EQ(menu->GetMenuWidth(), textWidth + 9);
    EXPECT_EQ(WindowRect().Width(), textWidth + 9);
    EXPECT_EQ(Entry(menu, 606)->GetRect().right, textWidth + 9 - 2);
    ::DestroyWindow(g_menuWindow);
}

TEST_F(MenuWindowTest, ASeparatorAddsFourPixelsAndDrawsItsLine) {
    files.push_back(TestSkins::WriteStrip(L"menuline", 4, 1, {kLine}));
    auto* menu = Make(POINT{100, 100});
    menu->AddSeparator(650, files.back().c_str());
    menu->AddMenu(L"Delta", 608);
    EXPECT_EQ(WindowRect().Height(), 6 + 4 * 35 + 4 + 6);
    EXPECT_EQ(Entry(menu, 650)->GetRect(), CRect(6, 112, 299, 113));
    EXPECT_EQ(Entry(menu, 608)->GetRect().top, 6 + 3 * 35 + 4);
    ClientPixels pixels = Look();
    EXPECT_EQ(pixels.FirstInRow(112, kLine, 0, 300, 30), 6);
    EXPECT_EQ(pixels.LastInRow(112, kLine, 0, 300, 30), 298);
    // The line's single look whatever the pointer does over it.
    Entry(menu, 650)->OnControlMouseMove(0, CPoint(50, 112));
    EXPECT_EQ(Look().LastInRow(112, kLine, 0, 300, 30), 298);
    ::DestroyWindow(g_menuWindow);
}

TEST_F(MenuWindowTest, AClickPostsTheReportBeforeTheMenuClosesAndShowModalGivesZero) {
    auto* menu = Make(POINT{200, 200});
    Queue(WM_MOUSEMOVE, 100, 58);
    Queue(WM_LBUTTONDOWN, 100, 58);
    Queue(WM_LBUTTONUP, 100, 58);
    const UINT result = menu->ShowModal(SW_SHOWNORMAL);
    // The menu is gone (and freed) here: only the handle is looked at.
    EXPECT_EQ(result, 0u);
    EXPECT_FALSE(::IsWindow(g_menuWindow));
    dialog->Pump();
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0].wParam, 0u);
    EXPECT_EQ(g_reports[0].lParam, 606);
    EXPECT_TRUE(g_reports[0].menuAlive) << "handled before the menu's WM_CLOSE";
    EXPECT_EQ(Pelk::MenuWnd::LiveCount(), liveBefore);
}

TEST_F(MenuWindowTest, DeactivationAndAPressReleasedOutsideCloseOrDoNothingWithoutAReport) {
    // Press on an entry, release outside it: no click.
    auto* menu = Make(POINT{200, 200});
    Queue(WM_MOUSEMOVE, 100, 58);
    Queue(WM_LBUTTONDOWN, 100, 58);
    Queue(WM_MOUSEMOVE, 100, 200);
    Queue(WM_LBUTTONUP, 100, 200);
    ::PostMessageW(g_menuWindow, Pelk::PELK_WM_CLOSE_DIALOG, 5, 0);
    EXPECT_EQ(menu->ShowModal(SW_SHOWNORMAL), 5u);
    EXPECT_TRUE(g_reports.empty());

    // Another window activated: closes, posts nothing.
    menu = Make(POINT{200, 200});
    ::PostMessageW(g_menuWindow, WM_NCACTIVATE, FALSE, 0);
    EXPECT_EQ(menu->ShowModal(SW_SHOWNORMAL), 0u);
    EXPECT_FALSE(::IsWindow(g_menuWindow));
    dialog->Pump();
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(MenuWindowTest, OtherNotificationsArePostedAndLeaveTheMenuOpen) {
    auto* menu = Make(POINT{200, 200});
    menu->OnBaseMessage(606, Pelk::NOTIFY_TOGGLED, 1, 1);
    dialog->Pump();
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0].wParam, 1u);
    EXPECT_EQ(g_reports[0].lParam, 606);
    EXPECT_TRUE(::IsWindow(g_menuWindow));
    ::DestroyWindow(g_menuWindow);
}

TEST_F(MenuWindowTest, EntriesShowHighlightIconFramesAndGreyWhenDisabled) {
    files.push_back(TestSkins::WriteStrip(L"menuicon", 16, 16, {kIconA, kIconB}));
    auto* menu = new Pelk::MenuWnd(dialog.get());
    Create(menu, POINT{100, 100});
    // The icon is in the window's cache with two frames already.
    ASSERT_NE(menu->GetPaintManager()->AddImgResInfo(files.back().c_str(), 2), nullptr);
    menu->AddMenu(L"With icon", 605, files.back().c_str());
    menu->AddMenu(L"Hovered", 606);
    menu->AddMenu(L"Disabled", 607);
    Pelk::MenuItem* disabled = Entry(menu, 607);
    disabled->SetControlEnabled(0);
    // The real cursor goes there first: the system tracks the pointer's
    // leaving by where it really is, and a leave would end the hover.
    POINT onEntry{100, 58};
    ::ClientToScreen(menu->GetSafeHwnd(), &onEntry);
    ::SetCursorPos(onEntry.x, onEntry.y);
    dialog->Pump();
    Entry(menu, 606)->OnControlMouseMove(0, CPoint(100, 58));
    EXPECT_EQ(Entry(menu, 606)->GetState(), 1);
    ClientPixels pixels = Look();
    pixels.SaveForTest(L"menu");
    // Hovered: the highlight fills the entry (frame width 0).
    EXPECT_GT(pixels.Count(CRect(2, 42, 298, 75), kSelect, 16), 296 * 25);
    EXPECT_EQ(pixels.Count(CRect(2, 7, 298, 40), kSelect, 16), 0);
    // Disabled: grey text, and the pointer changes nothing.
    EXPECT_GT(pixels.Count(CRect(5, 77, 200, 110), 0x808080, 40), 0);
    EXPECT_EQ(pixels.Count(CRect(5, 77, 200, 110), 0xFFFFFF, 40), 0);
    disabled->OnControlMouseMove(0, CPoint(100, 90));
    disabled->OnControlLButtonDown(0, CPoint(100, 90));
    EXPECT_EQ(disabled->GetState(), 3);
    // Icon frames: 0 and 1 as drawn, 0 again where the strip has none.
    Pelk::MenuItem* icon = Entry(menu, 605);
    const int w = icon->GetRect().Width();
    const int h = icon->GetRect().Height();
    ClientPixels frames = ClientPixels::FromDC(icon->GetMemDC(), 4 * w, h);
    const DWORD expected[] = {kIconA, kIconB, kIconA, kIconA};
    for (int j = 0; j < 4; ++j) {
        EXPECT_TRUE(frames.IsNear(j * w + 6, h / 2, expected[j], 12)) << j;
        // Each look keeps its icon to itself.
        EXPECT_FALSE(frames.IsNear(j * w + w - 2, h / 2, kIconA, 12)) << j;
        EXPECT_FALSE(frames.IsNear(j * w + w - 2, h / 2, kIconB, 12)) << j;
    }
    ::DestroyWindow(g_menuWindow);
}

TEST_F(MenuWindowTest, MovingAndResizingTheMenuReturn) {
    auto* menu = Make(POINT{200, 200});
    ::ValidateRect(g_menuWindow, nullptr);
    EXPECT_TRUE(::SetWindowPos(g_menuWindow, nullptr, 240, 260, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
    EXPECT_TRUE(::MoveWindow(g_menuWindow, 250, 270, 320, 140, TRUE));
    EXPECT_EQ(WindowRect(), CRect(250, 270, 570, 410));
    // Laying the entries out again sizes it back to its content.
    menu->SetMenuPoint();
    EXPECT_EQ(WindowRect(), CRect(250, 270, 550, 387));
    ::DestroyWindow(g_menuWindow);
}

TEST_F(MenuWindowTest, ChangesQueuedBeforeTheWindowApplyByIdAndByTitle) {
    auto* menu = Make(POINT{}, false);
    menu->SetItemTitle(607u, L"Renamed");
    menu->SetItemEnable(606u, 0);
    menu->SetItemVisible(CString(L"Alpha"), 0);
    menu->SetItemCheck(607u, 1);
    menu->SetItemTitle(999u, L"nobody");
    Create(menu, POINT{100, 100});
    EXPECT_STREQ(Entry(menu, 607)->GetTitle().GetString(), L"Renamed");
    EXPECT_TRUE(Entry(menu, 607)->IsEnabled()) << "a title record changes only the title";
    EXPECT_EQ(Entry(menu, 607)->GetCheck(), 0) << "no entry is checkable";
    EXPECT_FALSE(Entry(menu, 606)->IsEnabled());
    EXPECT_EQ(Entry(menu, 606)->GetState(), 3);
    EXPECT_FALSE(Entry(menu, 605)->IsVisible());
    EXPECT_TRUE(Entry(menu, 605)->GetRect().IsRectEmpty());
    EXPECT_EQ(WindowRect().Height(), 6 + 2 * 35 + 6);
    ::DestroyWindow(g_menuWindow);
}

TEST_F(MenuWindowTest, ACreateWithoutAWindowFreesTheMenu) {
    auto* menu = new Pelk::MenuWnd(dialog.get());
    ASSERT_EQ(Pelk::MenuWnd::LiveCount(), liveBefore + 1);
    // An owner that names no window: the system makes no window, and so no
    // window's last message could ever free the menu.
    const HWND noWindow = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x7FFF0));
    ASSERT_FALSE(::IsWindow(noWindow));
    EXPECT_EQ(menu->Create(noWindow, CPoint(100, 100), kMenuMessage), 0);
    EXPECT_EQ(Pelk::MenuWnd::LiveCount(), liveBefore);
}

// What a user does to a shown menu, through the system's input queue.
struct UserAction {
    const char* name;
    enum class Kind { ClickOwner, ClickDesktop, Escape, ClickEntry } kind;
    bool reports;
};

class MenuUserInput : public MenuWindowTest, public testing::WithParamInterface<UserAction> {};

TEST_P(MenuUserInput, ClosesOrPostsAsAUserExpects) {
    auto* menu = Make(POINT{200, 200});
    const HWND menuWindow = g_menuWindow;
    const UserAction action = GetParam();
    const HWND ownerWindow = owner;
    std::thread user([menuWindow, ownerWindow, action] {
        // The menu is up once its loop made it the active window.
        for (int i = 0; i < 500 && ::GetForegroundWindow() != menuWindow; ++i) ::Sleep(10);
        ::Sleep(50);
        POINT point{};
        switch (action.kind) {
        case UserAction::Kind::ClickOwner: {
            RECT rect{};
            ::GetWindowRect(ownerWindow, &rect);
            point = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
            break;
        }
        case UserAction::Kind::ClickDesktop:
            point = {1500, 900};
            break;
        case UserAction::Kind::ClickEntry:
            point = {100, 58};
            ::ClientToScreen(menuWindow, &point);
            break;
        case UserAction::Kind::Escape:
            break;
        }
        if (action.kind == UserAction::Kind::Escape) {
            RealInput::Press(VK_ESCAPE);
        } else {
            RealInput::MoveTo(point);
            ::Sleep(30);
            RealInput::Button(MOUSEEVENTF_LEFTDOWN);
            RealInput::Button(MOUSEEVENTF_LEFTUP);
        }
        // A menu that is still open after a long while is closed with a
        // result no user action gives, and the test fails on it.
        for (int i = 0; i < 1000 && ::IsWindow(menuWindow); ++i) ::Sleep(10);
        if (::IsWindow(menuWindow)) ::PostMessageW(menuWindow, WM_CLOSE, 77, 0);
    });
    const UINT result = menu->ShowModal(SW_SHOWNORMAL);
    user.join();
    EXPECT_EQ(result, 0u) << "77: the menu stayed open";
    EXPECT_FALSE(::IsWindow(menuWindow));
    EXPECT_TRUE(::IsWindowEnabled(owner));
    dialog->Pump();
    if (action.reports) {
        ASSERT_EQ(g_reports.size(), 1u);
        EXPECT_EQ(g_reports[0].lParam, 606);
    } else {
        EXPECT_TRUE(g_reports.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    RealInput, MenuUserInput,
    testing::Values(UserAction{"ClickOnTheOwner", UserAction::Kind::ClickOwner, false},
                    UserAction{"ClickOnTheDesktop", UserAction::Kind::ClickDesktop, false},
                    UserAction{"Escape", UserAction::Kind::Escape, false},
                    UserAction{"ClickOnAnEntry", UserAction::Kind::ClickEntry, true}),
    [](const testing::TestParamInfo<UserAction>& info) { return std::string(info.param.name); });

} // namespace
