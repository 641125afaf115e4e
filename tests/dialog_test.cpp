// The dialog base on real windows: the dispatcher's order, the style it
// gives itself, sizing, the modal results, notifications through panels,
// balloon anchors and a dialog whose window is gone.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "DesktopInputLock.h"
#include "MAirBladder.h"
#include "MDialog.h"
#include "MPanel.h"
#include "PrivateDesktop.h"
#include "ProbeWindow.h"
#include "RecordingControl.h"
#include "ScopedControlClass.h"

using Pelk::ConstructorForm;
using Pelk::MControl;
using Pelk::MDialog;

namespace {

// Tests post this to a dialog to run its step from inside the message loop. WM_APP and up is free
// for an application's own messages, so no system message has this number.
constexpr UINT kRun = WM_APP + 1;

// A control that keeps the window messages its paint manager offers it.
class MessageSpy : public MControl {
public:
    MessageSpy(Pelk::MObject* parent, UINT id, CRect rect, int visible, int enabled)
        : MControl(parent, id, rect, visible, enabled, 1) {}
    void DrawControl(HDC&, CRect) override {}
    // Only the message number is kept. A test can ask how often a message was offered, not with
    // which parameters.
    LRESULT OnWindowMessage(UINT message, WPARAM, LPARAM) override {
        offered.push_back(message);
        return 0;
    }
    // The list is not cleared between checks, so the count covers everything since the control was
    // created.
    int Offered(UINT message) const {
        return static_cast<int>(std::count(offered.begin(), offered.end(), message));
    }
    std::vector<UINT> offered;
};

class TestPanel : public Pelk::MPanel {
public:
    TestPanel(Pelk::MObject* parent, UINT id, CRect rect, int visible)
        : MPanel(parent, id, rect, visible) {}
};

// A dialog that records what the base calls on it.
class TestDialog : public MDialog {
public:
    // The four arguments of OnMessage in their order, so a test can check that none was changed or
    // swapped on the way up.
    struct Note {
        UINT id, code;
        WPARAM wParam;
        LPARAM lParam;
    };
    int initDialogs = 0;
    int initUIs = 0;
    CRect initRect;
    std::vector<CRect> sizes;
    std::vector<Note> notes;
    std::vector<UINT> timers;
    int closes = 0;
    // Runs once for each kRun that arrives. It must be set before the message is handled, or kRun
    // goes on to the base like any other message.
    std::function<void()> step;
    // Called from InitUI, that is, while CreateHidden is still running. A test has to set it
    // before it creates the window.
    std::function<void(CRect)> buildUI;
    // Set during InitUI and not owned here. Destroying the window empties the dialog's control
    // list, so tests use this pointer only while the window exists.
    MessageSpy* spy = nullptr;

    // Takes kRun before the base sees it and answers 0. Anything else, including a kRun without a
    // step, goes through the base's dispatcher, which is what the tests examine.
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kRun && step) {
            step();
            return 0;
        }
        return MDialog::OnWindowMessage(message, wParam, lParam);
    }
    // Counts and then still calls the base, whose own initialisation would otherwise be skipped.
    int OnInitDialog() override {
        ++initDialogs;
        return MDialog::OnInitDialog();
    }
    // Puts a spy with id 50 into the dialog before the test's own controls. The cast is unchecked:
    // it holds because the fixture registers MessageSpy as the class behind L"MPicture".
    void InitUI(CRect client) override {
        ++initUIs;
        initRect = client;
        spy = static_cast<MessageSpy*>(CreateControl(L"MPicture", 50, CRect(0, 0, 10, 10), L"", 1, 1));
        if (buildUI) buildUI(client);
    }
    void UISize(CRect client) override { sizes.push_back(client); }
    LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override {
        notes.push_back({id, code, wParam, lParam});
        return 0;
    }
    void OnTimer(UINT id) override { timers.push_back(id); }
    // Counts the question and answers 1. The closing test expects one such call for each way of
    // closing, with the window gone afterwards.
    int OnClose() override {
        ++closes;
        return 1;
    }

    // No style passed by the tests contains WS_VISIBLE, so the window stays hidden. The default
    // rectangle is 400 wide and 300 high with its corner at (300, 200); tests derive their
    // expected numbers from it.
    HWND CreateHidden(HWND owner, CRect rect = CRect(300, 200, 700, 500), DWORD style = WS_POPUP) {
        return Create(owner, L"dialog", style, 0, rect);
    }
};

