// The key tip: placement above its anchor, repeated and empty requests,
// focus loss, its GDI fonts and what the screen shows.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "CKeyboardTips.h"
#include "DesktopInputLock.h"
#include "Manager.h"
#include "OwnerWindow.h"
#include "ScreenPixels.h"
#include "TestSkins.h"

namespace {

// Tests set paints to zero before a step and read it after, so the count covers that step alone.
class ProbeTips : public Pelk::CKeyboardTips {
public:
    int paints = 0;
    int OnPaint() override {
        ++paints;
        return CKeyboardTips::OnPaint();
    }
    bool FontLoaded() const { return m_font.IsLoaded(); }
    using CKeyboardTips::GetGDIFont11;
    using CKeyboardTips::GetGDIFont2;

    // As the keyboard picture makes its tip: visible, at no size.
    void Make(HWND parent) {
        // ASSERT_NE returns from Make only, not from the calling test, and needs a function
        // returning void.
        ASSERT_NE(nullptr, Create(parent, L"KeyboardTip Window", 0x96000080, 0, CRect()));
    }
};

// Empties this thread's queue without waiting. Windows hands out a pending WM_PAINT through the
// same call, so a queued repaint has been counted once this returns.
void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The rectangle is in screen coordinates, as the anchors are.
RECT WindowRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

void ExpectRect(const RECT& expected, const RECT& actual, const char* what) {
    EXPECT_EQ(expected.left, actual.left) << what;
    EXPECT_EQ(expected.top, actual.top) << what;
    EXPECT_EQ(expected.right, actual.right) << what;
    EXPECT_EQ(expected.bottom, actual.bottom) << what;
}

} // namespace

TEST(KeyTipTest, SitsCentredAboveItsAnchorAndRedrawsOnlyForChanges) {
    DesktopInputLock desktop;
    OwnerWindow owner;
    ProbeTips tips;
    tips.Make(owner.Handle());
    EXPECT_TRUE(tips.FontLoaded());
    // Paints caused by the creation run here, before the counting starts.
    Pump();

    tips.paints = 0;
    EXPECT_EQ(1, tips.SetAirBladderMsg(L"Esc", L"Escape", L"Macro 1", POINT{500, 300}));
    Pump();
    // The tip is 190 x 100 with the anchor at the middle of its bottom edge: 500 - 95 = 405, 500 +
    // 95 = 595 and 300 - 100 = 200.
    ExpectRect(RECT{405, 200, 595, 300}, WindowRect(tips.GetSafeHwnd()), "first request");
    EXPECT_GE(tips.paints, 1);

    tips.paints = 0;
    EXPECT_EQ(1, tips.SetAirBladderMsg(L"Esc", L"Escape", L"Macro 1", POINT{500, 300}));
    Pump();
    // The queue was pumped first, so a repaint that was merely queued would fail this too.
    EXPECT_EQ(0, tips.paints) << "same texts, same anchor";

    tips.paints = 0;
    tips.SetAirBladderMsg(L"Esc", L"Escape", L"Macro 1", POINT{620, 410});
    Pump();
    ExpectRect(RECT{525, 310, 715, 410}, WindowRect(tips.GetSafeHwnd()), "new anchor alone");
    EXPECT_GE(tips.paints, 1);

    // Each text alone is a change too.
    struct Texts {
        const wchar_t *title, *text, *second;
    };
    // Each row differs from the request before it in one text: Esc to F1, Escape to Help, then
    // Macro 1 to null.
    for (const Texts t : {Texts{L"F1", L"Escape", L"Macro 1"}, Texts{L"F1", L"Help", L"Macro 1"},
                          Texts{L"F1", L"Help", nullptr}}) {
        tips.paints = 0;
        tips.SetAirBladderMsg(t.title, t.text, t.second, POINT{620, 410});
        // There is no Pump in this loop, so the paint has to happen inside the call itself.
        EXPECT_GE(tips.paints, 1);
    }
    // A null second text counts as empty: the same as before.
    tips.paints = 0;
    tips.SetAirBladderMsg(L"F1", L"Help", L"", POINT{620, 410});
    EXPECT_EQ(0, tips.paints);

    // An empty title keeps the popup where it is and draws nothing.
    tips.paints = 0;
    // Had it followed this anchor, the tip would sit at 5, 0, 195, 100.
    EXPECT_EQ(1, tips.SetAirBladderMsg(L"", L"Escape", L"Macro 1", POINT{100, 100}));
    Pump();
    EXPECT_EQ(0, tips.paints);
    ExpectRect(RECT{525, 310, 715, 410}, WindowRect(tips.GetSafeHwnd()), "empty title");
    tips.DestroyWindow();
}

