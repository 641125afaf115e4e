// The main window's two dispatch tables: the controls' notifications
// (OnMessage) and the window messages it sees before the library
// (OnWindowMessage), with the rows that belong to the window itself. The
// pages add their rows to the same tables.
#include "window/KeyboardDlg.h"

#include "MComboBox.h"
#include "MSlider.h"
#include "PelkMessages.h"

using namespace Pelk;

// The rows' handlers: friends of the window, so that a row may reach what
// only the window's own code should call.
class KeyboardDlgRows {
public:
    struct Notification {
        UINT id;
        UINT code;
        WPARAM wParam;
        LPARAM lParam;
    };
    using NotificationHandler = LRESULT (*)(KeyboardDlg&, const Notification&);
    using WindowHandler = LRESULT (*)(KeyboardDlg&, WPARAM, LPARAM);

    // Notifications dispatched whatever their code; each row says which
    // code it takes and what becomes of the others.
    enum class OtherCodes { ReturnZero, FallThrough };
    static constexpr int kEveryCode = -1;
    struct AnyCodeRow {
        UINT firstId;
        UINT lastId;
        int code;
        OtherCodes otherCodes;
        NotificationHandler handle;
    };
    // Notifications handled with code 2 (pressed and released, item chosen)
    // only.
    struct ClickRow {
        UINT firstId;
        UINT lastId;
        NotificationHandler handle;
    };
    // Window messages; a row with a command matches WM_COMMAND of that
    // wParam only.
    static constexpr WPARAM kAnyWParam = ~WPARAM(0);
    struct WindowRow {
        UINT message;
        WPARAM wParam;
        WindowHandler handle;
        bool passOn;
    };

    // --- notifications of the window's own controls ---------------------------
    static LRESULT TabChanged(KeyboardDlg& window, const Notification& n) {
        return window.OnTabChanged(static_cast<int>(n.wParam));
    }
    static LRESULT DeviceSelected(KeyboardDlg& window, const Notification&) { return window.OnDeviceSelected(); }
    static LRESULT CloseButton(KeyboardDlg& window, const Notification&) { return window.OnCloseButton(); }
    static LRESULT MinimizeButton(KeyboardDlg& window, const Notification&) {
        window.OnMinimize();
        return 1;
    }
    static LRESULT Inert(KeyboardDlg&, const Notification&) { return 1; }
    static LRESULT WebsiteButton(KeyboardDlg& window, const Notification&) { return Open(window.websiteUrl); }
    static LRESULT StoreButton(KeyboardDlg& window, const Notification&) { return Open(window.storeUrl); }

    // --- the lighting and macro pages' rows that the window answers itself;
    // a page not built yet has no control to read or change --------------------
    static LRESULT MusicColorCombo(KeyboardDlg& window, const Notification& n) {
        if (auto* combo = dynamic_cast<MComboBox*>(window.GetControl(n.id))) window.musicColorIndex = combo->GetCurData();
        return 1;
    }
    static LRESULT MusicGainSlider(KeyboardDlg& window, const Notification& n) {
        if (auto* slider = dynamic_cast<MSlider*>(window.GetControl(n.id)))
            window.musicGain = static_cast<float>(slider->GetProgress() / 50.0);
        return 1;
    }
    static LRESULT CaptureIntervalCombo(KeyboardDlg& window, const Notification& n) {
        auto* combo = dynamic_cast<MComboBox*>(window.GetControl(n.id));
        if (!combo) return 1;
        if (const LONG interval = combo->GetCurData()) window.audioCapture.pollInterval = interval;
        return 1;
    }
    static LRESULT MusicColorSwatch(KeyboardDlg& window, const Notification& n) {
        window.musicColorSwatch = static_cast<int>(n.id) - 141;
        return 1;
    }
    static LRESULT FixedDelayRadio(KeyboardDlg& window, const Notification&) { return EnableDelayEdit(window, 0); }
    static LRESULT ChosenDelayRadio(KeyboardDlg& window, const Notification&) { return EnableDelayEdit(window, 1); }

