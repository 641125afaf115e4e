// The main window's frame: building the control tree and placing it.
#include "window/KeyboardDlg.h"

#include "BatteryCtrl.h"
#include "CArea.h"
#include "CDeviceCtrl.h"
#include "CImageButton.h"
#include "LanguageTexts.h"
#include "MPicture.h"
#include "MTabCtrl.h"
#include "MTabLayout.h"
#include "MText.h"
#include "Settings.h"
#include "TabItemInfo.h"

using namespace Pelk;

namespace {

constexpr const wchar_t* kSection = L"KB.DIALOG";
// Frame lines are a faint grey at a fixed transparency.
constexpr int kFrameLineAlpha = 50;
constexpr COLORREF kFrameLineColor = 0x00C8C8C8;
constexpr COLORREF kStripBackgroundColor = 0x00C8C8C8;
// ARGB values run alpha, red, green, blue, while the COLORREF values above run blue, green, red
// from the high byte down. For these greys the order makes no difference; a real colour copied
// from one kind to the other would swap red and blue.
constexpr Gdiplus::ARGB kTitleColor = 0xFFC8C8C8;
constexpr Gdiplus::ARGB kWhite = 0xFFFFFFFF;
constexpr Gdiplus::ARGB kTabTextColor = 0xFFADADAD;
constexpr Gdiplus::ARGB kStatusColor = 0xFF969696;
constexpr UINT kCentred = 1;
// The strip's settings tab stands at its foot: its top 106 and its bottom
// 36 pixels above the strip's bottom.
constexpr int kSettingsTabTopLift = 106;
constexpr int kSettingsTabBottomLift = 36;

CString Text(int id) {
    CString text;
    return GetLangString(text, id, kSection);
}

// The cast is unchecked: the class name passed to CreateArea or CreateControl has to name the same
// class as the template argument, or the pointer is used as the wrong type.
template <class Control>
Control* As(MControl* control) {
    return static_cast<Control*>(control);
}

void SetBoldFont(MControlFont* control, int size) {
    control->SetFontWidth(size);
    control->SetFontStyle(Gdiplus::FontStyleBold);
}

} // namespace

// The order matters. The page panels come before the strip, which stores their pointers in its
// tabs, and before the home page's controls, which are created on homePage. Everything is created
// with an empty rectangle, so UISize has to come last to give each its place. Until controlsBuilt
// is set, OnMessage answers 0 to every notification, so no handler meets a half-built window.
void KeyboardDlg::InitUI(CRect client) {
    BuildFrame();
    BuildTitleButtons();
    BuildPagePanels();
    BuildTabStrip();
    BuildHomePage();
    controlsBuilt = true;
    UISize(client);
}

void KeyboardDlg::BuildFrame() {
    const CRect none;
    background = As<MPicture>(CreateArea(L"MPicture", 30, none, nullptr, 1, 1));
    background->SetImage(L"main_bkg.png", 1);
    // The two arrays run in parallel: left is 31, right 33, top 32 and bottom 34. Reordering one
    // means reordering the other.
    CArea** lines[] = {&leftFrameLine, &rightFrameLine, &topFrameLine, &bottomFrameLine};
    const UINT lineIds[] = {31, 33, 32, 34};
    for (int i = 0; i < 4; ++i) {
        *lines[i] = As<CArea>(CreateArea(L"CArea", lineIds[i], none, nullptr, 1, 1));
        (*lines[i])->SetTransparent(kFrameLineAlpha, kFrameLineAlpha, kFrameLineColor);
    }
    shadedArea = As<CArea>(CreateArea(L"CArea", 35, none, nullptr, 1, 1));
    shadedArea->SetTransparent(panelAlpha, panelAlpha, panelColor);
    titleBar = As<MPicture>(CreateArea(L"MPicture", 36, none, nullptr, 1, 1));
    titleBar->SetImage(L"pic_caption.png", 1);
    logo = As<MPicture>(CreateArea(L"MPicture", 37, none, nullptr, 1, 1));
    logo->SetImage(L"logo\\logo.png", 1);
    titleText = As<MText>(CreateArea(L"MText", 38, none, L"Vantor QK720", 1, 1));
    titleText->SetTextColor(Gdiplus::Color(kTitleColor));
    SetBoldFont(titleText, 20);
    titleText->SetAlignment(kCentred);
    pageTitle = As<MText>(CreateArea(L"MText", 39, none, nullptr, 1, 1));
    pageTitle->SetTextColor(Gdiplus::Color(kWhite));
    pageTitle->SetFontWidth(22);
    pageIcon = As<MPicture>(CreateArea(L"MPicture", 40, none, nullptr, 1, 1));
    pageIcon->SetImage(L"logo\\logo.png", 1);
    battery = As<BatteryCtrl>(CreateArea(L"BatteryCtrl", 46, none, nullptr, 1, 1));
    battery->SetImage(L"icon\\icon_battery_bkg.png", 1);
    battery->SetBatteryIcon(L"icon\\icon_batteryvalue.png", L"icon\\icon_charge.png");
    battery->SetTextColor(Gdiplus::Color(textColor));
    connectionPicture = As<MPicture>(CreateArea(L"MPicture", 47, none, nullptr, 1, 1));
    connectionPicture->SetImage(L"icon\\mode_usb.png", 1);
}

