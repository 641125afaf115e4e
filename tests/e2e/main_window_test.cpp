// The whole program as a user starts it: the end-to-end build in a program
// folder of its own, its devices held by the test, its main window seen and
// driven from outside.
#include <gtest/gtest.h>

#include <windows.h>
#include <dbt.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "ClientPixels.h"
#include "EndToEndProgram.h"
#include "MText.h"
#include "PadguardRecorder.h"
#include "ProbeDialog.h"
#include "SQLiteDB.h"
#include "ScreenPicture.h"

namespace {

// Where the main window puts what these tests look at (client coordinates).
constexpr POINT kHomeTab = {40, 100};
constexpr RECT kCloseButton = {1230, 20, 1260, 50};
constexpr RECT kMinimiseButton = {1180, 20, 1210, 50};
constexpr RECT kWebsiteButton = {1130, 20, 1160, 50};
constexpr RECT kTitleBarGap = {1080, 20, 1110, 50};
constexpr RECT kDeviceList = {460, 318, 832, 580};
constexpr RECT kVersionLine = {10, 680, 170, 715};

// A pixel counts as drawn where it differs this much from the background image.
constexpr int kDrawn = 24;

std::string utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string result(size > 0 ? size - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), size, nullptr, nullptr);
    return result;
}

ScreenPicture background(EndToEndProgram& program) {
    return ScreenPicture::FromFile(program.Copy().Folder() + L"skins\\theme1\\main_bkg.png");
}

// The share of rect's pixels drawn over the background.
double drawnShare(const ScreenPicture& picture, const ScreenPicture& back, const RECT& rect) {
    const int area = (rect.right - rect.left) * (rect.bottom - rect.top);
    return static_cast<double>(picture.Differences(back, rect, kDrawn)) / area;
}

// Bands of rows (top to bottom) of rect in which something is drawn, with at
// least minGap undrawn rows between two bands.
int drawnBands(const ScreenPicture& picture, const ScreenPicture& back, const RECT& rect, int minGap = 4) {
    int bands = 0;
    int gap = minGap;
    for (int y = rect.top; y < rect.bottom; ++y) {
        const bool drawn = picture.Differences(back, RECT{rect.left, y, rect.right, y + 1}, kDrawn) > 0;
        if (drawn && gap >= minGap) ++bands;
        gap = drawn ? 0 : gap + 1;
    }
    return bands;
}

// The points of rect where text is drawn: differing from the backdrop by
// more than a faint anti-aliased edge. Relative to rect's corner.
std::set<std::pair<int, int>> inkOf(const ScreenPicture& picture, const ScreenPicture& backdrop, const RECT& rect) {
    std::set<std::pair<int, int>> ink;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            if (picture.Differences(backdrop, RECT{x, y, x + 1, y + 1}, 60) > 0) ink.insert({x - rect.left, y - rect.top});
    return ink;
}

// The same label drawn by the library in a window of this test, over the
// backdrop colour: the ink of the text as the status line shows it, relative
// to the label's corner.
std::set<std::pair<int, int>> referenceInk(const wchar_t* text, Gdiplus::ARGB colour, const RECT& rect,
                                           DWORD backdrop) {
    ProbeDialog dialog;
    const COLORREF back = RGB((backdrop >> 16) & 0xFF, (backdrop >> 8) & 0xFF, backdrop & 0xFF);
    dialog.Manager().SetBackColor(back, back);
    InvalidateRect(dialog.Handle(), nullptr, TRUE);
    const CRect place(10, 10, 10 + rect.right - rect.left, 10 + rect.bottom - rect.top);
    auto* label = dialog.MakeAs<Pelk::MText>(L"MText", 1, place, text);
    label->SetTextColor(Gdiplus::Color(colour));
    label->UpdateControl(1, 0);
    const ClientPixels shown = dialog.Capture();
    shown.SaveForTest(L"reference");
    std::set<std::pair<int, int>> ink;
    for (int y = place.top; y < place.bottom; ++y)
        for (int x = place.left; x < place.right; ++x)
            if (!ClientPixels::Near(shown.At(x, y), backdrop, 60)) ink.insert({x - place.left, y - place.top});
    return ink;
}