    // --- window messages -------------------------------------------------------
    static LRESULT DeviceChange(KeyboardDlg& window, WPARAM wParam, LPARAM lParam) {
        return window.OnDeviceChange(wParam, lParam);
    }
    static LRESULT TrayNotify(KeyboardDlg& window, WPARAM, LPARAM lParam) { return window.OnTrayNotify(lParam); }
    static LRESULT ExitRequest(KeyboardDlg& window, WPARAM, LPARAM lParam) { return window.OnExitRequest(lParam); }
    static LRESULT TrayExit(KeyboardDlg& window, WPARAM, LPARAM) {
        window.ExitProgram();
        return 0;
    }
    static LRESULT TrayCloseBehaviour(KeyboardDlg& window, WPARAM, LPARAM) {
        window.OnCloseBehaviourCommand();
        return 0;
    }
    static LRESULT Destroy(KeyboardDlg& window, WPARAM, LPARAM) {
        // Destroyed from anywhere: the threads stop while every control they
        // reach still exists.
        window.Teardown();
        return 0;
    }

    static const AnyCodeRow kAnyCodeRows[];
    static const ClickRow kClickRows[];
    static const WindowRow kWindowRows[];

private:
    static LRESULT Open(const CString& url) {
        // A failure is not reported: the button simply does nothing.
        ShellExecuteW(nullptr, L"open", url, nullptr, nullptr, SW_SHOWNORMAL);
        return 1;
    }
    static LRESULT EnableDelayEdit(KeyboardDlg& window, int enabled) {
        if (MControl* delayEdit = window.GetControl(kDelayEdit)) delayEdit->SetEnabled(enabled);
        return 1;
    }
    static constexpr UINT kDelayEdit = 219;
};

using Rows = KeyboardDlgRows;

const Rows::AnyCodeRow Rows::kAnyCodeRows[] = {
    {49, 49, NOTIFY_CLICKED, OtherCodes::ReturnZero, &Rows::TabChanged},
    {56, 56, NOTIFY_PRESSED, OtherCodes::ReturnZero, &Rows::DeviceSelected},
};

const Rows::ClickRow Rows::kClickRows[] = {
    {41, 41, &Rows::CloseButton},
    {42, 42, &Rows::MinimizeButton},
    // 43 is never created, 102, 207 and 225 are never placed.
    {43, 43, &Rows::Inert},
    {102, 102, &Rows::Inert},
    {207, 207, &Rows::Inert},
    {225, 225, &Rows::Inert},
    {44, 44, &Rows::WebsiteButton},
    // Never created.
    {45, 45, &Rows::StoreButton},
    {135, 135, &Rows::MusicColorCombo},
    {137, 137, &Rows::MusicGainSlider},
    {139, 139, &Rows::CaptureIntervalCombo},
    // Never placed.
    {141, 147, &Rows::MusicColorSwatch},
    {216, 217, &Rows::FixedDelayRadio},
    {218, 218, &Rows::ChosenDelayRadio},
};

const Rows::WindowRow Rows::kWindowRows[] = {
    {WM_DEVICECHANGE, kAnyWParam, &Rows::DeviceChange, false},
    {KeyboardDlg::kTrayMessage, kAnyWParam, &Rows::TrayNotify, false},
    {KeyboardDlg::kExitRequestMessage, kAnyWParam, &Rows::ExitRequest, false},
    {WM_COMMAND, KeyboardDlg::kTrayExitItem, &Rows::TrayExit, false},
    {WM_COMMAND, KeyboardDlg::kTrayCloseBehaviourItem, &Rows::TrayCloseBehaviour, true},
    {WM_DESTROY, kAnyWParam, &Rows::Destroy, true},
};

LRESULT KeyboardDlg::OnMessage(UINT id, UINT code, WPARAM wParam, LPARAM lParam) {
    if (!controlsBuilt) return 0;
    const Rows::Notification notification{id, code, wParam, lParam};
    for (const Rows::AnyCodeRow& row : Rows::kAnyCodeRows) {
        if (id < row.firstId || id > row.lastId) continue;
        if (row.code == Rows::kEveryCode || static_cast<UINT>(row.code) == code) return row.handle(*this, notification);
        if (row.otherCodes == Rows::OtherCodes::ReturnZero) return 0;
        break;
    }
    if (code != NOTIFY_CLICKED) return 0;
    for (const Rows::ClickRow& row : Rows::kClickRows)
        if (id >= row.firstId && id <= row.lastId) return row.handle(*this, notification);
    return 0;
}

LRESULT KeyboardDlg::OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    for (const Rows::WindowRow& row : Rows::kWindowRows) {
        if (row.message != message || (row.wParam != Rows::kAnyWParam && row.wParam != wParam)) continue;
        const LRESULT result = row.handle(*this, wParam, lParam);
        if (!row.passOn) return result;
        break;
    }
    return MDialog::OnWindowMessage(message, wParam, lParam);
}
