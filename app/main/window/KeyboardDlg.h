#pragma once

#include <windows.h>
#include <shellapi.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "AudioCapture.h"
#include "CRect.h"
#include "CString.h"
#include "DeviceModeInfo.h"
#include "HidUsbFilter.h"
#include "KeyHookManager.h"
#include "KeyGrid.h"
#include "LightModeRecord.h"
#include "MDialog.h"
#include "MImageList.h"
#include "ScreenLight.h"
#include "Visualizer.h"
#include "window/KeyboardDef.h"
#include "worker/CThreadBasic.h"
#include "worker/CommandQueue.h"

struct _DEV_BROADCAST_DEVICEINTERFACE_W;
class KeyboardLayoutFile;

// The main window and the owner of the program's run-time state: the device
// catalogue and layout, the worker thread with its queues, the drivers'
// clients, the light sources and the tray icon. One object lives in the
// program's static storage (it is larger than a thread's stack should
// carry); its window is a 1280 by 720 popup drawn entirely by its controls.
//
// Its bodies are spread by concern: KeyboardDlg.cpp (life cycle),
// KeyboardDlgDispatch.cpp (dispatch), KeyboardDlgStartup.cpp, KeyboardDlgFrame.cpp,
// KeyboardDlgCatalogue.cpp, KeyboardDlgLayout.cpp, KeyboardDlgConnection.cpp,
// KeyboardDlgDrivers.cpp, KeyboardDlgWorker.cpp and KeyboardDlgTeardown.cpp.
class KeyboardDlg : public Pelk::MDialog, public CThreadBasic, public KeyboardDef {
public:
    // Device types: up to 200 the first report family, 201 to 299 the second.
    static constexpr int kFirstFamilyLast = 200;
    static constexpr int kSecondFamilyLast = 299;
    static constexpr int kStartDeviceType = 201;
    // Page tabs of the main tab strip by position, and its tab ids.
    static constexpr int kHomeTab = 0;
    static constexpr int kKeysTab = 1;
    static constexpr int kSettingsTabPosition = 4;
    static constexpr int kSettingsTabId = 5;
    // Messages of the window.
    static constexpr UINT kTrayMessage = 0x69A;
    static constexpr UINT kTrayIconId = 109;
    static constexpr int kWorkerStopBoundMs = 1000;

    KeyboardDlg();
    ~KeyboardDlg() override;

    // Creates the window (named after the device name), centres it on the
    // work area and runs its modal loop; the teardown has run when it returns.
    UINT RunMainWindow();

