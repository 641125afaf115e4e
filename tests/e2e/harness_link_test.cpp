// The end-to-end harness itself: the program's stand-ins answered over the
// pipe by the test's fakes, the program copy with the end-to-end build, and
// the devcon stand-in reporting how it was started.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DeviceHarness.h"
#include "FakeHidBackend.h"
#include "FakePadsim.h"
#include "HarnessCalls.h"
#include "HarnessClient.h"
#include "Padsim.h"
#include "PadguardRecorder.h"
#include "ProgramCopy.h"
#include "RemoteFilterControl.h"
#include "RemoteHidBackend.h"
#include "RemoteVirtualHid.h"
#include "TestEnvironment.h"

namespace {

// Upper limit in milliseconds for waits that normally end much sooner; a passing run does not
// spend it.
constexpr DWORD kGenerous = 20000;

// Gives each harness in this process its own pipe name, ending in -link1, -link2 and so on, so
// that one test's link cannot reach another test's harness.
std::wstring uniqueName() {
    static int count = 0;
    return TestEnvironment::DeviceName() + L"-link" + std::to_wstring(++count);
}

// True for folders as well as files; a path whose attributes cannot be read counts as absent.
bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A harness and this process's own link to it, made as the program makes it.
class HarnessLinkTest : public testing::Test {
protected:
    HarnessLinkTest() : name(uniqueName()), harness(name) {}
    // Connecting here rather than in the constructor lets a failed ASSERT skip the test body,
    // which could do nothing without the link.
    void SetUp() override { ASSERT_TRUE(link.Connect(HarnessPipeName(name), kGenerous)); }

    // The order of these members matters. The harness is built from the name, so the name comes
    // first, and the link is destroyed before the harness it talks to.
    std::wstring name;
    DeviceHarness harness;
    HarnessClient link;
};

TEST_F(HarnessLinkTest, TheConnectionSaysHelloWithItsProcess) {
    // Read without waiting, so the hello must already be recorded when Connect returns.
    EXPECT_EQ(harness.Programs(), std::vector<DWORD>{GetCurrentProcessId()});
}

TEST_F(HarnessLinkTest, HidCallsReachTheSimulatedKeyboards) {
    // The third argument is the interface number in the path: 3 gives the "&mi_03" looked for
    // below.
    const std::string vendor = FakeHidBackend::MakePath(0xDEED, 0x0720, 2, 1);
    const std::string aux = FakeHidBackend::MakePath(0xDEED, 0x0720, 3, 1);
    harness.Hid().AddInterface(FakeHidBackend::VendorInterface(0xDEED, 0x0720, vendor, L"Vantor QK720"));
    harness.Hid().AddInterface(FakeHidBackend::VendorInterface(0xDEED, 0x0720, aux));
    // Held until a feature report is asked for. It is shorter than the buffer used later, which
    // shows that the reply's length is returned and not the buffer's.
    harness.Hid().QueueFeatureReply({0x06, 0x01, 0x02});
    RemoteHidBackend backend(link);

    EXPECT_TRUE(backend.Initialise());
    EXPECT_EQ(harness.Hid().InitialiseCalls(), 1);
    const std::vector<HidInterfaceInfo> list = backend.Enumerate();
    // The entries below are read by index, so a short list has to end the test here.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].path, vendor);
    EXPECT_EQ(list[0].vendorId, 0xDEED);
    EXPECT_EQ(list[0].productId, 0x0720);
    EXPECT_STREQ(list[0].productString.GetString(), L"Vantor QK720");
    EXPECT_EQ(list[0].usagePage, 0xFF01);
    EXPECT_NE(list[1].path.find("&mi_03"), std::string::npos);

    // A well-formed path that was never added must give no connection rather than an unusable one.
    EXPECT_EQ(backend.Open(FakeHidBackend::MakePath(0xDEED, 0x0999, 2, 1)), nullptr);
    {
        // The inner block sets the connection's lifetime: its destructor closes the handle, which
        // the check after the block relies on.
        std::unique_ptr<HidConnection> connection = backend.Open(vendor);
        ASSERT_NE(connection, nullptr);
        EXPECT_EQ(harness.Hid().OpenHandles(vendor), 1);
        uint8_t report[65] = {0x00, 0x11, 0x22};
        // The report id in the first byte counts too: 1 + 64 = 65.
        EXPECT_EQ(connection->Write(report, sizeof(report)), 65);
        uint8_t feature[8] = {0x06};
        EXPECT_EQ(connection->GetFeatureReport(feature, sizeof(feature)), 3);
        EXPECT_EQ(feature[1], 0x01);
        EXPECT_EQ(feature[2], 0x02);
        // Unplugged while the connection is still open, so the next send fails through a handle
        // that was good a moment before.
        harness.Hid().RemoveInterface(vendor);
        EXPECT_EQ(connection->SendFeatureReport(feature, sizeof(feature)), -1) << "an unplugged keyboard fails";
    }
    EXPECT_EQ(harness.Hid().OpenHandles(vendor), 0) << "the handle closes with the connection";
    // Only the Write is an output report; the feature requests made on the same connection are not
    // in this list.
    const std::vector<FakeHidBackend::Report> writes = harness.Hid().Reports(FakeHidBackend::ReportKind::Output);
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].bytes.size(), 65u);
    EXPECT_EQ(writes[0].bytes[2], 0x22);
    backend.Shutdown();
    EXPECT_EQ(harness.Hid().ShutdownCalls(), 1);
}

