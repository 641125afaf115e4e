// Keyboards coming and going while the program runs: the system's
// device-interface notifications sent to the main window, the simulated
// keyboards plugged and unplugged behind them, and what the window shows.
#include <gtest/gtest.h>

#include <windows.h>
#include <dbt.h>

#include <string>

#include "EndToEndProgram.h"
#include "ScreenPicture.h"

namespace {

constexpr POINT kHomeTab = {40, 100};
constexpr RECT kStrip = {1, 60, 79, 676}; // above the version line
// The tabs of the strip: home, keys, macros and lighting from its top, the
// settings tab at its foot (604 to 674).
constexpr RECT kTabs[] = {{1, 60, 79, 140}, {1, 140, 79, 220}, {1, 220, 79, 300}, {1, 300, 79, 380}, {1, 604, 79, 674}};
constexpr int kHome = 0;
constexpr int kKeys = 1;
constexpr int kSettings = 4;
constexpr RECT kAboveSettings = {1, 390, 79, 600};
constexpr RECT kBelowSettings = {1, 676, 79, 708};
constexpr RECT kHomeHeading = {460, 280, 832, 318};
constexpr RECT kFirstDeviceRow = {460, 318, 832, 356};
// Text of the strip and the home page is light grey or white on the dark background.
constexpr int kText = 120;

// The accent of a selected tab and of a connected device row.
int accentPixels(const ScreenPicture& picture, const RECT& rect) {
    int count = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
        for (int x = rect.left; x < rect.right; ++x) {
            const DWORD colour = picture.At(x, y);
            const int red = (colour >> 16) & 0xFF;
            const int blue = colour & 0xFF;
            count += (blue > 160 && blue > red + 80) ? 1 : 0;
        }
    }
    return count;
}

int selectedTab(const ScreenPicture& picture) {
    int selected = -1;
    for (int tab = 0; tab < 5; ++tab) {
        if (accentPixels(picture, kTabs[tab]) > 40) selected = selected == -1 ? tab : -2;
    }
    return selected; // -1 none, -2 more than one
}

// A running program with no keyboard yet, and its home page as first shown.
class DeviceArrivalTest : public testing::Test {
protected:
    DeviceArrivalTest() : program(L"arrival") {}

    void SetUp() override {
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(program.WaitForRescans(1));
        home = program.SettledPicture();
    }

    // Sends the notification and waits for the rescan it starts.
    ScreenPicture ChangeAndRescan(WPARAM event, const std::string& path, const RECT& changing) {
        const int before = program.Rescans();
        EXPECT_EQ(program.SendDeviceChange(event, path), 0);
        EXPECT_TRUE(program.WaitForRescans(before + 1));
        return program.WaitForChange(home, changing, 200);
    }

    // Notifications that must start no rescan, then one that must: once the
    // last one's rescan is seen, any queued before it has run too.
    int RescansOf(const std::vector<std::pair<WPARAM, std::string>>& notifications) {
        const int before = program.Rescans();
        for (const auto& [event, path] : notifications) program.SendDeviceChange(event, path);
        EXPECT_EQ(program.SendDeviceChange(DBT_DEVICEARRIVAL, EndToEndProgram::KeyboardPath(EndToEndProgram::kQk720)),
                  0);
        EXPECT_TRUE(program.WaitForRescans(before + 1));
        // Whatever those queued ran before the last one; a moment more shows a
        // stray rescan still going on a quiet machine.
        ProgramCopy::PumpFor(500);
        return program.Rescans() - before - 1;
    }

    EndToEndProgram program;
    ScreenPicture home;
};

TEST_F(DeviceArrivalTest, TheHomePageShowsWhileNoKeyboardIsThere) {
    home.Save(L"DeviceArrivalTest.home");
    EXPECT_EQ(home.Bright(kStrip, kText), 0) << "no tab strip";
    EXPECT_GT(home.Bright(kHomeHeading, kText), 50) << "the device list's heading";
    EXPECT_EQ(accentPixels(home, kFirstDeviceRow), 0) << "no device row";
}

TEST_F(DeviceArrivalTest, AnArrivalShowsTheKeyPages) {
    const std::string keyboard = program.PlugKeyboard(EndToEndProgram::kQk720);
    const ScreenPicture pages = ChangeAndRescan(DBT_DEVICEARRIVAL, keyboard, kStrip);
    pages.Save(L"DeviceArrivalTest.arrived");
    EXPECT_GT(pages.Bright(kStrip, kText), 200) << "the tab strip shows";
    EXPECT_GT(pages.Bright(kTabs[kSettings], kText), 30) << "the settings tab at 604 to 674";
    EXPECT_EQ(pages.Bright(kAboveSettings, kText), 0);
    EXPECT_EQ(pages.Bright(kBelowSettings, kText), 0);
    EXPECT_EQ(selectedTab(pages), kKeys);
    EXPECT_EQ(pages.Bright(kHomeHeading, kText), 0) << "the home page is hidden";
}