    // --- MDialog --------------------------------------------------------------
    LRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnInitDialog() override;
    void InitUI(CRect client) override;
    void UISize(CRect client) override;
    LRESULT OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) override;
    int OnLButtonDown(UINT flags, CPoint point) override;
    void OnTimer(UINT id) override;
    // The teardown, then the library's window destruction. Runs once.
    virtual int DestroyWindow();

    // --- start-up ----------------------------------------------------------------
    void InitShellServices();
    void UpdateTabsForDeviceType();

    // --- catalogue and layout ------------------------------------------------------
    void LoadConfigXml();
    void SelectDeviceType(int deviceType);
    void AddLightModeInfo(const CString& name, int mode, int attribute);
    void AddLayoutKey(const CString& name, const CString& description, unsigned long keyCode,
                      CRect rect, const CString& iconText);

    // --- keyboards ------------------------------------------------------------------
    void OpenConfiguredDevices();
    void UpdateConnectionState();
    void OnDeviceInterfaceChange(const _DEV_BROADCAST_DEVICEINTERFACE_W* broadcast, WPARAM event);
    LRESULT OnDeviceChange(WPARAM event, LPARAM broadcast);

    // --- drivers ----------------------------------------------------------------------
    bool InitVirtualHid();
    void StopFilter();
    int OnFilterKeyEvent(int usagePage, int usage, int keyDown);

    // --- worker ------------------------------------------------------------------------
    void WorkerRun() override;
    void QueueCommand(int command) { commandQueue.Push(command); }
    void StartAudioLight();
    void OnAudioSamples(const short* samples, int sampleCount, int blockAlign, int bitsPerSample,
                        int channels);

    // --- shared state ---------------------------------------------------------------------
    CommandQueue commandQueue;
    std::atomic<bool> audioLightStarted{false};
    std::atomic<bool> devicesOpened{false};
    std::atomic<bool> deviceConnected{false};
    std::atomic<int> deviceType{0};
    std::atomic<int> connectionMode{0};
    CString keyboardName;
    std::vector<DeviceModeInfo> keyboards;
    std::vector<DeviceModeInfo> modes;
    int menuFlags = 127;
    CString websiteUrl;
    CString storeUrl;
    CString upgradeUrl;
    CString softwareVersion;
    std::atomic<int> currentTab{0};
    int lightProfile = 1;
    int currentProfile = 1;
    int fnLayer = 0;
    int selectedKey = 0;
    int currentLightMode = 0;
    std::atomic<int> lightModeAttributes{0};
    int lightModeSent = 1;
    HidUsbFilter filter;
    bool driverRemapMode = true;
    std::set<int> heldKeys;
    std::map<int, int> unrecordedKeys;
    AudioCapture audioCapture;
    int musicColorIndex = 1;
    float musicGain = 1.0f;
    Visualizer visualizer;
    KeyGrid keyGrid;
    ScreenLight screenLight;
    Pelk::MImageList imageList;

    // Layout state.
    CString firmwareVersion;
    CString firmwareFile;
    CString firmwareUrl;
    bool rgbKeyboard = false;
    int defaultLightMode = 0;
    int defaultBrightness = 0;
    int defaultSpeed = 0;
    std::vector<LightModeRecord> lightModeTemplates;
    std::map<int, int> keyIndexMap;
    std::map<int, int> lightKeyIndexMap;

    // Theme values.
    const Gdiplus::ARGB textColor = 0xFFFFFFFF;
    const int panelAlpha = 70;
    const COLORREF panelColor = 0x00C8C8C8;

    NOTIFYICONDATAW trayIcon{};
    std::vector<CString> refusedWords;

    // --- message dispatch, tray and exit -------------------------------------------
    // Bodies: window/KeyboardDlgDispatch.cpp (the two dispatch tables and the
    // window's own rows), window/KeyboardDlgTabs.cpp, window/KeyboardDlgTray.cpp,
    // window/KeyboardDlgExit.cpp.
    static constexpr UINT kExitRequestMessage = 0x69B;
    static constexpr LPARAM kExitRequestCode = 610;
    // The tray menu's items, arriving as WM_COMMAND.
    static constexpr UINT kTrayExitItem = 100;
    static constexpr UINT kTrayCloseBehaviourItem = 200;

    // UI thread, or the worker when the connection update selects a tab:
    // sets the page title and icon and asks for a repaint, nothing more. 1.
    int OnTabChanged(int position);
    // The device list chose a row: 0 without a device type, else 1.
    int OnDeviceSelected();
    // 1 when the window was hidden to the tray; otherwise the program ends.
    int OnCloseButton();
    int OnTrayNotify(LPARAM mouseMessage);
    LRESULT OnExitRequest(LPARAM code);
    // The tray menu's close-behaviour item.
    void OnCloseBehaviourCommand();

    // The exit: RunExitSteps, then the process ends with code 0 at once.
    // Returns only when another exit is already under way (then that one
    // ends the process).
    void ExitProgram();
    // Everything of the exit but its end, for a caller that starts something
    // before ending (the installer of an update). From the worker it does not
    // wait for the worker. False when another exit is already under way.
    bool RunExitSteps();
    // The exit's last step; tests keep their process.
    virtual void EndProcess(UINT exitCode);

    // The recording's low-level key hook.
    KeyHookManager keyHook;
    // Set by the never-placed music colour swatches; read by nothing.
    int musicColorSwatch = 0;
    // Set by the first exit; a second one, from another thread or from a
    // message handled while the first waits, leaves the end to the first.
    std::atomic<bool> exiting{false};
    // Set once InitUI has made every control: a control that notifies while
    // the tree is still being built (the tab strip's first selection) would
    // reach handlers whose controls do not exist yet.
    bool controlsBuilt = false;
    // The dispatch tables' rows.
    friend class KeyboardDlgRows;
    // --- worker pass and keyboard reports ------------------------------------------
    // Bodies: worker/KeyboardDlgWorkerPass.cpp, worker/KeyboardDlgReportsFirstFamily.cpp,
    // worker/KeyboardDlgReportsSecondFamily.cpp.
    static constexpr int kLightingTab = 3;
    static constexpr int kMusicLightAttribute = 0x200;
    static constexpr int kScreenLightAttribute = 0x400;
    static constexpr int kCustomSlotAttribute = 0x100;
    static constexpr int kKeyColorSlot = 128;
    static constexpr size_t kOnboardMacroImageSize = 1200;
    static constexpr size_t kMacroImageV2Size = 512;

    // Queues the device command with a new busy dialog and shows the dialog
    // modally over the window until the worker has run or dropped the
    // command (UI thread). The dialog's result.
    UINT RunBusyCommand(int command);
    void CloseBusyDialog() { commandQueue.CloseBusyDialog(); }
    // Command 5. Of the pages' loaders only the key rows' clean-up is here.
    void ReloadPages();
    // Second family: deletes the key rows (every profile, current Fn layer)
    // whose key the loaded layout does not have; nothing without layout keys.
    void PruneKeyAssignments();
    void RenderLightFrame();

    // First report family (device types up to 200).
    void SendLightMode();
    void ApplyProfile();
    // False when a report failed and the upload was abandoned.
    bool WriteOnboardMacros();
    int EncodeMacroEvents(uint8_t* out, int macroId);
    int EncodeShortcutFunction(uint8_t* out, int function);
    void SendKeyColorTable();
    void StreamKeyColors();
    void FactoryReset();

    // Second report family (device types 201 to 299).
    void ApplyProfileV2();
    void WriteKeyAssignmentV2(int keyCode, int remapSlot);
    void UploadMacroV2(int keyCode, int macroSlot, int kind, int value);
    void EncodeMacroEventsV2(uint8_t* image, int macroId);
    void EncodeShortcutV2(uint8_t* image, int function);
    void SendLightModeV2();
    void FactoryResetV2();
    void SendMusicLevel(int level);

    // Key code -> on-board slot, rebuilt by every first-family macro upload.
    std::map<int, int> macroSlotMap;
    // The spectrum canvas's column for each key-grid column and its row for
    // each key-grid row.
    int bandColumns[KeyGrid::kColumns] = {};
    int bandRows[KeyGrid::kRows] = {};
    // Set by the first colour-stream report of the process.
    static std::atomic<bool> streamStarted;

