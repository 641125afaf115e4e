// The main window in the test process: its frame and layout, the start-up
// services (tray icon, property, tooltips, queued commands), the tabs shown
// per device type, the layout state kept across a bad layout file, and the
// closing of the program's popups.
#include <gtest/gtest.h>

#include <windows.h>
#include <imm.h>
#include <shlwapi.h>

#include "CArea.h"
#include "CImageButton.h"
#include "ClientPixels.h"
#include "LanguageTexts.h"
#include "MTabCtrl.h"
#include "MTabLayout.h"
#include "MText.h"
#include "MWindow.h"
#include "MainWindowRig.h"
#include "Manager.h"
#include "Settings.h"
#include "TabItemInfo.h"
#include "UserFolders.h"
#include "window/HidePopupWindows.h"

namespace {

// The English text; never empty for the ids the window uses, so that a
// comparison with it says something.
CString Text(int id) {
    CString text;
    GetLangString(text, id, L"KB.DIALOG");
    EXPECT_FALSE(text.IsEmpty()) << "text " << id;
    return text;
}

// Turns the text into a type that gtest compares by content and prints on failure.
std::wstring Wide(const CString& text) { return text.GetString(); }

bool SameRect(const CRect& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Deletes the value and leaves the key. If the key cannot be opened, nothing is done, so it may be
// called before any setting was stored.
void ForgetExitMode() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, GetSettingsKeyPath(), 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS) {
        RegDeleteValueW(key, L"exit_mode");
        RegCloseKey(key);
    }
}

class MainWindowTest : public testing::Test {
protected:
    MainWindowRig rig;
};

// A control's id and the place it must have in the window's client area, as left, top, right and
// bottom.
struct PlacedControl {
    UINT id;
    RECT rect;
};

} // namespace

