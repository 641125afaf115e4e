// The keyboard picture of the full-size layout as the key page and the
// lighting page show it: mode 101 with marked keys, a band and the key tip
// over its skin background, and mode 103 with per-key colours. The PNGs go
// to bin\test-shots\ to be looked at; the checks make sure each shows what
// it is meant to.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "ClientPixels.h"
#include "DesktopInputLock.h"
#include "KeyboardCtrl.h"
#include "LayoutKeyTable.h"
#include "MDialog.h"
#include "PngFile.h"
#include "ScreenPixels.h"

namespace {

constexpr UINT kId = 80;
constexpr COLORREF kBack = RGB(0x16, 0x19, 0x1E);
// Wide enough for the 900-pixel picture, with room for the tip above.
constexpr int kLeft = 40;
constexpr int kTop = 160;
constexpr int kWidth = 960;
constexpr int kHeight = 340;
const CRect kControl(30, 20, 930, 320);

class ShotDialog : public Pelk::MDialog {
public:
    ShotDialog() {
        EnableWndDrag(0);
        Create(nullptr, L"keyboard shots", WS_POPUP, 0, CRect(kLeft, kTop, kLeft + kWidth, kTop + kHeight));
        m_paintManager.SetBackColor(kBack, kBack);
        ::ShowWindow(GetSafeHwnd(), SW_SHOWNOACTIVATE);
        ::SetWindowPos(GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        Pump();
    }
    ~ShotDialog() override {
        if (GetSafeHwnd() && IsWindow(GetSafeHwnd())) DestroyWindow();
        Pump();
    }
    ShotDialog(const ShotDialog&) = delete;
    ShotDialog& operator=(const ShotDialog&) = delete;

    static void Pump() {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    void Send(UINT message, WPARAM flags, POINT point) {
        POINT screen = point;
        ::ClientToScreen(GetSafeHwnd(), &screen);
        SetCursorPos(screen.x, screen.y);
        ::PostMessageW(GetSafeHwnd(), message, flags, MAKELPARAM(point.x, point.y));
        Pump();
    }

private:
    DesktopInputLock m_desktop;
};

std::wstring ShotFolder() {
    wchar_t module[MAX_PATH];
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring folder(module);
    folder = folder.substr(0, folder.find_last_of(L'\\') + 1) + L"test-shots\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder;
}

class KeyboardScreenshot : public testing::Test {
protected:
    void SetUp() override {
        table = LayoutKeyTable::Read(L"QK720");
        ASSERT_EQ(104u, table.keys.size());
        keyboard = dialog.MakeAs(kId);
        ASSERT_NE(nullptr, keyboard);
        keyboard->SetKeyboardImage(table.picture.c_str());
        keyboard->SetWidthAndHeight(table.width, table.height);
        for (const LayoutKeyTable::Key& key : table.keys) {
            keyboard->AddKeyItem(key.name.c_str(), key.description.c_str(), key.code, CRect(key.rect), L"");
        }
        InvalidateRect(dialog.GetSafeHwnd(), nullptr, FALSE);
    }

    // The centre of a layout key in the window.
    POINT Centre(size_t index) const {
        const RECT& rect = table.keys[index].rect;
        return POINT{kControl.left + (rect.left + rect.right) / 2, kControl.top + (rect.top + rect.bottom) / 2};
    }
    // The first key of that name; the last with fromBack (the number pad's).
    size_t Find(const wchar_t* name, bool fromBack = false) const {
        for (size_t n = 0; n < table.keys.size(); ++n) {
            const size_t i = fromBack ? table.keys.size() - 1 - n : n;
            if (table.keys[i].name == name) return i;
        }
        return 0;
    }

    struct Dialog : ShotDialog {
        Pelk::KeyboardCtrl* MakeAs(UINT id) {
            return dynamic_cast<Pelk::KeyboardCtrl*>(CreateControl(L"KeyboardCtrl", id, kControl, L"", 1, 1));
        }
    } dialog;
    LayoutKeyTable table;
    Pelk::KeyboardCtrl* keyboard = nullptr;
};

} // namespace

TEST_F(KeyboardScreenshot, CustomKeyModeWithMarksAndABand) {
    keyboard->SetKeyboardCtrlMode(Pelk::KeyboardCtrl::kModeCustomKey);
    keyboard->EnableFrameSelect(1);
    // A band over the number pad, held while the shot is taken.
    const POINT from{Centre(Find(L"Num")).x - 22, Centre(Find(L"Num")).y - 22};
    const POINT to = Centre(Find(L"3", true));
    dialog.Send(WM_MOUSEMOVE, 0, from);
    dialog.Send(WM_LBUTTONDOWN, MK_LBUTTON, from);
    dialog.Send(WM_MOUSEMOVE, MK_LBUTTON, to);
    EXPECT_EQ(12, keyboard->GetCheckItemCount()) << "Num / * 7 8 9 4 5 6 1 2 3";
    // The band replaced the marks; the program marks its assigned keys again.
    for (const wchar_t* name : {L"W", L"A", L"S", L"D", L"Space"}) keyboard->SetKeyCheck(table.keys[Find(name)].code, 1);
    keyboard->UpdateControl(1, 0);
    ClientPixels shot = ClientPixels::Read(dialog.GetSafeHwnd());
    EXPECT_FALSE(shot.SaveForTest(L"101").empty());
    EXPECT_GT(shot.Count(kControl, 0x4CFF29, 30), 100) << "the band";
    const RECT& w = table.keys[Find(L"W")].rect;
    EXPECT_TRUE(shot.IsNear(kControl.left + w.left, kControl.top + (w.top + w.bottom) / 2, 0xFFFFFF, 40));
    const RECT& q = table.keys[Find(L"Q")].rect;
    EXPECT_FALSE(shot.IsNear(kControl.left + q.left, kControl.top + (q.top + q.bottom) / 2, 0xFFFFFF, 40));
    dialog.Send(WM_LBUTTONUP, 0, to);
}

TEST_F(KeyboardScreenshot, CustomKeyModeTipOverItsSkin) {
    keyboard->SetKeyboardCtrlMode(Pelk::KeyboardCtrl::kModeCustomKey);
    for (const wchar_t* name : {L"W", L"A", L"S", L"D"}) keyboard->SetKeyCheck(table.keys[Find(name)].code, 1);
    keyboard->SetTipKey(table.keys[Find(L"F5")].code, L"Macro: Build", L"Ctrl+Shift+B");
    keyboard->EnableKBTips(true);
    const POINT f5 = Centre(Find(L"F5"));
    dialog.Send(WM_MOUSEMOVE, 0, f5);
    dialog.Send(WM_MOUSEMOVE, 0, POINT{f5.x + 1, f5.y});
    InvalidateRect(dialog.GetSafeHwnd(), nullptr, FALSE);
    UpdateWindow(dialog.GetSafeHwnd());
    ShotDialog::Pump();

    // The tip reaches above the window: capture from above it.
    const RECT area{kLeft, kTop - 110, kLeft + kWidth, kTop + kHeight};
    const std::vector<DWORD> pixels = ScreenPixels::Capture(area);
    const int width = area.right - area.left;
    EXPECT_TRUE(PngFile::Save(pixels, width, area.bottom - area.top,
                                      ShotFolder() + L"KeyboardScreenshot.Mode101Tip.png"));
    auto at = [&](POINT client) {
        ClientToScreen(dialog.GetSafeHwnd(), &client);
        return pixels[static_cast<size_t>(client.y - area.top) * width + (client.x - area.left)];
    };
    // The tip's middle, 50 pixels above the key's top edge, is not the desktop's black.
    const RECT& f5Rect = table.keys[Find(L"F5")].rect;
    EXPECT_NE(0u, at(POINT{kControl.left + (f5Rect.left + f5Rect.right) / 2, kControl.top + f5Rect.top - 50}) & 0xFFFFFF);
    // The hovered key and a marked key have white outlines.
    EXPECT_LT(ScreenPixels::Distance2(at(POINT{kControl.left + f5Rect.left, kControl.top + (f5Rect.top + f5Rect.bottom) / 2}), 0xFFFFFF), 40 * 40 * 3);
    const RECT& w = table.keys[Find(L"W")].rect;
    EXPECT_LT(ScreenPixels::Distance2(at(POINT{kControl.left + w.left, kControl.top + (w.top + w.bottom) / 2}), 0xFFFFFF), 40 * 40 * 3);
}

TEST_F(KeyboardScreenshot, UserLightModeWithKeyColours) {
    keyboard->SetKeyboardCtrlMode(Pelk::KeyboardCtrl::kModeUserLight);
    // A rainbow across the rows, red where the program sets 0x000000FF.
    for (size_t i = 0; i < table.keys.size(); ++i) {
        const int x = table.keys[i].rect.left * 255 / table.width;
        keyboard->SetKeyColor(table.keys[i].code, RGB(255 - x, x, (i * 40) & 0xFF));
    }
    keyboard->SetKeyColor(table.keys[Find(L"Esc")].code, 0x000000FF);
    keyboard->SetKeyColor(table.keys[Find(L"Space")].code, 0);
    ClientPixels shot = ClientPixels::Read(dialog.GetSafeHwnd());
    EXPECT_FALSE(shot.SaveForTest(L"103").empty());
    const RECT& esc = table.keys[Find(L"Esc")].rect;
    EXPECT_TRUE(shot.IsNear(kControl.left + esc.left, kControl.top + (esc.top + esc.bottom) / 2, 0xFF0000, 40));
    const RECT& space = table.keys[Find(L"Space")].rect;
    EXPECT_TRUE(shot.IsNear(kControl.left + (space.left + space.right) / 2, kControl.top + space.top, 0x000000, 40));
}
