// Text measurement through GDI+ paths, box alignment and GDI text drawing.
#include <gtest/gtest.h>

#include <cmath>

#include "MRender.h"
#include "RenderSurface.h"

using Pelk::MRender;

namespace {

// The first of some common faces that this machine has.
const wchar_t* textFace() {
    // The lambda runs once, on the first call, and its result is kept for later calls. The names
    // are string literals, so the returned pointer stays valid for the whole run.
    static const wchar_t* face = [] {
        for (const wchar_t* name : {L"Liberation Sans", L"DejaVu Sans", L"Arial", L"Microsoft Sans Serif"}) {
            Gdiplus::FontFamily family(name);
            // GDI+ reports a family that is not installed through the object's status instead of
            // an exception, so the status has to be asked before the name is used.
            if (family.GetLastStatus() == Gdiplus::Ok) return name;
        }
        // With none of the faces installed a name is still returned; the family built from it then
        // fails the check in SetUp, which gives a clear message.
        return L"Arial";
    }();
    return face;
}

// Holds the GDI+ objects that the measuring tests share. The font is built from the address of the
// family, so the family has to stay declared before it.
class RenderTextTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test measures with a font that
    // has no face.
    void SetUp() override { ASSERT_EQ(family_.GetLastStatus(), Gdiplus::Ok) << "font face missing"; }

    Gdiplus::FontFamily family_{textFace()};
    Gdiplus::Font font_{&family_, 14, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel};
    Gdiplus::StringFormat format_;
};

// Repeats the padding expected of an unwrapped measurement: a whole font height gains 1, a
// fractional one gains 4 before the cut to an integer. So 16.0 gives 17, and 16.1 gives 20.
int expectedLineHeight(float fontHeight) {
    return int(fontHeight + (fontHeight != std::floor(fontHeight) ? 4.0f : 1.0f));
}

TEST_F(RenderTextTest, EmptyTextIsZeroWideAndAsHighAsTheFont) {
    Gdiplus::Size size = MRender::GetTextBounds(font_, format_, CString());
    EXPECT_EQ(size.Width, 0);
    EXPECT_EQ(size.Height, expectedLineHeight(font_.GetHeight(0.0f)));
    EXPECT_GT(size.Height, 14);
    Gdiplus::Size unformatted = MRender::GetTextBounds(font_, CString(L""));
    EXPECT_EQ(unformatted.Width, 0);
    EXPECT_EQ(unformatted.Height, size.Height);
}

TEST_F(RenderTextTest, WidthGrowsWithTheTextAndHeightStaysOneLine) {
    Gdiplus::Size one = MRender::GetTextBounds(font_, format_, CString(L"W"));
    Gdiplus::Size three = MRender::GetTextBounds(font_, format_, CString(L"WWW"));
    EXPECT_GT(one.Width, 5);
    // Three letters are not exactly three times one, because padding and rounding enter each
    // measurement; the bounds of two and four times leave room for that.
    EXPECT_GT(three.Width, 2 * one.Width);
    EXPECT_LT(three.Width, 4 * one.Width);
    EXPECT_EQ(three.Height, one.Height);

    Gdiplus::Font larger(&family_, 28, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    Gdiplus::Size big = MRender::GetTextBounds(larger, CString(L"WWW"));
    // The font is twice as large, but a fixed padding does not double with it, so growth by more
    // than a half is asked for instead of a factor of two.
    EXPECT_GT(big.Width, three.Width * 3 / 2);
    EXPECT_GT(big.Height, three.Height * 3 / 2);
}

TEST_F(RenderTextTest, WrappingToAWidthAddsLines) {
    CString text(L"one two three four five six seven");
    Gdiplus::Size single = MRender::GetTextBounds(font_, format_, 1000, text);
    Gdiplus::Size wrapped = MRender::GetTextBounds(font_, format_, 60, text);
    // One line: the font's line height plus one; several: the text's own
    // height plus five (Wine's GDI+ lays out fewer lines than Windows).
    float fontHeight = font_.GetHeight(0.0f);
    // The width-limited form pads differently from expectedLineHeight: a fractional height gains 2
    // and a whole one 1, and one more is added below. So 16.1 gives 18 and then 19, where the
    // other form gives 20.
    int paddedFontHeight = int(fontHeight + (fontHeight != std::floor(fontHeight) ? 2.0f : 1.0f));
    EXPECT_EQ(single.Height, paddedFontHeight + 1);
    EXPECT_GT(wrapped.Height, single.Height + 5);
    // The limit is 60; two pixels are left for rounding and padding of the measured width.
    EXPECT_LE(wrapped.Width, 62);
    EXPECT_GT(single.Width, 150);
}

// The outer box is 100 by 50 and the inner one 20 by 10, so centring gives (100 - 20) / 2 = 40 and
// (50 - 10) / 2 = 20, and the far sides give 80 and 40. Two alignment flags combined count as
// neither of them and leave the offset at 0.
TEST(RenderLayoutTest, OriginPointAlignsByDrawTextFlags) {
    struct Case {
        UINT h, v;
        LONG x, y;
    } cases[] = {
        {DT_LEFT, DT_TOP, 0, 0},       {DT_CENTER, DT_VCENTER, 40, 20}, {DT_RIGHT, DT_BOTTOM, 80, 40},
        {DT_CENTER | DT_RIGHT, DT_VCENTER | DT_BOTTOM, 0, 0},           {DT_RIGHT, DT_TOP, 80, 0},
    };
    for (const Case& c : cases) {
        CPoint offset = MRender::GetOriginPoint(100, 50, 20, 10, c.h, c.v);
        EXPECT_EQ(offset.x, c.x) << c.h << "/" << c.v;
        EXPECT_EQ(offset.y, c.y) << c.h << "/" << c.v;
    }
    // Odd differences truncate toward zero, also when the inner box is larger.
    EXPECT_EQ(MRender::GetOriginPoint(11, 11, 20, 0, DT_CENTER, DT_VCENTER), CPoint(-4, 5));

    // The rectangle is 100 by 50 with its corner at (10, 20), so x is 10 + 40 = 50 and y is 20 +
    // 20 + 2 = 42.
    CPoint inRect = MRender::GetOriginPoint(CRect(10, 20, 110, 70), 20, 10, DT_CENTER, DT_VCENTER);
    EXPECT_EQ(inRect, CPoint(50, 42)); // two pixels below the centred place
}

// The bounding box of the pixels that differ from the background.
CRect inkBounds(const RenderSurface& surface, uint32_t background) {
    // Starts inside out, so that the first differing pixel sets all four sides. If there is none,
    // right stays left of left and IsRectEmpty answers true, which the callers rely on.
    CRect box(surface.Width(), surface.Height(), -1, -1);
    for (int y = 0; y < surface.Height(); ++y) {
        for (int x = 0; x < surface.Width(); ++x) {
            if (RenderSurface::Rgb(surface.Pixel(x, y)) == RenderSurface::Rgb(background)) continue;
            box.left = std::min<LONG>(box.left, x);
            box.top = std::min<LONG>(box.top, y);
            // The right and bottom sides are exclusive, as usual for a RECT, so Width() is the
            // number of columns spanned and loops can run up to the side.
            box.right = std::max<LONG>(box.right, x + 1);
            box.bottom = std::max<LONG>(box.bottom, y + 1);
        }
    }
    return box;
}

class GdiTextTest : public testing::Test {
protected:
    void TearDown() override { DeleteObject(font_); }
    // A negative height asks for the character height without internal leading. Smoothing is
    // turned off because the drawing test compares ink pixels with the exact text colour.
    HFONT font_ = CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0, textFace());
};