// Checks the window in two stages: first the state right after opening, then, once the worker has
// emptied the queue, the result of the first scan and the drawn pixels.
TEST_F(MainWindowTest, OpensTheFramedPopupOfTheDeviceName) {
    KeyboardDlg* window = rig.Open();
    const HWND hwnd = window->GetSafeHwnd();
    ASSERT_TRUE(IsWindow(hwnd));

    wchar_t className[64] = {};
    GetClassNameW(hwnd, className, 64);
    EXPECT_STREQ(className, L"JorvClient");
    CString title;
    window->GetWindowTextW(title);
    EXPECT_EQ(Wide(title), Wide(Pelk::Manager::GetDeviceName()));
    const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
    // 0x96000000 is WS_POPUP (0x80000000), WS_VISIBLE (0x10000000), WS_CLIPSIBLINGS (0x04000000)
    // and WS_CLIPCHILDREN (0x02000000) together. Comparing the masked value with the whole mask
    // demands all four bits.
    EXPECT_EQ(style & 0x96000000u, 0x96000000u) << std::hex << style;
    EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME), 0u);
    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client.right, 1280);
    EXPECT_EQ(client.bottom, 720);
    // GetPropW gives null when the property is absent, so the value 1 also proves that it was set
    // under the device name.
    EXPECT_EQ(GetPropW(hwnd, Pelk::Manager::GetDeviceName()), reinterpret_cast<HANDLE>(1));

    // Right and bottom are exclusive: control 31 covers the pixel column x = 0 and control 33 the
    // column x = 1279. Controls 50 to 54 share one rectangle, so showing more than one of them
    // would stack them.
    const PlacedControl placed[] = {
        {30, {0, 0, 1280, 720}},     {31, {0, 0, 1, 720}},        {33, {1279, 0, 1280, 720}},
        {32, {0, 0, 1280, 1}},       {34, {0, 719, 1280, 720}},   {36, {1, 1, 1279, 50}},
        {38, {490, 10, 790, 40}},    {41, {1230, 20, 1260, 50}},  {42, {1180, 20, 1210, 50}},
        {44, {1130, 20, 1160, 50}},  {48, {1, 50, 76, 719}},      {49, {1, 60, 79, 710}},
        {50, {80, 50, 1279, 719}},   {51, {80, 50, 1279, 719}},   {52, {80, 50, 1279, 719}},
        {53, {80, 50, 1279, 719}},   {54, {80, 50, 1279, 719}},   {55, {460, 280, 832, 318}},
        {56, {460, 318, 832, 580}},  {58, {10, 680, 170, 715}},   {57, {290, 680, 990, 715}},
        // Made, but given no place.
        {35, {0, 0, 0, 0}},          {37, {0, 0, 0, 0}},          {39, {0, 0, 0, 0}},
        {40, {0, 0, 0, 0}},          {46, {0, 0, 0, 0}},          {47, {0, 0, 0, 0}},
    };
    for (const PlacedControl& control : placed) {
        Pelk::MControl* made = window->GetControl(control.id);
        // An ASSERT, because the next line uses the pointer.
        ASSERT_NE(made, nullptr) << control.id;
        EXPECT_TRUE(SameRect(made->GetRect(), control.rect)) << "control " << control.id;
    }
    // These ids have no control at all, unlike the last six of the table, which exist with an
    // empty rectangle.
    for (UINT never : {43u, 45u, 68u}) EXPECT_EQ(window->GetControl(never), nullptr) << never;

    // Only the home page shows; the strip waits for a keyboard.
    EXPECT_TRUE(window->homePage->IsVisible());
    for (Pelk::MControl* page : {window->keyPage, window->lightingPage, window->macroPage, window->settingsPage})
        EXPECT_FALSE(page->IsVisible());
    EXPECT_FALSE(window->mainTabs->IsVisible());
    // The background is visible at this point although the tab control in front of it is hidden,
    // so the two have to be checked separately.
    EXPECT_TRUE(window->tabStripBackground->IsVisible());

    Pelk::MTabCtrl* tabs = window->mainTabs;
    ASSERT_EQ(tabs->GetItemCount(), 5);
    // Position and id are different things: the tab at position 4 has id 5. The calls below take
    // positions, as do SetSelectItem and GetItemInfo elsewhere.
    const int ids[] = {0, 1, 2, 3, 5};
    const int texts[] = {50, 51, 52, 53, 56};
    Pelk::MControl* pages[] = {window->homePage, window->keyPage, window->macroPage, window->lightingPage,
                               window->settingsPage};
    for (int position = 0; position < 5; ++position) {
        EXPECT_EQ(tabs->GetItemID(position), ids[position]);
        EXPECT_EQ(Wide(tabs->GetItemInfo(position)->text), Wide(Text(texts[position])));
        EXPECT_EQ(tabs->GetItemInfo(position)->page, pages[position]);
    }
    EXPECT_EQ(tabs->GetSelectItem(), 0);
    EXPECT_EQ(tabs->GetItemInfo(4)->tabRect.top, 604);
    EXPECT_EQ(tabs->GetItemInfo(4)->tabRect.bottom, 674);

    EXPECT_EQ(Wide(window->versionLabel->GetTitle()), L"Ver: 1.0.1");
    EXPECT_EQ(window->deviceType, 201);
    EXPECT_EQ(window->keyboards.size(), 2u);
    EXPECT_EQ(window->modes.size(), 4u);

    // The worker's first scan found no keyboard: the home page stays.
    ASSERT_TRUE(MainWindowRig::PumpUntil([&] { return window->commandQueue.IsEmpty(); }));
    EXPECT_TRUE(window->homePage->IsVisible());
    EXPECT_TRUE(window->homeHeading->IsVisible());
    EXPECT_EQ(Wide(window->homeHeading->GetTitle()), Wide(Text(61))) << "no keyboard was found";
    // The pixel checks count what differs from a backdrop colour sampled close by. The limits are
    // lower bounds, so differences in font smoothing do not fail them.
    const ClientPixels shown = ClientPixels::Read(hwnd);
    const std::wstring shot = shown.SaveForTest();
    EXPECT_FALSE(shot.empty());
    // The title, the heading and the status lines are drawn.
    const DWORD backdrop = shown.At(300, 25);
    EXPECT_GT(shown.CountOther(RECT{490, 10, 790, 40}, backdrop), 100);
    EXPECT_GT(shown.CountOther(RECT{460, 280, 832, 318}, shown.At(455, 300)), 100);
    EXPECT_GT(shown.CountOther(RECT{10, 680, 170, 715}, shown.At(5, 700)), 50);
}

TEST_F(MainWindowTest, SizingBeforeTheControlsExistChangesNothing) {
    // The window object is never opened, so its control pointers are still null when UISize runs;
    // it has to return without using them.
    KeyboardDlg window;
    window.UISize(CRect(0, 0, 1280, 720));
    EXPECT_EQ(window.GetControl(41), nullptr);
    EXPECT_EQ(window.closeButton, nullptr);
}