TEST_F(HarnessLinkTest, TheVirtualDeviceIsFoundAndWrittenThroughTheLink) {
    RemoteVirtualHid calls(link);
    // The program's own Padsim class runs here over the remote calls, so its search, open and
    // write steps all cross the link.
    Padsim padsim(calls);
    EXPECT_FALSE(padsim.Reopen()) << "no virtual device yet";

    harness.Padsim().PlugGenuineWithDecoys();
    ASSERT_TRUE(padsim.Reopen());
    // Candidates opened during the search must be closed again: of all the plugged devices only
    // the genuine one may stay open.
    EXPECT_EQ(harness.Padsim().PathsOpenNow(), std::vector<std::wstring>{FakePadsim::Genuine().path});
    EXPECT_EQ(harness.Padsim().OutstandingPreparsedData(), 0) << "every preparsed data freed through the link";

    padsim.ResetAllReports();
    const std::vector<std::vector<uint8_t>> reports = harness.Padsim().WrittenReports();
    ASSERT_EQ(reports.size(), 4u);
    for (size_t i = 0; i < reports.size(); ++i) {
        ASSERT_EQ(reports[i].size(), 64u);
        EXPECT_EQ(reports[i][0], 5);
        // The second byte numbers the channels from 1, so reports[0] carries 1 and reports[3]
        // carries 4. The order is part of the check.
        EXPECT_EQ(reports[i][1], i + 1) << "keyboard, mouse, consumer, fourth";
    }
}

