// A push button's kept state image (its four slices side by side: normal,
// hover, pressed, disabled, each over what lies beneath the button),
// compared pixel by pixel with a reference image (tests\data\button\) that
// the button's drawing rendered with GDI+ on its cache's device context:
// at most 2 apart in every channel, for a short and a long title.
//
// KESTREL_WRITE_REFERENCES=1 in the environment (and KESTREL_SOURCE_DIR, as
// ctest sets it) writes the references instead of comparing: only ever from
// a drawing known to be right.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "KeyboardRender.h"
#include "MButton.h"
#include "MDialog.h"
#include "RenderSurface.h"
#include "TestEnvironment.h"

namespace {

constexpr int kTolerance = 2;
constexpr int kSlices = 4;
const CRect kButton(10, 6, 130, 38);
constexpr uint32_t kBackground = 0xFF16191E;

bool Writing() {
    wchar_t value[8] = {};
    return GetEnvironmentVariableW(L"KESTREL_WRITE_REFERENCES", value, 8) > 0 && value[0] == L'1';
}

class HiddenDialog : public Pelk::MDialog {
public:
    HiddenDialog() {
        EnableWndDrag(0);
        Create(nullptr, L"button reference", WS_POPUP, 0, CRect(0, 0, 200, 60));
    }
    ~HiddenDialog() override {
        if (GetSafeHwnd() && ::IsWindow(GetSafeHwnd())) DestroyWindow();
    }
    HiddenDialog(const HiddenDialog&) = delete;
    HiddenDialog& operator=(const HiddenDialog&) = delete;
    Pelk::MButton* Make(const wchar_t* title) {
        return dynamic_cast<Pelk::MButton*>(CreateControl(L"MButton", 5, kButton, title, 1, 1));
    }
};

// The button drawn over the background, then its cache's four slices.
std::vector<uint32_t> DrawStrip(Pelk::MButton& button) {
    RenderSurface surface(200, 60, kBackground);
    button.SetUpdate(0, 0);
    button.DrawControl(surface.Dc(), CRect(0, 0, 200, 60));
    GdiFlush();
    const int width = kButton.Width() * kSlices;
    const int height = kButton.Height();
    RenderSurface strip(width, height);
    BitBlt(strip.Dc(), 0, 0, width, height, button.GetMemDC(), 0, 0, SRCCOPY);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) pixels[static_cast<size_t>(y) * width + x] = strip.Pixel(x, y);
    }
    return pixels;
}

void Check(const wchar_t* title, const wchar_t* name) {
    HiddenDialog dialog;
    Pelk::MButton* button = dialog.Make(title);
    ASSERT_NE(nullptr, button);
    ASSERT_EQ(1, button->SetImage(L"btn_apply.png", kSlices));
    button->SetTextColor(Gdiplus::Color(0xFFF0F0F0));
    const std::vector<uint32_t> drawn = DrawStrip(*button);
    const int width = kButton.Width() * kSlices;
    const std::wstring path = TestEnvironment::SourceFolder() + L"tests\\data\\button\\" + name + L".png";
    if (Writing()) {
        ASSERT_TRUE(ReferenceImage::Save(drawn, width, kButton.Height(), path));
        return;
    }
    const std::vector<uint32_t> reference = ReferenceImage::Load(path, width, kButton.Height());
    const PixelDifference difference = PixelDifference::Of(reference, drawn, width, kTolerance);
    EXPECT_TRUE(!difference.sizeDiffers && difference.over == 0) << difference.Describe();
    // Drawn again over the same background, the strip is the same.
    EXPECT_EQ(0, PixelDifference::Of(drawn, DrawStrip(*button), width, 0).over);
}

} // namespace

TEST(ButtonReference, ShortTitleSlicesMatchTheReference) { Check(L"Apply", L"apply"); }

TEST(ButtonReference, LongTitleSlicesMatchTheReference) { Check(L"Import profile (Ctrl+I)", L"import"); }