TEST_F(MainWindowTest, TheCloseButtonSaysWhatItWillDo) {
    struct Case {
        const wchar_t* stored; // null: no value
        int text;
    };
    // Stored text 2 alone gives text 172. No value, 0, 1 and the non-numeric x all fall to 171.
    const Case cases[] = {{nullptr, 171}, {L"0", 171}, {L"1", 171}, {L"2", 172}, {L"x", 171}};
    for (const Case& c : cases) {
        // Removes what the previous case stored; otherwise the case without a value would depend
        // on earlier runs.
        ForgetExitMode();
        GetRegInt(L"exit_mode"); // makes the key
        // Stored before the window opens, because the tooltip is read straight after opening with
        // no further update.
        if (c.stored) SetRegString(L"exit_mode", c.stored);
        KeyboardDlg* window = rig.Open();
        EXPECT_EQ(std::wstring(window->closeButton->GetTooltip()), Wide(Text(c.text)))
            << (c.stored ? c.stored : L"(none)");
        EXPECT_EQ(std::wstring(window->minimizeButton->GetTooltip()), Wide(Text(2)));
        EXPECT_EQ(std::wstring(window->websiteButton->GetTooltip()), Wide(Text(5)));
        rig.Close();
    }
    // The value lives in the user's registry and outlasts the process, so it is removed for the
    // tests that follow.
    ForgetExitMode();
}

TEST_F(MainWindowTest, QueuesTheSoftwareCheckThenTheDeviceScan) {
    // With the idle worker both commands stay in the queue, where their order can be checked.
    KeyboardDlg* window = rig.Open(std::make_unique<IdleWorkerDlg>());
    EXPECT_EQ(window->commandQueue.Commands(), (std::vector<int>{12, 1}));
    EXPECT_TRUE(window->IsRunning()) << "the worker started";
}

TEST_F(MainWindowTest, StartUpFillsTheKeyListsAndSwitchesTheInputMethodOff) {
    KeyboardDlg* window = rig.Open(std::make_unique<IdleWorkerDlg>());
    // Size, first key and last key together fix the range: 183 - 166 + 1 = 18, so the keys run on
    // without a gap.
    ASSERT_EQ(window->unrecordedKeys.size(), 18u);
    EXPECT_EQ(window->unrecordedKeys.begin()->first, 166);
    EXPECT_EQ(window->unrecordedKeys.rbegin()->first, 183);
    for (const auto& [key, value] : window->unrecordedKeys) EXPECT_EQ(value, 1);
    EXPECT_EQ(window->refusedWords.size(), 15u);
    for (const CString& word : window->refusedWords) {
        // MakeLower changes the text in place, so it works on a copy. A word equal to its lowered
        // copy has no upper-case letter.
        CString lower = word;
        lower.MakeLower();
        EXPECT_EQ(Wide(lower), Wide(word));
    }
    // A null context means that no input context is associated with the window, so no composition
    // can start in it.
    EXPECT_EQ(ImmGetContext(window->GetSafeHwnd()), nullptr);
}

