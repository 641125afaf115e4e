// The popups with the skin set, side by side on a light desk: balloons in
// modes 1 to 4, a key tip, the loading window mid-animation and a shadowed
// window, saved as popups_screenshot.png beside the test programs for a look.
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>

#include <string>
#include <vector>

#include "CKeyboardTips.h"
#include "LoadingWnd.h"
#include "MAirBladder.h"
#include "MShadow.h"
#include "Manager.h"
#include "PaintTestWindow.h"
#include "PngFile.h"
#include "ScreenPixels.h"

namespace {

void PumpFor(DWORD ms) {
    const DWORD start = GetTickCount();
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(5);
    } while (GetTickCount() - start < ms);
}

// The colour at the middle of a skin file of the set.
DWORD SkinCentre(const wchar_t* file) {
    Gdiplus::Bitmap image((std::wstring(Pelk::GetSkinPath().GetString()) + file).c_str());
    Gdiplus::Color colour;
    image.GetPixel(image.GetWidth() / 2, image.GetHeight() / 2, &colour);
    return colour.GetValue() & 0x00FFFFFF;
}

bool Layered(HWND window) { return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0; }

} // namespace

TEST(PopupsScreenshot, SkinSetPopupsOnTheScreen) {
    const RECT area{0, 0, 1120, 640};
    // The desk first: everything else lies on top of it.
    PaintTestWindow desk(area.right, area.bottom, false, 0, 0);
    desk.Manager().SetBackColor(RGB(0xDD, 0xE1, 0xE6), RGB(0xDD, 0xE1, 0xE6));
    desk.Manager().Invalidate();
    PumpFor(50);

    // A shadowed window with rounded corners.
    Pelk::MShadow::Initialize(Pelk::Manager::m_hInstance, false);
    Pelk::MShadow shadow;
    PaintTestWindow shadowed(260, 170, false, 40, 40);
    shadowed.Manager().SetBackColor(RGB(0x1C, 0x22, 0x2C), RGB(0x10, 0xA8, 0xFD));
    SetWindowRgn(shadowed.Handle(), CreateRoundRectRgn(0, 0, 261, 171, 16, 16), TRUE);
    ASSERT_EQ(1, shadow.SetSize(8));
    ASSERT_EQ(1, shadow.SetSharpness(10));
    ASSERT_EQ(1, shadow.SetDarkness(200));
    ASSERT_EQ(1, shadow.SetColor(0x00506080));
    shadow.ShowShadow(1);
    shadow.Create(&shadowed.Manager());
    shadowed.Manager().Invalidate();

    Pelk::LoadingWnd loading;
    ASSERT_NE(nullptr, loading.CreateDlg(desk.Handle(), CRect(660, 320, 1060, 620)));

    struct BalloonAt {
        const wchar_t* text;
        POINT point;
        Pelk::AIRBLADDER_MODE mode;
    };
    const BalloonAt balloonsAt[] = {
        {L"Mode 1: right of the point", POINT{360, 90}, Pelk::AIRBLADDER_MODE_RIGHT},
        {L"Mode 2: left of it", POINT{1080, 90}, Pelk::AIRBLADDER_MODE_LEFT},
        {L"Mode 3: below the point\nwith a second line", POINT{390, 180}, Pelk::AIRBLADDER_MODE_BELOW},
        {L"Mode 4: centred above", POINT{820, 300}, Pelk::AIRBLADDER_MODE_ABOVE},
    };
    Pelk::MAirBladder balloons[4];
    for (int i = 0; i < 4; ++i) {
        Pelk::MAirBladder& balloon = balloons[i];
        ASSERT_NE(nullptr, balloon.Create(desk.Handle(), L"AirBladder Window", 0x96000080, 0, CRect()));
        ASSERT_EQ(1, balloon.LoadBKImage(CString(L"img_tip_bk.png")));
        EXPECT_EQ(1, balloon.LoadArrowLImage(CString(L"img_tip_arrow_left.png")));
        EXPECT_EQ(1, balloon.LoadArrowRImage(CString(L"img_tip_arrow_right.png")));
        EXPECT_EQ(1, balloon.LoadArrowTImage(CString(L"img_tip_arrow_top.png")));
        balloon.SetAirBladderMsg(balloonsAt[i].text, balloonsAt[i].point, Pelk::AIRBLADDER_TYPE_STAY, balloonsAt[i].mode);
        balloon.ShowWindow(SW_SHOWNOACTIVATE);
    }

    Pelk::CKeyboardTips tips;
    ASSERT_NE(nullptr, tips.Create(desk.Handle(), L"KeyboardTip Window", 0x96000080, 0, CRect()));
    ASSERT_EQ(1, tips.LoadBKImage(CString(L"img_tip_bk.png")));
    tips.SetAirBladderMsg(L"Caps Lock", L"Fn + Caps Lock", L"Macro: Greeting", POINT{150, 420});
    tips.ShowWindow(SW_SHOWNOACTIVATE);

    // Each popup takes the focus as it is made, and the one before hides as
    // it loses it: they are all shown again once made.
    for (Pelk::MAirBladder& balloon : balloons) balloon.ShowWindow(SW_SHOWNOACTIVATE);
    tips.ShowWindow(SW_SHOWNOACTIVATE);
    PumpFor(300); // well into the animation

    const std::vector<DWORD> pixels = ScreenPixels::Capture(area);
    const int width = area.right;
    const std::wstring path = std::wstring(Pelk::GetModulePath().GetString()) + L"popups_screenshot.png";
    EXPECT_TRUE(PngFile::Save(pixels, width, area.bottom, path));
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; };

    // Each tip shows the skin's own colour away from its text.
    const DWORD tipSkin = SkinCentre(L"img_tip_bk.png");
    for (Pelk::MAirBladder& balloon : balloons) {
        EXPECT_TRUE(Layered(balloon.GetSafeHwnd()));
        RECT r{};
        GetWindowRect(balloon.GetSafeHwnd(), &r);
        EXPECT_LT(ScreenPixels::Distance2(tipSkin, at(r.left + 4, (r.top + r.bottom) / 2)), 30);
    }
    EXPECT_TRUE(Layered(tips.GetSafeHwnd()));
    EXPECT_LT(ScreenPixels::Distance2(tipSkin, at(55 + 4, 320 + 50)), 30);
    EXPECT_TRUE(Layered(loading.GetSafeHwnd()));
    // Below and right of the shadowed window: its shadow, not the desk.
    EXPECT_GT(ScreenPixels::Distance2(0xDDE1E6, at(40 + 130, 40 + 170 + 4)), 40 * 40);

    loading.DestroyWindow();
    tips.DestroyWindow();
    for (Pelk::MAirBladder& balloon : balloons) balloon.DestroyWindow();
}
