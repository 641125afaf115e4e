#pragma once

namespace Pelk {
class BatteryCtrl;
class CArea;
class CDeviceCtrl;
class CImageButton;
class KeyboardCtrl;
class MButton;
class MComboBox;
class MPicture;
class MSlider;
class MTabCtrl;
class MTabLayout;
class MText;
class UpgradeButton;
} // namespace Pelk

// The main window's controls, one pointer each, set once right after the
// control is made and never changed; the window's paint manager owns them.
// The pages' builders add theirs; until a page is built its pointers are null.
class KeyboardDef {
public:
    // Frame and title bar.
    Pelk::MPicture* background = nullptr;          // 30
    Pelk::CArea* leftFrameLine = nullptr;          // 31
    Pelk::CArea* topFrameLine = nullptr;           // 32
    Pelk::CArea* rightFrameLine = nullptr;         // 33
    Pelk::CArea* bottomFrameLine = nullptr;        // 34
    Pelk::CArea* shadedArea = nullptr;             // 35
    Pelk::MPicture* titleBar = nullptr;            // 36
    Pelk::MPicture* logo = nullptr;                // 37
    Pelk::MText* titleText = nullptr;              // 38
    Pelk::MText* pageTitle = nullptr;              // 39
    Pelk::MPicture* pageIcon = nullptr;            // 40
    Pelk::CImageButton* closeButton = nullptr;     // 41
    Pelk::CImageButton* minimizeButton = nullptr;  // 42
    Pelk::CImageButton* websiteButton = nullptr;   // 44
    Pelk::BatteryCtrl* battery = nullptr;          // 46
    Pelk::MPicture* connectionPicture = nullptr;   // 47
    Pelk::CArea* tabStripBackground = nullptr;     // 48
    Pelk::MTabCtrl* mainTabs = nullptr;            // 49

    // The five page panels.
    Pelk::MTabLayout* homePage = nullptr;          // 50
    Pelk::MTabLayout* keyPage = nullptr;           // 51
    Pelk::MTabLayout* lightingPage = nullptr;      // 52
    Pelk::MTabLayout* macroPage = nullptr;         // 53
    Pelk::MTabLayout* settingsPage = nullptr;      // 54

    // Home page.
    Pelk::MText* homeHeading = nullptr;            // 55
    Pelk::CDeviceCtrl* deviceList = nullptr;       // 56
    Pelk::MText* noticeLabel = nullptr;            // 57
    Pelk::MText* versionLabel = nullptr;           // 58

    // Controls of the other pages that the layout and connection code reach.
    Pelk::KeyboardCtrl* keyPicture = nullptr;      // 67, key page
    Pelk::KeyboardCtrl* lightPicture = nullptr;    // 72, lighting page
    Pelk::MSlider* brightnessSlider = nullptr;     // 75, lighting page
    Pelk::MSlider* speedSlider = nullptr;          // 77, lighting page
    Pelk::MComboBox* customSlotCombo = nullptr;    // 101, lighting page
    Pelk::MButton* factoryResetButton = nullptr;   // 240, settings page
    Pelk::UpgradeButton* firmwareButton = nullptr; // 242, settings page
    Pelk::KeyboardCtrl* settingsPicture = nullptr; // 243, settings page
};
