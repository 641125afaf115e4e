// The label with a marked part (where each part starts, the shadow, the
// icon, its own background, wrapping) and the background and text areas
// (the tint and fade alphas, the frame) on a real dialog.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ButtonDrawing.h"
#include "CArea.h"
#include "CTextArea.h"
#include "ClientPixels.h"
#include "MRender.h"
#include "MText.h"
#include "ProbeDialog.h"
#include "RecordingControl.h"
#include "ScopedControlClass.h"
#include "TestSkins.h"

namespace {

// Colours are written 0xRRGGBB. Black, pure green and pure red lie so far apart that the wide
// tolerance of 60 used in the searches, which the anti-aliased edges of the letters need, cannot
// take text for mark or either for the background.
constexpr DWORD kBack = 0x000000;
constexpr DWORD kText = 0x00FF00;
constexpr DWORD kMark = 0xFF0000;
constexpr DWORD kShadow = 0x0000FF;

// A COLORREF keeps red in its lowest byte, the reverse of the 0xRRGGBB constants: 0x306090 becomes
// 0x00906030. Passing a constant straight to a COLORREF parameter would swap red and blue.
constexpr COLORREF Colorref(DWORD rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// GDI+ reads the top byte as alpha. The constants leave it 0, which would draw nothing at all, so
// it is forced to 0xFF, opaque.
Gdiplus::Color Argb(DWORD rgb) { return Gdiplus::Color(0xFF000000 | rgb); }

// GoogleTest builds a new fixture object for each test, so every test starts with its own dialog
// and no controls from an earlier one. That is why the ids can start at 1 again each time.
class LabelAreaTest : public testing::Test {
protected:
    void SetUp() override {
        dialog = std::make_unique<ProbeDialog>();
        dialog->Manager().SetBackColor(Colorref(kBack), Colorref(kBack));
        // The new colour shows everywhere, not only where controls repaint.
        InvalidateRect(dialog->Handle(), nullptr, TRUE);
    }

    // Makes a label with large bold text, whose thick strokes give solid pixels of the text colour
    // to search for. A failed creation is recorded here and null is returned; an ASSERT cannot be
    // used in a function that returns a value, so each caller has to stop on null itself.
    Pelk::MText* MakeLabel(UINT id, CRect rect, const wchar_t* title) {
        auto* label = dialog->MakeAs<Pelk::MText>(L"MText", id, rect, title);
        EXPECT_NE(nullptr, label);
        if (label) {
            // Only the size and the style change; the face is the one the label already has.
            label->SetFont(label->GetTextFont().GetString(), 22, Gdiplus::FontStyleBold);
            label->SetTextColor(Argb(kText));
            label->UpdateControl(1, 0);
        }
        return label;
    }

    // The width the label measures a text at, with its own font and format.
    static int Measure(Pelk::MText* label, const wchar_t* text) {
        // The caller of CreateFont owns the font, so the smart pointer deletes it. The alignment
        // and the flags have to match those the label draws with, or the measured widths would not
        // predict where its parts start.
        std::unique_ptr<Gdiplus::Font> font(Pelk::ButtonDrawing::CreateFont(*label));
        Gdiplus::StringFormat format;
        format.SetAlignment(Gdiplus::StringAlignmentNear);
        format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
        format.SetFormatFlags(Pelk::ButtonDrawing::kTextFlags);
        return Pelk::MRender::GetTextBounds(*font, format, CString(text)).Width;
    }

    // The first and last x of a colour anywhere in the label's rows.
    static std::pair<int, int> Span(const ClientPixels& pixels, const CRect& rect, DWORD colour) {
        // Both ends stay -1 when no row holds the colour, and the tests compare with -1 to prove
        // that something was not drawn.
        int first = -1;
        int last = -1;
        for (int y = rect.top; y < rect.bottom; ++y) {
            const int a = pixels.FirstInRow(y, colour, rect.left, rect.right, 60);
            const int b = pixels.LastInRow(y, colour, rect.left, rect.right, 60);
            // A row without the colour gives -1, which would win a plain minimum, so it is
            // filtered out here. The maximum below needs no such guard: -1 never exceeds the -1 it
            // starts from.
            if (a >= 0 && (first < 0 || a < first)) first = a;
            if (b > last) last = b;
        }
        return {first, last};
    }

    std::unique_ptr<ProbeDialog> dialog;
};

// --- the label -----------------------------------------------------------------------

// (What the wheel does over a label, disabled or enabled, is told through
// the routing below: AnEnabledLabelTakesTheWheelFromWhatLiesBehindIt.)
TEST_F(LabelAreaTest, LabelIsCreatedDisabledAndReportsNothing) {
    // Made directly and not through MakeLabel, so that the label is seen as the factory leaves it.
    // The pointer then moves and clicks inside its rectangle, so the missing notification is not
    // due to a miss.
    auto* label = dialog->MakeAs<Pelk::MText>(L"MText", 1, CRect(10, 10, 200, 40), L"Label");
    ASSERT_NE(nullptr, label);
    EXPECT_EQ(0, label->IsEnabled());
    dialog->MoveTo(20, 20);
    dialog->Click(20, 20);
    EXPECT_TRUE(dialog->Notifications(1).empty()) << "a label reports nothing";
}

TEST_F(LabelAreaTest, MarkedPartsStartAtTheMeasuredOffsets) {
    const CRect rect(10, 20, 600, 60);
    auto* label = MakeLabel(1, rect, L"HHMMNN");
    ASSERT_NE(nullptr, label);
    // The mark is found at index 2, which splits the title into HH, MM and NN. The outer parts
    // share the text colour and only the middle one is red.
    label->SetMarkText(L"MM", Argb(kMark), 0);
    EXPECT_EQ(2, label->FindMark());
    const ClientPixels pixels = dialog->Capture();
    pixels.SaveForTest();
    // The parts are measured one by one because each is laid out on its own; the width of the
    // whole title would not show where the mark begins.
    const int lw = Measure(label, L"HH");
    const int mw = Measure(label, L"MM");
    ASSERT_GT(lw, 0);
    ASSERT_GT(mw, 0);
    // GDI+ lays each part out a few pixels inside its origin (its leading
    // padding); the measured widths are the ink's. So each part's ink starts
    // at or a little after its origin: lw + 2 for the mark, lw + mw + 4 for
    // the rest.
    constexpr int kPadding = 6;
    // Searching the whole label is enough for the first part: the leftmost green pixel belongs to
    // HH, as NN lies further right.
    const auto first = Span(pixels, rect, kText);
    ASSERT_GE(first.first, 0);
    EXPECT_LE(first.first, rect.left + kPadding);
    const auto mark = Span(pixels, rect, kMark);
    ASSERT_GE(mark.first, 0) << "the mark is drawn in its colour";
    EXPECT_GE(mark.first, rect.left + lw + 2);
    EXPECT_LE(mark.first, rect.left + lw + 2 + kPadding);
    EXPECT_LE(mark.second, rect.left + lw + 2 + mw + kPadding);
    // The search for NN starts beyond the mark. HH has the same green, so a search from the left
    // edge would find that instead.
    const CRect after(rect.left + lw + 2 + mw + kPadding, rect.top, rect.right, rect.bottom);
    const auto rest = Span(pixels, after, kText);
    ASSERT_GE(rest.first, 0);
    EXPECT_GE(rest.first, rect.left + lw + mw + 4);
    EXPECT_LE(rest.first, rect.left + lw + mw + 4 + kPadding);
    // Between the first part's ink and the rest's there is only the mark.
    const CRect markOnly(rect.left + lw + kPadding, rect.top, rect.left + lw + mw + 4, rect.bottom);
    // The stretch runs from past the ink of HH up to the origin of NN. Green here would mean that
    // the marked letters were also drawn in the text colour, or that a neighbour ran into them.
    EXPECT_EQ(-1, Span(pixels, markOnly, kText).first);
}

TEST_F(LabelAreaTest, MarkStartPastTheOccurrenceFindsNone) {
    const CRect rect(10, 20, 600, 60);
    auto* label = MakeLabel(1, rect, L"Press Fn key");
    ASSERT_NE(nullptr, label);
    // In this title "Fn" begins at index 6, so a search from 7 has already passed it. The label
    // then shows no red at all but still draws its text in the ordinary colour.
    label->SetMarkText(L"Fn", Argb(kMark), 7);
    EXPECT_EQ(-1, label->FindMark());
    ClientPixels pixels = dialog->Capture();
    EXPECT_EQ(-1, Span(pixels, rect, kMark).first);
    EXPECT_GE(Span(pixels, rect, kText).first, 0);

    // The title has 12 characters, so 40 points behind its end. This and the negative start must
    // give -1 without reading outside the title.
    label->SetMarkText(L"Fn", Argb(kMark), 40);
    EXPECT_EQ(-1, label->FindMark()) << "a start past the title";
    label->SetMarkText(L"Fn", Argb(kMark), -1);
    EXPECT_EQ(-1, label->FindMark()) << "a negative start";
    label->SetMarkText(L"Fn", Argb(kMark), 6);
    EXPECT_EQ(6, label->FindMark()) << "a start at the occurrence";
    // The bitmap is a snapshot, so the change of the mark needs a new capture before the pixels
    // can be looked at.
    pixels = dialog->Capture();
    EXPECT_GE(Span(pixels, rect, kMark).first, 0);
}

TEST_F(LabelAreaTest, MarkSettersReRenderOnlyOnAChange) {
    auto* label = MakeLabel(1, CRect(10, 20, 300, 60), L"Press Fn key");
    ASSERT_NE(nullptr, label);
    // MakeLabel has already caused re-renders of its own; they are dropped so that the trace holds
    // only those of the setters.
    dialog->ClearLog();
    label->SetMarkText(L"Fn");
    label->SetMarkText(L"Fn");
    label->SetMarkText(L"Fn", Argb(0xED801B), 0);
    label->SetTitleMarkText(L"Press Fn key", L"Fn", 99);
    // Four calls leave a single re-render, from the first, which sets the mark. The second repeats
    // it, the third spells out the default colour and start, and the fourth repeats the title and
    // the mark.
    EXPECT_EQ("R1", dialog->Trace(1)) << "the default colour and start were already set";
    // Title and colour change together here, yet only one more re-render is added to the trace,
    // which is not cleared in between.
    label->SetMarkText(L"Hold Fn", L"Fn", Argb(kMark), 0);
    EXPECT_EQ(CString(L"Hold Fn"), label->GetTitle());
    EXPECT_EQ("R1 R1", dialog->Trace(1));
}

TEST_F(LabelAreaTest, ShadowLiesOnePixelRightAndDownUnderTheText) {
    // The two rectangles have the same size and the same left edge and differ by 60 in y. The ink
    // can therefore be compared directly in x, and in y after the top of each is taken off.
    const CRect plainRect(10, 20, 300, 60);
    const CRect shadowRect(10, 80, 300, 120);
    auto* plain = MakeLabel(1, plainRect, L"Shadow");
    auto* shaded = MakeLabel(2, shadowRect, L"Shadow");
    ASSERT_TRUE(plain && shaded);
    shaded->EnableShadow(1);
    shaded->UpdateControl(1, 0);
    const ClientPixels pixels = dialog->Capture();
    pixels.SaveForTest();
    const RECT text = pixels.Marks(plainRect, kBack);
    const RECT both = pixels.Marks(shadowRect, kBack);
    ASSERT_LT(text.left, text.right);
    // The text itself must not move when the shadow is on: left and top stay the same, and only
    // the right and bottom edges of the ink grow, by the one pixel of offset.
    EXPECT_EQ(text.left, both.left);
    EXPECT_EQ(text.top - plainRect.top, both.top - shadowRect.top);
    // The shadow's own anti-aliased rim fades below the threshold.
    EXPECT_NEAR(text.right + 1, both.right, 1);
    EXPECT_NEAR(text.bottom - plainRect.top + 1, both.bottom - shadowRect.top, 1);
    EXPECT_GE(both.right, text.right);
    EXPECT_GE(both.bottom - shadowRect.top, text.bottom - plainRect.top);
    // The shadow colour shows only along the bottom and right edges.
    EXPECT_GT(pixels.Count(shadowRect, 0x505050, 30), 0);
    // Green text fading into black gives no grey, so grey pixels in the other label can only come
    // from its shadow.
    EXPECT_EQ(0, pixels.Count(plainRect, 0x505050, 30));
}

TEST_F(LabelAreaTest, IconSitsCentredAtTheLeftAndTheTextFollowsIt) {
    // The strip holds two frames side by side, orange and blue. The blue one is there to give away
    // a label that draws the whole strip or picks the wrong frame.
    const std::wstring icon = TestSkins::WriteStrip(L"label-icon", 16, 16, {0xF0A000, 0x0000FF});
    const CRect rect(10, 20, 300, 50);
    auto* label = MakeLabel(1, rect, L"IIII");
    ASSERT_NE(nullptr, label);
    ASSERT_EQ(1, label->SetImage(icon.c_str(), 2));
    const ClientPixels pixels = dialog->Capture();
    pixels.SaveForTest();
    // The label is 30 high and the icon 16, so (30 - 16) / 2 = 7 rows stay free above it: it
    // covers y 27 to 42 and all 256 pixels must be orange. The two checks below look at the rows
    // just outside.
    EXPECT_EQ(16 * 16, pixels.Count(RECT{10, 27, 26, 43}, 0xF0A000, 4)) << "first frame at (0, 7)";
    EXPECT_EQ(0, pixels.Count(RECT{10, 26, 30, 27}, 0xF0A000, 4));
    EXPECT_EQ(0, pixels.Count(RECT{10, 43, 30, 44}, 0xF0A000, 4));
    EXPECT_EQ(0, pixels.Count(rect, 0x0000FF, 4)) << "only the first frame";
    const auto text = Span(pixels, rect, kText);
    ASSERT_GE(text.first, 0);
    // The text begins 21 pixels in, which is the icon's 16 and 5 more. The 6 pixels allowed on top
    // are for the leading padding GDI+ puts before the ink.
    EXPECT_GE(text.first, rect.left + 21);
    EXPECT_LE(text.first, rect.left + 21 + 6);
    TestSkins::Remove(icon);
}

TEST_F(LabelAreaTest, TextBackKeepsItsFirstColourWhileTheFlagStays) {
    const CRect rect(10, 20, 200, 50);
    // An empty title keeps letters away from the sampled point, so the pixel shows nothing but the
    // background.
    auto* label = MakeLabel(1, rect, L"");
    ASSERT_NE(nullptr, label);
    EXPECT_TRUE(dialog->Capture().IsNear(20, 25, kBack, 2)) << "the parent shows";
    // The colour is taken over only when the flag changes. Here it goes from 0 to 1 and the colour
    // counts; the next call repeats the 1, so its colour is dropped although the label re-renders.
    // To change the colour, switch the flag off and on again, as the end of this test does.
    label->EnableTextBack(1, Argb(0x2060A0));
    EXPECT_TRUE(dialog->Capture().IsNear(20, 25, 0x2060A0, 2));
    dialog->ClearLog();
    label->EnableTextBack(1, Argb(0xA06020));
    EXPECT_EQ("R1", dialog->Trace(1)) << "re-rendered all the same";
    EXPECT_TRUE(dialog->Capture().IsNear(20, 25, 0x2060A0, 2)) << "the first colour stays";
    label->EnableTextBack(0, Argb(0x00FF00));
    EXPECT_TRUE(dialog->Capture().IsNear(20, 25, kBack, 2));
    label->EnableTextBack(1, Argb(0xA06020));
    EXPECT_TRUE(dialog->Capture().IsNear(20, 25, 0xA06020, 2)) << "a changed flag takes the colour";
}

TEST_F(LabelAreaTest, MultiLineWrapsAndCentresWhileSingleLineCuts) {
    const wchar_t* title = L"one two three four five six seven eight";
    const CRect wrappedRect(10, 20, 130, 220);
    const CRect cutRect(200, 20, 320, 220);
    auto* wrapped = MakeLabel(1, wrappedRect, title);
    auto* cut = MakeLabel(2, cutRect, title);
    ASSERT_TRUE(wrapped && cut);
    wrapped->SetVAlignment(0);
    wrapped->EnableMultiLine(1);
    wrapped->EnableVCenter(1);
    wrapped->UpdateControl(1, 0);
    const ClientPixels pixels = dialog->Capture();
    pixels.SaveForTest();
    const RECT many = pixels.Marks(wrappedRect, kBack);
    const RECT one = pixels.Marks(cutRect, kBack);
    // The single-line label serves as the ruler: its ink height stands for one line, so the test
    // does not depend on the metrics of a font.
    const int line = one.bottom - one.top;
    ASSERT_GT(line, 0);
    EXPECT_GT(many.bottom - many.top, 3 * line) << "wrapped over several lines";
    // Centred as a block: as much room above as below, within a pixel or two.
    // (the ink of a line sits lower than its middle: ascent over descent).
    EXPECT_NEAR(many.top - wrappedRect.top, wrappedRect.bottom - many.bottom, 12);
    EXPECT_GT(many.top - wrappedRect.top, 10) << "not at the top";
    EXPECT_LE(one.right, cutRect.right) << "cut at the right edge";
    // The last letters seldom end exactly at the edge, so 24 pixels may stay free. A wrapped first
    // line could stop well before that.
    EXPECT_GE(one.right, cutRect.right - 24) << "filled to the edge, not wrapped";
}

TEST_F(LabelAreaTest, AnEnabledLabelTakesTheWheelFromWhatLiesBehindIt) {
    ScopedControlClass<RecordingControl, Pelk::ConstructorForm::VisibleEnabled> recording(L"MPicture");
    // The log is static and outlives the controls, so calls left by an earlier test would be
    // counted here as well.
    RecordingControl::Log().clear();
    ASSERT_NE(nullptr, dialog->Make(L"MPicture", 3, CRect(10, 10, 300, 100)));
    // The label lies inside the rectangle of the recording control, and the point (100, 40) is in
    // both. Which of them gets the wheel depends only on whether the label is enabled.
    auto* label = dialog->MakeAs<Pelk::MText>(L"MText", 4, CRect(20, 20, 200, 60), L"Over it");
    ASSERT_NE(nullptr, label);
    dialog->MoveTo(100, 40);
    dialog->Wheel(100, 40, -120);
    EXPECT_EQ(1u, RecordingControl::Calls(3, RecordingControl::Call::Scroll).size())
        << "a disabled label lets the wheel through";
    label->SetEnabled(1);
    dialog->Wheel(100, 40, -120);
    // The log has not been cleared, so the count is still the one scroll from before; a second
    // would mean that the wheel had passed through the enabled label.
    EXPECT_EQ(1u, RecordingControl::Calls(3, RecordingControl::Call::Scroll).size())
        << "an enabled one swallows it";
}

// --- the background area ------------------------------------------------------------------

// The blend of colour over the window at alpha (of 255), per channel.
DWORD Blend(DWORD colour, DWORD back, int alpha) {
    DWORD out = 0;
    // The shifts 0, 8 and 16 pick blue, green and red. The division drops the fraction: 200 over
    // black at alpha 127 gives 200 * 127 / 255 = 99.
    for (int shift = 0; shift <= 16; shift += 8) {
        const int c = (colour >> shift) & 0xFF;
        const int b = (back >> shift) & 0xFF;
        out |= static_cast<DWORD>((c * alpha + b * (255 - alpha)) / 255) << shift;
    }
    return out;
}

TEST_F(LabelAreaTest, AreaTintsEvenlyAtItsTransparency) {
    auto* area = dynamic_cast<Pelk::CArea*>(
        dialog->CreateArea(L"CArea", 1, CRect(10, 20, 110, 120), L"", 1, 0));
    ASSERT_NE(nullptr, area);
    EXPECT_EQ(1, area->IsEnabled()) << "the factory makes it enabled";
    area->SetTransparent(80, 80, RGB(0xFF, 0xFF, 0xFF));
    ClientPixels pixels = dialog->Capture();
    // A transparency of 80 percent leaves 20 percent of 255, an alpha of 51. White over black then
    // gives 0x333333.
    const DWORD tint = Blend(0xFFFFFF, kBack, 51);
    // First, middle and last row: with both transparencies equal there must be no gradient between
    // them. The bottom edge of 120 is exclusive, so 119 is the last row.
    for (int y : {20, 70, 119}) EXPECT_TRUE(pixels.IsNear(60, y, tint, 1)) << y;
    EXPECT_TRUE(pixels.IsNear(60, 121, kBack, 0)) << "outside";

    area->SetTransparent(50, 50, RGB(0xC8, 0xC8, 0xC8));
    pixels = dialog->Capture();
    // Half of 255 is cut to 127, not rounded up to 128.
    EXPECT_TRUE(pixels.IsNear(60, 70, Blend(0xC8C8C8, kBack, 127), 1));
    pixels.SaveForTest();
}

TEST_F(LabelAreaTest, AreaFadesFromOpaqueToTheRoutinesLastAlphaWithoutAFrame) {
    auto* area = dynamic_cast<Pelk::CArea*>(
        dialog->CreateArea(L"CArea", 1, CRect(10, 20, 110, 120), L"", 1, 1));
    ASSERT_NE(nullptr, area);
    // The frame is asked for on purpose, so that its absence at the end comes from the fade and
    // not from a missing request.
    area->SetFrame(1, Argb(0xFF0000), 0);
    area->SetTransparent(0, 100, RGB(0xFF, 0xFF, 0xFF));
    const ClientPixels pixels = dialog->Capture();
    pixels.SaveForTest();
    EXPECT_TRUE(pixels.IsNear(60, 20, 0xFFFFFF, 0)) << "opaque top row";
    // Row 99 of 100: 255 + (0 - 255) * 99 / 100 = 3.
    EXPECT_TRUE(pixels.IsNear(60, 119, Blend(0xFFFFFF, kBack, 3), 1)) << pixels.At(60, 119);
    // This is row 50: 255 * 50 / 100 is cut to 127, which leaves an alpha of 128.
    EXPECT_TRUE(pixels.IsNear(60, 70, Blend(0xFFFFFF, kBack, 255 - 127), 2)) << "half way";
    EXPECT_EQ(0, pixels.Count(RECT{10, 20, 110, 120}, 0xFF0000, 40)) << "no frame while fading";
}

TEST_F(LabelAreaTest, OpaqueAreaDrawsItsFrame) {
    auto* framed = dynamic_cast<Pelk::CArea*>(
        dialog->CreateArea(L"CArea", 1, CRect(10, 20, 110, 120), L"", 1, 1));
    auto* plain = dynamic_cast<Pelk::CArea*>(
        dialog->CreateArea(L"CArea", 2, CRect(200, 20, 300, 120), L"", 1, 1));
    ASSERT_TRUE(framed && plain);
    framed->SetTransparent(0, 0, RGB(0x30, 0x60, 0x90));
    framed->SetFrame(1, Argb(0xFF0000), 0);
    plain->SetTransparent(0, 0, RGB(0x30, 0x60, 0x90));
    const ClientPixels pixels = dialog->Capture();
    pixels.SaveForTest();
    // Two opposite corners and a point on the top and left edges. Right and bottom are exclusive,
    // so the last corner is (109, 119). The points one pixel further in already show the fill,
    // which makes the frame exactly one pixel thick there.
    for (POINT edge : {POINT{10, 20}, POINT{109, 119}, POINT{60, 20}, POINT{10, 70}}) {
        EXPECT_TRUE(pixels.IsNear(edge.x, edge.y, 0xFF0000, 0)) << edge.x << "," << edge.y;
    }
    EXPECT_TRUE(pixels.IsNear(11, 21, 0x306090, 0));
    EXPECT_TRUE(pixels.IsNear(108, 118, 0x306090, 0));
    EXPECT_TRUE(pixels.IsNear(200, 20, 0x306090, 0)) << "no frame asked for";
}

TEST_F(LabelAreaTest, TextAreaIsAlwaysOpaqueWithItsTitleCentred) {
    EXPECT_EQ(nullptr, dialog->Make(L"CTextArea", 9, CRect(0, 0, 10, 10))) << "no factory knows it";
    // So it stands in for a class name here.
    ScopedControlClass<Pelk::CTextArea, Pelk::ConstructorForm::TitleVisibleEnabled> scope(L"CHelpButton");
    // The object is created under the borrowed name, but the cast succeeds only if it really is a
    // CTextArea.
    auto* area = dynamic_cast<Pelk::CTextArea*>(
        dialog->Make(L"CHelpButton", 1, CRect(10, 20, 210, 60), L"IIII"));
    ASSERT_NE(nullptr, area);
    area->SetTextColor(Argb(kText));
    // If the 80 percent counted, the fill over black would be close to 0x09131C; the full 0x306090
    // further down shows that it does not.
    area->SetTransparent(80, 80, RGB(0x30, 0x60, 0x90));
    area->SetFrame(1, Argb(0xFF0000), 0);
    const ClientPixels pixels = dialog->Capture();
    pixels.SaveForTest();
    EXPECT_TRUE(pixels.IsNear(12, 22, 0x306090, 0)) << "opaque despite the transparencies";
    EXPECT_TRUE(pixels.IsNear(10, 20, 0xFF0000, 0)) << "and framed";
    // The searched box is one pixel smaller on each side, because the red frame would otherwise
    // count as ink and always look centred.
    const RECT ink = pixels.Marks(RECT{11, 21, 209, 59}, 0x306090);
    ASSERT_LT(ink.left, ink.right);
    // The middle of the area is (10 + 210) / 2 = 110 across and (20 + 60) / 2 = 40 down. Three
    // pixels are allowed because the ink of a letter is not centred in its cell.
    EXPECT_NEAR(110, (ink.left + ink.right) / 2, 3);
    EXPECT_NEAR(40, (ink.top + ink.bottom) / 2, 3);
}

} // namespace
