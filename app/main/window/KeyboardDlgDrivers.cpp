// The virtual HID device and the filter driver at start-up and on exit.
#include "window/KeyboardDlg.h"

#include "DriverInstall.h"
#include "Padsim.h"
#include "dialogs/CUIMessageBox.h"

namespace {
// The program cannot work without the virtual device: it ends with a code
// that says it did not start.
constexpr UINT kDriverMissingExitCode = 2;
} // namespace

bool KeyboardDlg::InitVirtualHid() {
    Padsim* padsim = Padsim::Instance();
    if (!padsim->Reopen()) {
        RemoveVirtualDevice();
        if (InstallVirtualDevice()) padsim->Reopen();
    }
    if (!padsim->Reopen()) {
        // The one start-up failure the user is told of; its texts are fixed.
        ShowMessageBox(m_hWnd, L"Install Driver", L"InstallDriver Error!", CUIMessageBox::kStyleOneButton);
        ExitProcess(kDriverMissingExitCode);
    }
    padsim->ResetAllReports();
    filter.AddMonitorProxy<KeyboardDlg>(this, &KeyboardDlg::OnFilterKeyEvent);
    filter.Device().Open();
    return true;
}

void KeyboardDlg::StopFilter() {
    filter.Stop();
    if (filter.Device().IsOpen()) filter.ClearRemapTable();
}

int KeyboardDlg::OnFilterKeyEvent(int, int, int) {
    // No key assignment is loaded into the driver's table yet, so no event
    // has a row to play.
    return 0;
}
