// The main window's dispatch in the test process: which notifications each
// row takes by its code, which window messages go on to the library, the
// close button and the close-behaviour choice, the tray icon's clicks and
// menu, the exit sequence's order, and the tab and device-row handlers.
#include <gtest/gtest.h>

#include <windows.h>
#include <dbt.h>

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <tuple>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "CArea.h"
#include "CDeviceCtrl.h"
#include "CImageButton.h"
#include "CRadioButton.h"
#include "DialogAccess.h"
#include "LanguageTexts.h"
#include "MPicture.h"
#include "MTabCtrl.h"
#include "MTabLayout.h"
#include "MText.h"
#include "MainWindowRig.h"
#include "ModalStepper.h"
#include "Settings.h"
#include "TabItemInfo.h"
#include "TestEnvironment.h"
#include "dialogs/CloseWindowTipDlg.h"
#include "worker/WorkerCommand.h"

namespace {

// The expectation catches a text missing from the language data at its id. Without it two empty
// strings would compare equal in the title and tooltip checks and hide the loss.
CString Text(int id) {
    CString text;
    GetLangString(text, id, L"KB.DIALOG");
    EXPECT_FALSE(text.IsEmpty()) << "text " << id;
    return text;
}

// Turns a null text into an empty one, because building a std::wstring from null is undefined. It
// also makes EXPECT_EQ compare the characters instead of two pointers.
std::wstring Wide(const wchar_t* text) { return text ? text : L""; }

// Stores the setting, or removes it for nullptr; the key is made when the
// process has not made it yet.
void SetExitMode(const wchar_t* mode) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, GetSettingsKeyPath(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    // The byte count includes the terminator, as REG_SZ data needs: L"1" is stored as (1 + 1) * 2
    // = 4 bytes. Deleting a value that is not there only returns an error code, which is ignored,
    // so clearing twice does no harm.
    if (mode)
        RegSetValueExW(key, L"exit_mode", 0, REG_SZ, reinterpret_cast<const BYTE*>(mode),
                       static_cast<DWORD>((wcslen(mode) + 1) * sizeof(wchar_t)));
    else
        RegDeleteValueW(key, L"exit_mode");
    RegCloseKey(key);
}

// Every message that reaches the default window procedure, that is every
// message the window passed on to the library and the library did not take.
std::vector<UINT> g_passedOn;
// Null whenever no window is tapped, which is how the untap tells whether it has anything to put
// back. There is one slot for the whole process, so only one window can be tapped at a time.
WNDPROC g_defaultProcedure = nullptr;

// A window procedure is a plain function without an object, hence the globals. The message is
// recorded before it is forwarded, so messages sent from within the default procedure come after
// it in the list. The return value passes through unchanged, so tapping does not alter what the
// sender gets.
LRESULT CALLBACK RecordPassedOn(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    g_passedOn.push_back(message);
    return CallWindowProcW(g_defaultProcedure, window, message, wParam, lParam);
}

// A window whose worker passes do nothing and whose exit keeps the process:
// the exit codes are recorded instead.
class ProbeDlg : public IdleWorkerDlg {
public:
    // Unlike a real process end this returns to its caller, so the code behind the call still runs
    // and the test can look at the window afterwards. The log entry places the end among the other
    // recorded events, for example as "end 0".
    void EndProcess(UINT exitCode) override {
        exitCodes.push_back(exitCode);
        if (log) log->Append("end " + std::to_string(exitCode));
    }
    // Puts the recorder behind the library's last step.
    void TapDefaultProcedure() {
        // The current procedure has to be saved before it is replaced. A second tap without an
        // untap between would save the recorder itself, which would then call itself without end.
        g_defaultProcedure = m_OldWndProc;
        m_OldWndProc = &RecordPassedOn;
        g_passedOn.clear();
    }
    // May be called repeatedly: the second call finds null and leaves the window as it is. The
    // destructor relies on this after a test has already untapped.
    void UntapDefaultProcedure() {
        if (g_defaultProcedure) m_OldWndProc = g_defaultProcedure;
        g_defaultProcedure = nullptr;
    }
    // Covers a test that leaves early through a failed ASSERT. It runs before the base class's
    // destructor, so the real procedure is back in place when the base takes the window down.
    ~ProbeDlg() override { UntapDefaultProcedure(); }

    // One entry for each end that was reached, in order. Empty means no exit happened, and {0}
    // means exactly one exit with code 0.
    std::vector<UINT> exitCodes;
    // Not owned. It points into the test's rig and may stay null, in which case only the exit code
    // is kept.
    EventLog* log = nullptr;
};

// The close choice lives in the registry and outlasts both the window and the process, so it is
// removed after each test. Otherwise a test that expects no stored choice could start with the
// mode of an earlier one.
class MainWindowDispatchTest : public testing::Test {
protected:
    // The raw pointer is taken before the move, since the unique_ptr is empty afterwards. The rig
    // owns the window from then on, so a test that opens several windows calls rig.Close() between
    // them and must not use the old pointer after that.
    ProbeDlg* Open() {
        auto made = std::make_unique<ProbeDlg>();
        made->log = &rig.log;
        ProbeDlg* window = made.get();
        rig.Open(std::move(made));
        return window;
    }
    void TearDown() override { SetExitMode(nullptr); }

