// The first family's reports (device types up to 200), byte for byte at the
// simulated keyboard: lighting, on-board macros and the key table, per-key
// colours, the colour stream and the factory reset.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "KeyboardCtrl.h"
#include "KeyboardReportRig.h"

namespace {

using Kind = FakeHidBackend::ReportKind;
using Report = FakeHidBackend::Report;
constexpr size_t kOutput = 65;

constexpr int kVkA = 0x41; // HID usage 0x04
constexpr int kVkB = 0x42; // HID usage 0x05

MacroEvent Event(int type, int virtualKey, int delay) {
    MacroEvent event;
    event.type = type;
    event.value = virtualKey;
    event.delay_time = delay;
    return event;
}

// count key events, A down and A up in turn, 300 ms each.
std::vector<MacroEvent> Taps(int count) {
    std::vector<MacroEvent> events;
    for (int i = 0; i < count; ++i) events.push_back(Event(i % 2 == 0 ? 2 : 3, kVkA, 300));
    return events;
}

void ExpectReports(const std::vector<Report>& sent, const std::vector<std::string>& expected) {
    ASSERT_EQ(sent.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(HexOf(sent[i].bytes), HexOf(Hex(expected[i], kOutput))) << "report " << i;
        EXPECT_EQ(sent[i].bytes.size(), kOutput) << "report " << i;
    }
}

double MsBetween(const Report& earlier, const Report& later) {
    return std::chrono::duration<double, std::milli>(later.time - earlier.time).count();
}

class FirstFamilyReportsTest : public testing::Test {
protected:
    void SetUp() override {
        rig.ConnectFirstFamily();
        window = rig.Window();
    }

    KeyboardReportRig rig;
    KeyboardDlg* window = nullptr;
};

LightModeRecord LightRow(int mode) {
    LightModeRecord row;
    row.profile = 1;
    row.mode = mode;
    row.brightness = 0x103; // only the low byte goes out
    row.speed = 0x1F;
    row.direction = 6;
    row.colorful = 1;
    row.color_value = 0x00332211;
    return row;
}

} // namespace

TEST_F(FirstFamilyReportsTest, LightingSendsParametersAndOneModeSelectAfterEachPick) {
    ASSERT_GT(rig.Store().AddLightMode(LightRow(5)), 0);
    window->lightProfile = 1;
    window->currentLightMode = 5;
    // direction 6 & 3 = 2 -> 0x20, colourful 0x40, speed 0x1F & 0x0F = 0x0F.
    const std::string parameters = "00 89 00 6F 11 22 33 03";
    const std::string modeSelect = "00 88 00 05";

    ASSERT_EQ(window->lightModeSent, 1);
    window->SendLightMode();              // first after start
    window->lightModeSent = 0;            // a pick
    window->SendLightMode();
    window->lightModeSent = 0;            // the same mode picked again
    window->SendLightMode();
    window->SendLightMode();              // a parameter change after the pick
    ExpectReports(rig.Outputs(), {parameters, modeSelect, modeSelect, parameters});
    EXPECT_EQ(window->lightModeSent, 1);

    rig.rig.keyboards->ClearReports();
    window->currentLightMode = 6; // no row
    window->lightModeSent = 0;
    window->SendLightMode();
    EXPECT_TRUE(rig.Outputs().empty());
}