TEST_F(MainWindowTest, TheTrayIconCarriesTheWindowAndTheFirst127CharactersOfTheName) {
    const CString saved = Pelk::Manager::GetDeviceName();
    // 8 + 192 = 200 characters, well past the 128 that the tip field holds with its terminator.
    const std::wstring longName = std::wstring(L"Kestrel-") + std::wstring(192, L'n');
    ASSERT_EQ(longName.size(), 200u);
    Pelk::Manager::SetDeviceName(longName.c_str());
    CreateFolderTree(GetUserDataFolder() + L"db");
    KeyboardDlg* window = rig.Open(std::make_unique<IdleWorkerDlg>());
    // Read before closing, since both tray calls are compared with it afterwards.
    const HWND hwnd = window->GetSafeHwnd();
    rig.Close();
    // The device name is shared by the whole process. It is put back before the first ASSERT
    // below, which could leave the test early.
    Pelk::Manager::SetDeviceName(saved);

    // Read after the window has closed, so the list holds the adding as well as the deletion.
    const std::vector<MainWindowRig::TrayCall> calls = MainWindowRig::TrayCalls();
    ASSERT_EQ(calls.size(), 2u);
    const NOTIFYICONDATAW& added = calls[0].data;
    EXPECT_EQ(calls[0].message, static_cast<DWORD>(NIM_ADD));
    // The size of the full NOTIFYICONDATAW in a 64-bit build.
    EXPECT_EQ(added.cbSize, 976u);
    EXPECT_EQ(added.hWnd, hwnd);
    EXPECT_EQ(added.uID, 109u);
    // The flags tell the shell which fields are filled: the callback message, the icon and the
    // tip.
    EXPECT_EQ(added.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_EQ(added.uCallbackMessage, 0x69Au);
    EXPECT_NE(added.hIcon, nullptr) << "Kestrel.ico of the skin set";
    // The field has 128 characters, so 127 of the name remain beside the terminating zero.
    EXPECT_EQ(std::wstring(added.szTip), longName.substr(0, 127));
    EXPECT_EQ(calls[1].message, static_cast<DWORD>(NIM_DELETE));
    // The shell finds an icon by its window and id, so the deletion has to name the same pair as
    // the adding.
    EXPECT_EQ(calls[1].data.uID, 109u);
    EXPECT_EQ(calls[1].data.hWnd, hwnd);
}

TEST_F(MainWindowTest, TheTabsShownFollowTheDeviceType) {
    KeyboardDlg* window = rig.Open(std::make_unique<IdleWorkerDlg>());
    Pelk::MTabCtrl* tabs = window->mainTabs;
    struct Case {
        int type;
        int menuFlags;
        bool shown;
    };
    // Type 150 shows the tabs and leaves the flags at 0x41, type 250 adds 0x06 to make 0x47, and
    // type 350 changes neither tabs nor flags.
    const Case cases[] = {{150, 0x41, true}, {250, 0x47, true}, {350, 0x41, false}};
    for (const Case& c : cases) {
        // Each case starts from the same state: flags 0x41, tabs 1 to 4 hidden, the home tab
        // selected. What differs afterwards comes from the one call below.
        window->menuFlags = 0x41;
        for (int position = 1; position <= 4; ++position) tabs->SetItemVisible(position, 0);
        tabs->SetSelectItem(0);
        // Set directly, so that the tabs are tested without the layout loading that belongs to
        // SelectDeviceType.
        window->deviceType = c.type;
        window->UpdateTabsForDeviceType();
        EXPECT_EQ(window->menuFlags, c.menuFlags) << c.type;
        for (int position = 1; position <= 4; ++position)
            EXPECT_EQ(tabs->GetItemVisible(position), c.shown ? 1 : 0) << c.type << " tab " << position;
        EXPECT_EQ(tabs->GetSelectItem(), c.shown ? 1 : 0) << c.type;
        if (c.shown) {
            EXPECT_EQ(tabs->GetItemInfo(4)->tabRect.top, 604) << c.type;
            EXPECT_EQ(tabs->GetItemInfo(4)->tabRect.bottom, 674) << c.type;
        }
    }
}

TEST_F(MainWindowTest, TheStartLayoutFillsTheLayoutStateAndABadLayoutKeepsIt) {
    KeyboardDlg* window = rig.Open(std::make_unique<IdleWorkerDlg>());
    EXPECT_EQ(window->menuFlags, 0x47);
    EXPECT_EQ(Wide(window->keyboardName), L"Vantor QK720");
    EXPECT_EQ(window->keyGrid.rows, 6);
    EXPECT_EQ(window->keyGrid.columns, 23);
    EXPECT_EQ(window->keyGrid.cells[0][0], 0x29) << "Esc";
    EXPECT_EQ(window->keyGrid.cells[0][1], 0xFF);
    // Kept to compare with after the failed load and again after the return to the first type.
    const size_t keys = window->keyIndexMap.size();
    EXPECT_GT(keys, 80u);
    EXPECT_EQ(window->lightKeyIndexMap, window->keyIndexMap);
    ASSERT_EQ(window->lightModeTemplates.size(), 12u);
    EXPECT_EQ(window->lightModeTemplates[0].mode, 1);
    EXPECT_EQ(window->lightModeTemplates[0].config_func, 49);
    EXPECT_EQ(window->lightModeTemplates[0].brightness, 4);
    EXPECT_EQ(window->lightModeTemplates[0].speed, 3);
    EXPECT_EQ(window->lightModeTemplates[0].colorful, 1);
    EXPECT_EQ(window->lightModeTemplates[0].color_value, 255);
    EXPECT_EQ(window->lightModeTemplates[0].profile, 1);

    // A keyboard whose layout file is missing: its database opens, the
    // layout state stays the previous keyboard's, only the firmware address goes.
    DeviceModeInfo stray;
    stray.name = L"Stray Board";
    stray.deviceType = 150;
    stray.deviceInfo = L"no-such-layout";
    // Added to the window's own list, so that type 150 has an entry whose name and layout can be
    // looked up.
    window->keyboards.push_back(stray);
    // Filled beforehand, so that the check below can see it being cleared.
    window->firmwareUrl = L"https://firmware.invalid/";
    window->SelectDeviceType(150);
    EXPECT_EQ(window->deviceType, 150);
    EXPECT_EQ(Wide(window->keyboardName), L"Stray Board");
    EXPECT_TRUE(window->firmwareUrl.IsEmpty());
    EXPECT_EQ(window->menuFlags, 0x47);
    EXPECT_EQ(window->keyIndexMap.size(), keys);
    EXPECT_EQ(window->keyGrid.cells[0][0], 0x29);
    EXPECT_EQ(window->lightModeTemplates.size(), 12u);
    // The database file takes its name from the keyboard, and it is created although the layout
    // could not be loaded.
    EXPECT_TRUE(PathFileExistsW(GetUserDataFolder() + L"db\\Stray Board_data_v1.db"));

    // Back to the start type: the same database and state again.
    window->SelectDeviceType(201);
    EXPECT_EQ(Wide(window->keyboardName), L"Vantor QK720");
    EXPECT_EQ(window->keyIndexMap.size(), keys);
}

namespace {

// A top-level window of the library's class that notes how it was closed.
class PopupProbe : public Pelk::MWindow {
public:
    // The title is what sets the probes apart, as they are all made the same way. WS_EX_NOACTIVATE
    // keeps a click from activating them, and WS_EX_TOOLWINDOW keeps them off the taskbar.
    explicit PopupProbe(const wchar_t* title) {
        Create(nullptr, title, WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, CRect(0, 0, 40, 40));
    }
    // Destroyed here and not left to the base class, so that messages sent during the destruction
    // still find this class's override.
    ~PopupProbe() override { DestroyWindow(); }
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The close is noted and not passed on, so the window stays and a second close would be
        // counted too.
        if (message == WM_CLOSE) {
            ++closes;
            closeResult = wParam;
            return 0;
        }
        return MWindow::OnWindowMessage(message, wParam, lParam);
    }
    int closes = 0;
    // Starts at 99, which is neither 0 nor 2, so a probe that was never closed cannot pass for one
    // closed with an expected result.
    WPARAM closeResult = 99;
};

} // namespace