    MainWindowRig rig;
};

} // namespace

// --- notifications --------------------------------------------------------------

namespace {

struct NotificationCase {
    UINT id;
    UINT code;
    LRESULT expected;
};

} // namespace

// An answer of 1 means a row took the notification and 0 means none did. The same id can appear
// with both: 216 gives 0 for code 5 but 1 for code 2, even though its page is not built.
TEST_F(MainWindowDispatchTest, EachNotificationRowTakesOnlyItsCode) {
    ProbeDlg* window = Open();
    const NotificationCase cases[] = {
        // The tab strip takes its click only, the device list its press only.
        {49, 1, 0},   {49, 5, 0},   {56, 2, 0},   {56, 7, 0},
        // The window's click rows, with another code.
        {41, 1, 0},   {42, 1, 0},   {44, 1, 0},   {43, 3, 0},   {141, 1, 0},  {216, 5, 0},
        // Never created or never placed: 1 for the click and nothing else.
        {43, 2, 1},   {102, 2, 1},  {207, 2, 1},  {225, 2, 1},
        // Rows whose page is not built: the missing control is skipped.
        {135, 2, 1},  {137, 2, 1},  {139, 2, 1},  {216, 2, 1},  {217, 2, 1},  {218, 2, 1},
        // No row.
        {0, 2, 0},    {40, 2, 0},   {47, 2, 0},   {140, 2, 0},  {148, 2, 0},  {219, 2, 0},
        {999, 2, 0},  {0x7FFF, 1, 0},
    };
    // All cases run on one window, so the checks after the loop cover every one of them. The third
    // argument is 1 so that a tab notification taken by mistake would show: it would move
    // currentTab from 0 to 1.
    for (const NotificationCase& c : cases)
        EXPECT_EQ(window->OnMessage(c.id, c.code, 1, 0), c.expected) << "id " << c.id << " code " << c.code;

    // None of them changed what the rows change.
    EXPECT_EQ(window->currentTab, 0);
    // A press on a device row makes the strip visible, so a hidden strip shows that codes 2 and 7
    // of id 56 were not treated as one.
    EXPECT_FALSE(window->mainTabs->IsVisible());
    EXPECT_TRUE(IsWindowVisible(window->GetSafeHwnd()));
    EXPECT_FALSE(IsIconic(window->GetSafeHwnd()));
    EXPECT_TRUE(window->exitCodes.empty());
    EXPECT_EQ(window->musicColorSwatch, 0);
    EXPECT_EQ(window->commandQueue.Commands().size(), 2u) << "only the start-up's commands";
}

TEST_F(MainWindowDispatchTest, TheNeverPlacedSwatchesAndTheDelayRadiosReachTheirMembersAndEdit) {
    ProbeDlg* window = Open();
    // The swatch number is the distance from the first id: 141 gives 0, 144 gives 3 and 147 gives
    // 6. Since 0 is also the starting value, the change becomes visible from 142 on.
    for (UINT id = 141; id <= 147; ++id) {
        EXPECT_EQ(window->OnMessage(id, 2, 0, 0), 1);
        EXPECT_EQ(window->musicColorSwatch, static_cast<int>(id - 141));
    }
    // The macro page's delay edit, made here as the page would make it.
    Pelk::MControl* delayEdit = window->CreateControl(L"CArea", 219, CRect(), nullptr, 1, 1);
    ASSERT_NE(delayEdit, nullptr);
    // The radios are sent in the order 216, 218, 217 so that the last two each have to flip the
    // state the one before left. Only 218 enables the edit.
    EXPECT_EQ(window->OnMessage(216, 2, 0, 0), 1);
    EXPECT_FALSE(delayEdit->IsEnabled());
    EXPECT_EQ(window->OnMessage(218, 2, 0, 0), 1);
    EXPECT_TRUE(delayEdit->IsEnabled());
    EXPECT_EQ(window->OnMessage(217, 2, 0, 0), 1);
    EXPECT_FALSE(delayEdit->IsEnabled());
    // Sent while the edit is disabled: if the code were not checked, 218 would enable it and the
    // next line would notice.
    EXPECT_EQ(window->OnMessage(218, 1, 0, 0), 0);
    EXPECT_FALSE(delayEdit->IsEnabled()) << "code 1 changes nothing";
}