void KeyboardDlg::BuildTitleButtons() {
    const CRect none;
    // Read before the close button is made: its tooltip says what it will do.
    const int exitMode = GetRegInt(L"exit_mode");
    closeButton = As<CImageButton>(CreateControl(L"CImageButton", 41, none, nullptr, 1, 1));
    closeButton->SetImage(L"main_sysbtn_close.png", 4);
    // Only an exit_mode of 2 picks text 172; any other value gets 171.
    closeButton->SetTooltip(Text(exitMode == 2 ? 172 : 171));
    minimizeButton = As<CImageButton>(CreateControl(L"CImageButton", 42, none, nullptr, 1, 1));
    minimizeButton->SetImage(L"main_sysbtn_min.png", 4);
    minimizeButton->SetTooltip(Text(2));
    websiteButton = As<CImageButton>(CreateControl(L"CImageButton", 44, none, nullptr, 1, 1));
    websiteButton->SetImage(L"main_sysbtn_website.png", 4);
    websiteButton->SetTooltip(Text(5));
}

void KeyboardDlg::BuildPagePanels() {
    const CRect none;
    // The position in this array sets the control id, counted from 50: home 50, keys 51, lighting
    // 52, macros 53, settings 54. The strip lists macros before lighting, so a page's id can't be
    // worked out from its tab.
    MTabLayout** pages[] = {&homePage, &keyPage, &lightingPage, &macroPage, &settingsPage};
    for (UINT i = 0; i < 5; ++i) {
        *pages[i] = As<MTabLayout>(CreateControl(L"MTabLayout", 50 + i, none, nullptr, 1, 1));
        if (i > 0) (*pages[i])->SetVisible(0);
    }
}

void KeyboardDlg::BuildTabStrip() {
    const CRect none;
    tabStripBackground = As<CArea>(CreateArea(L"CArea", 48, none, nullptr, 1, 1));
    tabStripBackground->SetTransparent(panelAlpha, panelAlpha, kStripBackgroundColor);
    mainTabs = As<MTabCtrl>(CreateControl(L"MTabCtrl", 49, none, nullptr, 1, 1));
    mainTabs->SetTextColor(Gdiplus::Color(kTabTextColor));
    mainTabs->SetTabCtrlWidth(80);
    mainTabs->SetTabCtrlHeight(80);
    mainTabs->SetLeftRightPading(0, 80);
    mainTabs->SetTopBottomPading(0, 400);
    mainTabs->SetTabType(TAB_TYPE_VERTICAL);
    struct Tab {
        UINT id;
        int text;
        const wchar_t* icon;
        MTabLayout* page;
    };
    // The order of the rows is the order of the tabs. ApplyMenu addresses keys, macros and
    // lighting by the numbers 1, 2 and 3, so moving a row here means changing the numbers there.
    const Tab tabs[] = {
        {0, 50, L"icon\\tab_home.png", homePage},
        {1, 51, L"icon\\tab_customkey.png", keyPage},
        {2, 52, L"icon\\tab_macro.png", macroPage},
        {3, 53, L"icon\\tab_light.png", lightingPage},
        {kSettingsTabId, 56, L"icon\\tab_config.png", settingsPage},
    };
    for (const Tab& tab : tabs) mainTabs->InsertItem(tab.id, Text(tab.text), tab.icon, tab.page, 4, 0);
    mainTabs->SetItemWidth(80, 80, 1);
    mainTabs->SetItemHeight(80, 80, 1);
    // Home is the selected tab while the strip is hidden; ShowConnectedPages shows the strip and
    // may move the selection to the keys tab.
    mainTabs->SetSelectItem(kHomeTab);
    mainTabs->SetVisible(0);
    // Hiding the strip hides its pages; the home page shows without it.
    homePage->SetVisible(1);
}

