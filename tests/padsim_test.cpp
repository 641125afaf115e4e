/*
 * Checks a writer that sends keyboard, mouse button and consumer usages to a virtual HID device as
 * 64-byte reports. A fake backend stands in for the system: it lists collections, records which
 * paths are opened and what is written, and can be told to fail or to be slow. A test plugs
 * collections into the fake, calls Reopen so that the writer searches them and keeps a handle,
 * sends usages, then compares the recorded reports byte for byte. Later tests cover the lock
 * shared by sending and reopening, the process-wide writer, and a search of the real system.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>

#include "FakePadsim.h"
#include "ImportPatch.h"
#include "Padsim.h"
#include "VirtualHidReport.h"
#include "VirtualHidSearch.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A 64-byte report as the device must receive it: lead byte 5, the report
// id, and the given bytes (offsets into the whole report) set.
Bytes Report(uint8_t reportId, std::initializer_list<std::pair<int, uint8_t>> setBytes = {}) {
    // Offsets must stay below 64, since the vector's index is not checked. With no bytes given the
    // result is the blank report of that id, which is what a full release looks like: Report(1)
    // means no key is down.
    Bytes bytes(64, 0);
    bytes[0] = 5;
    bytes[1] = reportId;
    for (const auto& [offset, value] : setBytes) bytes[offset] = value;
    return bytes;
}

// The device is declared before the writer because the writer is built on it: members are
// constructed in this order and destroyed in reverse, so the device outlives its user.
class PadsimTest : public testing::Test {
protected:
    // Plugging happens after the writer was constructed, so a test that uses the writer calls
    // Reopen before it sends.
    void SetUp() override { device.PlugGenuineWithDecoys(); }

    FakePadsim device;
    Padsim padsim{device};
};

// The payload is longer than a report and byte i holds i + 1, so a value tells its position. With
// an id, 64 - 2 = 62 bytes fit and the last is 62; with id 0 no id byte is written, the payload
// starts at offset 1, and 63 fit.
TEST(VirtualHidReportTest, LaysOutIdAndPayloadAndCutsWhatDoesNotFit) {
    Bytes payload(70);
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i + 1);

    VirtualHidReport withId(payload.data(), 70, 3);
    EXPECT_EQ(withId.Bytes()[0], 5);
    EXPECT_EQ(withId.Bytes()[1], 3);
    EXPECT_EQ(withId.Bytes()[2], 1);
    EXPECT_EQ(withId.Bytes()[63], 62); // 62 payload bytes fit behind the id

    VirtualHidReport withoutId(payload.data(), 70, 0);
    EXPECT_EQ(withoutId.Bytes()[1], 1);
    EXPECT_EQ(withoutId.Bytes()[63], 63);

    VirtualHidReport shortPayload(payload.data(), 2, 4);
    EXPECT_EQ(Bytes(shortPayload.Bytes().begin(), shortPayload.Bytes().end()), Report(4, {{2, 1}, {3, 2}}));
}

// A decoy whose path has the right beginning may be opened, since it takes a handle to look
// further, but it must be closed again. The prefix is 14 characters long, so a path needs at least
// one more to count; any other decoy must not be opened at all.
TEST_F(PadsimTest, FindsTheDeviceAmongDecoysAndLeavesOnlyItOpen) {
    ASSERT_TRUE(padsim.Reopen());
    EXPECT_TRUE(padsim.IsOpen());

    std::vector<std::wstring> opened = device.OpenedPaths();
    for (const FakeHidCollection& decoy : FakePadsim::Decoys()) {
        bool pathLooksRight = decoy.path.rfind(L"\\\\?\\HID#padsim", 0) == 0 && decoy.path.size() > 14;
        if (pathLooksRight) continue;
        EXPECT_EQ(std::count(opened.begin(), opened.end(), decoy.path), 0) << "opened " << decoy.path;
    }
    EXPECT_EQ(device.PathsOpenNow(), std::vector<std::wstring>{FakePadsim::Genuine().path});
    EXPECT_EQ(device.OutstandingPreparsedData(), 0);

    // A write shows that the handle the writer kept is the genuine one, not merely that the
    // genuine path is open.
    ASSERT_TRUE(padsim.SendUsage(Padsim::kKeyboardPage, 0x04, true));
    std::vector<FakeHidWrite> writes = device.Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].path, FakePadsim::Genuine().path);
}

TEST_F(PadsimTest, SearchesTheHidInterfaceClass) {
    ASSERT_TRUE(padsim.Reopen());
    GUID hid = {};
    HidD_GetHidGuid(&hid);
    std::vector<GUID> classes = device.RequestedClasses();
    // Stops the test here if nothing was requested, because back() on an empty vector is
    // undefined.
    ASSERT_FALSE(classes.empty());
    EXPECT_TRUE(IsEqualGUID(classes.back(), hid));

    // One flipped bit makes a different interface class, under which the search must find nothing
    // and leave the caller's handle untouched.
    GUID other = hid;
    other.Data1 ^= 1;
    HANDLE handle = INVALID_HANDLE_VALUE;
    EXPECT_FALSE(FindVirtualHidDevice(device, other, handle));
    EXPECT_EQ(handle, INVALID_HANDLE_VALUE);
}

TEST(PadsimSearchTest, DecoysAloneAreNeverAccepted) {
    FakePadsim device;
    for (const FakeHidCollection& decoy : FakePadsim::Decoys()) device.AddCollection(decoy);
    Padsim padsim(device);

    EXPECT_FALSE(padsim.Reopen());
    EXPECT_FALSE(padsim.IsOpen());
    EXPECT_TRUE(device.PathsOpenNow().empty());
    EXPECT_EQ(device.OutstandingPreparsedData(), 0);
    EXPECT_FALSE(padsim.SendUsage(Padsim::kKeyboardPage, 0x04, true));
    EXPECT_TRUE(device.Writes().empty());
}

TEST(PadsimSearchTest, MissingDeviceOrUnreadableListFindsNothing) {
    FakePadsim empty;
    Padsim onEmpty(empty);
    EXPECT_FALSE(onEmpty.Reopen());

    FakePadsim broken;
    broken.PlugGenuineWithDecoys();
    // When the size of the interface list cannot be had, the search must give up before it opens
    // any path.
    broken.FailListSize(CR_FAILURE);
    Padsim onBroken(broken);
    EXPECT_FALSE(onBroken.Reopen());
    EXPECT_TRUE(broken.OpenedPaths().empty());
}

TEST(PadsimSearchTest, TheLaterOfTwoMatchingCollectionsWinsAndTheEarlierIsClosed) {
    FakePadsim device;
    FakeHidCollection first = FakePadsim::Genuine();
    FakeHidCollection second = FakePadsim::Genuine();
    // The two collections differ only in their path, so the path left open tells which one was
    // kept.
    second.path = L"\\\\?\\HID#padsim&Col02#9&99999999&0&0001#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    device.AddCollection(first);
    device.AddCollection(second);
    Padsim padsim(device);

    ASSERT_TRUE(padsim.Reopen());
    EXPECT_EQ(device.PathsOpenNow(), std::vector<std::wstring>{second.path});
}

TEST_F(PadsimTest, ReopenClosesTheOldHandleAndFollowsTheDevice) {
    ASSERT_TRUE(padsim.Reopen());
    ASSERT_TRUE(padsim.Reopen());
    EXPECT_EQ(device.PathsOpenNow().size(), 1u);

    device.Unplug();
    // Sending does not search for the device again: after an unplug it fails, and the failed
    // Reopen that follows must also drop the dead handle.
    EXPECT_FALSE(padsim.SendUsage(Padsim::kKeyboardPage, 0x04, true)); // the old handle is dead
    EXPECT_FALSE(padsim.Reopen());
    EXPECT_FALSE(padsim.IsOpen());
    EXPECT_TRUE(device.PathsOpenNow().empty());
}

TEST_F(PadsimTest, AFailingWriteIsReported) {
    ASSERT_TRUE(padsim.Reopen());
    device.FailWrites(true);
    EXPECT_FALSE(padsim.SendUsage(Padsim::kConsumerPage, 0xE9, true));
    EXPECT_FALSE(padsim.SendReport(nullptr, 0, 1));
}

// Takes the place of WaitForSingleObject through the import table, so its signature and calling
// convention must match the real one. WAIT_FAILED tells the caller that it does not own the lock.
DWORD WINAPI FailedWait(HANDLE, DWORD) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
}

TEST_F(PadsimTest, NothingIsSentWithoutTheLock) {
    ASSERT_TRUE(padsim.Reopen());
    device.ClearWrites();
    bool sentUsage, sentReport, reopened;
    {
        // The writer is linked into this program: its waits go through the
        // program's own import of WaitForSingleObject. So do the test
        // framework's, which is why nothing is checked before the patch goes.
        ImportPatch wait(nullptr, "kernel32.dll", "WaitForSingleObject", reinterpret_cast<void*>(&FailedWait));
        ASSERT_TRUE(wait.IsActive());
        sentUsage = padsim.SendUsage(Padsim::kKeyboardPage, 0x04, true);
        const uint8_t payload[2] = {1, 2};
        sentReport = padsim.SendReport(payload, 2, 3);
        padsim.ResetAllReports();
        reopened = padsim.Reopen();
    }
    EXPECT_FALSE(sentUsage);
    EXPECT_FALSE(sentReport);
    EXPECT_FALSE(reopened);
    EXPECT_TRUE(device.Writes().empty());
    // The lock works again: so does the writer, on the device it had.
    EXPECT_TRUE(padsim.IsOpen());
    EXPECT_TRUE(padsim.SendUsage(Padsim::kKeyboardPage, 0x04, false));
}

struct UsageStep {
    int page;
    int usage;
    bool press;
};

// The steps run in order on one writer, and expected is the complete list of reports they cause,
// so an extra or missing report fails the case too.
struct ReportCase {
    const char* name;
    std::vector<UsageStep> steps;
    std::vector<Bytes> expected;
};

// A key usage is cut to its low byte and sets bit usage % 8 of byte 3 + usage / 8. So 0x04 gives
// 0x10 in byte 3, 0xE0 gives 0x01 in byte 31, and 0x105 counts as 0x05, giving 0x20 in byte 3.
// Mouse usage n sets bit n of byte 2: 0 and 4 together give 0x11. A consumer usage is sent as a
// 16-bit value, and its release as zero.
TEST_F(PadsimTest, UsagesBecomeByteExactReports) {
    const std::vector<ReportCase> cases = {
        {"modifier, then a key: the map keeps both",
         {{7, 0xE0, true}, {7, 0x04, true}},
         {Report(1, {{31, 0x01}}), Report(1, {{31, 0x01}, {3, 0x10}})}},
        {"a key pressed and released",
         {{7, 0x04, true}, {7, 0x04, false}},
         {Report(1, {{3, 0x10}}), Report(1)}},
        {"releasing a key that is not pressed sends the map unchanged",
         {{7, 0x04, true}, {7, 0x05, false}},
         {Report(1, {{3, 0x10}}), Report(1, {{3, 0x10}})}},
        {"the highest usage and one beyond a byte",
         {{7, 0xFF, true}, {7, 0x105, true}},
         {Report(1, {{34, 0x80}}), Report(1, {{34, 0x80}, {3, 0x20}})}},
        {"mouse buttons; bit 9 sends the buttons unchanged",
         {{5, 0, true}, {5, 4, true}, {5, 9, true}, {5, 0, false}, {5, 4, false}},
         {Report(2, {{2, 0x01}}), Report(2, {{2, 0x11}}), Report(2, {{2, 0x11}}), Report(2, {{2, 0x10}}),
          Report(2)}},
        {"a consumer key and its release",
         {{0x0C, 0xE9, true}, {0x0C, 0xE9, false}},
         {Report(3, {{2, 0xE9}}), Report(3)}},
        {"a consumer usage above a byte goes low byte first",
         {{0x0C, 0x0183, true}, {0x0C, 0x0183, false}},
         {Report(3, {{2, 0x83}, {3, 0x01}}), Report(3)}},
        {"another usage page sends nothing", {{0x01, 0x06, true}}, {}},
    };
    for (const ReportCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // A new device and writer for each case, because the writer remembers held keys and
        // buttons and they would show up in the next case's reports.
        FakePadsim fresh;
        fresh.AddCollection(FakePadsim::Genuine());
        Padsim writer(fresh);
        ASSERT_TRUE(writer.Reopen());
        for (const UsageStep& step : testCase.steps) {
            // Steps that change nothing, such as releasing a key that is up, still count as sent;
            // only a page other than these three returns false.
            bool played = step.page == 7 || step.page == 5 || step.page == 0x0C;
            EXPECT_EQ(writer.SendUsage(step.page, step.usage, step.press), played);
        }
        EXPECT_EQ(fresh.WrittenReports(), testCase.expected);
    }
}

TEST_F(PadsimTest, ResetReleasesAllFourChannelsInOrder) {
    ASSERT_TRUE(padsim.Reopen());
    padsim.SendUsage(Padsim::kKeyboardPage, 0x04, true);
    padsim.SendUsage(Padsim::kMouseButtonPage, 1, true);
    padsim.SendUsage(Padsim::kConsumerPage, 0xCD, true);
    device.ClearWrites();

    padsim.ResetAllReports();
    EXPECT_EQ(device.WrittenReports(), (std::vector<Bytes>{Report(1), Report(2), Report(3), Report(4)}));

    device.ClearWrites();
    // The key held before the reset must be gone from the map as well: 0x20 alone is key 0x05,
    // while a leftover 0x04 would make it 0x30.
    padsim.SendUsage(Padsim::kKeyboardPage, 0x05, true);
    EXPECT_EQ(device.WrittenReports(), std::vector<Bytes>{Report(1, {{3, 0x20}})});
}

// Remapped keys reopen the device on the filter's thread while a macro plays
// on the worker: a handle must never be closed or replaced under a write.
TEST_F(PadsimTest, ReopeningWhileAnotherThreadPlaysNeverHitsAClosedHandle) {
    ASSERT_TRUE(padsim.Reopen());
    // Stretches each write, so that a reopen has a real chance to fall into the middle of one.
    device.SetWriteDuration(1);
    std::atomic<bool> stop{false};
    std::thread reopener([&] {
        while (!stop) padsim.Reopen();
    });
    for (int i = 0; i < 150; ++i) {
        // Even rounds press and odd rounds release. Each send must succeed, so it may never find
        // the writer between its old handle and its new one.
        EXPECT_TRUE(padsim.SendUsage(Padsim::kKeyboardPage, 0x04, i % 2 == 0));
    }
    // Must come before the join, as the other thread loops until it sees this.
    stop = true;
    reopener.join();

    EXPECT_EQ(device.ClosesDuringWrite(), 0);
    EXPECT_EQ(device.WritesOnDeadHandles(), 0);
    EXPECT_EQ(device.PathsOpenNow().size(), 1u);
    EXPECT_EQ(device.WrittenReports().size(), 150u);
}

// Either thread may go first, so the first report holds 0x10 or 0x20. Only the last is certain:
// 0x10 | 0x20 = 0x30, provided neither update of the map is lost.
TEST_F(PadsimTest, TwoPlayersPressingAtOnceShareTheKeyMap) {
    ASSERT_TRUE(padsim.Reopen());
    std::thread other([&] { padsim.SendUsage(Padsim::kKeyboardPage, 0x04, true); });
    padsim.SendUsage(Padsim::kKeyboardPage, 0x05, true);
    other.join();
    std::vector<Bytes> reports = device.WrittenReports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports.back(), Report(1, {{3, 0x30}}));
}

TEST(PadsimInstanceTest, TheProcessWideWriterPlaysThroughItsBackend) {
    static FakePadsim device; // outlives the process-wide writer's use of it
    device.AddCollection(FakePadsim::Genuine());
    Padsim* writer = Padsim::Instance();
    EXPECT_EQ(writer, Padsim::Instance());
    // The backend has to be set before Reopen, so that the search runs on the fake device.
    writer->UseBackend(device);
    ASSERT_TRUE(writer->Reopen());

    // The free functions take no writer, yet their reports must arrive at this device: button 3 as
    // 1 << 3 = 0x08, then the four blank reports of the reset.
    EXPECT_TRUE(SendUsage(Padsim::kMouseButtonPage, 3, true));
    ResetVirtualHid();
    EXPECT_EQ(device.WrittenReports(),
              (std::vector<Bytes>{Report(2, {{2, 0x08}}), Report(1), Report(2), Report(3), Report(4)}));
}

// No machine here has the driver: the real search must come back empty-handed
// and leave the handle as it was.
TEST(PadsimSystemTest, TheRealSearchFindsNoDeviceHere) {
    HANDLE handle = INVALID_HANDLE_VALUE;
    EXPECT_FALSE(OpenVirtualHid(handle));
    EXPECT_EQ(handle, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(IsVirtualHidDevice(INVALID_HANDLE_VALUE));

    Padsim padsim;
    EXPECT_FALSE(padsim.Reopen());
    EXPECT_FALSE(padsim.SendUsage(Padsim::kKeyboardPage, 0x04, true));
}

} // namespace