TEST_F(MainWindowDispatchTest, TheMinimiseButtonMinimisesTheWindow) {
    ProbeDlg* window = Open();
    EXPECT_EQ(window->OnMessage(42, 2, 0, 0), 1);
    EXPECT_TRUE(IsIconic(window->GetSafeHwnd()));
    ShowWindow(window->GetSafeHwnd(), SW_RESTORE);
}

// Points the button at a small script instead of a real address. The script leaves a marker file,
// so a launch can be proved without a browser.
TEST_F(MainWindowDispatchTest, TheWebsiteButtonOpensTheWebsiteUrl) {
    ProbeDlg* window = Open();
    const std::wstring folder = TestEnvironment::MakeTempFolder(L"website");
    const std::wstring marker = folder + L"opened.txt";
    const std::wstring stub = folder + L"website.cmd";
    {
        // Binary mode keeps the "\r\n" as written; text mode would turn it into "\r\r\n".
        std::ofstream script(TestEnvironment::ToHostPath(stub), std::ios::binary);
        std::string markerPath(marker.begin(), marker.end());
        script << "@echo opened> \"" << markerPath << "\"\r\n";
    }
    window->websiteUrl = stub.c_str();
    EXPECT_EQ(window->OnMessage(44, 1, 0, 0), 0);
    EXPECT_EQ(window->OnMessage(44, 2, 0, 0), 1);
    // The script runs in its own process, so the marker can appear after the click has returned.
    // Only the file's existence is checked, because it may still be being written.
    EXPECT_TRUE(MainWindowRig::PumpUntil(
        [&] { return GetFileAttributesW(marker.c_str()) != INVALID_FILE_ATTRIBUTES; }, 30000))
        << "the stub never ran";

    // A failure is not reported: the button still answers 1.
    window->websiteUrl = (folder + L"missing.exe").c_str();
    EXPECT_EQ(window->OnMessage(44, 2, 0, 0), 1);
}

// --- window messages ----------------------------------------------------------------

namespace {

// The name is used only in failure messages. passedOn says whether the message must reach the
// default window procedure behind the library.
struct WindowMessageCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool passedOn;
};

} // namespace

TEST_F(MainWindowDispatchTest, WindowMessagesGoOnToTheLibraryAsTheirRowsSay) {
    ProbeDlg* window = Open();
    const HWND hwnd = window->GetSafeHwnd();
    // A volume arriving: a device change the window ignores.
    DEV_BROADCAST_HDR volume{sizeof(DEV_BROADCAST_HDR), 2, 0};
    // Several cases share one message number and differ only in their parameters. The command from
    // a control carries 1 in its high word, so its wParam is 0x10064 rather than 100; it has to go
    // on to the library and must not be taken for the menu item with id 100.
    const WindowMessageCase cases[] = {
        {"device change", WM_DEVICECHANGE, 0x8000, reinterpret_cast<LPARAM>(&volume), false},
        {"download progress 0", KeyboardDlg::kTrayMessage, 0, 0, false},
        {"download progress 100", KeyboardDlg::kTrayMessage, 0, 100, false},
        {"tray mouse move", KeyboardDlg::kTrayMessage, 0, WM_MOUSEMOVE, false},
        {"exit request 611", KeyboardDlg::kExitRequestMessage, 0, 611, false},
        {"exit request 0", KeyboardDlg::kExitRequestMessage, 0, 0, false},
        {"command 150", WM_COMMAND, 150, 0, true},
        {"command 100 from a control", WM_COMMAND, MAKEWPARAM(100, 1), 0, true},
        {"user message", WM_USER + 77, 0, 0, true},
        {"app message", WM_APP + 3, 0, 0, true},
    };
    window->TapDefaultProcedure();
    for (const WindowMessageCase& c : cases) {
        // Cleared for each case, because the three tray cases use the same message number and an
        // earlier hit would otherwise count for a later case.
        g_passedOn.clear();
        const LRESULT result = SendMessageW(hwnd, c.message, c.wParam, c.lParam);
        // The list is searched instead of compared whole, since handling one message can send
        // others to the default procedure as well.
        const bool passed = std::find(g_passedOn.begin(), g_passedOn.end(), c.message) != g_passedOn.end();
        EXPECT_EQ(passed, c.passedOn) << c.name;
        // A message the window keeps must answer 0. For one passed on, the result belongs to the
        // default procedure and is not checked.
        if (!c.passedOn) EXPECT_EQ(result, 0) << c.name;
    }
    window->UntapDefaultProcedure();
    EXPECT_TRUE(window->exitCodes.empty()) << "no case exits";
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(window->commandQueue.Commands().size(), 2u) << "the volume queued nothing";
}

