// The second family's reports (device types 201 to 299), byte for byte at
// the simulated keyboard: remap and macro slots, the whole-profile apply,
// lighting and reset in both connection kinds, and the music level from the
// capture thread meanwhile.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "KeyboardCtrl.h"
#include "KeyboardReportRig.h"
#include "worker/OwnedRecords.h"

namespace {

using Report = FakeHidBackend::Report;
// The sizes double as the width Hex pads an expected text to, so an expectation can end at its
// last byte that is not zero.
constexpr size_t kFeature = 8;
constexpr size_t kOutput = 65;
constexpr int kVkA = 0x41; // HID usage 0x04
constexpr int kVkB = 0x42; // HID usage 0x05

// Type 2 is a key going down and 3 a key coming up, with the delay in milliseconds. Other types,
// such as the 1 in the macro slot test, leave no bytes in the image.
MacroEvent Event(int type, int virtualKey, int delay) {
    MacroEvent event;
    event.type = type;
    event.value = virtualKey;
    event.delay_time = delay;
    return event;
}

// HexOf drops trailing zero bytes, so these texts say nothing about a report's length. A test that
// cares about the length has to compare bytes.size() itself.
std::vector<std::string> Texts(const std::vector<Report>& reports) {
    std::vector<std::string> texts;
    for (const Report& report : reports) texts.push_back(HexOf(report.bytes));
    return texts;
}

// Sends each expected text through Hex and HexOf so that it ends up in the form Texts gives: "07
// FB 01" and "07 FB 01 00" padded to 8 bytes both come out alike.
std::vector<std::string> Normalised(const std::vector<std::string>& expected, size_t size) {
    std::vector<std::string> texts;
    for (const std::string& text : expected) texts.push_back(HexOf(Hex(text, size)));
    return texts;
}

// The 28 feature reports of one macro slot whose image starts with head
// (at most 168 bytes).
std::vector<std::string> MacroSlotReports(const std::string& head) {
    // 168 is 28 reports of 6 image bytes. The part after head is zeros, so an image of "01 05"
    // also expects the reports that overwrite the rest of the slot.
    const std::vector<uint8_t> image = Hex(head, 168);
    std::vector<std::string> reports;
    for (int i = 0; i < 28; ++i) {
        // Only the first report carries F1; the following ones have 00 there and are told apart by
        // their order alone. The image 01 05 2B 02 04 0A 04 AA becomes 07 F1 01 05 2B 02 04 0A,
        // then 07 00 04 AA and zeros.
        std::vector<uint8_t> report = {7, static_cast<uint8_t>(i == 0 ? 0xF1 : 0x00)};
        report.insert(report.end(), image.begin() + 6 * i, image.begin() + 6 * i + 6);
        reports.push_back(HexOf(report));
    }
    return reports;
}

// The tests use this for lower bounds only: a busy machine can stretch a pause, so an upper bound
// would fail at random.
double MsBetween(const Report& earlier, const Report& later) {
    return std::chrono::duration<double, std::milli>(later.time - earlier.time).count();
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

// Each test calls Connect first, because the connection kind differs between them; until then
// window is null.
class SecondFamilyReportsTest : public testing::Test {
protected:
    void Connect(int connectionMode) {
        rig.ConnectSecondFamily(connectionMode);
        window = rig.Window();
    }

    // The values are picked so that each can be recognised in the report: brightness 5, speed 3
    // and colour index 2 are all different. configFunc carries the attribute bits that decide
    // about the custom-slot byte.
    LightModeRecord LightRow(int mode, int configFunc) {
        LightModeRecord row;
        row.profile = 1;
        row.mode = mode;
        row.brightness = 5;
        row.speed = 3;
        row.colorindex = 2;
        row.direction = 1;
        row.config_func = configFunc;
        return row;
    }

    KeyboardReportRig rig;
    KeyboardDlg* window = nullptr;
};

} // namespace

// A filled slot goes out as 07 FA 01, slot, key, 01, value, 01. Emptying it sends the same report
// with key and value 0, so the slot number must still be right. A row of a kind that does not
// belong in a remap slot sends nothing, whereas a missing row does empty the slot.
TEST_F(SecondFamilyReportsTest, RemapSlotsCarryKeyAndValueOrEmptyTheSlot) {
    Connect(0);
    rig.AddKey(0x04, 2, 0x11E);  // a key: low byte of the value
    rig.AddKey(0x05, 1, 1);      // disabled: value 1
    rig.AddKey(0x06, 3, 7);      // a macro: nothing at all
    rig.AddKey(0x07, 7, 2);      // a shortcut: nothing at all
    rig.AddKey(0x08, 0, 4);      // no function: nothing at all
    rig.AddKey(0x09, 2, -3);     // a value of 0 or below empties the slot
    struct Case {
        int keyCode;
        int slot;
        const char* expected; // nullptr: no report
    };
    const Case cases[] = {
        {0x04, 1, "07 FA 01 01 04 01 1E 01"}, {0x05, 2, "07 FA 01 02 05 01 01 01"}, {0x06, 3, nullptr},
        {0x07, 4, nullptr},                   {0x08, 5, nullptr},                   {0x09, 6, "07 FA 01 06 00 01 00 01"},
        {0x0A, 7, "07 FA 01 07 00 01 00 01"}, // no row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyCode);
        // Without this the reports of earlier cases would still be counted, and the checks for
        // none or exactly one would fail.
        rig.rig.keyboards->ClearReports();
        window->WriteKeyAssignmentV2(c.keyCode, c.slot);
        const auto sent = rig.FeatureSets();
        if (!c.expected) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].bytes.size(), kFeature);
        EXPECT_EQ(HexOf(sent[0].bytes), HexOf(Hex(c.expected, kFeature)));
    }
}

