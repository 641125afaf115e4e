// The whole program's close button, tray icon and exits, driven from
// outside: what "exit_mode" makes of the close button, the tray messages,
// the outside exit request, and what the devices see as the program ends.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "DeviceHarness.h"
#include "EndToEndProgram.h"
#include "PadguardRecorder.h"

namespace {

constexpr POINT kCloseButton = {1245, 35};
constexpr UINT kTrayMessage = 0x69A;
constexpr UINT kExitRequest = 0x69B;
constexpr DWORD kWaitMs = 30000;

void StoreExitMode(EndToEndProgram& program, const wchar_t* mode) {
    HKEY key = nullptr;
    const std::wstring path = L"SOFTWARE\\" + program.Copy().DeviceName();
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(key, L"exit_mode", 0, REG_SZ, reinterpret_cast<const BYTE*>(mode),
                   static_cast<DWORD>((wcslen(mode) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

DWORD StoredExitMode(EndToEndProgram& program) {
    wchar_t text[16] = {};
    DWORD bytes = sizeof(text);
    const std::wstring path = L"SOFTWARE\\" + program.Copy().DeviceName();
    if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), L"exit_mode", RRF_RT_REG_SZ, nullptr, text, &bytes) !=
        ERROR_SUCCESS)
        return 0;
    return wcstoul(text, nullptr, 10);
}

// The copy's top-level window of the library's class with that title, or of
// that class name (title null).
HWND FindProgramWindow(EndToEndProgram& program, const wchar_t* className, const wchar_t* title) {
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, className, title))) {
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        if (process == program.Copy().ProcessId() && IsWindowVisible(window)) return window;
    }
    return nullptr;
}

HWND WaitForProgramWindow(EndToEndProgram& program, const wchar_t* className, const wchar_t* title) {
    HWND found = nullptr;
    DeviceHarness::WaitUntil([&] { return (found = FindProgramWindow(program, className, title)) != nullptr; },
                             kWaitMs);
    return found;
}

// What the devices saw last: the virtual device's reset comes after every
// other report, the whole table is cleared after it, and nothing follows.
void ExpectResetThenClearLast(EndToEndProgram& program) {
    const std::vector<std::string> log = program.Devices().Log();
    std::string joined;
    for (const std::string& line : log) joined += line + "\n";
    const auto clear = std::find(log.rbegin(), log.rend(), "padguard.ioctl 0x22A000 in=1024");
    ASSERT_NE(clear, log.rend()) << joined;
    const size_t clearAt = log.size() - 1 - static_cast<size_t>(clear - log.rbegin());
    for (size_t i = clearAt + 1; i < log.size(); ++i) {
        EXPECT_NE(log[i].rfind("padsim.write", 0), 0u) << "a report after the clear\n" << joined;
        EXPECT_NE(log[i].rfind("padguard.ioctl", 0), 0u) << "a request after the clear\n" << joined;
        EXPECT_NE(log[i].rfind("hid.write", 0), 0u) << "a keyboard report after the clear\n" << joined;
    }
    // The reset: the last reports before the clear, one for each report the
    // device has.
    int resetWrites = 0;
    for (size_t i = clearAt; i-- > 0 && log[i].rfind("padsim.write", 0) == 0;) ++resetWrites;
    EXPECT_GE(resetWrites, 1) << "the reset comes right before the clear\n" << joined;
    for (const PadguardRecorder::Request& request :
         program.Devices().Padguard().IoControls(PadguardRecorder::kLoadTable))
        EXPECT_EQ(request.input, std::vector<uint8_t>(1024, 0));
}

class ExitTest : public testing::Test {
protected:
    void Start(const wchar_t* exitMode) {
        if (exitMode) StoreExitMode(program, exitMode);
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(program.WaitForRescans(1));
        program.SettledPicture();
    }

    EndToEndProgram program{L"exit"};
};

} // namespace

TEST_F(ExitTest, WithModeOneTheCloseButtonHidesAndTheTrayClickShowsTheWindowInFront) {
    Start(L"1");
    const HWND window = program.Window();
    program.Click(kCloseButton.x, kCloseButton.y);
    ASSERT_TRUE(DeviceHarness::WaitUntil([&] { return !IsWindowVisible(window); }, kWaitMs));
    ProgramCopy::PumpFor(500);
    EXPECT_TRUE(program.Copy().Running());

    // The download's progress values share the message: they show nothing.
    for (LPARAM progress : {0, 1, 50, 99, 100}) PostMessageW(window, kTrayMessage, 109, progress);
    ProgramCopy::PumpFor(500);
    EXPECT_FALSE(IsWindowVisible(window));

    PostMessageW(window, kTrayMessage, 109, WM_LBUTTONDOWN);
    ASSERT_TRUE(DeviceHarness::WaitUntil([&] { return IsWindowVisible(window) != 0; }, kWaitMs));
    EXPECT_TRUE(program.Copy().Running());

    PostMessageW(window, kExitRequest, 0, 610);
    EXPECT_EQ(program.WaitForExit(), 0);
    ExpectResetThenClearLast(program);
}

