#include "MainWindowRig.h"

#include "FilterControlBackend.h"
#include "HidDeviceList.h"
#include "LanguageTexts.h"
#include "Manager.h"
#include "Padsim.h"
#include "UserFolders.h"

namespace {

std::mutex g_trayLock;
std::vector<MainWindowRig::TrayCall> g_trayCalls;
// Null outside a rig's lifetime; the recorders then skip the log.
EventLog* g_log = nullptr;

// Takes the place of Shell_NotifyIconW. It copies the data, since the caller's structure need not
// outlive the call, and answers TRUE as a tray that accepted it would.
BOOL WINAPI RecordTrayCall(DWORD message, PNOTIFYICONDATAW data) {
    std::lock_guard<std::mutex> guard(g_trayLock);
    g_trayCalls.push_back({message, *data});
    if (g_log) g_log->Append(message == NIM_ADD ? "tray add" : message == NIM_DELETE ? "tray delete" : "tray other");
    return TRUE;
}

// Forwards to the fake device and logs every report written.
class LoggingPadsim final : public VirtualHidBackend {
public:
    FakePadsim fake;

    CONFIGRET GetInterfaceListSize(const GUID& interfaceClass, ULONG& length) override {
        return fake.GetInterfaceListSize(interfaceClass, length);
    }
    CONFIGRET GetInterfaceList(const GUID& interfaceClass, wchar_t* buffer, ULONG length) override {
        return fake.GetInterfaceList(interfaceClass, buffer, length);
    }
    HANDLE OpenDevice(const wchar_t* path) override { return fake.OpenDevice(path); }
    void CloseDevice(HANDLE device) override { fake.CloseDevice(device); }
    bool GetAttributes(HANDLE device, HIDD_ATTRIBUTES& attributes) override {
        return fake.GetAttributes(device, attributes);
    }
    bool GetPreparsedData(HANDLE device, PHIDP_PREPARSED_DATA& data) override {
        return fake.GetPreparsedData(device, data);
    }
    NTSTATUS GetCaps(PHIDP_PREPARSED_DATA data, HIDP_CAPS& caps) override { return fake.GetCaps(data, caps); }
    void FreePreparsedData(PHIDP_PREPARSED_DATA data) override { fake.FreePreparsedData(data); }
    bool Write(HANDLE device, const void* data, DWORD length) override {
        // Logged before forwarding, so the entry is there whatever the fake answers.
        if (g_log) g_log->Append("padsim write");
        return fake.Write(device, data, length);
    }
};

LoggingPadsim& Device() {
    // Process-wide, as the writer it stands behind.
    static LoggingPadsim* device = [] {
        auto* made = new LoggingPadsim;
        made->fake.AddCollection(FakePadsim::Genuine());
        return made;
    }();
    return *device;
}

} // namespace

FakePadsim& RigPadsim() { return Device().fake; }

MainWindowRig::MainWindowRig()
    : trayPatch_(nullptr, "shell32.dll", "Shell_NotifyIconW", reinterpret_cast<void*>(&RecordTrayCall)) {
    g_log = &log;
    // The records are shared by all rigs, so calls left by an earlier one would otherwise show up
    // here.
    ClearTrayCalls();
    // The texts of the English language file.
    g_Lcid = 1033;
    CreateFolderTree(GetUserDataFolder() + L"db");
    HidDeviceList::Instance().UseBackend(keyboards);
    Padsim::Instance()->UseBackend(Device());
    FilterControlBackend::Use(&filter);
}

// The window goes first, so that its teardown still meets the fakes and the log. g_log is cleared
// because log is destroyed with the rig.
MainWindowRig::~MainWindowRig() {
    Close();
    FilterControlBackend::Use(nullptr);
    g_log = nullptr;
}

KeyboardDlg* MainWindowRig::Open(std::unique_ptr<KeyboardDlg> window) {
    window_ = window ? std::move(window) : std::make_unique<KeyboardDlg>();
    window_->Create(nullptr, Pelk::Manager::GetDeviceName(), 0x96000000, 0, CRect(0, 0, 1280, 720));
    return window_.get();
}

void MainWindowRig::Close() {
    if (!window_) return;
    window_->DestroyWindow();
    // Dispatches what the teardown left in the queue while the window object still exists.
    Pump(0);
    window_.reset();
}

// The condition is tested after the queue is drained and before the time limit, so it is checked
// at least once even with a timeout of 0. The unsigned subtraction stays right when GetTickCount
// wraps.
bool MainWindowRig::PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (condition()) return true;
        if (GetTickCount() - start > timeoutMs) return false;
        // Wakes for new input or after 10 ms, so a condition that another thread makes true is
        // noticed without a message.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void MainWindowRig::Pump(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    // The extra second keeps the limit behind the condition: Pump(50) ends after about 50 ms, not
    // 1050. Pump(0) drains the queue once.
    PumpUntil([&] { return GetTickCount() - start >= milliseconds; }, milliseconds + 1000);
}

std::vector<MainWindowRig::TrayCall> MainWindowRig::TrayCalls() {
    std::lock_guard<std::mutex> guard(g_trayLock);
    return g_trayCalls;
}

void MainWindowRig::ClearTrayCalls() {
    std::lock_guard<std::mutex> guard(g_trayLock);
    g_trayCalls.clear();
}