TEST(KeyTipTest, LosingTheFocusHidesIt) {
    DesktopInputLock desktop;
    OwnerWindow owner;
    ProbeTips tips;
    tips.Make(owner.Handle());
    tips.SetAirBladderMsg(L"A", L"Key A", L"", POINT{500, 300});
    tips.ShowWindow(SW_SHOW);
    SetForegroundWindow(tips.GetSafeHwnd());
    tips.SetFocus();
    Pump();
    // Without the focus the tip could not lose it, and the checks below would prove nothing.
    ASSERT_EQ(tips.GetSafeHwnd(), GetFocus());
    SetForegroundWindow(owner.Handle());
    SetActiveWindow(owner.Handle());
    SetFocus(owner.Handle());
    Pump();
    EXPECT_FALSE(tips.IsWindowVisible());
    // Hidden, not destroyed: the same window can be shown again.
    EXPECT_TRUE(IsWindow(tips.GetSafeHwnd()));
    tips.DestroyWindow();
}

TEST(KeyTipTest, GdiFontsKeepThirtyOneCharactersOfTheFace) {
    // The face name is static state shared with other tests, so the old one is kept for the last
    // line.
    const CString previous = Pelk::Manager::GetFontName();
    const std::wstring longFace(40, L'k');
    // Set before the tip exists, because a font once made is kept and would not follow a later
    // change of face.
    Pelk::Manager::SetFontName(CString(longFace.c_str()));
    ProbeTips tips;
    struct Case {
        HFONT font;
        LONG height;
    };
    // A negative height asks GDI for that character height, without the internal leading.
    for (const Case c : {Case{tips.GetGDIFont11(), -14}, Case{tips.GetGDIFont2(), -18}}) {
        ASSERT_NE(nullptr, c.font);
        LOGFONTW font{};
        ASSERT_EQ(static_cast<int>(sizeof(font)), GetObjectW(c.font, sizeof(font), &font));
        // lfFaceName holds 32 characters including the terminating null, which leaves 31 of the
        // 40.
        EXPECT_EQ(longFace.substr(0, 31), std::wstring(font.lfFaceName));
        EXPECT_EQ(c.height, font.lfHeight);
        EXPECT_EQ(DEFAULT_CHARSET, font.lfCharSet);
    }
    // Made once and kept.
    EXPECT_EQ(tips.GetGDIFont11(), tips.GetGDIFont11());
    Pelk::Manager::SetFontName(previous);
}

TEST(KeyTipTest, ShowsItsSkinAndThreeLinesOnTheScreen) {
    DesktopInputLock desktop;
    const DWORD skin = 0x1E2A3C;
    const std::wstring background = TestSkins::WriteStrip(L"tip-bk", 24, 24, {skin});
    ASSERT_FALSE(background.empty());
    {
        // The inner scope ends both windows before the skin file is removed.
        OwnerWindow owner;
        ProbeTips tips;
        tips.Make(owner.Handle());
        ASSERT_EQ(1, tips.LoadBKImage(CString(background.c_str())));
        tips.SetAirBladderMsg(L"Caps Lock", L"Fn + Caps", L"Profile 2", POINT{700, 500});
        tips.ShowWindow(SW_SHOWNOACTIVATE);
        EXPECT_NE(0, GetWindowLongPtrW(tips.GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);

        const std::vector<DWORD> pixels = ScreenPixels::CaptureWindow(tips.GetSafeHwnd());
        // The lambda below indexes without a bounds check, so a capture of another size must stop
        // the test here.
        ASSERT_EQ(190u * 100u, pixels.size());
        auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * 190 + x]; };
        // Row 30 lies between the title, which ends at row 27, and the second line, which starts
        // at 35. The next point is left of and below all the text.
        EXPECT_LT(ScreenPixels::Distance2(skin, at(95, 30)), 12) << std::hex << at(95, 30);
        EXPECT_LT(ScreenPixels::Distance2(skin, at(5, 90)), 12);

        struct Line {
            int top;
            DWORD ink;
        };
        // Each line rectangle is 170 x 20 at x 10: grey title, two white lines.
        for (const Line line : {Line{8, 0xC8C8C8}, Line{35, 0xFFFFFF}, Line{63, 0xFFFFFF}}) {
            int inked = 0;
            for (int y = line.top; y < line.top + 20; ++y) {
                for (int x = 10; x < 180; ++x) {
                    if (ScreenPixels::Distance2(at(x, y), line.ink) < 40 * 40) ++inked;
                }
            }
            // This shows that something was drawn in the line's ink, not which text it was.
            EXPECT_GT(inked, 15) << "line at " << line.top;
        }
        // Nothing light between the lines or beside them.
        int stray = 0;
        // The outer two pixels on each side are left out.
        for (int y = 2; y < 98; ++y) {
            for (int x = 2; x < 188; ++x) {
                const bool inLine = x >= 10 && x < 180 && ((y >= 8 && y < 28) || (y >= 35 && y < 55) || (y >= 63 && y < 83));
                // Light means nearer to the title's grey than to the skin, so white counts as
                // well, and so do blended glyph edges past the midpoint.
                const bool light = ScreenPixels::Distance2(at(x, y), 0xC8C8C8) < ScreenPixels::Distance2(at(x, y), skin);
                if (!inLine && light) ++stray;
            }
        }
        EXPECT_EQ(0, stray);
        tips.DestroyWindow();
    }
    TestSkins::Remove(background);
}