// Of the exit request's values tried in these tests only 610 exits; 611 and 0 are ignored in the
// test above. Each way out gets a fresh window, because a window ends only once.
TEST_F(MainWindowDispatchTest, TheExitRequestAndTheTrayExitEndWithCodeZeroAndAreNotPassedOn) {
    for (const auto& [message, wParam, lParam] :
         {std::tuple<UINT, WPARAM, LPARAM>{KeyboardDlg::kExitRequestMessage, 0, 610},
          std::tuple<UINT, WPARAM, LPARAM>{WM_COMMAND, KeyboardDlg::kTrayExitItem, 0}}) {
        MainWindowRig::ClearTrayCalls();
        ProbeDlg* window = Open();
        window->TapDefaultProcedure();
        SendMessageW(window->GetSafeHwnd(), message, wParam, lParam);
        EXPECT_EQ(std::count(g_passedOn.begin(), g_passedOn.end(), message), 0) << std::hex << message;
        window->UntapDefaultProcedure();
        EXPECT_EQ(window->exitCodes, std::vector<UINT>{0}) << std::hex << message;
        EXPECT_FALSE(window->IsRunning()) << "the worker was stopped";
        rig.Close();
    }
}

// --- the exit sequence ------------------------------------------------------------------

TEST_F(MainWindowDispatchTest, TheExitStopsTheThreadsBeforeItReleasesTheKeysAndClearsTheWholeTable) {
    ProbeDlg* window = Open();
    // The hook is installed here so that finding it gone after the exit proves something.
    ASSERT_TRUE(window->keyHook.Install());
    // The table is cleared through the filter device, so the exit must not start before that
    // device is open. The log is emptied only after this wait, which keeps start-up writes out of
    // the counts below.
    ASSERT_TRUE(MainWindowRig::PumpUntil([&] { return window->filter.Device().IsOpen(); }));
    rig.log.Clear();

    window->ExitProgram();
    const std::vector<std::string> entries = rig.log.Entries();
    std::string joined;
    for (const std::string& entry : entries) joined += entry + "\n";

    EXPECT_EQ(window->exitCodes, std::vector<UINT>{0});
    EXPECT_FALSE(window->IsRunning());
    EXPECT_FALSE(window->filter.IsMonitorRunning());
    EXPECT_FALSE(window->keyHook.IsInstalled());
    EXPECT_FALSE(window->audioCapture.IsRunning());
    // The first release only shows that releasing happened. The order is proved further down with
    // the last release, since every one of the four writes must come before the table is cleared.
    // The full sequence is releases, clear, tray icon, end.
    const int firstRelease = rig.log.IndexOf("padsim write");
    const int clear = rig.log.IndexOf("filter ioctl 0x22A000 1024");
    const int trayGone = rig.log.IndexOf("tray delete");
    const int end = rig.log.IndexOf("end 0");
    ASSERT_GE(firstRelease, 0) << joined;
    ASSERT_GE(clear, 0) << joined;
    ASSERT_GE(trayGone, 0) << joined;
    ASSERT_GE(end, 0) << joined;
    EXPECT_EQ(rig.log.Count("padsim write"), 4) << "every report released once\n" << joined;
    EXPECT_LT(rig.log.LastIndexOf("padsim write"), clear) << joined;
    EXPECT_LT(clear, trayGone) << joined;
    // Being last means index size - 1: with 10 entries the end must be at 9.
    EXPECT_EQ(static_cast<size_t>(end), entries.size() - 1) << "nothing after the end\n" << joined;
    const std::vector<RecordingFilterBackend::Request> clears = rig.filter.Requests(0x22A000);
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].input, std::vector<uint8_t>(1024, 0));

    // A second exit (a message handled while the first waited) leaves the
    // end to the first.
    rig.log.Clear();
    window->ExitProgram();
    EXPECT_EQ(window->exitCodes.size(), 1u);
    EXPECT_TRUE(rig.log.Entries().empty());
}

namespace {

// Exits from its own worker pass once asked to.
class WorkerExitDlg : public ProbeDlg {
public:
    // exchange reads and resets the request in one atomic step, so the exit runs once although the
    // worker pass is called again and again.
    void WorkerRun() override {
        if (!exitNow.exchange(false)) return;
        exitThread = GetCurrentThreadId();
        ExitProgram();
        // Set last on purpose. exitCodes is an ordinary vector written on this thread, and the
        // test reads it only after it has seen this flag, so the two accesses cannot overlap.
        exitDone = true;
    }
    std::atomic<bool> exitNow{false};
    std::atomic<bool> exitDone{false};
    std::atomic<DWORD> exitThread{0};
};

} // namespace

