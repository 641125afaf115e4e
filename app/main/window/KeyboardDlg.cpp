// The main window's life cycle.
#include "window/KeyboardDlg.h"

#include "Manager.h"
#include "ProfileStore.h"

namespace {
// Popup, visible, clipping siblings and children; no caption, no sizing frame.
constexpr DWORD kMainWindowStyle = 0x96000000;
constexpr int kMainWindowWidth = 1280;
constexpr int kMainWindowHeight = 720;
} // namespace

KeyboardDlg::KeyboardDlg() {
    // The size of the structure this program is built with (976 bytes on
    // 64-bit Windows), so the system reads every field it is given.
    trayIcon.cbSize = sizeof(trayIcon);
}

KeyboardDlg::~KeyboardDlg() {
    audioCapture.Stop();
    ProfileStore::Instance().Close();
    RemoveTrayIcon(trayIcon);
}

UINT KeyboardDlg::RunMainWindow() {
    const CString name = Pelk::Manager::GetDeviceName();
    if (!Create(nullptr, name, kMainWindowStyle, 0, CRect(0, 0, kMainWindowWidth, kMainWindowHeight)))
        return 0;
    CenterWindow(nullptr);
    const UINT result = ShowModal(SW_SHOW);
    // The loop also ends without the window going (a quit message): the
    // teardown then runs here, before the window and the object go.
    DestroyWindow();
    return result;
}

int KeyboardDlg::DestroyWindow() {
    Teardown();
    return MWindow::DestroyWindow();
}

// OnWindowMessage and OnMessage: window/KeyboardDlgDispatch.cpp.

int KeyboardDlg::OnLButtonDown(UINT, CPoint) {
    // The window cannot be dragged: the press goes on to the controls alone.
    ReleaseCapture();
    return 0;
}

void KeyboardDlg::OnTimer(UINT) {}