TEST_F(FirstFamilyReportsTest, OnboardMacrosAreCutIntoPiecesOf59Bytes) {
    struct Case {
        const char* label;
        int events;
        int playTimes;
        std::vector<std::string> expected;
    };
    const std::string tap = "04 2C 81 04 2C 01"; // down and up with 300 ms: usage, low byte, high byte | down
    const Case cases[] = {
        // total 3 x 20 = 60: 59 bytes at 0, then 1 byte at 59.
        {"19 events", 19, 3,
         {"00 8E 3B 00 00 00 03 13 " + Repeat(tap, 9) + " 04 2C 81", "00 8E 01 3B 00 00"}},
        // total 3 x 59 = 177, a multiple of 59: a last report of 0 bytes.
        {"58 events", 58, 1,
         {"00 8E 3B 00 00 00 01 3A " + Repeat(tap, 9) + " 04 2C 81",
          "00 8E 3B 3B 00 00 04 2C 01 " + Repeat(tap, 9) + " 04 2C",
          "00 8E 3B 76 00 00 81 04 2C 01 " + Repeat(tap, 9),
          "00 8E 00 B1 00 00"}},
        {"play times 0 goes out as 1", 1, 0, {"00 8E 06 00 00 00 01 01 04 2C 81"}},
        {"play times 300 goes out as 255", 1, 300, {"00 8E 06 00 00 00 FF 01 04 2C 81"}},
        {"no events", 0, 2, {"00 8E 03 00 00 00 02"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        rig.Store().DeleteKeyAssignments(1);
        rig.rig.keyboards->ClearReports();
        rig.AddKey(0x2B, 3, rig.AddMacro(c.playTimes, Taps(c.events)));
        EXPECT_TRUE(window->WriteOnboardMacros());
        ExpectReports(rig.Outputs(), c.expected);
        EXPECT_EQ(window->macroSlotMap, (std::map<int, int>{{0x2B, 0}}));
    }
}

TEST_F(FirstFamilyReportsTest, MacroEventsKeepTheirDelayBitsAndOtherEventsCountWithoutBytes) {
    const int macro = rig.AddMacro(1, {Event(2, kVkB, 300), Event(1, 0, 0), Event(3, kVkB, 0x7FFF)});
    uint8_t image[16];
    std::memset(image, 0xCC, sizeof(image));
    EXPECT_EQ(window->EncodeMacroEvents(image, macro), 3);
    EXPECT_EQ(HexOf({image, image + 7}), "05 2C 81 05 FF 7F CC");
}

TEST_F(FirstFamilyReportsTest, AMacroOfFiveHundredEventsStopsAt255AndInsideTheImage) {
    const int macro = rig.AddMacro(1, Taps(500));
    std::vector<uint8_t> image(KeyboardDlg::kOnboardMacroImageSize + 32, 0xA5);
    std::memset(image.data(), 0, KeyboardDlg::kOnboardMacroImageSize);
    EXPECT_EQ(window->EncodeMacroEvents(image.data() + 2, macro), 255);
    for (size_t i = KeyboardDlg::kOnboardMacroImageSize; i < image.size(); ++i)
        ASSERT_EQ(image[i], 0xA5) << "canary " << i;
    // 255 events: bytes 2 to 766; nothing after them.
    EXPECT_EQ(HexOf({image.begin() + 764, image.begin() + 770}), "04 2C 81");

    // Still uploaded: total 3 x 256 = 768 -> 14 reports, the last of 768 - 13 x 59 = 1 byte.
    rig.AddKey(0x2B, 3, macro);
    EXPECT_TRUE(window->WriteOnboardMacros());
    const auto sent = rig.Outputs();
    ASSERT_EQ(sent.size(), 14u);
    EXPECT_EQ(HexOf({sent[0].bytes.begin(), sent[0].bytes.begin() + 8}), "00 8E 3B 00 00 00 01 FF");
    EXPECT_EQ(HexOf(sent[13].bytes), "00 8E 01 FF 02");
}

TEST_F(FirstFamilyReportsTest, ShortcutKeysTakeTheSlotsAfterTheMacros) {
    struct Case {
        const char* label;
        int function;
        std::string expected;
    };
    const Case cases[] = {
        // Win+L: E3 down, 0F down, 0F up, E3 up, each with 100 ms (0x64).
        {"shortcut 8", 8, "00 8E 0C 00 00 01 01 04 E3 64 80 0F 64 80 0F 64 00 E3 64 00"},
        // Alt+Space+X: six events.
        {"shortcut 13", 13, "00 8E 12 00 00 01 01 06 E2 64 80 2C 64 80 1B 64 80 1B 64 00 2C 64 00 E2 64 00"},
        {"shortcut 15", 15, "00 8E 0C 00 00 01 01 04 E2 64 80 3D 64 80 3D 64 00 E2 64 00"},
        // Unknown: no events, yet 4 counted and 12 bytes announced.
        {"unknown shortcut", 16, "00 8E 0C 00 00 01 01 04"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        rig.Store().DeleteKeyAssignments(1);
        rig.rig.keyboards->ClearReports();
        rig.AddKey(0x3A, 7, c.function); // before the macro key in row order
        rig.AddKey(0x2B, 3, rig.AddMacro(1, {}));
        EXPECT_TRUE(window->WriteOnboardMacros());
        ExpectReports(rig.Outputs(), {"00 8E 03 00 00 00 01", c.expected});
        EXPECT_EQ(window->macroSlotMap, (std::map<int, int>{{0x2B, 0}, {0x3A, 1}}));
    }
}

TEST_F(FirstFamilyReportsTest, KeyTableAnnounces60606040AndSkipsKeysWithoutAnIndexInRange) {
    window->keyIndexMap = {{0x04, 0}, {0x05, 1}, {0x06, 2}, {0x07, 109}, {0x08, 180}, {0x09, 3}, {0x0A, 179}};
    rig.AddKey(0x04, 2, 0x11E);                      // key: low byte of the value, 0x20
    rig.AddKey(0x05, 1, 1);                          // disabled: 00 20
    rig.AddKey(0x06, 3, rig.AddMacro(1, {}));        // macro slot 0: 00 40
    rig.AddKey(0x07, 7, 8);                          // shortcut slot 1, index 109: 01 40
    rig.AddKey(0x08, 2, 0x22);                       // index 180: outside the table
    rig.AddKey(0x09, 9, 5);                          // another kind: stays 00 00
    rig.AddKey(0x0A, 2, 0x33);                       // index 179: in the table, past what is announced
    rig.AddKey(0x0B, 2, 0x44);                       // no index in the map
    window->ApplyProfile();
    const auto sent = rig.Outputs();
    ASSERT_EQ(sent.size(), 6u);
    ExpectReports({sent.begin() + 2, sent.end()},
                  {"00 8D 3C 00 00 1E 20 00 20 00 40", "00 8D 3C 3C 00", "00 8D 3C 78 00",
                   "00 8D 28 B4 00 " + Repeat("00", 38) + " 01 40"});
    // 20 ms after the macros, 10 ms before each table report.
    EXPECT_GE(MsBetween(sent[1], sent[2]), 30.0);
    for (size_t i = 3; i < sent.size(); ++i) EXPECT_GE(MsBetween(sent[i - 1], sent[i]), 10.0);
}

TEST_F(FirstFamilyReportsTest, AnEmptyKeyIndexMapPutsEveryKeyIntoEntryZero) {
    rig.AddKey(0x04, 2, 0x1E);
    rig.AddKey(0x05, 2, 0x1F); // the last row wins
    window->ApplyProfile();
    const auto sent = rig.Outputs();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(HexOf(sent[0].bytes), "00 8D 3C 00 00 1F 20");
}

TEST_F(FirstFamilyReportsTest, AFailedMacroReportAbandonsTheUploadButNotTheKeyTable) {
    window->keyIndexMap = {{0x2B, 0}, {0x2C, 1}, {0x3A, 2}};
    rig.AddKey(0x2B, 3, rig.AddMacro(1, Taps(19)));
    rig.AddKey(0x2C, 3, rig.AddMacro(1, {}));
    rig.AddKey(0x3A, 7, 1);
    rig.rig.keyboards->FailNextWrites(2); // the first report and its retry
    window->ApplyProfile();
    const auto sent = rig.Outputs();
    ASSERT_EQ(sent.size(), 6u);
    EXPECT_FALSE(sent[0].succeeded());
    EXPECT_FALSE(sent[1].succeeded());
    EXPECT_TRUE(window->macroSlotMap.empty());
    EXPECT_EQ(HexOf(sent[2].bytes), "00 8D 3C"); // no slots to name
}

TEST_F(FirstFamilyReportsTest, OnboardMacroPausesAreLowerBounds) {
    rig.AddKey(0x2B, 3, rig.AddMacro(1, Taps(19)));
    rig.AddKey(0x3A, 7, 1);
    window->WriteOnboardMacros();
    const auto sent = rig.Outputs();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_GE(MsBetween(sent[0], sent[1]), 100.0);
    EXPECT_GE(MsBetween(sent[1], sent[2]), 10.0);
}

TEST_F(FirstFamilyReportsTest, KeyColoursGoOutAsEight0x8BReports) {
    window->lightKeyIndexMap = {{0x04, 0}, {0x05, 109}, {0x06, 150}, {0x07, 1}};
    std::vector<KeyLight> lights;
    for (auto [code, rgb] : std::vector<std::pair<int, int>>{{0x04, 0x332211}, {0x05, 0x665544}, {0x06, 0x999999},
                                                             {0x08, 0x777777}, {0x07, 0x0A0B0C}}) {
        KeyLight light;
        light.profile = 1;
        light.light_id = 128;
        light.key_code = code;
        light.key_rgb = rgb;
        lights.push_back(light);
    }
    KeyLight otherSlot = lights[0];
    otherSlot.light_id = 3;
    otherSlot.key_rgb = 0x123456;
    lights.push_back(otherSlot);
    ASSERT_EQ(rig.Store().AddKeyLights(lights), 6);

    window->SendKeyColorTable();
    ExpectReports(rig.Outputs(), {
        "00 8B 3C 00 00 11 22 33 FF 0C 0B 0A FF",
        "00 8B 3C 3C 00",
        "00 8B 3C 78 00",
        "00 8B 3C B4 00",
        "00 8B 3C F0 00",
        "00 8B 3C 2C 01",
        "00 8B 3C 68 01",
        // index 109 at bytes 436 to 439: 16 bytes into the last report's data.
        "00 8B 14 A4 01 " + Repeat("00", 16) + " 44 55 66 FF",
    });
    const auto sent = rig.Outputs();
    for (size_t i = 1; i < sent.size(); ++i) EXPECT_GE(MsBetween(sent[i - 1], sent[i]), 1.0);
}

TEST_F(FirstFamilyReportsTest, KeyColoursStopAtTheFirstFailedReport) {
    rig.rig.keyboards->FailNextWrites(2);
    window->SendKeyColorTable();
    EXPECT_EQ(rig.Outputs().size(), 2u); // the first report and its retry
}

TEST_F(FirstFamilyReportsTest, TheColourStreamStartsOnceAndSendsSixReportsToInterface3) {
    Pelk::KeyboardCtrl* picture = rig.AddLightPicture({0x04, 0x05, 0x06, 0x07});
    ASSERT_NE(picture, nullptr);
    window->lightKeyIndexMap = {{0x04, 0}, {0x05, 109}, {0x06, 200}};
    picture->SetKeyColor(0x04, 0x00332211);
    picture->SetKeyColor(0x05, 0x00665544);
    picture->SetKeyColor(0x06, 0x00999999); // index 200: outside the frame
    picture->SetKeyColor(0x07, 0x00777777); // no index in the map

    window->StreamKeyColors();
    window->StreamKeyColors();
    const auto sent = rig.Outputs();
    ASSERT_EQ(sent.size(), 13u);
    EXPECT_EQ(sent[0].path, rig.mainPath);
    EXPECT_EQ(HexOf(sent[0].bytes), "00 F0 F4 01");
    const std::vector<std::string> frame = {
        "00 F1 3C 00 00 11 22 33",
        "00 F1 3C 3C 00",
        "00 F1 3C 78 00",
        "00 F1 3C B4 00",
        "00 F1 3C F0 00",
        // index 109 at bytes 327 to 329: 27 bytes into the last report's data.
        "00 F1 1E 2C 01 " + Repeat("00", 27) + " 44 55 66",
    };
    for (int run = 0; run < 2; ++run) {
        const std::vector<Report> reports(sent.begin() + 1 + 6 * run, sent.begin() + 7 + 6 * run);
        ExpectReports(reports, frame);
        for (const Report& report : reports) EXPECT_EQ(report.path, rig.auxPath);
    }
}

TEST_F(FirstFamilyReportsTest, FactoryResetSendsFfFeAaFf) {
    window->FactoryReset();
    ExpectReports(rig.Outputs(), {"00 FF FE AA FF"});
    EXPECT_TRUE(rig.FeatureSets().empty());
}
