// Two dialogs with the skin set, saved as dialog_screenshot.png beside the
// test programs for a look: a message overlay with a balloon tip and a
// panel whose vertical bar has its thumb under the pointer; a progress
// overlay with the window's tooltip and a horizontal bar.
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>

#include <string>
#include <vector>

#include "CScrollHorizontal.h"
#include "CScrollVertical.h"
#include "DesktopInputLock.h"
#include "MAirBladder.h"
#include "MDialog.h"
#include "MPanel.h"
#include "Manager.h"
#include "PngFile.h"
#include "ScreenPixels.h"
#include "ScopedControlClass.h"
#include "SolidControl.h"

namespace {

class ShotPanel : public Pelk::MPanel {
public:
    ShotPanel(Pelk::MObject* parent, UINT id, CRect rect, int visible) : MPanel(parent, id, rect, visible) {}
};

class ShotDialog : public Pelk::MDialog {
public:
    ShotDialog(int x, int y) {
        Create(nullptr, L"screenshot", WS_POPUP, WS_EX_NOACTIVATE, CRect(x, y, x + 480, y + 360));
        EnableWndDrag(0);
        GetPaintManager()->SetBackColor(RGB(0x13, 0x17, 0x1F), RGB(0x10, 0xA8, 0xFD));
        ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
        ::UpdateWindow(m_hWnd);
    }
    ~ShotDialog() override { DestroyWindow(); }

    ShotPanel* panel = nullptr;
    Pelk::MControl* tile = nullptr;

    void InitUI(CRect) override {
        SolidControl::NextColour = RGB(0x2A, 0x31, 0x40);
        panel = static_cast<ShotPanel*>(CreateControl(L"MTabLayout", 10, CRect(20, 20, 460, 260), L"", 1, 1));
        tile = panel->CreateControl(L"MSlider", 11, CRect(40, 40, 200, 90), L"", 1, 1);
        panel->CreateControl(L"MSlider", 12, CRect(40, 110, 420, 160), L"", 1, 1);
    }
};

void PumpFor(DWORD milliseconds, Pelk::MDialog* relayTo = nullptr, POINT point = {}) {
    const DWORD start = GetTickCount();
    MSG message;
    while (GetTickCount() - start < milliseconds) {
        if (relayTo) {
            // What the modal loop does with a mouse move: the tooltip learns
            // of it first. One move: each later one would restart its delay.
            MSG move{relayTo->GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y)};
            move.time = GetTickCount();
            move.pt = point;
            ClientToScreen(relayTo->GetSafeHwnd(), &move.pt);
            relayTo->PreTranslateMessage(&move);
            DispatchMessageW(&move);
            relayTo = nullptr;
        }
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        Sleep(20);
    }
}

} // namespace

TEST(DialogScreenshot, OverlaysBalloonTooltipAndBars) {
    ScopedControlClass<ShotPanel, Pelk::ConstructorForm::Visible> panels(L"MTabLayout");
    ScopedControlClass<SolidControl, Pelk::ConstructorForm::VisibleEnabled> tiles(L"MSlider");
    DesktopInputLock desktop;
    const RECT area{100, 100, 1100, 560};
    ShotDialog left(area.left, area.top);
    ShotDialog right(area.left + 500, area.top);

    // Left: a message, a balloon under the first tile, the vertical bar's
    // thumb under the pointer.
    auto* vertical = static_cast<Pelk::CScrollVertical*>(left.panel->GetScrollVertical());
    vertical->SetScrollMaxRange(3000);
    vertical->SetScrollCurrentPos(900);
    vertical->SetVisible(1);
    vertical->OnControlMouseMove(0, vertical->GetThumbRect().CenterPoint());
    left.SetMessage(L"Profile saved", CRect(), Pelk::MSG_LEVEL_INFO);
    left.SetAirBladderMsg(L"Lights follow the music", left.GetAirBladderPoint(left.tile, 1),
                          Pelk::AIRBLADDER_TYPE_STAY);

    // Right: a progress bar, the tooltip of the first tile, a horizontal bar.
    auto* horizontal = static_cast<Pelk::CScrollHorizontal*>(right.panel->GetScrollHorizontal());
    horizontal->SetScrollMaxRange(2000);
    horizontal->SetScrollCurrentPos(500);
    horizontal->SetVisible(1);
    right.SetProgress(64, L"Downloading firmware 64%", CRect());
    for (int tick = 0; tick < 40; ++tick) ::SendMessageW(right.GetSafeHwnd(), WM_TIMER, 99, 0);
    right.tile->SetTooltip(L"Switch the lights off");
    const POINT hover{100, 60};
    POINT onScreen = hover;
    ClientToScreen(right.GetSafeHwnd(), &onScreen);
    SetCursorPos(onScreen.x, onScreen.y);
    ::SendMessageW(right.GetSafeHwnd(), WM_MOUSEMOVE, 0, MAKELPARAM(hover.x, hover.y));
    PumpFor(1500, &right, hover);

    EXPECT_EQ(right.GetPaintManager()->GetTooltipCtrlID(), 11);
    EXPECT_TRUE(IsWindowVisible(left.GetPaintManager()->GetAirBladder()->GetSafeHwnd()));
    EXPECT_EQ(vertical->GetThumbState(), 1);
    EXPECT_TRUE(IsWindowVisible(right.GetPaintManager()->GetTooltipWindow()));
    const std::vector<DWORD> pixels = ScreenPixels::Capture(area);
    const std::wstring path = (Pelk::GetModulePath() + L"dialog_screenshot.png").GetString();
    EXPECT_TRUE(PngFile::Save(pixels, area.right - area.left, area.bottom - area.top, path));
}