void KeyboardDlg::BuildHomePage() {
    const CRect none;
    // The heading starts with the caption for a connected keyboard; ShowHomeOnly replaces it with
    // text 61 when there is none.
    homeHeading = As<MText>(homePage->CreateArea(L"MText", 55, none, Text(60), 1, 1));
    homeHeading->SetTextColor(Gdiplus::Color(kWhite));
    SetBoldFont(homeHeading, 20);
    homeHeading->SetAlignment(kCentred);
    deviceList = As<CDeviceCtrl>(homePage->CreateControl(L"CDeviceCtrl", 56, none, nullptr, 1, 1));
    deviceList->SetTextColor(Gdiplus::Color(kWhite));
    SetBoldFont(deviceList, 20);
    deviceList->SetImage(L"img_device_state.png", 2);
    // This label and the notice below start without text; LoadConfigXml fills them if the
    // catalogue has a version or a notice.
    versionLabel = As<MText>(homePage->CreateArea(L"MText", 58, none, nullptr, 1, 1));
    versionLabel->SetTextColor(Gdiplus::Color(kStatusColor));
    noticeLabel = As<MText>(homePage->CreateArea(L"MText", 57, none, nullptr, 1, 1));
    noticeLabel->SetTextColor(Gdiplus::Color(kStatusColor));
    noticeLabel->SetAlignment(kCentred);
}

void KeyboardDlg::UISize(CRect client) {
    // Sized by the library while the window is still being made: nothing
    // to place yet.
    if (!GetControl(41)) return;
    const int r = client.right;
    const int b = client.bottom;
    // Half the client width is used as the centre's x coordinate, which holds for a client area
    // starting at 0. At a width of 1000 it is 500, and the title runs from 350 to 650.
    const int half = (client.right - client.left) / 2;
    background->SetRect(client);
    leftFrameLine->SetRect(CRect(0, 0, 1, b));
    rightFrameLine->SetRect(CRect(r - 1, 0, r, b));
    topFrameLine->SetRect(CRect(0, 0, r, 1));
    bottomFrameLine->SetRect(CRect(0, b - 1, r, b));
    titleBar->SetRect(CRect(1, 1, r - 1, 50));
    titleText->SetRect(CRect(half - 150, 10, half + 150, 40));
    // The three buttons are 30 pixels square and hang from the right edge at steps of 50. At a
    // right edge of 1000, close takes 950 to 980, minimize 900 to 930 and the website button 850
    // to 880.
    closeButton->SetRect(CRect(r - 50, 20, r - 20, 50));
    minimizeButton->SetRect(CRect(r - 100, 20, r - 70, 50));
    websiteButton->SetRect(CRect(r - 150, 20, r - 120, 50));
    const int listLeft = ((client.right - client.left) - 360) / 2;
    homeHeading->SetRect(CRect(listLeft, 280, listLeft + 372, 318));
    deviceList->SetRect(CRect(listLeft, 318, listLeft + 372, 580));
    versionLabel->SetRect(CRect(10, b - 40, 170, b - 5));
    noticeLabel->SetRect(CRect(half - 350, b - 40, half + 350, b - 5));
    tabStripBackground->SetRect(CRect(1, 50, 76, b - 1));
    mainTabs->SetRect(CRect(1, 60, 79, b - 10));
    // Must follow the strip's SetRect, because the settings tab is placed from the strip's bottom
    // edge.
    PlaceSettingsTabAtFoot();
    // All five pages share one rectangle, right of the strip and below the title bar, and stop a
    // pixel short of the right and bottom edges to leave the frame lines visible.
    for (MTabLayout* page : {homePage, keyPage, lightingPage, macroPage, settingsPage})
        page->SetRect(CRect(80, 50, r - 1, b - 1));
}

// Overrides the position of the settings tab with one measured from the strip's bottom. In a
// client area 700 high the strip ends at 690, so the tab runs from 584 to 654, 70 pixels high.
// Without a strip or a settings item it does nothing, so it may be called early.
void KeyboardDlg::PlaceSettingsTabAtFoot() {
    TabItemInfo* settings = mainTabs ? mainTabs->GetItemInfo(kSettingsTabPosition) : nullptr;
    if (!settings) return;
    const int stripBottom = mainTabs->GetRect().bottom;
    settings->tabRect.top = stripBottom - kSettingsTabTopLift;
    settings->tabRect.bottom = stripBottom - kSettingsTabBottomLift;
}

// Tabs should be shown or hidden through here rather than on the strip directly: the settings tab
// is put back at the foot after each change, even if the strip has rearranged its items.
void KeyboardDlg::SetTabVisible(int position, int visible) {
    mainTabs->SetItemVisible(position, visible);
    PlaceSettingsTabAtFoot();
}