TEST_F(MainWindowDispatchTest, AnExitOnTheWorkerRunsWholeWithoutWaitingForItself) {
    auto made = std::make_unique<WorkerExitDlg>();
    WorkerExitDlg* window = made.get();
    // The fixture's Open() makes a plain ProbeDlg, so the log has to be connected by hand here,
    // before the worker can reach an end.
    window->log = &rig.log;
    rig.Open(std::move(made));
    rig.log.Clear();
    window->exitNow = true;
    // Pumping instead of blocking lets the UI thread answer whatever the worker sends to the
    // window during its exit. Waiting without a pump could leave both threads stuck.
    ASSERT_TRUE(MainWindowRig::PumpUntil([&] { return window->exitDone.load(); }));
    EXPECT_NE(window->exitThread, GetCurrentThreadId());
    EXPECT_EQ(window->exitCodes, std::vector<UINT>{0});
    EXPECT_EQ(rig.log.Count("padsim write"), 4);
    EXPECT_EQ(rig.filter.Requests(0x22A000).size(), 1u);
    EXPECT_EQ(rig.log.Count("tray delete"), 1);
    EXPECT_EQ(rig.log.LastIndexOf("end 0"), static_cast<int>(rig.log.Entries().size()) - 1);
}

// --- the close button and the close-behaviour choice -----------------------------------

TEST_F(MainWindowDispatchTest, TheCloseButtonHidesToTheTrayWithModeOneAndTheTrayClickShowsTheWindow) {
    SetExitMode(L"1");
    ProbeDlg* window = Open();
    const HWND hwnd = window->GetSafeHwnd();
    // The answer tells the two outcomes apart: 1 when the window was only hidden, 0 when the
    // program exits, as the mode 2 test expects.
    EXPECT_EQ(window->OnMessage(41, 2, 0, 0), 1);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    EXPECT_TRUE(window->exitCodes.empty());
    EXPECT_TRUE(window->IsRunning()) << "the worker keeps running";
    EXPECT_NE(window->trayIcon.hIcon, nullptr) << "the tray icon stays";

    // The window is hidden again before each click, so the double click cannot pass on what the
    // single click already showed.
    for (LPARAM mouse : {LPARAM(WM_LBUTTONDOWN), LPARAM(WM_LBUTTONDBLCLK)}) {
        ShowWindow(hwnd, SW_HIDE);
        EXPECT_EQ(SendMessageW(hwnd, KeyboardDlg::kTrayMessage, KeyboardDlg::kTrayIconId, mouse), 0);
        EXPECT_TRUE(IsWindowVisible(hwnd)) << mouse;
    }
    // Progress values of the download and other mouse messages show nothing.
    ShowWindow(hwnd, SW_HIDE);
    // Progress and mouse events arrive in the same parameter of the same message. They cannot be
    // confused, because progress ends at 100 while mouse messages start at WM_MOUSEMOVE, which is
    // 512.
    for (LPARAM other : {LPARAM(0), LPARAM(50), LPARAM(100), LPARAM(WM_LBUTTONUP), LPARAM(WM_MOUSEMOVE)})
        SendMessageW(hwnd, KeyboardDlg::kTrayMessage, KeyboardDlg::kTrayIconId, other);
    EXPECT_FALSE(IsWindowVisible(hwnd));
}

TEST_F(MainWindowDispatchTest, TheCloseButtonExitsWithModeTwo) {
    SetExitMode(L"2");
    ProbeDlg* window = Open();
    EXPECT_EQ(window->OnMessage(41, 2, 0, 0), 0);
    EXPECT_EQ(window->exitCodes, std::vector<UINT>{0});
}

namespace {

// One answer to the question and its result. storedAfter is 0 when nothing was stored, so the
// question would come again the next time.
struct CloseChoiceCase {
    const char* name;
    UINT chosenRadio;  // 0: the dialog is closed from outside
    bool hidden;       // else the program exits
    int storedAfter;
};

} // namespace