TEST_F(HarnessLinkTest, PadguardRequestsAreRecordedAndKeyEventReadsPend) {
    RemoteFilterControl filter(link);
    HANDLE device = filter.Open(L"\\\\.\\padguard", GENERIC_READ | GENERIC_WRITE);
    ASSERT_NE(device, INVALID_HANDLE_VALUE);

    const std::vector<uint8_t> table(1024, 0);
    // A value the call would not produce, so the 0 expected below proves that it was written.
    DWORD returned = 77;
    OVERLAPPED load = {};
    // Loading a table completes at once and returns TRUE even though an OVERLAPPED is passed.
    EXPECT_TRUE(filter.IoControl(device, PadguardRecorder::kLoadTable, table.data(), 1024, nullptr, 0, &returned,
                                 &load));
    EXPECT_EQ(returned, 0u);
    const auto loads = harness.Padguard().IoControls(PadguardRecorder::kLoadTable);
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0].input, table);

    // The buffer and the OVERLAPPED belong to the pending read until it completes, so both must
    // outlive it; the bytes arrive only when a key event is injected.
    uint8_t event[4] = {};
    OVERLAPPED read = {};
    EXPECT_FALSE(filter.IoControl(device, PadguardRecorder::kReadKeyEvent, nullptr, 0, event, 4, &returned, &read));
    // Checked directly after the call, before another API call can replace the last error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_IO_PENDING));
    // The OVERLAPPED has no event of its own, so completion is signalled on the device handle
    // itself.
    EXPECT_EQ(WaitForSingleObject(device, 100), static_cast<DWORD>(WAIT_TIMEOUT)) << "pends until a key";
    // The read travels over the pipe and may reach the recorder a little later than the call
    // returns, so the count is polled.
    EXPECT_TRUE(DeviceHarness::WaitUntil([&] { return harness.Padguard().PendingReads() == 1; }, kGenerous));

    harness.Padguard().InjectKeyEvent({0x0104, 7, 1});
    ASSERT_EQ(WaitForSingleObject(device, kGenerous), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD transferred = 0;
    EXPECT_TRUE(filter.GetOverlappedResult(device, &read, &transferred, TRUE));
    EXPECT_EQ(transferred, 4u);
    // The code is a 16-bit value with its low byte first, followed by the two single bytes:
    // 0x0104, 7, 1 becomes 04 01 07 01.
    EXPECT_EQ(std::vector<uint8_t>(event, event + 4), (std::vector<uint8_t>{0x04, 0x01, 7, 1}));

    // A key event with no read waiting goes to the next read at once.
    harness.Padguard().InjectKeyEvent({0x29, 7, 0});
    // Each read gets a fresh OVERLAPPED, so no status from the previous one can be mistaken for
    // its result.
    OVERLAPPED next = {};
    EXPECT_TRUE(filter.IoControl(device, PadguardRecorder::kReadKeyEvent, nullptr, 0, event, 4, &returned, &next));
    EXPECT_EQ(event[0], 0x29);

    OVERLAPPED cancelled = {};
    EXPECT_FALSE(filter.IoControl(device, PadguardRecorder::kReadKeyEvent, nullptr, 0, event, 4, &returned,
                                  &cancelled));
    // A null OVERLAPPED cancels all reads pending on the handle. The cancelled read still
    // completes, as a failure with ERROR_OPERATION_ABORTED, and its result is collected before the
    // buffers go away.
    EXPECT_TRUE(filter.CancelIo(device, nullptr));
    EXPECT_FALSE(filter.GetOverlappedResult(device, &cancelled, &transferred, TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
    EXPECT_EQ(harness.Padguard().PendingReads(), 0);
    EXPECT_FALSE(filter.CancelIo(device, nullptr)) << "nothing left to cancel";

    filter.Close(device);
    // A closed handle is refused even for a request that succeeded on it earlier.
    EXPECT_FALSE(filter.IoControl(device, PadguardRecorder::kLoadTable, table.data(), 1024, nullptr, 0, &returned,
                                  &load));
}

TEST_F(HarnessLinkTest, AMissingFilterDriverRefusesTheOpen) {
    // Set before the open, because presence is what decides the open's result.
    harness.Padguard().SetPresent(false);
    RemoteFilterControl filter(link);
    EXPECT_EQ(filter.Open(L"\\\\.\\padguard", GENERIC_READ), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    const auto requests = harness.Padguard().Requests();
    // The refused attempt is recorded too, with its path and access, so tests counting successful
    // opens must also look at the handle.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, L"\\\\.\\padguard");
    EXPECT_EQ(requests[0].access, static_cast<DWORD>(GENERIC_READ));
}

TEST(HarnessLinkEndTest, ABrokenLinkEndsAPendingReadInsteadOfHangingIt) {
    const std::wstring name = uniqueName();
    // Held by pointer so that the harness can be destroyed in the middle of the test while the
    // link and the filter live on.
    auto harness = std::make_unique<DeviceHarness>(name);
    HarnessClient link;
    ASSERT_TRUE(link.Connect(HarnessPipeName(name), kGenerous));
    RemoteFilterControl filter(link);
    HANDLE device = filter.Open(L"\\\\.\\padguard", GENERIC_READ | GENERIC_WRITE);
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    uint8_t event[4] = {};
    DWORD returned = 0;
    OVERLAPPED read = {};
    EXPECT_FALSE(filter.IoControl(device, PadguardRecorder::kReadKeyEvent, nullptr, 0, event, 4, &returned, &read));
    harness.reset(); // the test process's end goes away
    DWORD transferred = 0;
    // The TRUE asks to wait without limit, so this line returns only if the broken link completes
    // the read itself.
    EXPECT_FALSE(filter.GetOverlappedResult(device, &read, &transferred, TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_OPERATION_ABORTED));
    // Later calls on the dead link fail as well, instead of waiting for an answer.
    EXPECT_EQ(filter.Open(L"\\\\.\\padguard", GENERIC_READ), INVALID_HANDLE_VALUE);
}

// --- The program copy and the devcon stand-in ---------------------------------

TEST(ProgramCopyTest, TheEndToEndCopyHoldsTheProgramFolderAndTheStandIns) {
    // The device name with its "-app" ending goes into the config in place of the shipped software
    // name, as the searches at the end of this test show.
    ProgramCopy copy(L"folder", TestEnvironment::DeviceName() + L"-app", ProgramCopy::Build::EndToEnd);
    ASSERT_TRUE(copy.Copied());
    const std::wstring folder = copy.Folder();
    EXPECT_TRUE(exists(folder + L"Kestrel.exe"));
    EXPECT_TRUE(exists(folder + L"Pelk.dll"));
    EXPECT_TRUE(exists(folder + L"skins\\theme1\\Kestrel.ico"));
    EXPECT_TRUE(exists(folder + L"language\\1033.lan"));
    EXPECT_TRUE(exists(folder + L"layouts\\QK720.xml"));
    EXPECT_TRUE(exists(folder + L"font\\SourceHanSansCN-Regular.otf"));
    EXPECT_TRUE(exists(copy.DriverFolder() + L"devcon.exe"));
    EXPECT_TRUE(exists(copy.DriverFolder() + L"padguard.inf"));
    EXPECT_TRUE(exists(copy.DriverFolder() + L"padsim.inf"));
    EXPECT_FALSE(exists(folder + L"config.xml")) << "each test writes its own";
    EXPECT_FALSE(exists(folder + L"harness_link_test.exe")) << "no test programs";
    EXPECT_FALSE(exists(folder + L"test-shots"));

    ASSERT_TRUE(copy.WriteShippedConfig());
    DWORD size = 0;
    HANDLE file = CreateFileW((folder + L"config.xml").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // At most 64 KiB are read, and the text is then cut to the bytes received. A failed read
    // leaves it empty, which the first search below reports.
    std::string text(64 * 1024, '\0');
    ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &size, nullptr);
    CloseHandle(file);
    text.resize(size);
    EXPECT_NE(text.find("device_type=\"201\""), std::string::npos) << "the catalogue is kept";
    EXPECT_EQ(text.find("<software name=\"Kestrel\""), std::string::npos);
    EXPECT_NE(text.find("-app\" version=\"1.0.1\""), std::string::npos);
}

TEST(ProgramCopyTest, TheEndToEndBuildConnectsToItsTestUnderItsDeviceName) {
    ProgramCopy copy(L"connect", TestEnvironment::DeviceName() + L"-app", ProgramCopy::Build::EndToEnd);
    ASSERT_TRUE(copy.Copied());
    ASSERT_TRUE(copy.WriteShippedConfig());
    // Created before the program starts: this build looks for its harness at start-up and ends if
    // there is none.
    DeviceHarness harness(copy.DeviceName());
    ASSERT_TRUE(copy.Start());
    // The wait is for the hello, which carries the process id compared below.
    ASSERT_TRUE(DeviceHarness::WaitUntil([&] { return !harness.Programs().empty(); }, 60000));
    EXPECT_EQ(harness.Programs()[0], copy.ProcessId());
}

TEST(ProgramCopyTest, TheEndToEndBuildWithoutItsTestEndsAtOnce) {
    ProgramCopy copy(L"alone", TestEnvironment::DeviceName() + L"-app", ProgramCopy::Build::EndToEnd);
    ASSERT_TRUE(copy.Copied());
    ASSERT_TRUE(copy.WriteShippedConfig());
    ASSERT_TRUE(copy.Start());
    // Starts at a value other than the expected one, so a code that was never filled in cannot
    // pass.
    int code = -1;
    ASSERT_TRUE(copy.WaitForExit(120000, code));
    EXPECT_EQ(code, kNoHarnessExitCode);
}

// Runs the copy's devcon.exe as the program does: application path and a
// command line that starts with a blank, in the environment the program
// leaves it.
int runDevcon(const ProgramCopy& copy, const std::wstring& commandLine, const std::wstring& pipe) {
    // A null value removes the variable, so an empty pipe name means that the child finds no
    // harness at all. The child inherits this environment because CreateProcessW is given none.
    SetEnvironmentVariableW(kHarnessPipeVariable, pipe.empty() ? nullptr : pipe.c_str());
    const std::wstring application = copy.DriverFolder() + L"devcon.exe";
    // CreateProcessW may write into its command line, so it needs a modifiable copy.
    std::wstring line = commandLine;
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION process = {};
    const BOOL started = CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                        nullptr, &startup, &process);
    // Cleared as soon as the child has its own copy of the environment, on failure too, so that
    // processes started later do not inherit it.
    SetEnvironmentVariableW(kHarnessPipeVariable, nullptr);
    if (!started) return -1;
    CloseHandle(process.hThread);
    DWORD code = static_cast<DWORD>(-1);
    // On a timeout the code stays -1, the same as for a failed start, and the child is ended so
    // that it does not outlive the test. The 99 is never returned.
    if (ProgramCopy::PumpUntil(process.hProcess, 60000)) GetExitCodeProcess(process.hProcess, &code);
    else TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

TEST(DevconStandInTest, ReportsItsCommandLineAndPlaysTheScriptedInstall) {
    ProgramCopy copy(L"devcon", TestEnvironment::DeviceName() + L"-app", ProgramCopy::Build::EndToEnd);
    ASSERT_TRUE(copy.Copied());
    DeviceHarness harness(copy.DeviceName());
    const std::wstring pipe = HarnessPipeName(copy.DeviceName());
    const std::wstring install = L" install \"" + copy.DriverFolder() + L"padguard.inf\" root\\padsim";

    harness.ScriptDevcon({0, false});
    EXPECT_EQ(runDevcon(copy, L" remove root\\padsim", pipe), 0);
    // The exit code and the device's appearance are scripted separately: this install returns 3
    // and still makes the device appear.
    harness.ScriptDevcon({3, true});
    EXPECT_EQ(runDevcon(copy, install, pipe), 3);

    const std::vector<DeviceHarness::DevconRun> runs = harness.DevconRuns();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].commandLine, L" remove root\\padsim");
    EXPECT_EQ(runs[1].commandLine, install);
    EXPECT_EQ(_wcsicmp(runs[1].application.c_str(), (copy.DriverFolder() + L"devcon.exe").c_str()), 0)
        << std::string(runs[1].application.begin(), runs[1].application.end());
    // Only the install made the virtual device appear.
    ULONG length = 0;
    GUID hid = {};
    HidD_GetHidGuid(&hid);
    ASSERT_EQ(harness.Padsim().GetInterfaceListSize(hid, length), CR_SUCCESS);
    // The list is a run of null-terminated strings closed by one more null, so a single path needs
    // its own length plus 2.
    EXPECT_EQ(length, FakePadsim::Genuine().path.size() + 2) << "one collection";
    const std::vector<std::string> log = harness.Log();
    ASSERT_EQ(log.size(), 2u);
    // Two blanks: one from the log's own format and one that begins the command line.
    EXPECT_EQ(log[0], "devcon  remove root\\padsim");
}

TEST(DevconStandInTest, WithoutItsTestItEndsAtOnce) {
    ProgramCopy copy(L"devcon-alone", TestEnvironment::DeviceName() + L"-app", ProgramCopy::Build::EndToEnd);
    ASSERT_TRUE(copy.Copied());
    EXPECT_EQ(runDevcon(copy, L" remove root\\padsim", L""), kNoHarnessExitCode);
}

} // namespace
