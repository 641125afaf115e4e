// Every button class drawn with the program's skin set, each with its whole
// state strip (normal, hover, pressed, disabled side by side) as its cache
// holds it, saved as a picture for a person to look at; and the dialog as
// the screen shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CImageButton.h"
#include "CSwitchButton.h"
#include "CTextButton.h"
#include "CTimerButton.h"
#include "ClientPixels.h"
#include "DownloadButton.h"
#include "MAirBladder.h"
#include "MButton.h"
#include "ProbeDialog.h"
#include "ProbePanel.h"
#include "PngFile.h"
#include "RenderSurface.h"
#include "ScreenPixels.h"
#include "TestSkins.h"
#include "UpgradeButton.h"

namespace {

// COLORREF keeps red in the low byte, so this value is 0x00211A17. The sheet and the slice check
// below write the same colour as 0x171A21; change them together.
constexpr COLORREF kBack = RGB(0x17, 0x1A, 0x21);

// One row of the sheet. The control pointer is only borrowed: nothing here deletes it, and it is
// used while the dialog is still alive.
struct Shown {
    std::wstring label;
    Pelk::MControl* control;
    // How many control widths to copy and check from the left of the cache.
    int slices;
};

// Stacks the controls in one panel, sets each one up, then takes two pictures: the dialog with
// each control in its present state, and a sheet copied from the caches with the states that are
// not on screen.
TEST(ButtonScreenshot, EveryClassInEveryState) {
    // Declared before the dialog and so destroyed after it; the panel is created by this class
    // name.
    ProbePanel::Scope panelClass{ProbePanel::kClassName};
    ProbeDialog dialog;
    dialog.Manager().SetBackColor(kBack, kBack);
    auto* panel = dynamic_cast<Pelk::MPanel*>(
        dialog.Make(ProbePanel::kClassName, 900, CRect(0, 0, 800, 600)));
    ASSERT_NE(nullptr, panel);
    std::vector<Shown> shown;
    int y = 10;
    // Places a control under the previous one and records it. Ids come from the list size, so they
    // start at 1 and stay unique as long as only this lambda adds entries.
    auto add = [&](const wchar_t* label, const wchar_t* className, int width, int height,
                   const wchar_t* title) {
        Pelk::MControl* control =
            panel->CreateControl(className, static_cast<UINT>(shown.size() + 1),
                                 CRect(10, y, 10 + width, y + height), title, 1, 1);
        EXPECT_NE(nullptr, control) << className;
        shown.push_back({label, control, 4});
        // A 14 pixel gap: the first button covers 10 to 46 and the next starts at 60. After the
        // eleven controls y is 522, which still fits the 600 high panel.
        y += height + 14;
        return control;
    };

    auto* push = dynamic_cast<Pelk::MButton*>(add(L"MButton", L"MButton", 140, 36, L"Apply"));
    push->SetImage(L"btn_apply.png", 4);
    push->SetTextColor(Gdiplus::Color(0xFFE6E6E6));

    auto* image = dynamic_cast<Pelk::MButton*>(add(L"CImageButton", L"CImageButton", 30, 30, L"Add"));
    image->SetImage(L"imgbtn_add.png", 4);
    auto* iconic = dynamic_cast<Pelk::MButton*>(
        add(L"CImageButton + icon", L"CImageButton", 40, 40, L""));
    iconic->SetImage(L"imgbtn_edit.png", 4);
    EXPECT_EQ(1, iconic->SetIconImage(L"icon/icon_pc.png", 1));

    auto* help = dynamic_cast<Pelk::MControlFont*>(add(L"CHelpButton", L"CHelpButton", 24, 24, L"Help"));
    help->SetImage(L"icon/icon_config.png", 1);
    // back() is the entry just added, so this must come before the next add. The icon was set as a
    // single image, hence one slice.
    shown.back().slices = 1;

    auto* text = dynamic_cast<Pelk::CTextButton*>(add(L"CTextButton", L"CTextButton", 140, 30, L"More settings"));
    text->SetAlignment(1);

    auto* timer = dynamic_cast<Pelk::CTimerButton*>(add(L"CTimerButton", L"CTimerButton", 160, 30, L"Restart"));
    timer->SetImage(L"btn_apply.png", 4);
    timer->SetRun(1);

    auto* upgrade = dynamic_cast<Pelk::UpgradeButton*>(add(L"UpgradeButton", L"UpgradeButton", 140, 36, L"Update"));
    upgrade->SetImage(L"btn_apply.png", 4);
    upgrade->SetUpgradeStatus(1);

    auto* download = dynamic_cast<Pelk::DownloadButton*>(add(L"DownloadButton", L"DownloadButton", 140, 36, L"Download"));
    download->SetImage(L"btn_apply.png", 4);
    auto* progress = dynamic_cast<Pelk::DownloadButton*>(add(L"DownloadButton 62%", L"DownloadButton", 140, 36, L"Download"));
    progress->SetImage(L"btn_apply.png", 4);
    progress->SetDownloadProcess(62);
    shown.back().slices = 1;

    // The skin set has no switch strips (the program makes no switch):
    // two known-colour strips with borders stand in.
    const std::wstring on = TestSkins::WriteBorderedStrip(
        L"switch-on", 48, 24, {0x10A8FD, 0x45BCFF, 0x0A86CF, 0x555B66}, 0xE6E6E6);
    // Hover and pressed share 0x3A404C, so those two slices of the off strip have the same fill.
    const std::wstring off = TestSkins::WriteBorderedStrip(
        L"switch-off", 48, 24, {0x2A2F39, 0x3A404C, 0x3A404C, 0x22252B}, 0x8C93A0);
    auto* offSwitch = dynamic_cast<Pelk::CSwitchButton*>(add(L"CSwitchButton off", L"CSwitchButton", 48, 30, nullptr));
    // Both switches get the same pair of strips; only SetCheck makes them differ.
    offSwitch->SetImage(on.c_str(), off.c_str(), 4);
    auto* onSwitch = dynamic_cast<Pelk::CSwitchButton*>(add(L"CSwitchButton on", L"CSwitchButton", 48, 30, nullptr));
    onSwitch->SetImage(on.c_str(), off.c_str(), 4);
    onSwitch->SetCheck(1);
    // Runs after the last setter and before the capture, so both pictures come from the final
    // settings.
    for (const Shown& entry : shown) entry.control->UpdateControl(1, 0);

    const ClientPixels screen = dialog.Capture();
    EXPECT_FALSE(screen.SaveForTest(L"dialog").empty());

    // The caches side by side: every state of every class.
    RenderSurface sheet(900, y + 10, 0xFF000000u | 0x171A21);
    SetBkMode(sheet.Dc(), TRANSPARENT);
    SetTextColor(sheet.Dc(), RGB(0xC8, 0xC8, 0xC8));
    for (const Shown& entry : shown) {
        const CRect rect = entry.control->GetRect();
        ASSERT_NE(nullptr, entry.control->GetMemDC()) << "painted";
        // The sheet reuses the panel's rows. The widest strip, the timer's, is 4 * 160 = 640
        // pixels and ends at 820 of 900.
        BitBlt(sheet.Dc(), 180, rect.top, rect.Width() * entry.slices, rect.Height(),
               entry.control->GetMemDC(), 0, 0, SRCCOPY);
        TextOutW(sheet.Dc(), 10, rect.top + 4, entry.label.c_str(),
                 static_cast<int>(entry.label.size()));
        // Every slice shows something over the window's background.
        const ClientPixels strip = ClientPixels::FromDC(entry.control->GetMemDC(),
                                                        rect.Width() * entry.slices, rect.Height());
        for (int slice = 0; slice < entry.slices; ++slice) {
            // The right edge is exclusive: slice 2 of a 140 wide button covers x 280 to 419.
            const RECT area{slice * rect.Width(), 0, (slice + 1) * rect.Width(), rect.Height()};
            EXPECT_GT(strip.CountOther(area, 0x171A21, 6), 0) << std::string(entry.label.begin(), entry.label.end())
                                                               << " slice " << slice;
        }
    }
    // GDI may batch drawing calls; this completes them before the sheet's pixels are read.
    GdiFlush();
    EXPECT_FALSE(ClientPixels::FromDC(sheet.Dc(), 900, y + 10).SaveForTest(L"states").empty());
    // The strip files stay on disk until all drawing and checking is done.
    TestSkins::Remove(on);
    TestSkins::Remove(off);
}

TEST(ButtonScreenshot, ImageButtonBalloon) {
    ProbeDialog dialog;
    dialog.Manager().SetBackColor(kBack, kBack);
    auto* button = dialog.MakeAs<Pelk::CImageButton>(L"CImageButton", 1, CRect(40, 40, 70, 70),
                                                     L"Import a profile");
    ASSERT_NE(nullptr, button);
    button->SetImage(L"imgbtn_import.png", 4);
    button->SetAlrBladderMode(Pelk::AIRBLADDER_MODE_RIGHT);
    // The centre of the button, which spans 40 to 70 both ways.
    dialog.MoveTo(55, 55);
    // The balloon has to be visible by the end of this wait, or the assertion below ends the test
    // before a picture is taken.
    dialog.PumpFor(200);
    Pelk::MAirBladder* balloon = dialog.Manager().GetAirBladder();
    ASSERT_TRUE(balloon && IsWindowVisible(balloon->GetSafeHwnd()));
    const POINT origin = dialog.Screen(0, 0);
    const RECT area{origin.x, origin.y, origin.x + 400, origin.y + 120};
    // Read from the screen because the balloon has a window of its own. The 400 by 120 size must
    // match the one given to Save.
    const std::vector<DWORD> pixels = ScreenPixels::Capture(area);
    wchar_t module[MAX_PATH];
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring folder(module);
    // The + 1 keeps the backslash: C:\out\tests.exe gives C:\out\test-shots\.
    folder = folder.substr(0, folder.find_last_of(L'\\') + 1) + L"test-shots\\";
    // The result is ignored because the call also fails when the folder already exists.
    CreateDirectoryW(folder.c_str(), nullptr);
    EXPECT_TRUE(PngFile::Save(pixels, 400, 120, folder + L"ButtonScreenshot.ImageButtonBalloon.png"));
}

} // namespace
