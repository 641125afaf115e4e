// The main window's start-up: what runs when its window is made, the tray
// icon and the tabs shown for a device type.
#include "window/KeyboardDlg.h"

#include <imm.h>

#include <cwchar>
#include <iterator>

#include "MButton.h"
#include "MRender.h"
#include "MTabCtrl.h"
#include "Manager.h"
#include "worker/WorkerCommand.h"

namespace {

constexpr int kCapturePollMs = 33;
constexpr UINT kMultimediaTickMs = 10;
constexpr UINT kProgramIconId = 107;
constexpr int kSecondFamilyMenuFlags = 0x47;
// Browser, volume, media and launch keys: the key hook never records them.
constexpr int kFirstUnrecordedKey = 166;
constexpr int kLastUnrecordedKey = 183;

// Profile and macro names containing one of these are refused.
constexpr const wchar_t* kRefusedWords[] = {
    L"idiot",   L"moron",  L"stupid", L"dumb",   L"loser",     L"jerk",   L"fool",    L"imbecile",
    L"cretin",  L"dimwit", L"halfwit", L"nitwit", L"numbskull", L"dunce", L"bonehead",
};
static_assert(std::size(kRefusedWords) == 15);

} // namespace

int KeyboardDlg::OnInitDialog() {
    MDialog::OnInitDialog();
    if (driverRemapMode) InitVirtualHid();
    audioCapture.pollInterval = kCapturePollMs;
    // The capture takes its callbacks only while no capture thread runs, so
    // they are in place before the thread starts.
    audioCapture.SetProxy<KeyboardDlg>(this, &KeyboardDlg::OnAudioSamples, nullptr, nullptr);
    audioCapture.Start();
    InitShellServices();
    SetMTimer(kMultimediaTickMs);
    Start();
    QueueCommand(WorkerCommand::CheckSoftwareUpdate);
    QueueCommand(WorkerCommand::StartAudioLight);
    return 1;
}

void KeyboardDlg::InitShellServices() {
    // The mark by which a second start finds this window, also while hidden.
    SetPropW(m_hWnd, Pelk::Manager::GetDeviceName(), reinterpret_cast<HANDLE>(1));
    AddTrayIcon();
    SetIcon(kProgramIconId);
    if (HIMC context = ImmGetContext(m_hWnd)) {
        ImmSetOpenStatus(context, FALSE);
        ImmReleaseContext(m_hWnd, context);
    }
    ImmAssociateContext(m_hWnd, nullptr);
    LoadConfigXml();
    refusedWords.clear();
    for (const wchar_t* word : kRefusedWords) refusedWords.emplace_back(word);
    unrecordedKeys.clear();
    for (int key = kFirstUnrecordedKey; key <= kLastUnrecordedKey; ++key) unrecordedKeys[key] = 1;
}

void KeyboardDlg::AddTrayIcon() {
    trayIcon.hIcon = Pelk::MRender::LoadIconFromFile(Pelk::GetSkinPath() + L"Kestrel.ico");
    trayIcon.hWnd = m_hWnd;
    trayIcon.uID = kTrayIconId;
    trayIcon.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    trayIcon.uCallbackMessage = kTrayMessage;
    // The tip holds 127 characters and its terminating zero.
    const CString name = Pelk::Manager::GetDeviceName();
    wcsncpy(trayIcon.szTip, name, std::size(trayIcon.szTip) - 1);
    trayIcon.szTip[std::size(trayIcon.szTip) - 1] = L'\0';
    Shell_NotifyIconW(NIM_ADD, &trayIcon);
}

BOOL RemoveTrayIcon(NOTIFYICONDATAW& tray) {
    if (!tray.hIcon) return TRUE;
    HICON icon = tray.hIcon;
    tray.hIcon = nullptr;
    const BOOL result = Shell_NotifyIconW(NIM_DELETE, &tray);
    DestroyIcon(icon);
    return result;
}

void KeyboardDlg::UpdateTabsForDeviceType() {
    const int type = deviceType;
    if (type > kSecondFamilyLast) return;
    const bool secondFamily = type > kFirstFamilyLast;
    if (secondFamily) menuFlags = 0;
    for (int position = 1; position <= 4; ++position) SetTabVisible(position, 1);
    mainTabs->SetSelectItem(kKeysTab);
    PlaceSettingsTabAtFoot();
    if (!secondFamily) return;
    menuFlags = kSecondFamilyMenuFlags;
    if (factoryResetButton) factoryResetButton->SetVisible(1);
}
