// The program's small dialogs against the popup clean-up: one thread keeps
// posting the closes that the main window's clean-up posts while the UI
// thread opens message boxes, busy dialogs (some also ended by a worker, at
// varying moments around their creation) and close-behaviour dialogs, 200
// in all. Each must return its result, none may hang, and no window may be
// left behind.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "DesktopInputLock.h"
#include "ModalStepper.h"
#include "Settings.h"
#include "dialogs/CUIMessageBox.h"
#include "dialogs/CloseWindowTipDlg.h"
#include "dialogs/WaitDlg.h"

namespace {

struct PopupClose {
    const wchar_t* title;
    WPARAM wParam;
};

// The closes of the main window's popup clean-up, in its order.
constexpr PopupClose kCloses[] = {
    {L"CloseWindowTipDlg", 0}, {L"CustomKeyDlg", 0}, {L"MessageBox", 2}, {L"WaitDlg", 0}, {L"Menu Window", 0}};

struct Search {
    const wchar_t* title;
    std::vector<HWND> found;
};

// Top-level windows of this process only: other test programs share the
// desktop and have dialogs of the same titles.
BOOL CALLBACK CollectOwn(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<Search*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId()) return TRUE;
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    if (wcscmp(className, L"JorvClient") != 0) return TRUE;
    wchar_t title[128] = {};
    GetWindowTextW(window, title, 128);
    if (!search->title || wcscmp(title, search->title) == 0) search->found.push_back(window);
    return TRUE;
}

std::vector<HWND> OwnLibraryWindows(const wchar_t* title) {
    Search search{title, {}};
    EnumWindows(&CollectOwn, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

int CountThreadWindows() {
    int count = 0;
    EnumThreadWindows(
        GetCurrentThreadId(), [](HWND, LPARAM context) { return ++*reinterpret_cast<int*>(context), TRUE; },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

class PopupCloser {
public:
    PopupCloser() : thread_([this] { Run(); }) {}
    ~PopupCloser() {
        stop_ = true;
        thread_.join();
    }
    PopupCloser(const PopupCloser&) = delete;
    PopupCloser& operator=(const PopupCloser&) = delete;
    int Posted() const { return posted_; }

private:
    void Run() {
        while (!stop_) {
            for (const PopupClose& close : kCloses) {
                for (HWND window : OwnLibraryWindows(close.title)) {
                    if (PostMessageW(window, WM_CLOSE, close.wParam, 0)) ++posted_;
                }
            }
            Sleep(1);
        }
    }
    std::atomic<bool> stop_{false};
    std::atomic<int> posted_{0};
    std::thread thread_;
};

// The worker's side of the busy dialog: it ends the current dialog, read
// under the lock that the UI thread replaces it under, after a delay that
// differs from dialog to dialog, so that its DoOK lands before, during and
// after the dialog's window is made.
class BusyWorker {
public:
    BusyWorker() : thread_([this] { Run(); }) {}
    ~BusyWorker() {
        stop_ = true;
        thread_.join();
    }
    BusyWorker(const BusyWorker&) = delete;
    BusyWorker& operator=(const BusyWorker&) = delete;

    void SetCurrent(WaitDlg* dialog, int delayMs) {
        std::lock_guard<std::mutex> guard(lock_);
        current_ = dialog;
        delayMs_ = delayMs;
        since_ = GetTickCount64();
    }

private:
    void Run() {
        while (!stop_) {
            {
                std::lock_guard<std::mutex> guard(lock_);
                if (current_ && !current_->IsDone() && GetTickCount64() - since_ >= static_cast<ULONGLONG>(delayMs_)) {
                    current_->DoOK();
                }
            }
            Sleep(0);
        }
    }
    std::mutex lock_;
    WaitDlg* current_ = nullptr;
    int delayMs_ = 0;
    ULONGLONG since_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

std::optional<std::wstring> StoredExitMode() {
    wchar_t value[64] = {};
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, GetSettingsKeyPath(), L"exit_mode", RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(value);
}

TEST(PromptDialogsStress, ClosesFromAnotherThreadEndEveryDialogWithItsResult) {
    DesktopInputLock desktop;
    HWND parent = CreateWindowExW(0, L"STATIC", L"parent", WS_POPUP, 0, 0, 1280, 720, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, parent);
    GetRegInt(L"exit_mode");
    SetRegString(L"exit_mode", L"0");
    const int windowsBefore = CountThreadWindows();

    constexpr int kRounds = 200;
    int boxes = 0, busyClosed = 0, busyByWorker = 0, busyByEither = 0, tips = 0;
    std::vector<std::string> wrong;
    {
        BusyWorker worker;
        PopupCloser closer;
        for (int round = 0; round < kRounds; ++round) {
            // The watchdog turns a dialog that nothing ends into a failure.
            const wchar_t* titles[] = {L"MessageBox", L"WaitDlg", L"WaitDlg", L"CloseWindowTipDlg"};
            const int kind = round % 10 == 9 ? 3 : round % 3;
            ModalStepper watchdog(titles[kind], [](HWND) { return false; }, 30000);
            if (kind == 0) {
                const int style = (round / 3) % 3 == 0 ? 1 : ((round / 3) % 3 == 1 ? 0 : 4);
                const int result = ShowMessageBox(parent, L"Title", L"Message", style);
                ++boxes;
                if (result != 2) wrong.push_back("box " + std::to_string(round) + ": " + std::to_string(result));
            } else if (kind == 3) {
                CloseWindowTipDlg dialog;
                const UINT result = dialog.DoModal(parent);
                ++tips;
                if (result != 0) wrong.push_back("tip " + std::to_string(round) + ": " + std::to_string(result));
            } else {
                auto dialog = std::make_unique<WaitDlg>();
                const bool byWorker = kind == 2;
                if (byWorker) worker.SetCurrent(dialog.get(), round % 7);
                const UINT result = dialog->ShowCentered(parent);
                worker.SetCurrent(nullptr, 0);
                if (byWorker) {
                    ++busyByEither;
                    if (result == 1) ++busyByWorker;
                    // The clean-up's close (0) may come first.
                    if (result != 1 && result != 0) {
                        wrong.push_back("worker busy " + std::to_string(round) + ": " + std::to_string(result));
                    }
                } else {
                    ++busyClosed;
                    if (result != 0) wrong.push_back("busy " + std::to_string(round) + ": " + std::to_string(result));
                }
            }
        }
        EXPECT_GT(closer.Posted(), 0);
    }

    for (const std::string& fault : wrong) ADD_FAILURE() << fault;
    EXPECT_EQ(kRounds, boxes + busyClosed + busyByEither + tips);
    EXPECT_GT(busyByWorker, 0);
    EXPECT_EQ(windowsBefore, CountThreadWindows());
    EXPECT_TRUE(OwnLibraryWindows(nullptr).empty());
    EXPECT_EQ(std::optional<std::wstring>(L"0"), StoredExitMode());
    EXPECT_TRUE(IsWindowEnabled(parent));
    DestroyWindow(parent);
}

} // namespace