TEST_F(GdiTextTest, DrawsInItsColourWhereTheFormatPlacesIt) {
    struct Case {
        UINT format;
        // The negative values are marks, not positions: -1 expects ink at the left edge and -2 at
        // the right edge.
        int centreX; // expected horizontal centre of the ink
    } cases[] = {{DT_CENTER, 100}, {DT_LEFT, -1}, {DT_RIGHT, -2}};
    for (const Case& c : cases) {
        RenderSurface surface(200, 60, 0xFFFFFFFF);
        CRect rect(0, 0, 200, 60);
        MRender::DrawTextW(surface.Dc(), rect, L"Kestrel", RGB(200, 0, 0), font_, c.format | DT_VCENTER | DT_SINGLELINE);
        CRect ink = inkBounds(surface, 0xFFFFFFFF);
        ASSERT_FALSE(ink.IsRectEmpty()) << c.format;
        // The ink need not be centred as exactly as its line: the word has ascenders but no
        // descenders, hence the tolerance of five pixels.
        EXPECT_NEAR((ink.top + ink.bottom) / 2, 30, 5) << c.format;
        EXPECT_GT(ink.Width(), 30);
        if (c.centreX > 0) {
            EXPECT_NEAR((ink.left + ink.right) / 2, c.centreX, 4);
        } else if (c.centreX == -1) {
            EXPECT_LE(ink.left, 3);
        } else {
            EXPECT_GE(ink.right, 196);
        }
        // Unsmoothed text: every inked pixel has exactly the text colour.
        int offColour = 0;
        for (int y = ink.top; y < ink.bottom; ++y) {
            for (int x = ink.left; x < ink.right; ++x) {
                uint32_t rgb = RenderSurface::Rgb(surface.Pixel(x, y));
                // The surface holds red in the high byte, so RGB(200, 0, 0) appears as 0xC80000.
                if (rgb != 0xFFFFFF && rgb != 0xC80000) ++offColour;
            }
        }
        EXPECT_EQ(offColour, 0) << c.format;
    }
}

TEST_F(GdiTextTest, RestoresColourAndFontButLeavesTheBackgroundTransparent) {
    RenderSurface surface(100, 30, 0xFFFFFFFF);
    SetTextColor(surface.Dc(), RGB(1, 2, 3));
    // The handle is compared afterwards. The test font must not stay selected, since TearDown
    // deletes it.
    HGDIOBJ before = GetCurrentObject(surface.Dc(), OBJ_FONT);
    CRect rect(0, 0, 100, 30);
    MRender::DrawTextW(surface.Dc(), rect, L"Text", RGB(0, 0, 255), font_, DT_LEFT);
    EXPECT_EQ(GetTextColor(surface.Dc()), RGB(1, 2, 3));
    EXPECT_EQ(GetCurrentObject(surface.Dc(), OBJ_FONT), before);
    EXPECT_EQ(GetBkMode(surface.Dc()), TRANSPARENT);
}

TEST_F(GdiTextTest, NullTextDrawsNothing) {
    RenderSurface surface(50, 20, 0xFFFFFFFF);
    // The successful path leaves the mode transparent, so finding it still opaque afterwards shows
    // that the call returned before it touched the DC.
    SetBkMode(surface.Dc(), OPAQUE);
    CRect rect(0, 0, 50, 20);
    MRender::DrawTextW(surface.Dc(), rect, nullptr, RGB(0, 0, 0), font_, DT_LEFT);
    EXPECT_EQ(GetBkMode(surface.Dc()), OPAQUE);
    EXPECT_TRUE(inkBounds(surface, 0xFFFFFFFF).IsRectEmpty());
}

} // namespace