TEST_F(SecondFamilyReportsTest, MacroSlotsGoOutAs28FeatureReports) {
    Connect(0);
    // The top bit of the second byte of each pair marks key-up, the lower seven hold the delay:
    // 500 ms up is 0x80 | 0x2A = 0xAA. The steps are not even, as 100 ms gives 10 but 500 ms gives
    // 42 and 2000 ms gives 84. 40000 ms stops at 127, which with the key-up bit is 0xFF. The event
    // of type 1 in the middle must leave no gap between the pairs.
    const int macro = rig.AddMacro(2, {Event(2, kVkA, 100), Event(3, kVkA, 500), Event(1, 0, 0), Event(2, kVkB, 2000),
                                        Event(3, kVkB, 40000)});
    struct Case {
        const char* label;
        int kind;
        int value;
        std::string image;
    };
    // Three outcomes differ in the head: a macro that is not found leaves key and repeat at 0, an
    // unknown shortcut still names its key and a repeat of 1 but has no events, and another kind
    // sends an empty slot. In each case all 28 reports go out.
    const Case cases[] = {
        // 01 slot key repeat, then usage and delay byte: 100 down 0x0A, 500 up 0xAA, 2000 down 0x54, 31000+ up 0xFF.
        {"macro", 3, macro, "01 05 2B 02 04 0A 04 AA 05 54 05 FF"},
        {"a macro that no longer exists", 3, macro + 100, "01 05"},
        // Win+L with 10 ms: 0x01 down, 0x81 up.
        {"shortcut 8", 7, 8, "01 05 2B 01 E3 01 0F 01 0F 81 E3 81"},
        {"shortcut 14", 7, 14, "01 05 2B 01 E2 01 2C 01 11 01 11 81 2C 81 E2 81"},
        {"unknown shortcut", 7, 0, "01 05 2B 01"},
        {"another kind empties the slot", 2, 9, "01 05"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        rig.rig.keyboards->ClearReports();
        window->UploadMacroV2(0x2B, 5, c.kind, c.value);
        const auto sent = rig.FeatureSets();
        EXPECT_EQ(Texts(sent), MacroSlotReports(c.image));
        for (size_t i = 1; i < sent.size(); ++i) EXPECT_GE(MsBetween(sent[i - 1], sent[i]), 16.0);
    }
}

// The encoder gets only a pointer, not a length, so it has to stop by itself. 500 events of 2
// bytes after a 4-byte head would need 1004 bytes.
TEST_F(SecondFamilyReportsTest, LongMacrosStopAtTheImageEnd) {
    Connect(0);
    std::vector<MacroEvent> events;
    for (int i = 0; i < 500; ++i) events.push_back(Event(i % 2 == 0 ? 2 : 3, kVkA, 0));
    const int macro = rig.AddMacro(1, events);
    // The 32 bytes of 0xA5 behind the image show any write past its end. The image itself is
    // zeroed, so that leftover filler cannot pass for encoded events.
    std::vector<uint8_t> image(KeyboardDlg::kMacroImageV2Size + 32, 0xA5);
    std::fill(image.begin(), image.begin() + KeyboardDlg::kMacroImageV2Size, 0);
    // Event 252 lands at bytes 508 and 509, event 253 at 510 and 511. Even events are key-down and
    // odd ones key-up, hence 04 01 and then 04 81: a delay of 0 ms is encoded as 1.
    window->EncodeMacroEventsV2(image.data(), macro);
    for (size_t i = KeyboardDlg::kMacroImageV2Size; i < image.size(); ++i) ASSERT_EQ(image[i], 0xA5) << "canary " << i;
    // 254 events fill bytes 4 to 511; the last is a key-up of 0 ms.
    EXPECT_EQ(HexOf({image.begin() + 508, image.begin() + 512}), "04 01 04 81");
}

TEST_F(SecondFamilyReportsTest, TheWholeProfileEmptiesUsedSlotsAndRefillsFromOne) {
    Connect(0);
    // Slot table blocks: table bytes 7i to 7i + 6 are reply bytes 1 to 7.
    // Macro slots 1 and 3 used (bytes 1, 3), remap slots 1 and 10 (bytes 14, 23).
    for (const char* block : {"07 00 2B 00 2C 00 00 00", "07 00 00 00 00 00 00 00", "07 04 00 00 00 00 00 00",
                              "07 00 00 05 00 00 00 00"})
        rig.rig.keyboards->QueueFeatureReply(Hex(block, kFeature));
    // The rows alternate between macro and remap kinds to show that the two slot numbers count
    // separately: 0x2B takes macro slot 1, 0x04 remap slot 1, 0x3A macro slot 2 and 0x05 remap
    // slot 2.
    rig.AddKey(0x2B, 3, rig.AddMacro(4, {}));
    rig.AddKey(0x04, 2, 0x1E);
    rig.AddKey(0x3A, 7, 8);
    rig.AddKey(0x05, 1, 1);

    window->ApplyProfileV2();
    std::vector<std::string> expected = {"07 FB 01"};
    // Used slots are emptied before anything is refilled, macro slots first. Slot 3 has to be
    // cleared because the new profile reaches only macro slot 2; otherwise its old macro would
    // stay on the keyboard. The unused slot 2 gets no emptying upload.
    Append(expected, MacroSlotReports("01 01"));
    Append(expected, MacroSlotReports("01 03"));
    expected.push_back("07 FA 01 01 00 01 00 01");
    expected.push_back("07 FA 01 0A 00 01 00 01");
    Append(expected, MacroSlotReports("01 01 2B 04"));
    expected.push_back("07 FA 01 01 04 01 1E 01");
    Append(expected, MacroSlotReports("01 02 3A 01 E3 01 0F 01 0F 81 E3 81"));
    expected.push_back("07 FA 01 02 05 01 01 01");
    EXPECT_EQ(Texts(rig.FeatureSets()), Normalised(expected, kFeature));
    EXPECT_EQ(rig.Sent(FakeHidBackend::ReportKind::FeatureGet).size(), 4u);
}

// Macro slots are numbered 1 to 13 and remap slots 1 to 10. One key more of each kind is added
// here, and the surplus key must neither be sent nor wrap round to a slot already filled.
TEST_F(SecondFamilyReportsTest, KeysPastThirteenMacroAndTenRemapSlotsAreNotSent) {
    Connect(0);
    // Four replies with an all-zero table report no slot as used, so no emptying reports disturb
    // the count below.
    for (int i = 0; i < 4; ++i) rig.rig.keyboards->QueueFeatureReply(Hex("07", kFeature));
    for (int key = 0; key < 14; ++key) rig.AddKey(0x04 + key, 7, 1);
    for (int key = 0; key < 11; ++key) rig.AddKey(0x20 + key, 2, 0x04);
    window->ApplyProfileV2();
    const auto sent = rig.FeatureSets();
    // The opening report, 13 macro uploads of 28 reports and 10 remaps: 1 + 364 + 10 = 375.
    ASSERT_EQ(sent.size(), 1u + 13 * 28 + 10);
    std::vector<int> macroSlots;
    std::vector<int> remapSlots;
    for (const Report& report : sent) {
        // Both kinds have their slot number in byte 3. Continuation reports of a macro have 00 in
        // byte 1, so each upload is counted once.
        if (report.bytes[1] == 0xF1) macroSlots.push_back(report.bytes[3]);
        if (report.bytes[1] == 0xFA) remapSlots.push_back(report.bytes[3]);
    }
    EXPECT_EQ(macroSlots, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(remapSlots, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

TEST_F(SecondFamilyReportsTest, LightingGoesOutAsAFeatureReportInUsbAndAPayloadOtherwise) {
    struct Case {
        const char* label;
        int connectionMode;
        int configFunc;
        int brightness;
        int speed;
        int colorindex;
        bool feature;
        const char* expected;
    };
    // With colour index 2 and speed 3 packed as 0x23, p is 0x22. The zeros case guards the
    // subtraction: brightness 0 must stay 0 and not turn into 0xFF.
    const Case cases[] = {
        // m = 4 - 1, b = 5 - 1, p = 0x23 - 1; s only with the custom-slot attribute; d = 1.
        {"USB, custom-slot mode", 0, 0x100, 5, 3, 2, true, "07 FF FF 03 04 22 02 01"},
        {"USB, other mode", 0, 0x200, 5, 3, 2, true, "07 FF FF 03 04 22 00 01"},
        {"USB, zeros stay zeros", 0, 0, 0, 0, 0, true, "07 FF FF 03 00 00 00 01"},
        // Payload BB AA 99 88 AA m b p 00 s d: s whatever the mode.
        {"2.4G, custom-slot mode", 1, 0x100, 5, 3, 2, false, "00 BB AA 99 88 AA 03 04 22 00 02 01"},
        {"2.4G, other mode", 1, 0, 5, 3, 2, false, "00 BB AA 99 88 AA 03 04 22 00 02 01"},
    };
    Connect(0);
    rig.AddCustomSlotCombo(4, 2);
    ASSERT_GT(rig.Store().AddLightMode(LightRow(4, 0)), 0);
    window->lightProfile = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        rig.rig.keyboards->ClearReports();
        // The values go into the stored row and not into the window, as SendLightModeV2 looks the
        // row up by lightProfile and currentLightMode.
        LightModeRecord row = LightRow(4, c.configFunc);
        row.brightness = c.brightness;
        row.speed = c.speed;
        row.colorindex = c.colorindex;
        ASSERT_TRUE(rig.Store().UpdateLightMode(1, 4, row));
        // The kind is switched on the open connection, so one Connect serves all cases and this
        // field alone decides between feature report and payload.
        window->connectionMode = c.connectionMode;
        window->currentLightMode = 4;
        window->SendLightModeV2();
        const auto features = rig.FeatureSets();
        const auto outputs = rig.Outputs();
        ASSERT_EQ(features.size(), c.feature ? 1u : 0u);
        ASSERT_EQ(outputs.size(), c.feature ? 0u : 1u);
        const Report& sent = c.feature ? features[0] : outputs[0];
        EXPECT_EQ(HexOf(sent.bytes), HexOf(Hex(c.expected, c.feature ? kFeature : kOutput)));

        rig.rig.keyboards->ClearReports();
        // A mode without a stored row must send nothing by either route, which is why all reports
        // are looked at here and not just one kind.
        window->currentLightMode = 9; // no row
        window->SendLightModeV2();
        EXPECT_TRUE(rig.rig.keyboards->Reports().empty());
    }
}

TEST_F(SecondFamilyReportsTest, FactoryResetInUsbIsOneFeatureReport) {
    Connect(0);
    window->FactoryReset();
    EXPECT_EQ(Texts(rig.FeatureSets()), Normalised({"07 F0 AA"}, kFeature));
    EXPECT_TRUE(rig.Outputs().empty());
}

// The second payload is the five leading bytes with zeros after them. The pause is really waited
// for, so this test takes at least 1.6 seconds.
TEST_F(SecondFamilyReportsTest, FactoryResetOtherwiseIsTwoPayloadsAtLeast1600MsApart) {
    Connect(1);
    window->FactoryReset();
    const auto sent = rig.Outputs();
    EXPECT_EQ(Texts(sent), Normalised({"00 BB AA 99 88 AA AA AA AA AA AA", "00 BB AA 99 88"}, kOutput));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_GE(MsBetween(sent[0], sent[1]), 1600.0);
}

// The level is the magnitude of one sample divided by 256, times the gain, cut to a whole number
// and held at 255. It goes out in byte 6, after the colour index. Tab, mode attributes and device
// type must all fit, or neither the keyboard nor the picture is touched.
TEST_F(SecondFamilyReportsTest, MusicLevelsFollowTheTenthSampleFromTheEnd) {
    Connect(0);
    Pelk::KeyboardCtrl* picture = rig.AddLightPicture({0x04, 0x05});
    ASSERT_NE(picture, nullptr);
    struct Case {
        const char* label;
        int tab;
        int attributes;
        int deviceType;
        float gain;
        std::vector<short> samples;
        const char* expected; // nullptr: nothing sent
    };
    std::vector<short> loud(20, 0);
    // Of 20 samples the tenth from the end is index 10. -32768 has no positive counterpart in a
    // short, so its magnitude of 32768 needs a wider type. It gives 128, and 128 x 2.5 = 320 is
    // held at 255.
    loud[10] = -32768;
    std::vector<short> quiet(12, 0);
    // Of 12 samples the tenth from the end is index 2. 0x1234 gives level 0x12 = 18, and with gain
    // 1.5 that is 27 = 0x1B.
    quiet[2] = 0x1234;
    const Case cases[] = {
        {"128 with gain 2.5 is 255", 3, 0x200, 201, 2.5f, loud, "07 23 45 67 89 04 FF 00"},
        {"the tenth from the end", 3, 0x200, 201, 1.0f, quiet, "07 23 45 67 89 04 12 00"},
        {"gain truncates", 3, 0x200, 201, 1.5f, quiet, "07 23 45 67 89 04 1B 00"},
        {"nine samples are silence", 3, 0x200, 201, 1.0f, std::vector<short>(9, 0x4000), "07 23 45 67 89 04 00 00"},
        {"no samples are silence", 3, 0x200, 201, 1.0f, {}, "07 23 45 67 89 04 00 00"},
        {"another tab", 2, 0x200, 201, 1.0f, loud, nullptr},
        {"a screen mode", 3, 0x400, 201, 1.0f, loud, nullptr},
        {"a first-family keyboard", 3, 0x200, 101, 1.0f, loud, nullptr},
        {"no device commands", 3, 0x200, 300, 1.0f, loud, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        rig.rig.keyboards->ClearReports();
        // Back to black before each case, so that a colour found afterwards was set by this call
        // and a refused case can show that the picture stayed as it was.
        picture->ResetAllItemsColor(0);
        window->currentTab = c.tab;
        window->lightModeAttributes = c.attributes;
        window->deviceType = c.deviceType;
        window->musicGain = c.gain;
        window->musicColorIndex = 0x104; // the low byte goes out
        window->OnAudioSamples(c.samples.empty() ? nullptr : c.samples.data(), static_cast<int>(c.samples.size()), 4,
                               16, 2);
        const auto sent = rig.FeatureSets();
        if (!c.expected) {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(picture->GetKeyColor(0x04), 0u);
            continue;
        }
        EXPECT_EQ(Texts(sent), Normalised({c.expected}, kFeature));
        // The picture's colour does not follow the level: the two silent cases expect it as well.
        // In the order RGB() uses, it is full green and blue without red.
        EXPECT_EQ(picture->GetKeyColor(0x04), 0x00FFFF00u);
        EXPECT_EQ(picture->GetKeyColor(0x05), 0x00FFFF00u);
    }
}

// Two threads write to the same keyboard at once. Levels may fall between two reports of an
// upload, so the test takes them out of the record and then checks that the macro reports are
// whole and in order, that each level arrived, and that no two transfers overlapped.
TEST_F(SecondFamilyReportsTest, MusicLevelsFromTheCaptureThreadNeverBreakIntoAMacroUpload) {
    Connect(0);
    // Transfers that take no time would hardly ever meet; 1 ms each gives an overlap a chance to
    // happen and be counted.
    rig.rig.keyboards->SetTransferDuration(std::chrono::milliseconds(1));
    window->currentTab = 3;
    window->lightModeAttributes = 0x200;
    window->musicColorIndex = 1;
    const int macro = rig.AddMacro(1, {Event(2, kVkA, 100), Event(3, kVkA, 100)});

    std::atomic<bool> uploading{true};
    std::atomic<int> levelsSent{0};
    std::thread capture([&] {
        std::vector<short> samples(480, 0x2000); // level 32
        while (uploading) {
            window->OnAudioSamples(samples.data(), static_cast<int>(samples.size()), 4, 16, 2);
            ++levelsSent;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    // Uploads go on until the capture thread has had its turn often enough:
    // how many levels fit into one upload depends on the machine's load and
    // on who wins the device list's lock, not on what this test checks.
    constexpr int kLevelsWanted = 10;
    constexpr int kMostUploads = 40;
    int uploads = 0;
    // At least three uploads, then more until over ten levels were sent, with 40 as the limit so
    // that a starved capture thread makes the test fail instead of hang. One upload has 27 pauses
    // of at least 16 ms, so it lasts 432 ms or more.
    while (uploads < 3 || (levelsSent.load() <= kLevelsWanted && uploads < kMostUploads)) {
        // The slot runs from 1 to 9 and starts again, which keeps it to the single digit that the
        // expected text below is built with.
        window->UploadMacroV2(0x2B, uploads % 9 + 1, 3, macro);
        ++uploads;
    }
    // Stop and join come before the first ASSERT. A failed ASSERT leaves the function, and
    // destroying a thread that is still joinable ends the whole process. After the join the
    // records no longer grow either.
    uploading = false;
    capture.join();

    std::vector<std::string> macroReports;
    int levels = 0;
    for (const Report& report : rig.FeatureSets()) {
        ASSERT_EQ(report.bytes.size(), kFeature);
        ASSERT_TRUE(report.succeeded());
        // Level 0x2000 / 256 = 32 = 0x20 with colour index 1. The eighth byte is 0 and therefore
        // missing from the text.
        if (HexOf(report.bytes) == "07 23 45 67 89 01 20") {
            ++levels;
            continue;
        }
        macroReports.push_back(HexOf(report.bytes));
    }
    EXPECT_GT(levelsSent.load(), kLevelsWanted);
    // levelsSent counts calls, not reports, so equal numbers mean that no call was dropped or sent
    // twice while an upload was running.
    EXPECT_EQ(levels, levelsSent.load());
    std::vector<std::string> expected;
    for (int i = 0; i < uploads; ++i)
        Append(expected, MacroSlotReports("01 0" + std::to_string(i % 9 + 1) + " 2B 01 04 0A 04 8A"));
    // One missing, repeated or swapped report makes the whole sequence differ, since the slot
    // numbers follow the same formula as the uploads.
    EXPECT_EQ(macroReports, expected);
    EXPECT_EQ(rig.rig.keyboards->OverlappingTransfers(), 0);
}

TEST_F(SecondFamilyReportsTest, KeyRowsOfKeysTheLayoutLacksAreDeletedInEveryProfile) {
    Connect(0);
    // A fresh database has no profiles: both are made here.
    ProfileRecord first;
    first.name = L"first";
    ProfileRecord second;
    second.name = L"second";
    const int firstProfile = rig.Store().AddProfile(first);
    const int otherProfile = rig.Store().AddProfile(second);
    ASSERT_GT(firstProfile, 0);
    ASSERT_GT(otherProfile, firstProfile);
    // AddKey files its rows under currentProfile, so it is switched between the two groups. It
    // stays at the second profile, which makes the first one the check that pruning reaches beyond
    // the current profile.
    window->currentProfile = firstProfile;
    rig.AddKey(0x04, 2, 0x1E);
    rig.AddKey(0x06, 2, 0x1F);
    window->currentProfile = otherProfile;
    rig.AddKey(0x07, 1, 1);
    rig.AddKey(0x05, 1, 1);
    auto codes = [&](int profile) {
        OwnedRecords<KeyAssignment> keys;
        rig.Store().GetKeyAssignments(profile, 0, keys.records);
        std::vector<int> found;
        for (const KeyAssignment* key : keys.records) found.push_back(key->key_code);
        // Sorted, so that the comparison does not depend on the order in which the store returns
        // the rows.
        std::sort(found.begin(), found.end());
        return found;
    };

    struct Case {
        const char* label;
        int deviceType;
        std::map<int, int> layoutKeys;
        std::vector<int> first;
        std::vector<int> other;
    };
    // All cases work on the same rows, and only the last one deletes, so it has to stay last.
    // There the layout has 0x04 and 0x05: the first profile loses 0x06 and the second 0x07. An
    // empty layout must delete nothing, as taken literally it would lack every key and wipe all
    // assignments.
    const Case cases[] = {
        {"a first-family keyboard", 101, {{0x04, 0}}, {0x04, 0x06}, {0x05, 0x07}},
        {"a layout without keys", 201, {}, {0x04, 0x06}, {0x05, 0x07}},
        {"keys the layout lacks", 201, {{0x04, 0}, {0x05, 1}}, {0x04}, {0x05}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        window->deviceType = c.deviceType;
        window->keyIndexMap = c.layoutKeys;
        window->PruneKeyAssignments();
        EXPECT_EQ(codes(firstProfile), c.first);
        EXPECT_EQ(codes(otherProfile), c.other);
    }
}
