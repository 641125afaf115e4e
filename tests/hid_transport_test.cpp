/*
 * Drives HidDeviceList against a FakeHidBackend that records every transfer with its kind, path,
 * bytes, time and result. The fixture registers one keyboard with two interfaces and connects to
 * it. Each test then queues replies or failures in the fake, calls the list and compares the
 * recorded reports with what should have gone out. Besides the bytes, the tests pin down the
 * pauses between transfers, the number of attempts, and which sequences must stay unbroken when
 * several threads share the list.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "FakeHidBackend.h"
#include "HidDeviceList.h"

namespace {

using Bytes = FakeHidBackend::Bytes;
using Clock = FakeHidBackend::Clock;
using Kind = FakeHidBackend::ReportKind;

constexpr uint16_t Vid = 0x258A;
constexpr uint16_t Pid = 0x0049;

// Zero-fills the prefix up to size, so {0x07, 0xFD} with size 8 gives those two bytes and six
// zeros. A prefix longer than size would be cut off by the resize.
Bytes Padded(std::initializer_list<uint8_t> prefix, size_t size) {
    Bytes bytes(prefix);
    bytes.resize(size, 0);
    return bytes;
}

// Keeps fractions of a millisecond, so a pause of 15.9 ms does not pass as 16. The result is
// negative if to lies before from.
double MsBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// A keyboard of device type 201 in connection mode 0 with its vendor
// collection and its interface 3, connected as the connection code does it.
class HidTransportTest : public ::testing::Test {
protected:
    // The supported entry and both interfaces must be in place before Connect, because its scan is
    // what turns them into usable devices.
    void SetUp() override {
        SupportedDevice entry;
        entry.vid = Vid;
        entry.pid = Pid;
        entry.deviceType = 201;
        entry.mode = 0;
        list.AddSupportedDevice(entry);
        fake->AddInterface(FakeHidBackend::VendorInterface(Vid, Pid, vendorPath, L"Kestrel K1"));
        fake->AddInterface(FakeHidBackend::VendorInterface(Vid, Pid, auxPath, L"Kestrel K1"));
        Connect();
    }

    // Tests also call this again to rescan, either after removing an interface or while another
    // thread is writing.
    void Connect() {
        list.CloseAll();
        list.Scan();
        list.SetOpened(true);
        list.SetCurrentType(201);
        list.ForgetCurrentDevice();
    }

    // Declared before list, whose initialiser uses it. The two paths can follow because they are
    // first needed in SetUp, when all members exist.
    std::shared_ptr<FakeHidBackend> fake = FakeHidBackend::Create();
    HidDeviceList list{fake};
    const std::string vendorPath = FakeHidBackend::MakePath(Vid, Pid, 1, 2);
    const std::string auxPath = FakeHidBackend::MakePath(Vid, Pid, 3, 1);
};

TEST_F(HidTransportTest, OutputReportsGoOutAsSixtyFiveBytes) {
    uint8_t report[65] = {0, 0xF0, 0xF4, 0x01};
    // A non-zero last byte proves that the full length is sent; a report cut short and padded with
    // zeros would otherwise look the same.
    report[64] = 0x5A;
    ASSERT_TRUE(list.WriteOutputReport(report));
    // The changed second byte tells the two reports apart, so a mix-up of the two paths cannot go
    // unnoticed.
    report[1] = 0xF1;
    ASSERT_TRUE(list.WriteAuxOutputReport(report));

    std::vector<FakeHidBackend::Report> reports = fake->Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].kind, Kind::Output);
    EXPECT_EQ(reports[0].path, vendorPath);
    Bytes expected = Padded({0, 0xF0, 0xF4, 0x01}, 65);
    expected[64] = 0x5A;
    EXPECT_EQ(reports[0].bytes, expected);
    EXPECT_EQ(reports[1].path, auxPath);
    expected[1] = 0xF1;
    EXPECT_EQ(reports[1].bytes, expected);
}

TEST_F(HidTransportTest, APayloadGoesOutBehindReportIdZero) {
    uint8_t payload[64] = {0xBB, 0xAA, 0x99, 0x88, 0xAA, 3};
    // Marks the end of the payload. The leading report id shifts everything by one, so payload[63]
    // has to arrive as byte 64 of the 65.
    payload[63] = 0x77;
    ASSERT_TRUE(list.WriteReportPayload(payload));
    std::vector<FakeHidBackend::Report> reports = fake->Reports();
    ASSERT_EQ(reports.size(), 1u);
    Bytes expected = Padded({0, 0xBB, 0xAA, 0x99, 0x88, 0xAA, 3}, 65);
    expected[64] = 0x77;
    EXPECT_EQ(reports[0].bytes, expected);
    EXPECT_EQ(reports[0].path, vendorPath);
}

// One way of sending: send makes a single call on the list, and minimumPauseMs is the shortest
// time allowed between the failed attempt and its repeat.
struct RetryCase {
    const char* name;
    std::function<bool(HidDeviceList&)> send;
    double minimumPauseMs;
};

TEST_F(HidTransportTest, AFailedWriteIsRetriedOnceAfterItsPause) {
    const RetryCase cases[] = {
        {"output", [](HidDeviceList& l) { uint8_t r[65] = {0, 9}; return l.WriteOutputReport(r); }, 10},
        {"aux", [](HidDeviceList& l) { uint8_t r[65] = {0, 9}; return l.WriteAuxOutputReport(r); }, 10},
        {"payload", [](HidDeviceList& l) { uint8_t p[64] = {9}; return l.WriteReportPayload(p); }, 32},
    };
    // A write fails by an error or by writing no bytes.
    for (int failure : {-1, 0}) {
        for (const RetryCase& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << ", write result " << failure);
            fake->ClearReports();
            // One failure is used up by the first attempt, so the retry meets a working device and
            // the call as a whole succeeds.
            fake->FailNextWrites(1, failure);
            EXPECT_TRUE(c.send(list));
            std::vector<FakeHidBackend::Report> reports = fake->Reports();
            ASSERT_EQ(reports.size(), 2u);
            EXPECT_FALSE(reports[0].succeeded());
            EXPECT_TRUE(reports[1].succeeded());
            EXPECT_EQ(reports[0].bytes, reports[1].bytes);
            EXPECT_GE(MsBetween(reports[0].time, reports[1].time), c.minimumPauseMs);
            // The upper bound is generous for slow machines and still catches a retry that hangs.
            EXPECT_LT(MsBetween(reports[0].time, reports[1].time), 500);

            // Two failures: no third attempt, and the failure is reported.
            fake->ClearReports();
            // Both attempts use up a failure, so none is left over to disturb the next case.
            fake->FailNextWrites(2, failure);
            EXPECT_FALSE(c.send(list));
            EXPECT_EQ(fake->Reports().size(), 2u);
        }
    }
}

TEST_F(HidTransportTest, NothingIsSentUnlessOpenedWithATarget) {
    uint8_t report[65] = {0, 1};
    uint8_t payload[64] = {1};
    uint8_t feature[8] = {7, 1};
    uint8_t table[28] = {7, 0xFB, 1};
    int version = -1;
    // Covers the list's different ways to send or read, so both situations below are checked
    // against the same set of calls.
    auto tryAll = [&] {
        EXPECT_FALSE(list.WriteOutputReport(report));
        EXPECT_FALSE(list.WriteAuxOutputReport(report));
        EXPECT_FALSE(list.WriteReportPayload(payload));
        list.SendFeatureReport(feature);
        list.SendSlotFeatureReport(feature);
        EXPECT_FALSE(list.SendFeatureReportChecked(feature));
        EXPECT_FALSE(list.ReadFeatureBlocks(table));
        EXPECT_FALSE(list.GetFirmwareVersion(version));
    };
    list.SetOpened(false);
    tryAll();
    EXPECT_TRUE(fake->Reports().empty());

    // Opened, but neither a collection of the current type nor interface 3.
    fake->RemoveInterface(auxPath);
    Connect();
    // The fixture registered its keyboard as type 201, so type 100 matches no collection. With
    // interface 3 removed as well, the auxiliary write has no target either.
    list.SetCurrentType(100);
    list.ForgetCurrentDevice();
    tryAll();
    EXPECT_TRUE(fake->Reports().empty());
    EXPECT_EQ(version, -1);
    // The table still begins with its request, so a refused read does not touch the caller's
    // buffer.
    EXPECT_EQ(table[0], 7);
}

TEST_F(HidTransportTest, FeatureReportsWaitSixteenMillisecondsAndAreNotRetried) {
    uint8_t report[8] = {7, 0x23, 0x45, 0x67, 0x89, 2, 200, 0};
    Clock::time_point before = Clock::now();
    list.SendFeatureReport(report);
    // Taken after the first call has returned, so the second measurement contains the second
    // call's own wait and none of the first one's.
    Clock::time_point between = Clock::now();
    list.SendSlotFeatureReport(report);
    fake->FailNextWrites(1);
    list.SendFeatureReport(report);  // fails silently, once

    std::vector<FakeHidBackend::Report> reports = fake->Reports();
    // Three calls give three records although the last one failed; a retry would have added a
    // fourth.
    ASSERT_EQ(reports.size(), 3u);
    for (const auto& sent : reports) {
        EXPECT_EQ(sent.kind, Kind::FeatureSet);
        EXPECT_EQ(sent.path, vendorPath);
        EXPECT_EQ(sent.bytes, Bytes(report, report + 8));
    }
    EXPECT_GE(MsBetween(before, reports[0].time), 16);
    EXPECT_GE(MsBetween(between, reports[1].time), 16);
    EXPECT_GE(MsBetween(reports[1].time, reports[2].time), 16);
    EXPECT_FALSE(reports[2].succeeded());
}

TEST_F(HidTransportTest, CheckedFeatureReportsTellWhetherTheKeyboardTookThem) {
    uint8_t report[8] = {7, 0x23, 0x45, 0x67, 0x89, 1, 255, 0};
    EXPECT_TRUE(list.SendFeatureReportChecked(report));
    fake->FailNextWrites(1);
    EXPECT_FALSE(list.SendFeatureReportChecked(report));
    std::vector<FakeHidBackend::Report> reports = fake->Reports();
    // The refused report is recorded too. Two records for two calls show that this variant reports
    // a failure instead of repeating the transfer.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].bytes, Bytes(report, report + 8));
}

// Each reply has 8 bytes, of which the leading report id is dropped, leaving 7 table bytes; four
// replies fill the 28. Reply n, counted from 0, lands at offset 7 * n, so the 36 that follows the
// id in the second reply ends up in table[7].
TEST_F(HidTransportTest, TheSlotTableIsReadInFourBlocksOfSeven) {
    fake->QueueFeatureReply({0x07, 0, 30, 31, 32, 33, 34, 35});
    fake->QueueFeatureReply({0x07, 36, 37, 38, 39, 40, 41, 42});
    fake->QueueFeatureReply({0x07, 43, 44, 0, 0, 0, 0, 0});
    fake->QueueFeatureReply({0x07, 0, 0, 0, 0, 0, 0, 0x11});
    // The buffer serves both ways: its first 8 bytes go out as the request, then the replies
    // overwrite all 28. The values from 0xAA to 0xEE make it visible which bytes were sent.
    uint8_t table[28] = {7, 0xFB, 1, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE};
    Clock::time_point before = Clock::now();
    ASSERT_TRUE(list.ReadFeatureBlocks(table));

    const uint8_t expected[28] = {0, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42,
                                  43, 44, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x11};
    EXPECT_EQ(Bytes(table, table + 28), Bytes(expected, expected + 28));

    std::vector<FakeHidBackend::Report> reports = fake->Reports();
    ASSERT_EQ(reports.size(), 5u);
    EXPECT_EQ(reports[0].kind, Kind::FeatureSet);
    EXPECT_EQ(reports[0].bytes, Bytes({7, 0xFB, 1, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE}));
    EXPECT_LT(MsBetween(before, reports[0].time), 16);  // the request itself does not wait
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(reports[i].kind, Kind::FeatureGet);
        EXPECT_EQ(reports[i].bytes.size(), 8u);
        EXPECT_EQ(Bytes(reports[i].bytes.begin(), reports[i].bytes.begin() + 3), Bytes({7, 0xFB, 1}));
        // Each read waits on its own, including the first one after the request, so a complete
        // table takes at least 4 * 16 = 64 ms.
        EXPECT_GE(MsBetween(reports[i - 1].time, reports[i].time), 16);
    }
    // The read buffer is reused: behind 07 FB 01 it holds the last reply.
    EXPECT_EQ(Bytes(reports[2].bytes.begin() + 3, reports[2].bytes.end()), Bytes({31, 32, 33, 34, 35}));
    // Before the first read there is no earlier reply, so zeros follow the three request bytes,
    // not the caller's 0xAA to 0xEE.
    EXPECT_EQ(reports[1].bytes, Padded({7, 0xFB, 1}, 8));
}

// A failed block does not end the read: the four reads still happen and good blocks are stored at
// their own offsets. Here blocks 0 and 2 fail, so table[0..6] and table[14..20] keep their old
// content while 7..13 and 21..27 are filled. The caller must therefore go by the return value, as
// the table can be partly new.
TEST_F(HidTransportTest, AFailedSlotTableReadKeepsTheRequestBytesAndFails) {
    fake->QueueFeatureReadFailure();
    fake->QueueFeatureReply({0x07, 36, 37, 38, 39, 40, 41, 42});
    fake->QueueFeatureReply({});  // a reply without bytes counts as failed too
    fake->QueueFeatureReply({0x07, 1, 2, 3, 4, 5, 6, 7});
    uint8_t table[28] = {7, 0xFB, 1, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE};
    // First byte of block 2, set so that the check below can tell an untouched block from one
    // overwritten with zeros.
    table[14] = 0x99;
    EXPECT_FALSE(list.ReadFeatureBlocks(table));
    EXPECT_EQ(Bytes(table, table + 7), Bytes({7, 0xFB, 1, 0xAA, 0xBB, 0xCC, 0xDD}));
    EXPECT_EQ(Bytes(table + 7, table + 14), Bytes({36, 37, 38, 39, 40, 41, 42}));
    EXPECT_EQ(table[14], 0x99);
    EXPECT_EQ(Bytes(table + 21, table + 28), Bytes({1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(fake->Reports(Kind::FeatureGet).size(), 4u);
}

// Four good replies are waiting, yet the result is false: without an accepted request they need
// not belong to this table.
TEST_F(HidTransportTest, ASlotTableWhoseRequestWasRefusedIsNotTrusted) {
    fake->FailNextWrites(1);
    for (int i = 0; i < 4; ++i) fake->QueueFeatureReply({0x07, 1, 1, 1, 1, 1, 1, 1});
    uint8_t table[28] = {7, 0xFB, 1};
    EXPECT_FALSE(list.ReadFeatureBlocks(table));
}

TEST_F(HidTransportTest, TheFirmwareVersionIsAskedForAndRead) {
    // The keyboard answers a version request as a real one would.
    fake->SetFeatureReplyFor({0x07, 0xFD}, {0x07, 0x01, 0x06, 0, 0, 0, 0, 0});
    int version = -1;
    Clock::time_point before = Clock::now();
    ASSERT_TRUE(list.GetFirmwareVersion(version));
    // The version is made of the two bytes behind the report id, high byte first: 0x01 and 0x06
    // give 0x0106.
    EXPECT_EQ(version, 0x0106);

    std::vector<FakeHidBackend::Report> reports = fake->Reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].kind, Kind::FeatureSet);
    EXPECT_EQ(reports[0].bytes, Padded({0x07, 0xFD}, 8));
    EXPECT_GE(MsBetween(before, reports[0].time), 16);
    EXPECT_EQ(reports[1].kind, Kind::FeatureGet);
    EXPECT_EQ(reports[1].bytes, Padded({0x07, 0xFD}, 8));
    EXPECT_GE(MsBetween(reports[0].time, reports[1].time), 16);
}

// A scripted exchange: replies are handed out one per read, reads is the number of reads expected,
// and version is the output afterwards, which stays -1 when answered is false.
struct FirmwareCase {
    const char* name;
    std::vector<std::optional<Bytes>> replies;  // nullopt: the read fails
    bool answered;
    int version;
    size_t reads;
};

// The cases together fix the reply rule. A first reply with id 7 is taken at once. Otherwise a
// second read follows, and its bytes are taken whatever their id, so 06 AB CD gives 0xABCD. If
// that second read fails, the call fails too and does not fall back on the first reply, as the
// last case shows.
TEST_F(HidTransportTest, FirmwareReplies) {
    const FirmwareCase cases[] = {
        {"right away", {Bytes{0x07, 0x02, 0x10}}, true, 0x0210, 1},
        {"second reply", {Bytes{0x00, 0x09, 0x09}, Bytes{0x07, 0x01, 0x23}}, true, 0x0123, 2},
        {"both replies of another report", {Bytes{0x05, 0x09, 0x09}, Bytes{0x06, 0xAB, 0xCD}}, true, 0xABCD, 2},
        {"first read fails", {std::nullopt, Bytes{0x07, 0x03, 0x04}}, true, 0x0304, 2},
        {"no answer at all", {std::nullopt, std::nullopt}, false, -1, 2},
        {"answer then silence", {Bytes{0x01, 0x05, 0x05}, std::nullopt}, false, -1, 2},
    };
    for (const FirmwareCase& c : cases) {
        SCOPED_TRACE(c.name);
        fake->ClearReports();
        // Each case queues as many replies as it expects reads, so nothing remains in the queue
        // for the case after it.
        for (const auto& reply : c.replies) {
            if (reply)
                fake->QueueFeatureReply(*reply);
            else
                fake->QueueFeatureReadFailure();
        }
        int version = -1;
        EXPECT_EQ(list.GetFirmwareVersion(version), c.answered);
        EXPECT_EQ(version, c.version);
        std::vector<FakeHidBackend::Report> gets = fake->Reports(Kind::FeatureGet);
        ASSERT_EQ(gets.size(), c.reads);
        for (const auto& get : gets) EXPECT_EQ(get.bytes, Padded({0x07, 0xFD}, 8));  // always asks for report 7
        if (c.reads == 2) {
            EXPECT_GE(MsBetween(gets[0].time, gets[1].time), 16);
        }
    }
}

TEST_F(HidTransportTest, ARefusedFirmwareRequestIsNotFollowedByAReadAndFails) {
    fake->FailNextWrites(1);
    fake->QueueFeatureReply({0x07, 0x01, 0x06});
    int version = 42;
    EXPECT_FALSE(list.GetFirmwareVersion(version));
    // The start value 42 survives, so a failed call does not reset the caller's version.
    EXPECT_EQ(version, 42);
    EXPECT_TRUE(fake->Reports(Kind::FeatureGet).empty());
}

TEST_F(HidTransportTest, TwoThreadsNeverWriteAtTheSameTime) {
    // Stretching each transfer to 1 ms gives two unsynchronised writers a real chance to overlap;
    // instant transfers could pass by luck.
    fake->SetTransferDuration(std::chrono::milliseconds(1));
    auto writer = [this](uint8_t marker) {
        for (int i = 0; i < 30; ++i) {
            uint8_t report[65] = {0, marker, static_cast<uint8_t>(i)};
            list.WriteOutputReport(report);
        }
    };
    std::thread first(writer, 0xA1);
    std::thread second(writer, 0xB2);
    first.join();
    second.join();
    EXPECT_EQ(fake->OverlappingTransfers(), 0);
    // Two threads with 30 reports each make 60, which also shows that no write was lost or
    // repeated.
    EXPECT_EQ(fake->Reports(Kind::Output).size(), 60u);
}

TEST_F(HidTransportTest, AnotherThreadsReportNeverFallsInsideASlotTableRead) {
    // Three table reads of four blocks each use up exactly these 12 replies.
    for (int i = 0; i < 12; ++i) fake->QueueFeatureReply({0x07, 1, 2, 3, 4, 5, 6, 7});
    std::atomic<bool> reading{true};
    std::thread level([&] {
        uint8_t report[8] = {7, 0x23, 0x45, 0x67, 0x89, 0, 10, 0};
        while (reading) list.SendFeatureReportChecked(report);
    });
    for (int i = 0; i < 3; ++i) {
        uint8_t table[28] = {7, 0xFB, 1};
        // Must not be an ASSERT: returning here would destroy the still joinable thread and
        // terminate the process.
        EXPECT_TRUE(list.ReadFeatureBlocks(table));
    }
    // Has to come before the join, since the other thread loops until this flag is cleared.
    reading = false;
    level.join();

    std::vector<FakeHidBackend::Report> reports = fake->Reports();
    int tableReads = 0;
    for (size_t i = 0; i < reports.size(); ++i) {
        // The second byte separates the two senders: 0xFB starts a table request, while the other
        // thread's reports carry 0x23 there. The four records behind each table request must be
        // its reads.
        if (reports[i].kind != Kind::FeatureSet || reports[i].bytes[1] != 0xFB) continue;
        ++tableReads;
        // Guards the indexing below: a request at position i needs records up to i + 4.
        ASSERT_LE(i + 4, reports.size() - 1);
        for (size_t j = i + 1; j <= i + 4; ++j) EXPECT_EQ(reports[j].kind, Kind::FeatureGet) << "report " << j;
    }
    EXPECT_EQ(tableReads, 3);
    EXPECT_EQ(fake->OverlappingTransfers(), 0);
}

TEST_F(HidTransportTest, ARescanNeverPullsACollectionFromUnderAWriter) {
    fake->SetTransferDuration(std::chrono::milliseconds(1));
    std::atomic<bool> writing{true};
    std::atomic<int> written{0};
    std::thread writer([&] {
        uint8_t report[65] = {0, 0xF0};
        while (writing) {
            // A write may fail while the list is between closing and reopening, so failures are
            // not counted here and not treated as errors.
            if (list.WriteOutputReport(report)) ++written;
        }
    });
    // Rescan at least 20 times, and until the writer got some reports through.
    const Clock::time_point giveUp = Clock::now() + std::chrono::seconds(5);
    // The time limit keeps a starved writer from blocking the test for good, which is why the
    // check below asks for more than 0 reports and not for 20.
    for (int i = 0; i < 20 || (written < 20 && Clock::now() < giveUp); ++i) Connect();
    writing = false;
    writer.join();
    EXPECT_GT(written.load(), 0);
    EXPECT_EQ(fake->OverlappingTransfers(), 0);
    // One handle after many rescans shows that each Connect closed the one before it.
    EXPECT_EQ(fake->OpenHandles(vendorPath), 1);
    for (const auto& report : fake->Reports()) EXPECT_TRUE(report.succeeded());
}

} // namespace