TEST(HidePopupWindows, ClosesDialogsAndMenusAndHidesTipsAndDropDowns) {
    DesktopInputLock desktop;
    HidePopupWindows(); // none open: nothing happens

    PopupProbe closeTip(L"CloseWindowTipDlg"), customKey(L"CustomKeyDlg"), box(L"MessageBox"),
        wait(L"WaitDlg"), menu(L"Menu Window"), keyTip(L"KeyboardTip Window"), combo(L"ComboWnd"),
        other(L"SomethingElse");
    HidePopupWindows();
    // Lets messages posted by the call arrive, an unwanted second close included, before the
    // counts are read.
    MainWindowRig::Pump(100);
    // The result is not checked here: if the wait runs out, the counts below report which window
    // was not closed.
    MainWindowRig::PumpUntil([&] { return box.closes == 1 && menu.closes == 1; }, 5000);

    for (PopupProbe* closed : {&closeTip, &customKey, &wait, &menu}) {
        EXPECT_EQ(closed->closes, 1);
        EXPECT_EQ(closed->closeResult, 0u);
    }
    EXPECT_EQ(box.closes, 1);
    // 2 is IDCANCEL, where the other closed windows get 0.
    EXPECT_EQ(box.closeResult, 2u) << "the message box ends with Cancel";
    // These are hidden without a WM_CLOSE, so their windows live on and can be shown again.
    for (PopupProbe* hidden : {&keyTip, &combo}) {
        EXPECT_EQ(hidden->closes, 0);
        EXPECT_FALSE(IsWindowVisible(hidden->GetSafeHwnd()));
    }
    // A window whose title is not among the known ones is left alone, even though it is of the
    // same class.
    EXPECT_EQ(other.closes, 0);
    EXPECT_TRUE(IsWindowVisible(other.GetSafeHwnd()));
}
