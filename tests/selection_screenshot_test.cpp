// Every class of the selection buttons, labels, areas and value bars drawn
// with the program's skin set on one dialog, and the state strips of the
// buttons as their caches hold them, saved as pictures for a person to look
// at.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "CArea.h"
#include "CCheckButton.h"
#include "CColorButton.h"
#include "CIconButton.h"
#include "CRadioButton.h"
#include "CTextArea.h"
#include "ClientPixels.h"
#include "MLevelCtrl.h"
#include "MProgress.h"
#include "MText.h"
#include "ProbeDialog.h"
#include "RenderSurface.h"
#include "ScopedControlClass.h"
#include "TestSkins.h"

namespace {

// Puts one sample of each control on a single dialog, sets its colours, images and state, then
// captures the whole dialog into one picture. While the dialog is being filled, the buttons whose
// caches are wanted are noted in a list. That list is then walked twice, first to size a sheet and
// then to copy each cache onto its own row. The assertions only catch missing controls, blank
// regions and failed saves; judging the look is left to the person viewing the pictures.
constexpr DWORD kBackRgb = 0x171A21;
// The same colour as kBackRgb in the other byte order: RGB puts red in the low byte, so this value
// is 0x211A17. Change both together, or the pixel counts below compare against a colour the dialog
// doesn't have.
constexpr COLORREF kBack = RGB(0x17, 0x1A, 0x21);
const Gdiplus::Color kTextColour(0xFFE6E6E6);

// The pointer is borrowed from the dialog, so an entry is usable only while the dialog lives.
// slices is the number of control-wide frames copied from the cache, side by side.
struct Strip {
    Pelk::MControl* control;
    int slices;
};

TEST(SelectionScreenshot, EveryClassDrawnWithTheSkinSet) {
    // Ties the name CHelpButton to CTextArea, which the Make call further down relies on. Being
    // declared before the dialog, it is destroyed after it.
    ScopedControlClass<Pelk::CTextArea, Pelk::ConstructorForm::TitleVisibleEnabled> textArea(L"CHelpButton");
    ProbeDialog dialog;
    dialog.Manager().SetBackColor(kBack, kBack);
    // A null rectangle means the whole client area, and TRUE asks for an erase, so the new back
    // colour also covers what was already painted.
    InvalidateRect(dialog.Handle(), nullptr, TRUE);
    std::vector<Strip> strips;
    UINT id = 1;

    // Background areas first: the controls lie over them.
    auto* panelArea = dynamic_cast<Pelk::CArea*>(dialog.CreateArea(L"CArea", id++, CRect(400, 10, 790, 250), L"", 1, 1));
    // A failed dynamic_cast gives null; the assertion ends the test here, before the pointer is
    // used.
    ASSERT_NE(nullptr, panelArea);
    panelArea->SetTransparent(80, 80, RGB(0xFF, 0xFF, 0xFF));
    auto* fade = dynamic_cast<Pelk::CArea*>(dialog.CreateArea(L"CArea", id++, CRect(400, 260, 590, 360), L"", 1, 1));
    fade->SetTransparent(0, 100, RGB(0x10, 0xA8, 0xFD));
    auto* framed = dynamic_cast<Pelk::CArea*>(dialog.CreateArea(L"CArea", id++, CRect(600, 260, 790, 360), L"", 1, 1));
    framed->SetTransparent(0, 0, RGB(0x1F, 0x23, 0x2B));
    framed->SetFrame(1, Gdiplus::Color(0xFF3A404C), 0);
    // One pixel high (250 to 251), so the area shows as a thin line.
    auto* separator = dynamic_cast<Pelk::CArea*>(dialog.CreateArea(L"CArea", id++, CRect(10, 250, 390, 251), L"", 1, 1));
    separator->SetTransparent(60, 60, RGB(0xC8, 0xC8, 0xC8));

    // Check boxes and radio buttons.
    const wchar_t* boxTitles[] = {L"Start with Windows", L"Show tips", L"Disabled, checked"};
    // Rows are 24 high and 28 apart, so the last box spans 66 to 90. Box 0 stays unchecked, box 1
    // is checked, and box 2 is both checked and disabled.
    for (int i = 0; i < 3; ++i) {
        auto* box = dialog.MakeAs<Pelk::CCheckButton>(L"CCheckButton", id++, CRect(10, 10 + i * 28, 200, 34 + i * 28), boxTitles[i]);
        ASSERT_NE(nullptr, box);
        box->SetImage(L"btn_checkbox.png", 8);
        box->SetTextColor(kTextColour);
        if (i > 0) box->SetCheck(1);
        if (i == 2) box->SetEnabled(0);
        box->UpdateControl(1, 0);
        strips.push_back({box, 8});
    }
    const wchar_t* radioTitles[] = {L"Hide to the tray", L"Exit"};
    for (int i = 0; i < 2; ++i) {
        auto* radio = dialog.MakeAs<Pelk::CRadioButton>(L"CRadioButton", id++, CRect(210, 10 + i * 28, 390, 34 + i * 28), radioTitles[i]);
        ASSERT_NE(nullptr, radio);
        radio->SetImage(L"btn_radiobox.png", 8);
        radio->SetTextColor(kTextColour);
        // Both radios share one group name, and only the first is checked.
        radio->SetGroupName(L"exit");
        radio->SetAlignment(0, 4);
        if (i == 0) radio->SetCheck(1);
        radio->UpdateControl(1, 0);
        strips.push_back({radio, 8});
    }

    // Colour swatches: plain, one selected, one bordered, one from the skin.
    const COLORREF colours[] = {RGB(0xFF, 0x30, 0x30), RGB(0x30, 0xFF, 0x60), RGB(0x30, 0x80, 0xFF),
                                RGB(0xFF, 0xE1, 0x00), RGB(0xFF, 0xFF, 0xFF)};
    // Swatches are 30 wide with a gap of 6; the fifth ends at 184, just before the skinned one at
    // 190.
    for (int i = 0; i < 5; ++i) {
        auto* swatch = dialog.MakeAs<Pelk::CColorButton>(L"CColorButton", id++, CRect(10 + i * 36, 100, 40 + i * 36, 130));
        ASSERT_NE(nullptr, swatch);
        swatch->SetColor(colours[i]);
        swatch->SetGroupName(L"colours");
        if (i == 1) swatch->SetCheck(1);
        if (i == 2) swatch->SetVisibleBorder(true);
        swatch->UpdateControl(1, 0);
        // The last two swatches differ from the first only in colour, so their caches are left off
        // the sheet.
        if (i < 3) strips.push_back({swatch, 4});
    }
    auto* colourful = dialog.MakeAs<Pelk::CColorButton>(L"CColorButton", id++, CRect(190, 100, 220, 130));
    colourful->SetImage(L"btn_colorful.png", 1);
    strips.push_back({colourful, 4});

    // Icon buttons: plain, selected, checked. The skin set has no icon
    // button strip (the program makes none): one in the theme's colours,
    // with frames large enough for the corner of 20, stands in.
    const std::wstring iconStrip = TestSkins::WriteBorderedStrip(
        L"icon-button", 60, 44, {0x1F232B, 0x2A2F39, 0x0B73AE, 0x22252B}, 0x3A404C, 2);
    for (int i = 0; i < 3; ++i) {
        auto* icon = dialog.MakeAs<Pelk::CIconButton>(L"CIconButton", id++, CRect(10 + i * 130, 140, 130 + i * 130, 180), L"Profile");
        ASSERT_NE(nullptr, icon);
        icon->SetImage(iconStrip.c_str(), 4);
        icon->SetTextColor(kTextColour);
        if (i == 1) icon->SetControlCheck(1);
        if (i == 2) icon->SetCheck(1);
        icon->UpdateControl(1, 0);
        if (i == 0) strips.push_back({icon, 4});
    }

    // Labels over the tinted area.
    auto* plain = dialog.MakeAs<Pelk::MText>(L"MText", id++, CRect(410, 20, 780, 44), L"A plain label");
    plain->SetTextColor(kTextColour);
    auto* marked = dialog.MakeAs<Pelk::MText>(L"MText", id++, CRect(410, 50, 780, 74), L"Hold Fn and press F1 to switch");
    marked->SetTextColor(kTextColour);
    // The marked text has to occur in the title for there to be anything to mark; here it is the
    // second word.
    marked->SetMarkText(L"Fn", Gdiplus::Color(0xFF10A8FD), 0);
    auto* shadow = dialog.MakeAs<Pelk::MText>(L"MText", id++, CRect(410, 80, 780, 104), L"Shadowed label");
    shadow->SetTextColor(kTextColour);
    shadow->EnableShadow(1);
    shadow->UpdateControl(1, 0);
    auto* withIcon = dialog.MakeAs<Pelk::MText>(L"MText", id++, CRect(410, 110, 780, 140), L"Label with an icon");
    withIcon->SetTextColor(kTextColour);
    withIcon->SetImage(L"icon/icon_pc.png", 1);
    auto* backed = dialog.MakeAs<Pelk::MText>(L"MText", id++, CRect(410, 146, 780, 170), L"Own background, centred");
    backed->SetTextColor(kTextColour);
    backed->SetAlignment(1, 4);
    backed->EnableTextBack(1, Gdiplus::Color(0xFF0B73AE));
    // Only 190 wide where the other labels have 370, which forces the wrapping and leaves room for
    // the text area at 610.
    auto* wrapped = dialog.MakeAs<Pelk::MText>(L"MText", id++, CRect(410, 176, 600, 240),
                                                L"A longer label that wraps over several lines and is centred");
    wrapped->SetTextColor(kTextColour);
    wrapped->EnableMultiLine(1);
    wrapped->EnableVCenter(1);
    wrapped->UpdateControl(1, 0);

    // Made under the name registered at the top; the cast confirms that the name really produced a
    // CTextArea.
    auto* text = dynamic_cast<Pelk::CTextArea*>(dialog.Make(L"CHelpButton", id++, CRect(610, 180, 780, 230), L"Text area"));
    ASSERT_NE(nullptr, text);
    text->SetTextColor(kTextColour);
    text->SetTransparent(0, 0, RGB(0x2A, 0x2F, 0x39));
    text->SetFrame(1, Gdiplus::Color(0xFF10A8FD), 0);

    // Level and progress bars.
    auto* level = dialog.MakeAs<Pelk::MLevelCtrl>(L"MLevelCtrl", id++, CRect(10, 270, 330, 310));
    ASSERT_NE(nullptr, level);
    level->SetTitle(L"Brightness ");
    level->SetTextColor(kTextColour);
    level->SetLevelValue(9);
    auto* percent = dialog.MakeAs<Pelk::MLevelCtrl>(L"MLevelCtrl", id++, CRect(10, 320, 330, 360));
    // The range is set before the value, so 4 is applied against 0 to 9.
    percent->SetRangeValue(0, 9);
    percent->SetLevelValue(4);
    auto* bar = dialog.MakeAs<Pelk::MProgress>(L"MProgress", id++, CRect(10, 380, 330, 420));
    ASSERT_NE(nullptr, bar);
    bar->EnableShowText(1);
    bar->SetProgress(62);
    // A single 12-high frame, matching the height of the bar that uses it (430 to 442).
    const std::wstring fore = TestSkins::WriteBorderedStrip(L"shot-fore", 48, 12, {0x10A8FD}, 0x45BCFF, 2);
    auto* images = dialog.MakeAs<Pelk::MProgress>(L"MProgress", id++, CRect(10, 430, 330, 442));
    images->SetBackGroundImage(L"img_slider_back.png");
    images->SetForeGroundImage(fore.c_str());
    images->SetProgress(40);

    const ClientPixels screen = dialog.Capture();
    EXPECT_FALSE(screen.SaveForTest(L"dialog").empty());
    // The rectangle covers the three check boxes. A count above zero shows that something was
    // drawn there, not that it is right.
    EXPECT_GT(screen.CountOther(RECT{10, 10, 200, 94}, kBackRgb, 6), 0);
    EXPECT_GT(screen.CountOther(RECT{10, 270, 330, 310}, kBackRgb, 6), 0);

    // The buttons' caches: every state side by side.
    int height = 10;
    int width = 0;
    // With the rectangles as created, the check boxes are widest: 190 * 8 + 20 = 1540, the 20
    // being a margin of 10 on each side. The ten rows with their gaps of 8 bring the height to
    // 370.
    for (const Strip& strip : strips) {
        height += strip.control->GetRect().Height() + 8;
        width = std::max(width, strip.control->GetRect().Width() * strip.slices + 20);
    }
    // The OR sets the alpha byte, making the fill an opaque 0xFF171A21.
    RenderSurface sheet(width, height, 0xFF000000u | kBackRgb);
    int y = 10;
    for (const Strip& strip : strips) {
        const CRect rect = strip.control->GetRect();
        // BitBlt's result is not checked, so a missing cache would otherwise just leave an empty
        // row.
        ASSERT_NE(nullptr, strip.control->GetMemDC());
        BitBlt(sheet.Dc(), 10, y, rect.Width() * strip.slices, rect.Height(), strip.control->GetMemDC(), 0, 0,
               SRCCOPY);
        // Must advance by the same step as the sizing loop, or the lower rows run off the sheet.
        y += rect.Height() + 8;
    }
    const ClientPixels sheetPixels = ClientPixels::FromDC(sheet.Dc(), width, height);
    EXPECT_FALSE(sheetPixels.SaveForTest(L"strips").empty());
    TestSkins::Remove(fore);
    TestSkins::Remove(iconStrip);
}

} // namespace
