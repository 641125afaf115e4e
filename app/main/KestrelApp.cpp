#include "KestrelApp.h"

#include <gdiplus.h>
#include <ole2.h>

#include "Manager.h"
#include "SingleInstance.h"
#include "StartupServices.h"
#include "UserFolders.h"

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

    // The main window comes here; until it exists the set-up ends at once.

    CoUninitialize();
    OleUninitialize();
    Gdiplus::GdiplusShutdown(gdiplusToken);
    return 1;
}
