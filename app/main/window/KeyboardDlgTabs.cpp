// The main tab strip and the device list: the page title for the chosen tab
// and the tab a chosen keyboard opens on.
#include "window/KeyboardDlg.h"

#include "CArea.h"
#include "CDeviceCtrl.h"
#include "LanguageTexts.h"
#include "MPicture.h"
#include "MTabCtrl.h"
#include "MTabLayout.h"
#include "MText.h"
#include "worker/WorkerCommand.h"

namespace {

constexpr int kHomeTabId = 0;
constexpr int kLightingTabPosition = 3;

struct PageHeading {
    int tabId;
    int title;
    const wchar_t* icon;
};
constexpr PageHeading kPageHeadings[] = {
    {1, 51, L"icon\\icon_keyboard.png"},
    {2, 52, L"icon\\icon_macro.png"},
    {3, 53, L"icon\\icon_lightmode.png"},
    {KeyboardDlg::kSettingsTabId, 56, L"icon\\icon_config.png"},
};

CString Text(int id) {
    CString text;
    return GetLangString(text, id, L"KB.DIALOG");
}

} // namespace

int KeyboardDlg::OnTabChanged(int position) {
    // The strip answers 0, home's id, for a position it does not have:
    // such a position names no tab and changes no heading.
    const bool known = position >= 0 && position < mainTabs->GetItemCount();
    const int tabId = known ? mainTabs->GetItemID(position) : -1;
    if (tabId == kHomeTabId) {
        pageTitle->SetTitle(L"");
        pageIcon->SetImage(L"", 1);
        mainTabs->SetVisible(0);
        tabStripBackground->SetVisible(0);
        // A hidden strip hides its pages; home shows without it.
        homePage->SetVisible(1);
    }
    for (const PageHeading& heading : kPageHeadings) {
        if (heading.tabId != tabId) continue;
        pageTitle->SetTitle(Text(heading.title));
        pageIcon->SetImage(heading.icon, 1);
    }
    pageTitle->UpdateControl(1, 0);
    pageIcon->UpdateControl(1, 0);
    currentTab = position;
    return 1;
}

int KeyboardDlg::OnDeviceSelected() {
    mainTabs->SetVisible(1);
    shadedArea->SetVisible(1);
    tabStripBackground->SetVisible(1);
    const int type = deviceType;
    const int mode = connectionMode;
    // A changed selection notifies the strip's click and so sets the title.
    if (type <= kFirstFamilyLast)
        mainTabs->SetSelectItem(kKeysTab);
    else if (type <= kSecondFamilyLast)
        mainTabs->SetSelectItem(mode == 1 || mode == 2 ? kLightingTabPosition : kKeysTab);
    PlaceSettingsTabAtFoot();
    const int chosen = deviceList->GetCurDeviceType();
    if (chosen == 0) return 0;
    // The command has no handler: the window keeps its keyboard.
    if (chosen != type) QueueCommand(WorkerCommand::DeviceTypeChanged);
    return 1;
}