// The control registrations are members, so they are in force before a test body creates a dialog
// and last until it has finished. A dialog built outside this fixture would not get MessageSpy or
// TestPanel for these names.
class DialogTest : public testing::Test {
protected:
    ScopedControlClass<MessageSpy, ConstructorForm::VisibleEnabled> spies{L"MPicture"};
    ScopedControlClass<TestPanel, ConstructorForm::Visible> panels{L"MTabLayout"};

    // Hidden windows on a desktop of this process's own, as the window
    // tests run theirs.
    void onOwnDesktop(const std::function<void()>& body) {
        DesktopInputLock input;
        PrivateDesktop::Run([&] {
            // Without an owner the body is skipped, and that has to be reported as a failure, or
            // the test would pass without checking anything.
            if (owner.CreatePopup()) body();
            else ADD_FAILURE() << "no owner window";
            // Reached even when an ASSERT in the body fails, because that returns only from the
            // body's own lambda. The clean-up therefore runs after failed tests too.
            owner.DestroyWindow();
            PumpMessages();
            // A WM_QUIT left in the queue would end the next message loop of this thread at once.
            // Peeking for just this message removes it without touching others.
            MSG quit;
            PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
        });
    }

    // Expects a window that exists and a closing step already posted. The handle is read before
    // the loop because it is null once the dialog has closed; the watchdog keeps a loop that never
    // ends from hanging the whole run.
    UINT runModal(TestDialog& dialog) {
        ModalWatchdog watchdog(dialog.GetSafeHwnd());
        const UINT result = dialog.ShowModal(SW_HIDE);
        EXPECT_FALSE(watchdog.Fired()) << "the modal loop did not end by itself";
        return result;
    }

    ProbeWindow owner;
};

} // namespace

// Each closing call is made from inside the running modal loop: the step is stored, kRun is
// posted, and ShowModal then takes it from the queue. The result must be the call's own number,
// with one OnClose and no window left.
TEST_F(DialogTest, TheClosingCallsEndTheLoopWithTheirResults) {
    onOwnDesktop([&] {
        struct Case {
            const char* name;
            void (MDialog::*close)();
            UINT result;
        };
        // The numbers are the usual Windows ones: IDOK 1, IDCANCEL 2, IDYES 6, IDNO 7. DoClose
        // reports 2 as DoCancel does, so a caller cannot tell the two apart.
        for (const Case& test : {Case{"OK", &MDialog::DoOK, 1}, Case{"Cancel", &MDialog::DoCancel, 2},
                                 Case{"Close", &MDialog::DoClose, 2}, Case{"Yes", &MDialog::DoYes, 6},
                                 Case{"No", &MDialog::DoNo, 7}}) {
            SCOPED_TRACE(test.name);
            TestDialog dialog;
            ASSERT_NE(dialog.CreateHidden(owner.GetSafeHwnd()), nullptr);
            dialog.step = [&] { (dialog.*test.close)(); };
            // Posted, not sent: a sent kRun would run the step right here, before the modal loop
            // has started.
            dialog.PostMessageW(kRun, 0, 0);
            EXPECT_EQ(runModal(dialog), test.result);
            EXPECT_EQ(dialog.closes, 1);
            EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
        }
        // Before the window exists the calls post nothing.
        TestDialog unborn;
        unborn.DoOK();
        unborn.DoYes();
        MSG waiting;
        // A null window matches messages of any window of the thread as well as thread messages. A
        // post to a null handle becomes a thread message, so it would be found here too.
        EXPECT_FALSE(PeekMessageW(&waiting, nullptr, 0x442, 0x442, PM_NOREMOVE));
    });
}