// The mean colour of a rectangle.
DWORD meanColour(const ScreenPicture& picture, const RECT& rect) {
    unsigned long long sums[3] = {};
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            for (int channel = 0; channel < 3; ++channel) sums[channel] += (picture.At(x, y) >> (8 * channel)) & 0xFF;
    const unsigned long long count = static_cast<unsigned long long>(rect.right - rect.left) * (rect.bottom - rect.top);
    return static_cast<DWORD>(sums[0] / count | (sums[1] / count) << 8 | (sums[2] / count) << 16);
}

// How well two sets of ink points agree, shifted by up to two pixels each
// way (the library lays text out to the pixel alike, but not the anti-aliased
// edges): the best share of common points among all.
double inkAgreement(const std::set<std::pair<int, int>>& a, const std::set<std::pair<int, int>>& b) {
    double best = 0;
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dy = -2; dy <= 2; ++dy) {
            int common = 0;
            for (const auto& [x, y] : a) common += b.count({x + dx, y + dy}) ? 1 : 0;
            const size_t all = a.size() + b.size() - common;
            if (all > 0) best = std::max(best, static_cast<double>(common) / all);
        }
    }
    return best;
}

std::vector<std::string> tablesOf(const std::wstring& database) {
    std::vector<std::string> tables;
    SQLiteDB db;
    if (!db.Open(utf8(database).c_str(), SQLiteDB::OpenExisting)) return tables;
    db.Exec("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 't\\_%' ESCAPE '\\' ORDER BY name",
            [](void* context, int, char** values, char**) {
                static_cast<std::vector<std::string>*>(context)->push_back(values[0] ? values[0] : "");
                return 0;
            },
            &tables);
    db.Close();
    return tables;
}

bool centredOnItsWorkArea(HWND window) {
    RECT frame{};
    GetWindowRect(window, &frame);
    MONITORINFO monitor = {sizeof(monitor)};
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& work = monitor.rcWork;
    return std::abs((frame.left - work.left) - (work.right - frame.right)) <= 1 &&
           std::abs((frame.top - work.top) - (work.bottom - frame.bottom)) <= 1;
}