private:
    void RunDeviceCommand(int command);
    bool IsFirstFamily() const { return deviceType <= kFirstFamilyLast; }
    bool IsSecondFamily() const { return deviceType > kFirstFamilyLast && deviceType <= kSecondFamilyLast; }

private:
    // InitUI's steps.
    void BuildFrame();
    void BuildTitleButtons();
    void BuildPagePanels();
    void BuildTabStrip();
    void BuildHomePage();
    // Moves the settings tab to the foot of the strip; every change of a
    // tab's visibility lays the strip out anew and needs it again.
    void PlaceSettingsTabAtFoot();
    void SetTabVisible(int position, int visible);

    // The layout's parts, applied by SelectDeviceType.
    void ApplyMenu(int flags);
    void ApplyFirmware(const KeyboardLayoutFile& layout);
    void ApplyLight(const KeyboardLayoutFile& layout);
    void ApplyKeys(const KeyboardLayoutFile& layout);
    std::vector<Pelk::KeyboardCtrl*> PicturesOfMenu() const;

    void RegisterDeviceNotifications();
    void AddTrayIcon();
    void ShowConnectedPages();
    void ShowHomeOnly();

    // The teardown; runs once, however the window's loop ends.
    void Teardown();

    HDEVNOTIFY deviceNotification = nullptr;
    bool tornDown = false;
};

// Removes the tray icon when it is shown: 1 when none was, else the system's
// answer.
BOOL RemoveTrayIcon(NOTIFYICONDATAW& tray);