TEST_F(MainWindowDispatchTest, WithoutAChoiceTheCloseButtonAsksAndFollowsTheAnswer) {
    const CloseChoiceCase cases[] = {
        {"hide chosen", CloseWindowTipDlg::kHideRadioId, true, 1},
        {"exit chosen", CloseWindowTipDlg::kExitRadioId, false, 2},
        {"closed from outside", 0, false, 0},
    };
    for (const CloseChoiceCase& c : cases) {
        SetExitMode(nullptr);
        ProbeDlg* window = Open();
        const HWND hwnd = window->GetSafeHwnd();
        RECT dialogRect{};
        HWND dialogOwner = nullptr;
        // The stepper must exist before the click, because the click does not return until the
        // modal dialog has ended. The rectangle and owner are copied out here since the dialog
        // window is gone by the time they are checked.
        ModalStepper stepper(L"CloseWindowTipDlg", [&](HWND dialogWindow) {
            GetWindowRect(dialogWindow, &dialogRect);
            dialogOwner = GetWindow(dialogWindow, GW_OWNER);
            if (!c.chosenRadio) {
                // As the popup clean-up closes it when a keyboard connects.
                PostMessageW(dialogWindow, WM_CLOSE, 0, 0);
                return true;
            }
            auto* dialog = DialogAccess::ObjectOf<CloseWindowTipDlg>(dialogWindow);
            if (!dialog) return false;
            auto* hide = dynamic_cast<Pelk::CRadioButton*>(dialog->GetControl(CloseWindowTipDlg::kHideRadioId));
            auto* exit = dynamic_cast<Pelk::CRadioButton*>(dialog->GetControl(CloseWindowTipDlg::kExitRadioId));
            // Both radios are set explicitly, so the outcome does not depend on which one the
            // dialog had preselected or on one clearing the other.
            hide->SetCheck(c.chosenRadio == CloseWindowTipDlg::kHideRadioId);
            exit->SetCheck(c.chosenRadio == CloseWindowTipDlg::kExitRadioId);
            dialog->OnMessage(CloseWindowTipDlg::kApplyId, 2, 0, 0);
            return true;
        });
        const LRESULT result = window->OnMessage(41, 2, 0, 0);
        EXPECT_TRUE(stepper.Finished()) << c.name;
        EXPECT_FALSE(stepper.TimedOut()) << c.name;
        EXPECT_EQ(dialogRect.right - dialogRect.left, 360) << c.name;
        EXPECT_EQ(dialogRect.bottom - dialogRect.top, 200) << c.name;
        EXPECT_EQ(dialogOwner, hwnd) << c.name;
        EXPECT_EQ(GetRegInt(L"exit_mode"), c.storedAfter) << c.name;
        // Closing the dialog from outside counts as an exit for this one click: nothing is stored,
        // the answer is 0, the window stays visible and the exit code 0 is recorded.
        EXPECT_EQ(result, c.hidden ? 1 : 0) << c.name;
        EXPECT_EQ(IsWindowVisible(hwnd) != 0, !c.hidden) << c.name;
        EXPECT_EQ(window->exitCodes, c.hidden ? std::vector<UINT>{} : std::vector<UINT>{0}) << c.name;
        EXPECT_EQ(ModalStepper::FindOwnWindow(L"CloseWindowTipDlg"), nullptr) << "destroyed: " << c.name;
        rig.Close();
    }
}

TEST_F(MainWindowDispatchTest, TheTrayMenusCloseBehaviourItemAsksAndSetsTheCloseButtonsTooltip) {
    struct TooltipCase {
        const wchar_t* before;
        UINT chosenRadio;
        int tooltip;
    };
    // Text 171 goes with hiding and 172 with exiting. In the first two cases the choice changes
    // the mode, so the tooltip must follow the new one; in the last two it must match the mode
    // that was already stored.
    const TooltipCase cases[] = {
        {nullptr, CloseWindowTipDlg::kExitRadioId, 172},
        {L"2", CloseWindowTipDlg::kHideRadioId, 171},
        {L"2", 0, 172},  // closed from outside: the choice stays
        {L"1", 0, 171},
    };
    for (const TooltipCase& c : cases) {
        SetExitMode(c.before);
        ProbeDlg* window = Open();
        const HWND hwnd = window->GetSafeHwnd();
        window->TapDefaultProcedure();
        // Without this flag the two cases closed from outside would pass even if no dialog ever
        // opened, since nothing is meant to change in them.
        bool asked = false;
        ModalStepper stepper(L"CloseWindowTipDlg", [&](HWND dialogWindow) {
            asked = true;
            auto* dialog = DialogAccess::ObjectOf<CloseWindowTipDlg>(dialogWindow);
            // A dialog whose object cannot be found is closed too, so the send below can return.
            // The tooltip check then reports the failure.
            if (!c.chosenRadio || !dialog) {
                PostMessageW(dialogWindow, WM_CLOSE, 0, 0);
                return true;
            }
            auto* hide = dynamic_cast<Pelk::CRadioButton*>(dialog->GetControl(CloseWindowTipDlg::kHideRadioId));
            auto* exit = dynamic_cast<Pelk::CRadioButton*>(dialog->GetControl(CloseWindowTipDlg::kExitRadioId));
            hide->SetCheck(c.chosenRadio == CloseWindowTipDlg::kHideRadioId);
            exit->SetCheck(c.chosenRadio == CloseWindowTipDlg::kExitRadioId);
            dialog->OnMessage(CloseWindowTipDlg::kApplyId, 2, 0, 0);
            return true;
        });
        SendMessageW(hwnd, WM_COMMAND, KeyboardDlg::kTrayCloseBehaviourItem, 0);
        EXPECT_TRUE(asked);
        // Unlike the tray's exit command, this one is handled and still goes on to the library.
        // Choosing to exit here only sets the later behaviour, so no exit code may appear.
        EXPECT_EQ(std::count(g_passedOn.begin(), g_passedOn.end(), UINT(WM_COMMAND)), 1) << "passed on";
        window->UntapDefaultProcedure();
        EXPECT_EQ(Wide(window->closeButton->GetTooltip()), Wide(Text(c.tooltip)));
        EXPECT_TRUE(window->exitCodes.empty());
        EXPECT_TRUE(IsWindowVisible(hwnd));
        rig.Close();
    }
}

