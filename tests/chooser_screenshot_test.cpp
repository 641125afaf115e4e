// The key-function chooser, the device list, the battery gauge and the
// macro record list drawn with the program's skin set, in the looks a user
// meets (a checked and a hovered key, connected and absent devices, a
// battery charging and not, a record list with its delay edit open), saved
// as a picture for a person to look at.
#include <gtest/gtest.h>

#include <memory>

#include "BatteryCtrl.h"
#include "CDeviceCtrl.h"
#include "CRecordList.h"
#include "ClientPixels.h"
#include "KeyFuncControl.h"
#include "ProbeDialog.h"
#include "ProbePanel.h"

namespace {

constexpr COLORREF kBack = RGB(0x17, 0x1A, 0x21);

TEST(ChooserScreenshot, TheFourControlsWithTheSkinSet) {
    ProbePanel::Scope panelClass{ProbePanel::kClassName};
    ProbeDialog dialog(false, 10, 10);
    ::SetWindowPos(dialog.Handle(), nullptr, 0, 0, 960, 640, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    dialog.Manager().SetBackColor(kBack, kBack);
    auto* panel = dynamic_cast<Pelk::MPanel*>(
        dialog.Make(ProbePanel::kClassName, 900, CRect(0, 0, 960, 640)));
    ASSERT_NE(nullptr, panel);

    auto* chooser = dynamic_cast<Pelk::KeyFuncControl*>(
        panel->CreateControl(L"KeyFuncControl", 1, CRect(20, 20, 923, 256), L"", 1, 1));
    ASSERT_NE(nullptr, chooser);
    chooser->SetTextColor(Gdiplus::Color(0xFFFFFFFF));
    ASSERT_EQ(1, chooser->SetImage(L"img_customkey.png", 4));
    chooser->SetFontWidth(10);
    chooser->InitItemInfo();
    chooser->SetItemDesc(238, L"Play / Pause");
    chooser->SetItemCheckByItemData(4, 0, 0);

    auto* devices = dialog.MakeAs<Pelk::CDeviceCtrl>(L"CDeviceCtrl", 2, CRect(20, 290, 320, 440));
    ASSERT_NE(nullptr, devices);
    devices->SetTextColor(Gdiplus::Color(0xFFFFFFFF));
    devices->SetFontWidth(20);
    devices->SetFontStyle(1);
    ASSERT_EQ(1, devices->SetImage(L"img_device_state.png", 2));
    devices->AddDevice(L"QK720", 0xDEED, 1, 201, false);
    devices->AddDevice(L"QK720 2.4G", 0xDEED, 2, 202, false);
    devices->AddDevice(L"QK610", 0xDEED, 3, 101, false);
    devices->SetDeviceState(201, 1);
    devices->SetDeviceState(202, 2);
    devices->SetDeviceState(101, 1);

    auto* battery = dialog.MakeAs<Pelk::BatteryCtrl>(L"BatteryCtrl", 3, CRect(340, 300, 420, 322));
    auto* charging = dialog.MakeAs<Pelk::BatteryCtrl>(L"BatteryCtrl", 4, CRect(340, 340, 420, 362));
    ASSERT_NE(nullptr, battery);
    ASSERT_NE(nullptr, charging);
    for (Pelk::BatteryCtrl* gauge : {battery, charging}) {
        ASSERT_EQ(1, gauge->SetImage(L"icon\\icon_battery_bkg.png", 1));
        ASSERT_EQ(1, gauge->SetBatteryIcon(L"icon\\icon_batteryvalue.png", L"icon\\icon_charge.png"));
        gauge->SetTextColor(Gdiplus::Color(0xFFFFFFFF));
        gauge->SetFontWidth(12);
    }
    battery->SetBatteryInfo(75, 0);
    charging->SetBatteryInfo(75, 1);

    auto* records = dynamic_cast<Pelk::CRecordList*>(
        panel->CreateControl(L"CRecordList", 5, CRect(450, 290, 930, 620), L"", 1, 1));
    ASSERT_NE(nullptr, records);
    const wchar_t* keys[] = {L"A", L"A", L"Shift", L"B", L"B", L"Shift", L"Enter", L"Enter", L"C", L"C"};
    for (int i = 0; i < 10; ++i) records->AddString(keys[i], 2 + (i % 2 ? 1 : 0), 4 + i, 20 * (i + 1));
    dialog.Capture();
    // The list shows its last rows, scrolled by 410 - 330 = 80 pixels; row 3
    // is edited.
    const int rowTop = 290 + 3 * 41 - 80;
    dialog.Press(450 + 360, rowTop + 20);
    dialog.Release(450 + 360, rowTop + 20);
    ASSERT_NE(nullptr, records->GetEditorWindow());
    EXPECT_TRUE(::IsWindowVisible(records->GetEditorWindow()));

    // The pointer over "Space" last: the hovered key.
    dialog.MoveTo(20 + 159 + 100, 20 + 208 + 14);
    dialog.MoveTo(20 + 159 + 101, 20 + 208 + 14);

    const ClientPixels screen = dialog.Capture();
    EXPECT_FALSE(screen.SaveForTest().empty());
    // Something of each control shows over the window's background.
    const DWORD back = 0x171A21;
    EXPECT_GT(screen.CountOther(CRect(20, 20, 923, 256), back, 8), 10000);
    EXPECT_GT(screen.CountOther(CRect(20, 290, 320, 440), back, 8), 5000);
    EXPECT_GT(screen.CountOther(CRect(340, 300, 420, 322), back, 8), 300);
    EXPECT_GT(screen.CountOther(CRect(340, 340, 420, 362), back, 8), 300);
    EXPECT_GT(screen.CountOther(CRect(450, 290, 930, 620), back, 8), 1000);
}

} // namespace
