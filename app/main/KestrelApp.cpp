#include "KestrelApp.h"

#include <gdiplus.h>
#include <ole2.h>

#include <cstring>
#include <new>

#include "Manager.h"
#include "SingleInstance.h"
#include "StartupServices.h"
#include "UserFolders.h"
#include "window/KeyboardDlg.h"

namespace {

// The main window object is far larger than a thread's stack should carry
// (its music visualizer alone holds several frames), so it lives in static
// storage, zero-filled before it is built.
alignas(KeyboardDlg) unsigned char g_mainWindowStorage[sizeof(KeyboardDlg)];

} // namespace

int KestrelApp(HINSTANCE instance) {
    LoadAppConfig();
    CString deviceName = Pelk::Manager::GetDeviceName();
    if (AnotherInstanceRuns(deviceName)) {
        RaiseRunningInstance(deviceName);
        return 0;
    }

    EnableDebugPrivilege();
    Gdiplus::GdiplusStartupInput gdiplusInput;
    ULONG_PTR gdiplusToken = 0;
    Gdiplus::GdiplusStartup(&gdiplusToken, &gdiplusInput, nullptr);
    InitCurrentLanguage();
    Pelk::Manager::SetInstance(instance);
    CreateDirectoryTree(GetUserDataFolder() + L"db");
    CoInitialize(nullptr);
    OleInitialize(nullptr);

    std::memset(g_mainWindowStorage, 0, sizeof(g_mainWindowStorage));
    KeyboardDlg* mainWindow = new (g_mainWindowStorage) KeyboardDlg();
    mainWindow->RunMainWindow();

    CoUninitialize();
    OleUninitialize();
    Gdiplus::GdiplusShutdown(gdiplusToken);
    mainWindow->~KeyboardDlg();
    return 1;
}
