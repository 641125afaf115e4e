// The tab strip with its pages, the pictures and the busy dialog's
// animation drawn with the program's skin set, saved for a person to look
// at.
#include <gtest/gtest.h>

#include <string>

#include "CGifPicture.h"
#include "CPhotoFrame.h"
#include "ClientPixels.h"
#include "MPicture.h"
#include "MTabCtrl.h"
#include "MTabLayout.h"
#include "ProbeDialog.h"

namespace {

// The same colour in two forms, a COLORREF for the dialog and 0xRRGGBB for the pixel checks. Both
// must change together, or the untouched background would count as drawn pixels.
constexpr COLORREF kWindow = RGB(0x10, 0x12, 0x17);
constexpr DWORD kWindowRgb = 0x101217;

TEST(TabsScreenshot, StripWithPagesPicturesAndTheLoadingAnimation) {
    ProbeDialog dialog;
    dialog.Manager().SetBackColor(kWindow, kWindow);

    // The main window's strip: five 80 x 80 tabs, each with a page.
    auto* strip = dialog.MakeAs<Pelk::MTabCtrl>(L"MTabCtrl", 49, CRect(1, 60, 79, 560));
    ASSERT_NE(nullptr, strip);
    strip->SetTextColor(Gdiplus::Color(0xFFADADAD));
    strip->SetTabCtrlWidth(80);
    strip->SetTabCtrlHeight(80);
    strip->SetLeftRightPading(0, 80);
    strip->SetTopBottomPading(0, 400);
    strip->SetTabType(Pelk::TAB_TYPE_VERTICAL);
    const wchar_t* icons[] = {L"icon/tab_home.png", L"icon/tab_customkey.png", L"icon/tab_macro.png",
                              L"icon/tab_light.png", L"icon/tab_config.png"};
    const wchar_t* texts[] = {L"Home", L"Keys", L"Macros", L"Lighting", L"Settings"};
    // Tab n gets the item ID n + 1, the page ID 100 + n and the caption ID 110 + n. The pages are
    // made by the dialog and share one rectangle, so it is the selected tab that decides which of
    // them is seen.
    for (int tab = 0; tab < 5; ++tab) {
        auto* page = dialog.MakeAs<Pelk::MTabLayout>(L"MTabLayout", 100 + tab, CRect(90, 60, 790, 590));
        ASSERT_NE(nullptr, page);
        const std::wstring title = std::wstring(L"page ") + texts[tab];
        auto* caption = dynamic_cast<Pelk::MPicture*>(
            page->CreateControl(L"MPicture", 110 + tab, CRect(90, 60, 790, 109), L"", 1, 1));
        ASSERT_NE(nullptr, caption);
        EXPECT_EQ(1, caption->SetImage(L"pic_caption.png", 1));
        caption->SetShowMode(Pelk::SHOW_MODE_STRETCH, 0);
        EXPECT_EQ(1, strip->InsertItem(tab + 1, texts[tab], icons[tab], page, 4, 0));
    }
    strip->SetItemWidth(80, 80, 1);
    strip->SetItemHeight(80, 80, 1);
    // The first page must be the one shown, because the logo checked at the end is placed on it.
    strip->SetSelectItem(0);

    // Pictures on the first page: natural, tiled, nine-grid and framed.
    auto* home = dynamic_cast<Pelk::MPanel*>(strip->GetItemInfo(0)->page);
    auto* logo = dynamic_cast<Pelk::MPicture*>(home->CreateControl(L"MPicture", 120, CRect(110, 130, 310, 190), L"", 1, 1));
    ASSERT_NE(nullptr, logo);
    EXPECT_EQ(1, logo->SetImage(L"logo/logo.png", 1));
    logo->SetAlignment(1, 4);
    auto* tiled = dynamic_cast<Pelk::MPicture*>(home->CreateControl(L"MPicture", 121, CRect(330, 130, 530, 190), L"", 1, 1));
    ASSERT_NE(nullptr, tiled);
    EXPECT_EQ(1, tiled->SetImage(L"img_tip_bk.png", 1));
    tiled->SetShowMode(Pelk::SHOW_MODE_TILE, 0);
    auto* grid = dynamic_cast<Pelk::MPicture*>(home->CreateControl(L"MPicture", 122, CRect(110, 210, 410, 300), L"", 1, 1));
    ASSERT_NE(nullptr, grid);
    EXPECT_EQ(1, grid->SetImage(L"bk_prompt.png", 1));
    grid->SetShowMode(Pelk::SHOW_MODE_NINE_GRID, 12);
    auto* frame = dynamic_cast<Pelk::CPhotoFrame*>(home->CreateControl(L"CPhotoFrame", 123, CRect(430, 210, 590, 246), L"", 1, 1));
    ASSERT_NE(nullptr, frame);
    // The frame control takes two pictures: the photo frame and, further down, its own image, a
    // file read as four frames.
    EXPECT_EQ(1, frame->SetPhotoFrame(L"logo/logo_loading.png", 1));
    frame->SetShowMode(Pelk::SHOW_MODE_STRETCH, 0);
    EXPECT_EQ(1, frame->SetImage(L"btn_apply.png", 4));

    // The busy dialog's animation, as it shows it: 100 x 100, started.
    auto* gif = dialog.MakeAs<Pelk::CGifPicture>(L"CGifPicture", 30, CRect(620, 400, 720, 500));
    ASSERT_NE(nullptr, gif);
    // For this file SetImage answers 0, unlike the pictures above, which answer 1. The frame count
    // of 12 is what proves that the file was loaded.
    EXPECT_EQ(0, gif->SetImage(L"loading.gif", 1));
    EXPECT_EQ(12, gif->GetFrameCount());
    EXPECT_EQ(1, gif->SetRunState(1, 3));
    gif->UpdateControl(1, 0);

    // Hover the lighting tab.
    const RECT light = strip->GetItemInfo(3)->tabRect;
    // Tab 0 is selected and the mouse rests on tab 3, so the saved picture shows the normal,
    // hovered and selected looks together.
    dialog.MoveTo((light.left + light.right) / 2, (light.top + light.bottom) / 2);

    const ClientPixels pixels = dialog.Capture();
    EXPECT_FALSE(pixels.SaveForTest().empty());
    for (int tab = 0; tab < 5; ++tab) {
        const RECT rect = strip->GetItemInfo(tab)->tabRect;
        // More than 100 pixels must differ from the background by more than the tolerance of 12.
        // This proves that something was drawn in the tab, while how it looks is left to the
        // person who opens the picture.
        EXPECT_GT(pixels.CountOther(rect, kWindowRgb, 12), 100) << "tab " << tab;
    }
    // The two rectangles repeat those given to the animation and the logo above, and have to move
    // with them.
    EXPECT_GT(pixels.CountOther(RECT{620, 400, 720, 500}, kWindowRgb, 12), 100) << "animation";
    EXPECT_GT(pixels.CountOther(RECT{110, 130, 310, 190}, kWindowRgb, 12), 100) << "logo";
}

} // namespace
