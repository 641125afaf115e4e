// Controls whose cached look starts from a copy of what lies beneath them (a
// frame-only state strip over another control) must be drawn anew over the
// new backdrop whenever what lies beneath changes: also when the change was
// asked for while the window was hidden, and when it happened inside a panel
// that lies beneath a later top-level control.
#include <gtest/gtest.h>

#include <thread>

#include "MPanel.h"
#include "PaintTestWindow.h"
#include "ProbePanel.h"
#include "ScopedControlClass.h"
#include "SolidControl.h"
#include "StateStrip.h"

using Pelk::ConstructorForm;

namespace {

constexpr COLORREF kOld = RGB(0x20, 0x60, 0xE0);
constexpr COLORREF kNew = RGB(0xE0, 0xC0, 0x20);
constexpr DWORD kFrameRgb = 0xD02020;
const CRect kBeneath(20, 20, 120, 80);
const CRect kFrame(40, 30, 100, 70);
const CPoint kInside(70, 50);

constexpr DWORD Rgb(COLORREF colour) {
    return static_cast<DWORD>(GetRValue(colour)) << 16 | GetGValue(colour) << 8 | GetBValue(colour);
}

// A skinned control whose skin is only a frame: its cached slice holds the
// backdrop it was rendered over, inside the frame.
class FrameStripControl : public Pelk::MControl {
public:
    FrameStripControl(Pelk::MObject* parent, UINT id, CRect rect, int visible, int enabled)
        : MControl(parent, id, rect, visible, enabled, 1) {}
    void DrawControl(HDC& hdc, CRect) override {
        m_strip.Paint(hdc, 1, 0, [](Gdiplus::Graphics& graphics, int, const CRect& slice) {
            Gdiplus::SolidBrush brush(Gdiplus::Color(255, kFrameRgb >> 16, (kFrameRgb >> 8) & 0xFF, kFrameRgb & 0xFF));
            graphics.FillRectangle(&brush, slice.left, slice.top, slice.Width(), 4);
            graphics.FillRectangle(&brush, slice.left, slice.bottom - 4, slice.Width(), 4);
        });
    }

private:
    Pelk::StateStrip m_strip{*this};
};

class PaintBackdrop : public testing::Test {
protected:
    void SetUp() override { SolidControl::NextColour = kOld; }
    void ExpectInside(PaintTestWindow& window, COLORREF colour) {
        EXPECT_EQ(Rgb(colour), window.PixelAfterPaint(kInside.x, kInside.y)) << "inside the frame";
        EXPECT_EQ(kFrameRgb, window.PixelAfterPaint(kInside.x, kFrame.top + 1)) << "the frame";
    }

    ScopedControlClass<SolidControl, ConstructorForm::VisibleEnabled> solids{L"CArea"};
    ScopedControlClass<FrameStripControl, ConstructorForm::VisibleEnabled> frames{L"MPicture"};
    ProbePanel::Scope panels{ProbePanel::kClassName};
};

} // namespace

TEST_F(PaintBackdrop, AChangeAskedForWhileHiddenReachesTheFrameAboveWhenShownAgain) {
    PaintTestWindow window(200, 120);
    auto* beneath = static_cast<SolidControl*>(window.Create(L"CArea", 1, kBeneath));
    ASSERT_NE(window.Create(L"MPicture", 2, kFrame), nullptr);
    window.Manager().Invalidate();
    ExpectInside(window, kOld);

    ShowWindow(window.Handle(), SW_HIDE); // to the tray
    std::thread worker([&] {
        beneath->SetColour(kNew);
        beneath->UpdateControl(1, 0);
    });
    worker.join();
    EXPECT_EQ(1u, window.Manager().GetPendingUpdateCount()) << "kept while hidden, not dropped";
    ShowWindow(window.Handle(), SW_SHOWNOACTIVATE);
    UpdateWindow(window.Handle());
    window.Pump();
    EXPECT_EQ(0u, window.Manager().GetPendingUpdateCount());
    ExpectInside(window, kNew);
}

TEST_F(PaintBackdrop, AChildChangedInsideAPanelReachesALaterTopLevelControlOverIt) {
    PaintTestWindow window(200, 120);
    auto* panel = dynamic_cast<Pelk::MPanel*>(window.Create(ProbePanel::kClassName, 1, CRect(0, 0, 200, 120)));
    ASSERT_NE(panel, nullptr);
    auto* child = dynamic_cast<SolidControl*>(panel->CreateControl(L"CArea", 10, kBeneath, L"", 1, 1));
    ASSERT_NE(child, nullptr);
    ASSERT_NE(window.Create(L"MPicture", 2, kFrame), nullptr);
    window.Manager().Invalidate();
    ExpectInside(window, kOld);

    for (COLORREF colour : {kNew, kOld}) {
        child->SetColour(colour);
        child->UpdateControl(1, 0); // on the window's thread
        ExpectInside(window, colour);
    }
    // From another thread the same way.
    std::thread worker([&] {
        child->SetColour(kNew);
        child->UpdateControl(1, 0);
    });
    worker.join();
    ExpectInside(window, kNew);
}