// --- the tray menu -------------------------------------------------------------------

namespace {

struct MenuItem {
    UINT id;
    std::wstring text;
};

// Waits for this process's native popup menu, reads its items and closes it.
std::vector<MenuItem> ReadAndCloseTrayMenu(std::atomic<bool>& found) {
    // Has to run on a second thread, because the UI thread stays inside the menu's own loop until
    // the menu closes.
    std::vector<MenuItem> items;
    const DWORD start = GetTickCount();
    // The unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms.
    while (GetTickCount() - start < 20000) {
        HWND menuWindow = FindWindowW(L"#32768", nullptr);
        HMENU menu = menuWindow ? reinterpret_cast<HMENU>(SendMessageW(menuWindow, 0x01E1 /* MN_GETHMENU */, 0, 0))
                                : nullptr;
        if (menu && IsWindowVisible(menuWindow)) {
            for (int i = 0; i < GetMenuItemCount(menu); ++i) {
                wchar_t text[64] = {};
                GetMenuStringW(menu, i, text, 64, MF_BYPOSITION);
                items.push_back({GetMenuItemID(menu, i), text});
            }
            // Kept apart from the list so that a menu without items can be told from no menu
            // within 20 seconds, where the function returns an empty list and leaves this false.
            found = true;
            // The menu's loop ends on a cancel of its owner's mode.
            PostMessageW(menuWindow, WM_KEYDOWN, VK_ESCAPE, 0);
            return items;
        }
        Sleep(20);
    }
    return items;
}

} // namespace

TEST_F(MainWindowDispatchTest, TheTrayRightClickShowsTheNativeMenuOfTheTwoItems) {
    ProbeDlg* window = Open();
    std::atomic<bool> found{false};
    std::vector<MenuItem> items;
    std::thread reader([&] { items = ReadAndCloseTrayMenu(found); });
    // TrackPopupMenu returns when the menu closes.
    EXPECT_EQ(SendMessageW(window->GetSafeHwnd(), KeyboardDlg::kTrayMessage, KeyboardDlg::kTrayIconId, WM_RBUTTONUP),
              0);
    // The join comes before any ASSERT, because leaving the test with a joinable std::thread would
    // terminate the process. It also makes items readable here, as the reader fills it on its own
    // thread.
    reader.join();
    ASSERT_TRUE(found) << "no menu";
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, 200u);
    EXPECT_EQ(items[0].text, Wide(Text(10)));
    EXPECT_EQ(items[1].id, 100u);
    EXPECT_EQ(items[1].text, Wide(Text(11)));
    EXPECT_TRUE(window->exitCodes.empty()) << "closed without a choice";
    EXPECT_EQ(FindWindowW(L"#32768", nullptr) && IsWindowVisible(FindWindowW(L"#32768", nullptr)), false);
}

// --- tabs and device rows -------------------------------------------------------------