TEST(MainWindowTest, TheMainWindowShowsAsBuilt) {
    EndToEndProgram program(L"window");
    ASSERT_TRUE(program.Start());
    const HWND window = program.Window();

    wchar_t text[256] = {};
    GetClassNameW(window, text, 256);
    EXPECT_STREQ(text, L"JorvClient");
    GetWindowTextW(window, text, 256);
    EXPECT_EQ(std::wstring(text), program.Copy().DeviceName());
    // Made with 0x96000000 (popup, visible, clipping siblings and
    // children); the dialog base adds its class bit 0x0008 as it is created.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), 0x96000008u);
    EXPECT_EQ(GetPropW(window, program.Copy().DeviceName().c_str()), reinterpret_cast<HANDLE>(1));
    RECT frame{};
    GetWindowRect(window, &frame);
    EXPECT_EQ(frame.right - frame.left, 1280);
    EXPECT_EQ(frame.bottom - frame.top, 720);
    EXPECT_TRUE(centredOnItsWorkArea(window));

    // No keyboard yet: the home page alone, with its status lines.
    ASSERT_TRUE(program.WaitForRescans(1));
    const ScreenPicture home = program.SettledPicture();
    EXPECT_FALSE(home.Save(L"MainWindowTest.TheMainWindowShowsAsBuilt").empty());
    const ScreenPicture back = background(program);
    ASSERT_FALSE(back.Empty());

    // The frame: a line along each edge.
    EXPECT_GT(drawnShare(home, back, RECT{0, 60, 1, 700}), 0.95) << "left";
    EXPECT_GT(drawnShare(home, back, RECT{1279, 60, 1280, 700}), 0.95) << "right";
    EXPECT_GT(drawnShare(home, back, RECT{0, 0, 1280, 1}), 0.95) << "top";
    EXPECT_GT(drawnShare(home, back, RECT{100, 719, 1200, 720}), 0.95) << "bottom";
    EXPECT_EQ(drawnShare(home, back, RECT{1100, 400, 1270, 600}), 0) << "nothing on the empty page";

    // The three buttons: light marks on the title bar where it is otherwise plain.
    EXPECT_EQ(home.Bright(kTitleBarGap, 110), 0);
    for (const RECT& button : {kCloseButton, kMinimiseButton, kWebsiteButton})
        EXPECT_GT(home.Bright(button, 110), 10) << "button at x " << button.left;

    // "Ver: 1.0.1" on the status line, as the library draws that label.
    const std::set<std::pair<int, int>> shown = inkOf(home, back, kVersionLine);
    const std::set<std::pair<int, int>> expected =
        referenceInk(L"Ver: 1.0.1", 0xFF969696, kVersionLine, meanColour(back, kVersionLine));
    ASSERT_GT(expected.size(), 30u);
    EXPECT_GT(inkAgreement(shown, expected), 0.6) << shown.size() << " ink points shown, " << expected.size()
                                                  << " expected";

    // The keyboard of type 201 has its profile database with every table.
    const std::vector<std::string> tables = tablesOf(program.Copy().DataFolder() + L"db\\Vantor QK720_data_v1.db");
    EXPECT_EQ(tables, (std::vector<std::string>{"t_configdata", "t_key_light_data", "t_key_macro_data",
                                                "t_key_otherdata", "t_light_data", "t_macro_data", "t_macrorecord",
                                                "t_musiclayer_data", "t_profile_data"}));

    // Both catalogue keyboards arrive: the home tab lists one row for each.
    const int rescans = program.Rescans();
    for (uint16_t product : {EndToEndProgram::kQk720, EndToEndProgram::kQk610})
        EXPECT_EQ(program.SendDeviceChange(DBT_DEVICEARRIVAL, program.PlugKeyboard(product)), 0);
    ASSERT_TRUE(program.WaitForRescans(rescans + 2));
    program.WaitForChange(home, RECT{1, 60, 79, 380}, 200);
    program.Click(kHomeTab.x, kHomeTab.y);
    const ScreenPicture rows = program.WaitForChange(home, kDeviceList, 200);
    rows.Save(L"MainWindowTest.TheMainWindowShowsAsBuilt-keyboards");
    EXPECT_EQ(drawnBands(rows, back, kDeviceList), 2);

    program.PostClose();
    EXPECT_EQ(program.WaitForExit(), 1);
}

TEST(MainWindowTest, APostedCloseEndsWithOneAndClearsTheFilterTable) {
    EndToEndProgram program(L"close");
    ASSERT_TRUE(program.Start());
    ASSERT_TRUE(program.WaitForRescans(1));
    program.SettledPicture();
    PadguardRecorder& filter = program.Devices().Padguard();
    filter.Clear();

    program.PostClose();
    EXPECT_EQ(program.WaitForExit(), 1);
    const std::vector<PadguardRecorder::Request> clears = filter.IoControls(PadguardRecorder::kLoadTable);
    ASSERT_FALSE(clears.empty()) << "the driver's table is cleared";
    for (const PadguardRecorder::Request& clear : clears)
        EXPECT_EQ(clear.input, std::vector<uint8_t>(1024, 0)) << "all 256 entries of 4 bytes";
    // Its three handles (read, write, read and write) are closed before the process ends.
    const std::vector<PadguardRecorder::Request> requests = filter.Requests();
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(),
                            [](const PadguardRecorder::Request& request) {
                                return request.kind == PadguardRecorder::Request::Kind::Close;
                            }),
              3);
}

} // namespace