// Two messages are answered by the dialog with 1 and must not reach the spy; a timer and an
// unknown application message must each reach it once. The spy stands for any control the paint
// manager serves.
TEST_F(DialogTest, EraseAndUserCloseStopAtTheDialog) {
    onOwnDesktop([&] {
        TestDialog dialog;
        ASSERT_NE(dialog.CreateHidden(owner.GetSafeHwnd()), nullptr);
        ASSERT_NE(dialog.spy, nullptr);
        HDC dc = GetDC(dialog.GetSafeHwnd());
        // A nonzero answer tells Windows that the background is already erased, so it does no
        // erasing of its own.
        EXPECT_EQ(dialog.SendMessageW(WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
        ReleaseDC(dialog.GetSafeHwnd(), dc);
        EXPECT_EQ(dialog.spy->Offered(WM_ERASEBKGND), 0);
        EXPECT_EQ(dialog.SendMessageW(0x442, 6, 0), 1);
        EXPECT_EQ(dialog.spy->Offered(0x442), 0);
        // Everything else reaches the controls, handled by the dialog or not.
        dialog.SendMessageW(WM_TIMER, 4321, 0);
        EXPECT_EQ(dialog.spy->Offered(WM_TIMER), 1);
        // The timer shows the shared case: the dialog handles it in OnTimer and the spy was
        // offered it as well.
        EXPECT_EQ(dialog.timers, std::vector<UINT>{4321});
        dialog.SendMessageW(WM_APP + 7, 0, 0);
        EXPECT_EQ(dialog.spy->Offered(WM_APP + 7), 1);
        // Whatever the messages above may have posted is handled while the window still exists.
        PumpMessages();
        dialog.DestroyWindow();
    });
}

TEST_F(DialogTest, ADialogDrawsNoCaptionAndSkipsTinySizes) {
    onOwnDesktop([&] {
        TestDialog dialog;
        // Asks for everything a system frame consists of, so the checks below show that the dialog
        // removes it itself.
        ASSERT_NE(dialog.CreateHidden(owner.GetSafeHwnd(), CRect(300, 200, 700, 500),
                                      WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU),
                  nullptr);
        const DWORD style = dialog.GetStyle();
        EXPECT_EQ(style & WS_CAPTION, 0u);
        EXPECT_EQ(style & WS_THICKFRAME, 0u);
        EXPECT_EQ(style & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN | 0x8), WS_CLIPSIBLINGS | WS_CLIPCHILDREN | 0x8u);
        EXPECT_EQ(dialog.initDialogs, 1);
        EXPECT_EQ(dialog.initUIs, 1);

        // Creation may already have reported sizes; only those of the two calls below are to be
        // counted.
        dialog.sizes.clear();
        dialog.SetWindowPos(nullptr, 0, 0, 1, 1, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // A window of 1 by 1 must not lead to a layout, so UISize is not called for it.
        EXPECT_TRUE(dialog.sizes.empty());
        dialog.SetWindowPos(nullptr, 0, 0, 320, 240, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        ASSERT_EQ(dialog.sizes.size(), 1u);
        // Without the system's frame the client area is the whole window.
        EXPECT_EQ(dialog.sizes[0], CRect(0, 0, 320, 240));
        dialog.DestroyWindow();
    });
}

// The rectangle from (300, 200) to (700, 500) gives 400 by 300. InitUI and the later client area
// must both have exactly that size, whether the window was asked for with a caption, with a sizing
// frame or plain. Were the frame removed only after InitUI, initRect would be smaller for the
// first two styles.
TEST_F(DialogTest, ADialogMadeWithACaptionLaysOutInItsWholeWindow) {
    const DWORD styles[] = {WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_POPUP | WS_CAPTION | WS_THICKFRAME, WS_POPUP};
    for (DWORD style : styles) {
        SCOPED_TRACE(style);
        onOwnDesktop([&] {
            TestDialog dialog;
            ASSERT_NE(dialog.CreateHidden(owner.GetSafeHwnd(), CRect(300, 200, 700, 500), style), nullptr);
            // InitUI got the client area without the system's frame.
            EXPECT_EQ(dialog.initRect, CRect(0, 0, 400, 300));
            CRect client;
            dialog.GetClientRect(&client);
            EXPECT_EQ(client, CRect(0, 0, 400, 300));
            dialog.DestroyWindow();
        });
    }
}

// Builds dialog 10, 11, 12, 13 from outside to inside and sends from the innermost control. The
// dialog must be told once, with id 13 and not that of a panel in between, and with code and
// parameters unchanged.
TEST_F(DialogTest, AControlThreePanelsDeepNotifiesWithItsOwnId) {
    onOwnDesktop([&] {
        TestDialog dialog;
        MControl* leaf = nullptr;
        dialog.buildUI = [&](CRect) {
            auto* first = static_cast<TestPanel*>(dialog.CreateControl(L"MTabLayout", 10, CRect(0, 0, 300, 200), L"", 1, 1));
            auto* second = static_cast<TestPanel*>(first->CreateControl(L"MTabLayout", 11, CRect(0, 0, 200, 200), L"", 1, 1));
            auto* third = static_cast<TestPanel*>(second->CreateControl(L"MTabLayout", 12, CRect(0, 0, 100, 100), L"", 1, 1));
            leaf = third->CreateControl(L"MPicture", 13, CRect(0, 0, 10, 10), L"", 1, 1);
        };
        ASSERT_NE(dialog.CreateHidden(owner.GetSafeHwnd()), nullptr);
        ASSERT_NE(leaf, nullptr);
        // The search by id goes down through the nested panels, not just through the dialog's
        // direct children.
        EXPECT_EQ(dialog.GetControl(13), leaf);
        leaf->SendMessageW(2, 5, 6);
        ASSERT_EQ(dialog.notes.size(), 1u);
        EXPECT_EQ(dialog.notes[0].id, 13u);
        EXPECT_EQ(dialog.notes[0].code, 2u);
        EXPECT_EQ(dialog.notes[0].wParam, 5u);
        EXPECT_EQ(dialog.notes[0].lParam, 6);
        dialog.DestroyWindow();
    });
}

// The control spans x 100 to 181 and ends at y 70 in a window at (300, 200), so y is 200 + 70 =
// 270. Type 1 is the middle, 300 + 100 + 81 / 2 = 440 with the half rounded down; type 2 is the
// right edge, 300 + 181 = 481. Types 0 and 3 give the left edge, 300 + 100 = 400.
TEST_F(DialogTest, BalloonAnchorsLieOnTheControlsBottomEdgeOnScreen) {
    onOwnDesktop([&] {
        TestDialog dialog;
        MControl* control = nullptr;
        dialog.buildUI = [&](CRect) {
            control = dialog.CreateControl(L"MPicture", 20, CRect(100, 40, 181, 70), L"", 1, 1);
        };
        ASSERT_NE(dialog.CreateHidden(owner.GetSafeHwnd(), CRect(300, 200, 700, 500)), nullptr);
        // The expected points count from the window's corner. That is right only if the client
        // area starts there, so this is settled first.
        POINT origin{0, 0};
        ClientToScreen(dialog.GetSafeHwnd(), &origin);
        ASSERT_EQ(origin.x, 300);
        ASSERT_EQ(origin.y, 200);
        struct Case {
            UINT type;
            POINT expected;
        };
        for (const Case& test : {Case{1, {440, 270}}, Case{2, {481, 270}}, Case{0, {400, 270}}, Case{3, {400, 270}}}) {
            SCOPED_TRACE(test.type);
            const POINT point = dialog.GetAirBladderPoint(control, test.type);
            EXPECT_EQ(point.x, test.expected.x);
            EXPECT_EQ(point.y, test.expected.y);
        }
        const POINT none = dialog.GetAirBladderPoint(nullptr, 1);
        EXPECT_EQ(none.x, 0);
        EXPECT_EQ(none.y, 0);
        dialog.DestroyWindow();
    });
}

// A dialog object serves for one window. After DestroyWindow its manager is no longer initialised
// and its controls are gone; a second Create returns null and runs neither OnInitDialog nor InitUI
// again, so both counters stay at 1.
TEST_F(DialogTest, ADialogWhoseWindowWentCreatesNoOther) {
    onOwnDesktop([&] {
        TestDialog dialog;
        ASSERT_NE(dialog.CreateHidden(owner.GetSafeHwnd()), nullptr);
        EXPECT_EQ(dialog.GetPaintManager()->IsInitialised(), 1);
        dialog.DestroyWindow();
        EXPECT_EQ(dialog.GetPaintManager()->IsInitialised(), 0);
        EXPECT_EQ(dialog.GetControls()->size(), 0u);
        EXPECT_EQ(dialog.CreateHidden(owner.GetSafeHwnd()), nullptr);
        EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
        EXPECT_EQ(dialog.initDialogs, 1);
        EXPECT_EQ(dialog.initUIs, 1);
        // A fresh object for the next showing works as the first did.
        TestDialog next;
        EXPECT_NE(next.CreateHidden(owner.GetSafeHwnd()), nullptr);
        EXPECT_EQ(next.initUIs, 1);
        next.DestroyWindow();
    });
}

// Giving focus to the same control twice must tell it once. The expected calls are 31 gains, 31
// loses, 32 gains, 32 loses: a control hears 1 when it gets the focus and 0 when it goes, and the
// old one is told before the new one.
TEST_F(DialogTest, FocusMovesThroughTheDialog) {
    ScopedControlClass<RecordingControl, ConstructorForm::VisibleEnabled> recorders{L"MSlider"};
    onOwnDesktop([&] {
        TestDialog dialog;
        ASSERT_NE(dialog.CreateHidden(owner.GetSafeHwnd()), nullptr);
        MControl* first = dialog.CreateControl(L"MSlider", 31, CRect(0, 0, 10, 10), L"", 1, 1);
        MControl* second = dialog.CreateControl(L"MSlider", 32, CRect(20, 0, 30, 10), L"", 1, 1);
        // The log is shared by all recording controls, so calls from creating these two must not
        // be counted.
        RecordingControl::Log().clear();
        dialog.SetFocusControl(first);
        dialog.SetFocusControl(first);
        dialog.SetFocusControl(second);
        dialog.SetFocusControl(nullptr);
        EXPECT_EQ(dialog.GetPaintManager()->GetFocusControl(), nullptr);
        const auto calls = RecordingControl::Calls(RecordingControl::Call::Focus);
        ASSERT_EQ(calls.size(), 4u);
        EXPECT_EQ(calls[0].id, 31u);
        EXPECT_EQ(calls[0].value, 1u);
        EXPECT_EQ(calls[1].id, 31u);
        EXPECT_EQ(calls[1].value, 0u);
        EXPECT_EQ(calls[2].id, 32u);
        EXPECT_EQ(calls[2].value, 1u);
        EXPECT_EQ(calls[3].id, 32u);
        EXPECT_EQ(calls[3].value, 0u);
        dialog.DestroyWindow();
    });
}

namespace {

// Finds the shadow by its class name and its owner among the top-level windows of the calling
// thread, and returns null when there is none. It must be called on the thread that made the
// shadow.
HWND ShadowOf(HWND owner) {
    // A lambda passed as a Windows callback cannot capture, so the wanted owner and the result
    // travel together through the LPARAM.
    struct Search {
        HWND owner;
        HWND found;
    } search{owner, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            auto* search = reinterpret_cast<Search*>(data);
            wchar_t name[32] = {};
            GetClassNameW(window, name, 32);
            if (wcscmp(name, L"ShadowWnd") == 0 && GetWindow(window, GW_OWNER) == search->owner) {
                search->found = window;
                // FALSE ends the enumeration; the first match is enough.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

} // namespace

TEST_F(DialogTest, ShadowSettingsReachTheWindowsShadow) {
    onOwnDesktop([&] {
        TestDialog dialog;
        ASSERT_NE(dialog.CreateHidden(owner.GetSafeHwnd()), nullptr);
        // Off until its show flag is set.
        dialog.CreateShadow(0, false);
        EXPECT_EQ(ShadowOf(dialog.GetSafeHwnd()), nullptr);
        dialog.CreateShadow(1, false);
        EXPECT_NE(ShadowOf(dialog.GetSafeHwnd()), nullptr);
        struct Case {
            const char* name;
            int result;
            int expected;
        };
        // All setters run while this list is built, from top to bottom, and the loop then only
        // compares. 0 means refused and 1 accepted: a size or sharpness of 36 is too much while
        // -35 and 35 are allowed, and darkness ends at 255.
        for (const Case& test : {Case{"size 36", dialog.SetSize(36), 0}, Case{"size -35", dialog.SetSize(-35), 1},
                                 Case{"size 4", dialog.SetSize(4), 1},
                                 Case{"position (10, 40)", dialog.SetPosition(10, 40), 0},
                                 Case{"position (-35, 35)", dialog.SetPosition(-35, 35), 1},
                                 Case{"sharpness 36", dialog.SetSharpness(36), 0},
                                 Case{"sharpness 35", dialog.SetSharpness(35), 1},
                                 Case{"darkness 256", dialog.SetDarkness(256), 0},
                                 Case{"darkness 255", dialog.SetDarkness(255), 1},
                                 Case{"colour", dialog.SetShadowColor(0x123456), 1}}) {
            SCOPED_TRACE(test.name);
            EXPECT_EQ(test.result, test.expected);
        }
        dialog.DestroyWindow();
        EXPECT_EQ(ShadowOf(dialog.GetSafeHwnd()), nullptr);
    });
}

TEST_F(DialogTest, TheBalloonIsMadeOnFirstUseAndHiddenOnlyByItsOwner) {
    onOwnDesktop([&] {
        // Kept outside the block so that the window can be checked after the dialog object is
        // gone.
        HWND balloonWindow = nullptr;
        {
            TestDialog dialog;
            ASSERT_NE(dialog.CreateHidden(owner.GetSafeHwnd()), nullptr);
            Pelk::PaintManager* manager = dialog.GetPaintManager();
            // Showing does not make a balloon. Without a message set before, the call returns 0.
            EXPECT_EQ(manager->ShowAirBladder(1, 5), 0);
            // An anchor with either coordinate 0 is refused, and the refusal leaves no balloon
            // behind. (0, 0) is also what GetAirBladderPoint returns for no control.
            EXPECT_EQ(dialog.SetAirBladderMsg(L"Nothing", POINT{0, 150}, Pelk::AIRBLADDER_TYPE_STAY), 0);
            EXPECT_EQ(dialog.SetAirBladderMsg(L"Nothing", POINT{150, 0}, Pelk::AIRBLADDER_TYPE_STAY), 0);
            EXPECT_EQ(manager->GetAirBladder(), nullptr);

            EXPECT_EQ(dialog.SetAirBladderMsg(L"Lights follow the music", POINT{400, 300},
                                              Pelk::AIRBLADDER_TYPE_STAY),
                      1);
            Pelk::MAirBladder* balloon = manager->GetAirBladder();
            ASSERT_NE(balloon, nullptr);
            balloonWindow = balloon->GetSafeHwnd();
            ASSERT_TRUE(IsWindow(balloonWindow));
            wchar_t title[64] = {};
            GetWindowTextW(balloonWindow, title, 64);
            EXPECT_STREQ(title, L"AirBladder Window");
            EXPECT_EQ(GetWindow(balloonWindow, GW_OWNER), dialog.GetSafeHwnd());
            EXPECT_TRUE(IsWindowVisible(balloonWindow));

            // The one that showed it decides when it goes.
            manager->ShowAirBladder(1, 5);
            EXPECT_EQ(manager->GetAirBladderOwner(), 5);
            // Owner 5 showed the balloon, so 7 cannot hide it: the call returns 0 and the window
            // stays visible.
            EXPECT_EQ(manager->ShowAirBladder(0, 7), 0);
            EXPECT_TRUE(IsWindowVisible(balloonWindow));
            EXPECT_NE(manager->ShowAirBladder(0, 5), 0);
            EXPECT_FALSE(IsWindowVisible(balloonWindow));
            // Owner 0 is anybody's.
            manager->ShowAirBladder(1, 0);
            EXPECT_TRUE(IsWindowVisible(balloonWindow));
            // Showing it as 0 does not take it over; 5 is still the recorded owner, and yet 0 may
            // hide it below.
            EXPECT_EQ(manager->GetAirBladderOwner(), 5);
            manager->ShowAirBladder(0, 0);
            EXPECT_FALSE(IsWindowVisible(balloonWindow));
            // The same object serves the next message.
            dialog.SetAirBladderMsg(L"Another", POINT{200, 200}, Pelk::AIRBLADDER_TYPE_STAY);
            EXPECT_EQ(manager->GetAirBladder(), balloon);
            dialog.DestroyWindow();
        }
        EXPECT_FALSE(IsWindow(balloonWindow));
    });
}
