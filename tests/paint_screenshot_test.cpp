// A window of a dozen controls of the base classes — texts in several faces,
// sizes, styles and alignments, skinned pictures and plain areas — painted
// and saved as paint_screenshot.png beside the test programs for a look.
#include <gtest/gtest.h>

#include "LabelControl.h"
#include "Manager.h"
#include "PaintTestWindow.h"
#include "PngFile.h"
#include "ScopedControlClass.h"
#include "SolidControl.h"
#include "StripControl.h"
#include "TestSkins.h"

// Paints one window holding a solid area, eight labels and four pictures, reads its client area
// back as pixels, saves them as a PNG and then checks by number that the labels really drew. The
// controls are created by name, and the three ScopedControlClass objects tie those names to the
// test classes; they are declared before the window, so they outlive it. The pixels are captured
// once, after the last control is set up, and both the saved image and the ink count read that one
// capture.
TEST(PaintScreenshot, DozenControlsShowCrispText) {
    ScopedControlClass<LabelControl, Pelk::ConstructorForm::TitleVisible> texts(L"MText");
    ScopedControlClass<StripControl, Pelk::ConstructorForm::VisibleEnabled> pictures(L"MPicture");
    ScopedControlClass<SolidControl, Pelk::ConstructorForm::VisibleEnabled> areas(L"CArea");
    const int width = 640, height = 360;
    PaintTestWindow window(width, height, false, 100, 100);
    window.Manager().SetBackColor(RGB(0x09, 0x0D, 0x13), RGB(0x10, 0xA8, 0xFD));

    // The colour is a static that the factory call below has no parameter for, so it must be set
    // before the area is created.
    SolidControl::NextColour = RGB(0x1C, 0x22, 0x2C);
    window.Manager().CreateArea(&window, L"CArea", 1, CRect(12, 12, 628, 70), nullptr, 1, 1);
    struct Text {
        const wchar_t* title;
        CRect rect;
        int size;
        Gdiplus::FontStyle style;
        UINT align;
        Gdiplus::Color ink, back;
    };
    // The value of dark equals the area's colour above, so the title's own background merges with
    // the area it lies on.
    const Gdiplus::Color white(255, 240, 240, 240), dark(255, 0x1C, 0x22, 0x2C),
        paper(255, 250, 250, 250), ink(255, 20, 20, 20), blue(255, 0x10, 0xA8, 0xFD);
    const Text labels[] = {
        {L"Kestrel keyboard settings", CRect(20, 18, 620, 64), 28, Gdiplus::FontStyleBold, 0, white, dark},
        {L"\x952E\x76D8\x8BBE\x7F6E \x2014 \x706F\x5149\x6548\x679C", CRect(20, 84, 320, 120), 22,
         Gdiplus::FontStyleRegular, 0, ink, paper},
        {L"Profile 1", CRect(330, 84, 620, 120), 18, Gdiplus::FontStyleRegular, 2, ink, paper},
        {L"Centred text, 14 px", CRect(20, 130, 320, 160), 14, Gdiplus::FontStyleRegular, 1, ink, paper},
        {L"Italic note", CRect(330, 130, 620, 160), 16, Gdiplus::FontStyleItalic, 1, blue, paper},
        {L"Underlined link", CRect(20, 170, 320, 200), 16, Gdiplus::FontStyleUnderline, 0, blue, paper},
        {L"Small 12 px caption text", CRect(330, 170, 620, 200), 12, Gdiplus::FontStyleRegular, 0, ink, paper},
        {L"\x5B8F\x5F55\x5236 Macro 3", CRect(20, 210, 320, 250), 20, Gdiplus::FontStyleBold, 1, white, dark},
    };
    std::vector<LabelControl*> made;
    // Label ids start at 10 and follow the table's order, so id minus 10 is the row's index; the
    // ink check below relies on that.
    UINT id = 10;
    for (const Text& text : labels) {
        auto* label = static_cast<LabelControl*>(window.Create(L"MText", id++, text.rect, text.title));
        ASSERT_NE(nullptr, label);
        label->SetFontWidth(text.size);
        label->SetFontStyle(text.style);
        label->SetAlignment(text.align);
        label->SetTextColor(text.ink);
        label->SetBackground(text.back);
        made.push_back(label);
    }
    const std::wstring strip = TestSkins::WriteStrip(
        L"buttons", 40, 40, {0x3A4250, 0x10A8FD, 0x0B6FA8, 0x60656C});
    ASSERT_FALSE(strip.empty());
    for (int state = 0; state < 4; ++state) {
        // The squares are 60 pixels wide and start 70 apart: state 0 spans 340 to 400, state 3
        // spans 550 to 610, with 10 pixels between neighbours.
        auto* picture = static_cast<StripControl*>(window.Manager().CreateControl(
            &window, L"MPicture", 40 + state, CRect(340 + state * 70, 215, 400 + state * 70, 275),
            nullptr, 1, 1));
        ASSERT_NE(nullptr, picture);
        ASSERT_EQ(1, picture->SetImage(strip.c_str(), 4));
        picture->SetState(state);
    }
    window.Manager().Invalidate();
    std::vector<DWORD> pixels;
    window.CaptureClient(pixels);
    const std::wstring path = std::wstring(Pelk::GetModulePath().GetString()) + L"paint_screenshot.png";
    // A failed save does not end the test, so the labels are still checked from the pixels in
    // memory.
    EXPECT_TRUE(PngFile::Save(pixels, width, height, path));

    // Every label shows ink of its own colour family inside its rectangle.
    for (LabelControl* label : made) {
        ASSERT_TRUE(label->HadFont());
        const CRect rect = label->GetRect();
        const Gdiplus::Color back = labels[label->GetControlID() - 10].back;
        int differing = 0;
        for (int y = rect.top; y < rect.bottom; ++y) {
            for (int x = rect.left; x < rect.right; ++x) {
                // The capture is stored row by row from the top, so the row stride is the window's
                // client width and not the label's.
                const DWORD p = pixels[y * width + x];
                const int dr = static_cast<int>((p >> 16) & 0xFF) - back.GetR();
                const int dg = static_cast<int>((p >> 8) & 0xFF) - back.GetG();
                // Counts a pixel whose red and green lie more than 60 from the background,
                // compared as squares. Blue ink on paper gives dr = 16 - 250 = -234 and dg = 168 -
                // 250 = -82, so 61480 against 3600.
                if (dr * dr + dg * dg > 60 * 60) ++differing;
            }
        }
        EXPECT_GT(differing, 20) << "label " << label->GetControlID();
    }
    TestSkins::Remove(strip);
}