TEST_F(ExitTest, WithModeTwoTheCloseButtonExitsWithZero) {
    Start(L"2");
    program.Devices().ClearLog();
    program.Click(kCloseButton.x, kCloseButton.y);
    EXPECT_EQ(program.WaitForExit(), 0);
    ExpectResetThenClearLast(program);
}

TEST_F(ExitTest, WithoutAChoiceTheDialogAsksAndAnOutsideCloseExits) {
    Start(nullptr);
    program.Click(kCloseButton.x, kCloseButton.y);
    const HWND dialog = WaitForProgramWindow(program, L"JorvClient", L"CloseWindowTipDlg");
    ASSERT_NE(dialog, nullptr) << "the close-behaviour dialog";
    RECT rect{};
    GetWindowRect(dialog, &rect);
    EXPECT_EQ(rect.right - rect.left, 360);
    EXPECT_EQ(rect.bottom - rect.top, 200);
    EXPECT_TRUE(program.Copy().Running());
    // As the popup clean-up closes it when a keyboard connects.
    PostMessageW(dialog, WM_CLOSE, 0, 0);
    EXPECT_EQ(program.WaitForExit(), 0);
    EXPECT_EQ(StoredExitMode(program), 0u) << "nothing was chosen";
    ExpectResetThenClearLast(program);
}

TEST_F(ExitTest, TheExitRequestTakesOnly610) {
    Start(nullptr);
    const HWND window = program.Window();
    for (LPARAM other : {0, 609, 611, 6100, -610}) {
        DWORD_PTR result = 1;
        ASSERT_TRUE(SendMessageTimeoutW(window, kExitRequest, 0, other, SMTO_NORMAL, 10000, &result));
        EXPECT_EQ(result, 0u) << other;
    }
    ProgramCopy::PumpFor(500);
    EXPECT_TRUE(program.Copy().Running());
    PostMessageW(window, kExitRequest, 0, 610);
    EXPECT_EQ(program.WaitForExit(), 0);
    ExpectResetThenClearLast(program);
}

TEST_F(ExitTest, TheTrayMenuHoldsCloseBehaviourThenExitAndItsItemsWork) {
    Start(nullptr);
    const HWND window = program.Window();
    PostMessageW(window, kTrayMessage, 109, WM_RBUTTONUP);
    const HWND menu = WaitForProgramWindow(program, L"#32768", nullptr);
    ASSERT_NE(menu, nullptr) << "the native popup menu";
    // The menu's items are the program's own; from here its window is seen,
    // and its entries chosen as the menu would send them.
    PostMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    ASSERT_TRUE(DeviceHarness::WaitUntil([&] { return !FindProgramWindow(program, L"#32768", nullptr); }, kWaitMs));
    EXPECT_TRUE(program.Copy().Running()) << "closed without a choice";

    // The close-behaviour item opens the dialog; applied with exit chosen,
    // the close button then exits.
    PostMessageW(window, WM_COMMAND, 200, 0);
    const HWND dialog = WaitForProgramWindow(program, L"JorvClient", L"CloseWindowTipDlg");
    ASSERT_NE(dialog, nullptr);
    POINT exitRadio{40, 110};
    POINT apply{290, 165};
    for (POINT at : {exitRadio, apply}) {
        POINT screen = at;
        ClientToScreen(dialog, &screen);
        SetCursorPos(screen.x, screen.y);
        PostMessageW(dialog, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
        PostMessageW(dialog, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
        PostMessageW(dialog, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
        ProgramCopy::PumpFor(300);
    }
    ASSERT_TRUE(DeviceHarness::WaitUntil(
        [&] { return !FindProgramWindow(program, L"JorvClient", L"CloseWindowTipDlg"); }, kWaitMs));
    EXPECT_EQ(StoredExitMode(program), 2u);
    EXPECT_TRUE(program.Copy().Running());

    PostMessageW(window, WM_COMMAND, 100, 0);
    EXPECT_EQ(program.WaitForExit(), 0);
    ExpectResetThenClearLast(program);
}

TEST_F(ExitTest, AnExitWhileKeyboardsComeAndGoIsBoundedAndLeavesNoKeyDown) {
    Start(nullptr);
    const HWND window = program.Window();
    const std::string keyboard = EndToEndProgram::KeyboardPath(EndToEndProgram::kQk720);
    for (int change = 0; change < 20; ++change) {
        const bool arrival = change % 2 == 0;
        if (arrival)
            program.PlugKeyboard(EndToEndProgram::kQk720);
        else
            program.UnplugKeyboard(EndToEndProgram::kQk720);
        ASSERT_EQ(program.SendDeviceChange(arrival ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE, keyboard), 0);
    }
    program.PlugKeyboard(EndToEndProgram::kQk720);
    ASSERT_EQ(program.SendDeviceChange(DBT_DEVICEARRIVAL, keyboard), 0);
    // The worker is rescanning and sending to the keyboard while the exit comes.
    PostMessageW(window, kExitRequest, 0, 610);
    EXPECT_EQ(program.WaitForExit(), 0);
    ExpectResetThenClearLast(program);
}