TEST_F(DeviceArrivalTest, ARemovalRestoresHome) {
    const std::string keyboard = program.PlugKeyboard(EndToEndProgram::kQk720);
    const ScreenPicture pages = ChangeAndRescan(DBT_DEVICEARRIVAL, keyboard, kStrip);
    ASSERT_EQ(selectedTab(pages), kKeys);
    program.UnplugKeyboard(EndToEndProgram::kQk720);
    const int before = program.Rescans();
    EXPECT_EQ(program.SendDeviceChange(DBT_DEVICEREMOVECOMPLETE, keyboard), 0);
    ASSERT_TRUE(program.WaitForRescans(before + 1));
    const ScreenPicture removed = program.WaitForChange(pages, kStrip, 200);
    removed.Save(L"DeviceArrivalTest.removed");
    EXPECT_EQ(removed.Differences(home, RECT{0, 0, 1280, 720}), 0) << "home as it was at the start";
}

TEST_F(DeviceArrivalTest, TheHomeTabListsTheArrivedKeyboardConnected) {
    const std::string keyboard = program.PlugKeyboard(EndToEndProgram::kQk720);
    const ScreenPicture pages = ChangeAndRescan(DBT_DEVICEARRIVAL, keyboard, kStrip);
    program.Click(kHomeTab.x, kHomeTab.y);
    const ScreenPicture homeTab = program.WaitForChange(pages, kHomeHeading, 50);
    homeTab.Save(L"DeviceArrivalTest.home-tab");
    EXPECT_EQ(selectedTab(homeTab), kHome);
    EXPECT_GT(homeTab.Bright(kHomeHeading, kText), 50);
    EXPECT_GT(accentPixels(homeTab, kFirstDeviceRow), 100) << "the keyboard's row, connected";
}

TEST_F(DeviceArrivalTest, NotificationsForNoCatalogueKeyboardStartNoRescan) {
    // Mode 2's interface text, but on a Bluetooth LE HID service path.
    const std::string bluetoothLe =
        "\\\\?\\hid#{00001812-0000-1000-8000-00805f9b34fb}_dev_vid&0002deed_pid&0722_rev&0001_c8e2a4b01122&col01"
        "#8&2b3c4d5e&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    const std::string otherVendor = "\\\\?\\hid#vid_1234&pid_5678&mi_02&col01#7&aa&0&0001#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    const std::string keyboard = EndToEndProgram::KeyboardPath(EndToEndProgram::kQk720);
    struct Case {
        const char* what;
        WPARAM event;
        std::string path;
    };
    const Case cases[] = {
        {"a Bluetooth LE HID interface arriving", DBT_DEVICEARRIVAL, bluetoothLe},
        {"a Bluetooth LE HID interface going", DBT_DEVICEREMOVECOMPLETE, bluetoothLe},
        {"an interface of no catalogue keyboard", DBT_DEVICEARRIVAL, otherVendor},
        {"a keyboard going that was never there", DBT_DEVICEREMOVECOMPLETE, keyboard},
        {"another event of a catalogue keyboard", DBT_DEVICEQUERYREMOVE, keyboard},
    };
    for (const Case& c : cases) EXPECT_EQ(RescansOf({{c.event, c.path}}), 0) << c.what;

    const int before = program.Rescans();
    EXPECT_EQ(program.SendDeviceChange(DBT_DEVICEARRIVAL, keyboard, DBT_DEVTYP_VOLUME), 0);
    EXPECT_EQ(RescansOf({}), 0) << "a volume's notification";
    EXPECT_EQ(program.Rescans() - before, 1) << "only the last arrival's";
    EXPECT_EQ(program.SettledPicture().Differences(home, RECT{0, 0, 1280, 720}), 0) << "nothing changed on screen";
}

// Both connection modes of a catalogue keyboard carry the same interface
// text: one arrival still starts one rescan, not one per mode.
TEST(DeviceArrivalModesTest, TwoModesWithOneInterfaceTextRescanOnce) {
    EndToEndProgram program(L"two-modes");
    std::string config = program.Copy().ShippedConfig();
    const std::string wireless = "hid_interface=\"VID_DEED&amp;PID_0721\"";
    const size_t at = config.find(wireless);
    ASSERT_NE(at, std::string::npos);
    config.replace(at, wireless.size(), "hid_interface=\"VID_DEED&amp;PID_0720\"");
    ASSERT_TRUE(program.Copy().WriteConfig(config));
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForRescans(1));
    program.SettledPicture();

    const int before = program.Rescans();
    const std::string keyboard = program.PlugKeyboard(EndToEndProgram::kQk720);
    EXPECT_EQ(program.SendDeviceChange(DBT_DEVICEARRIVAL, keyboard), 0);
    ASSERT_TRUE(program.WaitForRescans(before + 1));
    // A second notification, whose rescan comes after any the first queued.
    EXPECT_EQ(program.SendDeviceChange(DBT_DEVICEARRIVAL, keyboard), 0);
    ASSERT_TRUE(program.WaitForRescans(before + 2));
    ProgramCopy::PumpFor(300);
    EXPECT_EQ(program.Rescans(), before + 2);
}

} // namespace
