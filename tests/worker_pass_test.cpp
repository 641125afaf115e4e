// The main window's worker on its real thread over a simulated keyboard and
// a fresh profile database: which commands run without a keyboard, one
// command a pass in queue order, the busy dialog's hand-shake, the window
// disabled around device commands, the timer period given back on every
// path, and when the idle pass paints and streams a light frame.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "BusyCommand.h"
#include "HidDeviceList.h"
#include "KeyboardCtrl.h"
#include "MainWindowRig.h"
#include "ProfileStore.h"
#include "SpectrumCanvas.h"
#include "UserFolders.h"
#include "WorkerProbe.h"
#include "dialogs/WaitDlg.h"
#include "worker/WorkerCommand.h"

namespace {

using Pass = WorkerProbeDlg::Pass;
using FakeReport = FakeHidBackend::Report;

// Keeps the fraction, so a gap of 15.9 ms fails a bound of 16.0 instead of being rounded to it.
double Ms(WorkerProbeDlg::Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Open must come first in a test, because the other helpers use `window`.
// ExpectTimerPeriodBalanced must come last, because it closes the rig.
class WorkerPassTest : public testing::Test {
protected:
    // plug: "none", "second" (QK720 over USB) or "first" (QK610 with its
    // stream interface).
    WorkerProbeDlg* Open(const char* plug) {
        EXPECT_TRUE(counter.IsActive());
        if (std::string(plug) == "second") {
            rig.keyboards->AddInterface(
                FakeHidBackend::VendorInterface(0xDEED, 0x0720, FakeHidBackend::MakePath(0xDEED, 0x0720, 0, 1)));
        } else if (std::string(plug) == "first") {
            // The two interfaces differ only in their paths. Both are kept so that a test can tell
            // which one a report went to.
            mainPath = FakeHidBackend::MakePath(0xDEED, 0x0610, 0, 1);
            auxPath = FakeHidBackend::MakePath(0xDEED, 0x0610, 3, 1);
            rig.keyboards->AddInterface(FakeHidBackend::VendorInterface(0xDEED, 0x0610, mainPath));
            rig.keyboards->AddInterface(FakeHidBackend::VendorInterface(0xDEED, 0x0610, auxPath));
        }
        // The rig takes ownership and `window` only observes. The unchecked cast holds because the
        // rig is given a WorkerProbeDlg.
        window = static_cast<WorkerProbeDlg*>(rig.Open(std::make_unique<WorkerProbeDlg>()));
        // Start-up queues 12 and 1; a connected keyboard then 13 and 5.
        EXPECT_TRUE(MainWindowRig::PumpUntil([&] {
            // An empty queue alone proves little, as it is also empty before start-up has queued
            // anything; the pass count rules that out.
            return window->audioLightStarted && window->commandQueue.IsEmpty() && window->PassCount() >= 4;
        }));
        // A static flag outlives the window, so what start-up or an earlier test left in it is
        // cleared here.
        KeyboardDlg::streamStarted = false;
        return window;
    }

    // A fresh database, so rows of earlier runs are not read.
    void FreshStore() {
        ProfileStore& store = ProfileStore::Instance();
        // Closed first, since Windows does not normally delete a file that is still open. The name
        // comes from the window, so this works only after Open.
        store.Close();
        store.DeleteDbFile(GetUserDataFolder(), window->keyboardName);
        ASSERT_TRUE(store.Open(GetUserDataFolder(), window->keyboardName));
    }

    bool WaitForPasses(int count) {
        // A pass already under way may be counted, so a caller that needs a whole pass after a
        // change asks for at least two.
        const int target = window->PassCount() + count;
        return PumpUntilWhilePainting([&] { return window->PassCount() >= target; });
    }

    bool WaitUntilDrained() {
        // The queue can be empty while its last command is still running; the further passes let
        // that one finish.
        return MainWindowRig::PumpUntil([&] { return window->commandQueue.IsEmpty(); }) && WaitForPasses(2);
    }

    // Every pass gave back what it took; after the teardown nothing is held.
    void ExpectTimerPeriodBalanced() {
        // Read before the rig closes, because the passes belong to the window.
        for (const Pass& pass : window->Passes()) ASSERT_EQ(pass.heldAfter, 0) << "pass of " << pass.command;
        rig.Close();
        // Without this, a counter that saw no calls would satisfy the equality below with 0 and 0.
        EXPECT_GT(TimerPeriodCounter::Begins(), 0);
        EXPECT_EQ(TimerPeriodCounter::Begins(), TimerPeriodCounter::Ends());
        EXPECT_EQ(TimerPeriodCounter::Held(), 0);
        EXPECT_LE(TimerPeriodCounter::MostHeld(), 2); // the pass's and the idle frame's own
    }

    // Declared before the rig, so it is built first and destroyed last and also sees the timer
    // calls of the rig's teardown.
    TimerPeriodCounter counter;
    MainWindowRig rig;
    WorkerProbeDlg* window = nullptr;
    std::string mainPath;
    std::string auxPath;
};

} // namespace

TEST_F(WorkerPassTest, WithoutAKeyboardOnlyTheScanAndSoftwareCommandsRunOnePerPassInOrder) {
    Open("none");
    // Drops the passes of start-up, which would otherwise stand in front of the queued list.
    window->ClearPasses();
    const std::vector<int> queued = {2, 4, 5, 6, 7, 12, 3, 13, 8, 10, 14, 15, 16, 1, 9};
    for (int command : queued) window->QueueCommand(command);
    ASSERT_TRUE(WaitUntilDrained());

    const std::vector<Pass> passes = window->CommandPasses();
    std::vector<int> seen;
    for (const Pass& pass : passes) seen.push_back(pass.command);
    // Equality shows that a command which does nothing without a keyboard still takes up a pass of
    // its own.
    EXPECT_EQ(seen, queued);
    for (size_t i = 1; i < passes.size(); ++i)
        EXPECT_GE(Ms(passes[i].start - passes[i - 1].end), 16.0) << "before pass " << i;
    EXPECT_FALSE(window->devicesOpened);
    // Nothing ran that disables the window.
    EXPECT_TRUE(window->Enables().empty());
    EXPECT_TRUE(rig.keyboards->Reports().empty());
    ExpectTimerPeriodBalanced();
}

TEST_F(WorkerPassTest, ADroppedCommandClosesItsBusyDialogAlsoOneThatAppearsAfterTheDrop) {
    Open("none");
    EXPECT_EQ(RunBusyCommandWithin(window, WorkerCommand::ApplyLightMode), 1u);
    EXPECT_TRUE(window->commandQueue.IsEmpty());

    // The command is over before the dialog's window exists.
    WaitDlg* dialog = window->commandQueue.PushWithBusyDialog(WorkerCommand::FactoryReset, std::make_unique<WaitDlg>());
    // Waits until the worker has marked the dialog done, so that the next line shows a dialog
    // whose command is already over. It then has to end by itself with result 1.
    ASSERT_TRUE(MainWindowRig::PumpUntil([&] { return dialog->IsDone() && window->commandQueue.IsEmpty(); }));
    EXPECT_EQ(ShowBusyDialogWithin(dialog, window->GetSafeHwnd()), 1u);

    // A command without a busy dialog leaves the recorded one alone.
    WaitDlg* idle = window->commandQueue.PushWithBusyDialog(WorkerCommand::CheckFirmwareUpdate, std::make_unique<WaitDlg>());
    // The extra passes give the worker time to close the dialog wrongly before the check that it
    // did not.
    ASSERT_TRUE(WaitUntilDrained());
    EXPECT_FALSE(idle->IsDone());
    ExpectTimerPeriodBalanced();
}

TEST_F(WorkerPassTest, ADeviceCommandRunsWithTheWindowDisabledAndCommandFourSendsNothing) {
    Open("second");
    // With no open device, the empty report list below would prove nothing.
    ASSERT_TRUE(window->devicesOpened && window->deviceConnected);
    rig.keyboards->ClearReports();
    window->ClearEnables();
    window->QueueCommand(WorkerCommand::DeviceTypeChanged);
    ASSERT_TRUE(WaitUntilDrained());
    // Disabled once and enabled once, in that order.
    EXPECT_EQ(window->Enables(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(rig.keyboards->Reports().empty());
    EXPECT_TRUE(IsWindowEnabled(window->GetSafeHwnd()));
    ExpectTimerPeriodBalanced();
}

TEST_F(WorkerPassTest, BusyCommandsCloseTheirDialogThenWait100MsBeforeTheWindowComesBack) {
    Open("second");
    FreshStore();
    // The row has to match the profile and mode set on the window below, and to be stored before
    // the command runs.
    LightModeRecord row;
    row.profile = 1;
    row.mode = 2;
    row.brightness = 3;
    ASSERT_GT(ProfileStore::Instance().AddLightMode(row), 0);
    window->lightProfile = 1;
    window->currentLightMode = 2;
    rig.keyboards->ClearReports();
    window->ClearPasses();

    EXPECT_EQ(RunBusyCommandWithin(window, WorkerCommand::ApplyLightMode), 1u);
    // Colours go out as 0x8B output reports whatever the family.
    EXPECT_EQ(RunBusyCommandWithin(window, WorkerCommand::SendKeyColors), 1u);
    // A dialog closes before its pass is over, so the second pass may still be in its 100 ms wait
    // here and not yet have its end time.
    ASSERT_TRUE(WaitUntilDrained());
    EXPECT_TRUE(IsWindowEnabled(window->GetSafeHwnd()));

    const auto features = rig.keyboards->Reports(FakeHidBackend::ReportKind::FeatureSet);
    ASSERT_EQ(features.size(), 1u);
    EXPECT_EQ(features[0].bytes[1], 0xFF);
    const auto outputs = rig.keyboards->Reports(FakeHidBackend::ReportKind::Output);
    ASSERT_EQ(outputs.size(), 8u);
    for (const FakeReport& report : outputs) EXPECT_EQ(report.bytes[1], 0x8B);
    const auto passes = window->CommandPasses();
    ASSERT_EQ(passes.size(), 2u);
    // Only a lower bound, since a loaded machine can lengthen a pass.
    for (const Pass& pass : passes) EXPECT_GE(Ms(pass.end - pass.start), 100.0);
    ExpectTimerPeriodBalanced();
}

TEST_F(WorkerPassTest, IdleMusicFramesOnlyForAVisibleFirstFamilyWindowOnTheLightingTab) {
    Open("first");
    HidDeviceList& list = HidDeviceList::Instance();
    list.SetCurrentType(101);
    list.ForgetCurrentDevice();
    auto* picture = dynamic_cast<Pelk::KeyboardCtrl*>(
        window->CreateControl(L"KeyboardCtrl", 72, CRect(100, 100, 900, 400), L"", 1, 1));
    ASSERT_NE(picture, nullptr);
    picture->AddKeyItem(L"A", L"", 0x04, CRect(0, 0, 40, 40), L"");
    picture->AddKeyItem(L"B", L"", 0x05, CRect(44, 0, 84, 40), L"");
    window->lightPicture = picture;
    // Key code to position in the streamed frame: 0x04 comes first, 0x05 second.
    window->lightKeyIndexMap = {{0x04, 0}, {0x05, 1}};
    window->keyGrid.Clear();
    window->keyGrid.rows = 1;
    window->keyGrid.columns = 2;
    window->keyGrid.cells[0][0] = 0x04;
    window->keyGrid.cells[0][1] = 0x05;
    // Cell (0, 0) takes the pixel at row 10, column 20, and cell (0, 1) the one at row 10, column
    // 30. These are the two pixels written below.
    window->bandRows[0] = 10;
    window->bandColumns[0] = 20;
    window->bandColumns[1] = 30;
    // The pointer is atomic and is loaded once, so both pixels go into the same canvas.
    SpectrumCanvas* canvas = window->visualizer.frontCanvas.load();
    canvas->pixels[10 * SpectrumCanvas::Columns + 20] = 0x00332211;
    canvas->pixels[10 * SpectrumCanvas::Columns + 30] = 0x00665544;
    window->connectionMode = 0;
    window->deviceType = 100;
    window->lightModeAttributes = KeyboardDlg::kMusicLightAttribute;
    rig.keyboards->ClearReports();
    // Set after the picture, map, grid and pixels are ready, because the worker reads them on its
    // own thread and may start with the very next pass.
    window->currentTab = KeyboardDlg::kLightingTab;

    auto streamed = [&] { return rig.keyboards->Reports(FakeHidBackend::ReportKind::Output).size(); };
    // One 0xF0 report followed by twelve 0xF1 reports. More may follow, so only the first thirteen
    // are examined.
    ASSERT_TRUE(PumpUntilWhilePainting([&] { return streamed() >= 13; }));
    EXPECT_EQ(picture->GetKeyColor(0x04), 0x00332211u);
    EXPECT_EQ(picture->GetKeyColor(0x05), 0x00665544u);
    const auto outputs = rig.keyboards->Reports(FakeHidBackend::ReportKind::Output);
    EXPECT_EQ(outputs[0].bytes[1], 0xF0);
    EXPECT_EQ(outputs[0].path, mainPath);
    for (size_t i = 1; i < 13; ++i) {
        EXPECT_EQ(outputs[i].bytes[1], 0xF1);
        EXPECT_EQ(outputs[i].path, auxPath);
    }
    // The data starts at byte 5 with three bytes a key, low byte first. Key 0 begins with 0x11 of
    // 0x00332211, and key 1 begins at 5 + 3 = 8 with 0x44.
    EXPECT_EQ(outputs[1].bytes[5], 0x11);
    EXPECT_EQ(outputs[1].bytes[8], 0x44);

    // Another connection mode: the picture is painted, nothing streamed.
    window->connectionMode = 1;
    // Lets a pass that began under the old mode finish before the reports are cleared, or its late
    // output would be counted.
    ASSERT_TRUE(WaitForPasses(2));
    picture->ResetAllItemsColor(0);
    rig.keyboards->ClearReports();
    // The picture was reset, so the colour coming back proves that a new frame was painted.
    ASSERT_TRUE(PumpUntilWhilePainting([&] { return picture->GetKeyColor(0x04) == 0x00332211u; }));
    ASSERT_TRUE(WaitForPasses(3));
    EXPECT_EQ(streamed(), 0u);

    struct Case {
        const char* label;
        std::function<void()> apply;
        std::function<void()> undo;
    };
    // Each case takes away one condition and then restores it, so the other conditions hold while
    // it is tested.
    const Case cases[] = {
        {"hidden to the tray", [&] { ShowWindow(window->GetSafeHwnd(), SW_HIDE); },
         [&] { ShowWindow(window->GetSafeHwnd(), SW_SHOWNA); }},
        {"a second-family keyboard", [&] { window->deviceType = 201; }, [&] { window->deviceType = 100; }},
        {"another tab", [&] { window->currentTab = 2; }, [&] { window->currentTab = KeyboardDlg::kLightingTab; }},
        {"no light source mode", [&] { window->lightModeAttributes = 0; },
         [&] { window->lightModeAttributes = KeyboardDlg::kMusicLightAttribute; }},
    };
    // Streaming is possible again, so silence in a case comes from that case alone.
    window->connectionMode = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.apply();
        ASSERT_TRUE(WaitForPasses(2));
        picture->ResetAllItemsColor(0);
        rig.keyboards->ClearReports();
        // An absence needs time to show: five passes go by without a painted key or a report.
        ASSERT_TRUE(WaitForPasses(5));
        EXPECT_EQ(picture->GetKeyColor(0x04), 0u);
        EXPECT_EQ(streamed(), 0u);
        c.undo();
    }
    ExpectTimerPeriodBalanced();
}
