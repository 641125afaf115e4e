// The drivers at start-up: the virtual device found, or installed with the
// driver folder's devcon (the stand-in, which reports to the test), or the
// program ending when that fails.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "EndToEndProgram.h"
#include "FakePadsim.h"
#include "PadguardRecorder.h"

namespace {

// Keeps the order in which devcon was run, so a test can compare the whole sequence. The
// application path is left out; tests that care about it read DevconRuns() themselves.
std::vector<std::wstring> commandLines(const DeviceHarness& devices) {
    std::vector<std::wstring> lines;
    for (const DeviceHarness::DevconRun& run : devices.DevconRuns()) lines.push_back(run.commandLine);
    return lines;
}

// Counts opens that yielded a handle. The recorder also lists an open that was refused, so
// counting by kind alone would take failed attempts for successes.
int opensOf(const PadguardRecorder& filter) {
    const std::vector<PadguardRecorder::Request> requests = filter.Requests();
    return static_cast<int>(std::count_if(requests.begin(), requests.end(), [](const auto& request) {
        return request.kind == PadguardRecorder::Request::Kind::Open && request.handle != 0;
    }));
}

// Written reports that release everything: each 64-byte report of the four
// channels with an all-zero payload.
int resets(const FakePadsim& padsim) {
    // The first two bytes, report id 5 and the channel number, are never zero in a reset, so the
    // zero test starts at the third.
    int channelsCleared = 0;
    for (const std::vector<uint8_t>& report : padsim.WrittenReports()) {
        const bool zero = std::all_of(report.begin() + 2, report.end(), [](uint8_t byte) { return byte == 0; });
        channelsCleared += report.size() == 64 && report[0] == 5 && zero ? 1 : 0;
    }
    // Whole resets only: 4 cleared channels give 1, 3 give 0 and 8 give 2.
    return channelsCleared / 4;
}

TEST(DriverSetupTest, WithTheVirtualDevicePresentNoDevconRuns) {
    EndToEndProgram program(L"present");
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForRescans(1));
    EXPECT_TRUE(program.Devices().DevconRuns().empty());
    EXPECT_EQ(resets(program.Devices().Padsim()), 1) << "the virtual device is reset once";
    // Together with the single reset above, this shows that start-up writes nothing else to the
    // virtual device.
    EXPECT_EQ(program.Devices().Padsim().WrittenReports().size(), 4u);
    // The filter's control device is opened once: its read, write and
    // read-and-write handles.
    EXPECT_EQ(opensOf(program.Devices().Padguard()), 3);
    // This way out ends with code 1, unlike the exit request and the close button in
    // exit_test.cpp, which end with 0.
    program.PostClose();
    EXPECT_EQ(program.WaitForExit(), 1);
}

TEST(DriverSetupTest, AMissingVirtualDeviceIsInstalledFromTheFilterPackage) {
    EndToEndProgram program(L"install");
    program.Devices().Padsim().Unplug();
    // The script is the exit code devcon returns, then whether its install makes the virtual
    // device appear. It has to be set before the start, because devcon runs during it.
    program.Devices().ScriptDevcon({0, true});
    ASSERT_TRUE(program.Start()) << "the install made the device appear";
    const std::wstring driver = program.Copy().DriverFolder();
    // Comparing whole vectors fixes the number and order of the runs as well as their text: both
    // removals come before the install. Each line starts with a blank because the application path
    // is passed separately.
    EXPECT_EQ(commandLines(program.Devices()),
              (std::vector<std::wstring>{L" remove root\\padsim", L" remove root\\padsim",
                                         L" install \"" + driver + L"padguard.inf\" root\\padsim"}));
    // Windows paths ignore case, so a different spelling of the same folder must not fail the
    // test.
    for (const DeviceHarness::DevconRun& run : program.Devices().DevconRuns())
        EXPECT_EQ(_wcsicmp(run.application.c_str(), (driver + L"devcon.exe").c_str()), 0);
    EXPECT_EQ(resets(program.Devices().Padsim()), 1);
    EXPECT_EQ(opensOf(program.Devices().Padguard()), 3);
    program.PostClose();
    EXPECT_EQ(program.WaitForExit(), 1);
}

TEST(DriverSetupTest, WithoutTheFilterPackageTheDevicePackageIsInstalled) {
    EndToEndProgram program(L"padsim-inf");
    // Only this test's own copy of the driver folder loses the file, which makes the program fall
    // back to padsim.inf.
    ASSERT_TRUE(DeleteFileW((program.Copy().DriverFolder() + L"padguard.inf").c_str()));
    program.Devices().Padsim().Unplug();
    program.Devices().ScriptDevcon({0, true});
    ASSERT_TRUE(program.Start());
    const std::vector<std::wstring> lines = commandLines(program.Devices());
    // Stops the test here if a run is absent, since reading lines[2] would then go past the end.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2], L" install \"" + program.Copy().DriverFolder() + L"padsim.inf\" root\\padsim");
    program.PostClose();
    EXPECT_EQ(program.WaitForExit(), 1);
}

// The windows of the process other than its main window that are shown.
std::vector<HWND> otherWindows(DWORD process, HWND main) {
    // EnumWindows passes its callback one value, and a lambda that captures cannot become a plain
    // function pointer. Inputs and results therefore travel in this struct, which may live on the
    // stack because EnumWindows returns only after the last callback.
    struct Search {
        DWORD process;
        HWND main;
        std::vector<HWND> found;
    } search{process, main, {}};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<Search*>(context);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            // With a null main window nothing is excluded, so each visible window of the process
            // counts.
            if (owner == s->process && window != s->main && IsWindowVisible(window)) s->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST(DriverSetupTest, AFailingInstallEndsTheProgramAfterItsErrorBox) {
    EndToEndProgram program(L"devcon-fails");
    program.Devices().Padsim().Unplug();
    program.Devices().ScriptDevcon({1, false});
    ASSERT_TRUE(program.Copy().WriteShippedConfig());
    // The copy is started directly after its config is written, because the other tests take
    // EndToEndProgram::Start() to succeed only when the program comes up.
    ASSERT_TRUE(program.Copy().Start());
    const DWORD process = program.Copy().ProcessId();

    // The box says "InstallDriver Error!" under the title "Install Driver";
    // closing it ends the program.
    HWND box = nullptr;
    // The wait also ends when the process is gone, so a program that quits without a box does not
    // use up the whole timeout. In that case box stays null.
    DeviceHarness::WaitUntil(
        [&] {
            HWND main = FindWindowW(L"JorvClient", program.Copy().DeviceName().c_str());
            const std::vector<HWND> others = otherWindows(process, main);
            box = others.empty() ? nullptr : others.front();
            return box != nullptr || !program.Copy().Running();
        },
        EndToEndProgram::kStartTimeout);
#if __has_include("dialogs/CUIMessageBox.h")
    ASSERT_NE(box, nullptr) << "the error box";
    ScreenPicture::Of(box).Save(L"DriverSetupTest.error-box");
#endif
    // Posted rather than sent, so the test does not block on a window of another process.
    if (box) PostMessageW(box, WM_CLOSE, 0, 0);
    const int code = program.WaitForExit();
    EXPECT_NE(code, 0) << "a failed start is no success";
    EXPECT_NE(code, -1) << "ends by itself";
    EXPECT_EQ(commandLines(program.Devices()).size(), 3u) << "remove, remove, install";
    // The virtual device comes first at start-up: when its install fails, the program ends before
    // reaching the filter.
    EXPECT_EQ(opensOf(program.Devices().Padguard()), 0) << "the filter is never opened";
}

} // namespace