TEST_F(MainWindowDispatchTest, EachTabGivesItsPageTitleAndHomeHidesTheStrip) {
    ProbeDlg* window = Open();
    // The strip is hidden after the start. This press answers 0 but still shows it, and the click
    // on the home tab further down needs a visible strip.
    EXPECT_EQ(window->OnMessage(56, 1, 0, 0), 0) << "no device row is current";
    Pelk::MTabCtrl* tabs = window->mainTabs;
    ASSERT_TRUE(tabs->IsVisible());
    struct TabCase {
        int position;
        int title;
        const wchar_t* icon;
    };
    const TabCase cases[] = {
        {1, 51, L"icon\\icon_keyboard.png"},
        {2, 52, L"icon\\icon_macro.png"},
        {3, 53, L"icon\\icon_lightmode.png"},
        {4, 56, L"icon\\icon_config.png"},
    };
    // The icon's path serves only the failure messages; what is checked is that an image is set
    // and is 32 pixels wide. The title ids are not consecutive: position 4 uses 56, not 54.
    for (const TabCase& c : cases) {
        EXPECT_EQ(window->OnMessage(49, 2, c.position, 0), 1);
        EXPECT_EQ(window->currentTab, c.position);
        EXPECT_EQ(Wide(window->pageTitle->GetTitle()), Wide(Text(c.title))) << c.position;
        // The page icons are 32 pixels square, the logo the icon starts with is not.
        EXPECT_NE(window->pageIcon->GetImage(), nullptr) << Wide(c.icon);
        EXPECT_EQ(window->pageIcon->GetImageSize().cx, 32) << Wide(c.icon);
    }
    // A position with no tab leaves the heading.
    EXPECT_EQ(window->OnMessage(49, 2, 7, 0), 1);
    // The position is stored even though it has no tab. The heading still reads 56, left by the
    // last pass of the loop.
    EXPECT_EQ(window->currentTab, 7);
    EXPECT_EQ(Wide(window->pageTitle->GetTitle()), Wide(Text(56)));

    // A click on the home tab, as the user makes it.
    tabs->SetSelectItem(1);
    const Pelk::TabItemInfo* home = tabs->GetItemInfo(0);
    ASSERT_NE(home, nullptr);
    const CRect tab = home->tabRect;
    const CPoint at((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    const LPARAM point = MAKELPARAM(at.x, at.y);
    SetCursorPos(at.x, at.y);
    // The mouse messages take the whole way through the window and the strip to the tab handler,
    // where the loop above called OnMessage directly. currentTab going from 7 to 0 shows that the
    // notification arrived.
    SendMessageW(window->GetSafeHwnd(), WM_MOUSEMOVE, 0, point);
    SendMessageW(window->GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageW(window->GetSafeHwnd(), WM_LBUTTONUP, 0, point);
    EXPECT_EQ(tabs->GetSelectItem(), 0);
    EXPECT_EQ(window->currentTab, 0);
    EXPECT_FALSE(tabs->IsVisible());
    EXPECT_FALSE(window->tabStripBackground->IsVisible());
    EXPECT_TRUE(window->homePage->IsVisible());
    EXPECT_EQ(Wide(window->pageTitle->GetTitle()), L"");
    EXPECT_EQ(window->pageIcon->GetImage(), nullptr);
}

namespace {

// currentType and connectionMode are the window's state before the press, rowType is the type of
// the pressed row. typeCommand says whether the worker must be told of another type.
struct DeviceRowCase {
    int currentType;
    int connectionMode;
    int rowType;
    int expectedTab;
    bool typeCommand;
};

} // namespace

TEST_F(MainWindowDispatchTest, AChosenDeviceRowShowsTheStripOnItsTabAndQueuesATypeChangeOnlyForAnotherType) {
    // With equal types the connection mode picks the tab: 1 and 2 give tab 3, 0 and -1 give tab 1.
    // With different types the mode 1 in {120, 1, 201} still gives tab 1. Coming from type 300
    // gives tab 0, yet the strip stays visible, unlike after a click on the home tab.
    const DeviceRowCase cases[] = {
        {201, 0, 201, 1, false}, {201, 1, 201, 3, false}, {201, 2, 201, 3, false}, {201, -1, 201, 1, false},
        {120, 1, 201, 1, true},  {201, 0, 120, 1, true},  {300, 0, 201, 0, true},
    };
    for (const DeviceRowCase& c : cases) {
        ProbeDlg* window = Open();
        // The list may not exist yet when Open returns, and it is used without a null check from
        // here on.
        ASSERT_TRUE(MainWindowRig::PumpUntil([&] { return window->deviceList != nullptr; }));
        Pelk::CDeviceCtrl* list = window->deviceList;
        list->ClearList();
        list->AddDevice(L"first", 0, 0, c.rowType, true);
        list->SetDeviceState(c.rowType, 1);
        window->deviceType = c.currentType;
        window->connectionMode = c.connectionMode;
        // The three parts are hidden first, so finding them visible afterwards is the work of the
        // press.
        window->mainTabs->SetVisible(0);
        window->shadedArea->SetVisible(0);
        window->tabStripBackground->SetVisible(0);
        const size_t queuedBefore = window->commandQueue.Commands().size();

        EXPECT_EQ(window->OnMessage(56, 1, 0, 0), 1) << c.currentType << "/" << c.rowType;
        EXPECT_TRUE(window->mainTabs->IsVisible());
        EXPECT_TRUE(window->shadedArea->IsVisible());
        EXPECT_TRUE(window->tabStripBackground->IsVisible());
        EXPECT_EQ(window->mainTabs->GetSelectItem(), c.expectedTab) << c.currentType << " mode " << c.connectionMode;
        EXPECT_EQ(window->currentTab, c.expectedTab);
        std::vector<int> queued = window->commandQueue.Commands();
        // Drops what was queued before the press: with two commands before and three after, only
        // the third is compared.
        queued.erase(queued.begin(), queued.begin() + static_cast<long>(queuedBefore));
        EXPECT_EQ(queued, c.typeCommand ? std::vector<int>{WorkerCommand::DeviceTypeChanged} : std::vector<int>{})
            << c.currentType << "/" << c.rowType;
        // The handler only queues the change and leaves the member alone. The worker of this
        // window does nothing in its passes, so the old type is still there.
        EXPECT_EQ(window->deviceType, c.currentType) << "the type stays";
        rig.Close();
    }
}
