// The balloon tip: placement and size for every mode from the measured
// text, line layout, repeated requests, the five-second hide, focus loss
// and what the screen shows.
#include <gtest/gtest.h>

#include <windows.h>
#include <gdiplus.h>

#include <string>

#include "DesktopInputLock.h"
#include "MAirBladder.h"
#include "MRender.h"
#include "OwnerWindow.h"
#include "ScreenPixels.h"
#include "TestSkins.h"

namespace {

// Counts its paints and shows its layout state.
class ProbeBalloon : public Pelk::MAirBladder {
public:
    // Tests set this to 0 before a request, so that it counts only the paints which that request
    // caused.
    int paints = 0;
    int OnPaint() override {
        ++paints;
        return MAirBladder::OnPaint();
    }
    bool FontLoaded() const { return m_font.IsLoaded(); }
    const Gdiplus::FontFamily* Family() const { return m_font.Family(); }
    int LineCount() const { return m_lineCount; }
    Gdiplus::StringAlignment Alignment() const { return m_format.GetAlignment(); }
    Gdiplus::StringAlignment LineAlignment() const { return m_format.GetLineAlignment(); }

    // As the paint manager makes its balloon: visible, at no size.
    void Make(HWND owner) { ASSERT_NE(nullptr, Create(owner, L"AirBladder Window", 0x96000080, 0, CRect())); }
};

// Empties the queue without blocking. Timer messages take effect only when dispatched, so a
// balloon cannot hide by its timer while a test is not pumping.
void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

void PumpFor(DWORD ms) {
    const DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps around to 0.
    while (GetTickCount() - start < ms) {
        Pump();
        Sleep(10);
    }
}

RECT WindowRect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// Width and line height of the text as the balloon measures it.
Gdiplus::Size Measure(const ProbeBalloon& balloon, const wchar_t* text) {
    // Size, style and flags have to match what the balloon uses for its own layout; otherwise
    // every expected rectangle computed from this measurement would be off.
    Gdiplus::Font font(balloon.Family(), 14.0f, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
    return Pelk::MRender::GetTextBounds(font, format, text);
}

const POINT kPoint{500, 300};

} // namespace

TEST(BalloonTest, PlacesItselfForEachModeFromTheMeasuredText) {
    DesktopInputLock desktop;
    OwnerWindow owner;
    ProbeBalloon balloon;
    balloon.Make(owner.Handle());
    EXPECT_TRUE(balloon.FontLoaded()) << "the library's own font";

    // One request and its expected layout. The lines in the text and the lines laid out differ
    // only in mode 5, which is too low for all of them: two lines become one, and four become two.
    struct Case {
        const wchar_t* text;
        int mode;
        int lines;      // lines the text has
        int laidOut;    // lines the painting lays out
        bool centred;
    };
    const Case cases[] = {
        {L"Kestrel balloon", 1, 1, 1, true},
        {L"Kestrel balloon", 2, 1, 1, true},
        {L"Kestrel balloon", 3, 1, 1, true},
        {L"Kestrel balloon", 4, 1, 1, true},
        {L"Kestrel balloon", 5, 1, 1, true},
        {L"Kestrel balloon", 9, 1, 1, true},
        {L"a\nb", 1, 2, 2, false},
        {L"a\nb", 2, 2, 2, false},
        {L"a\nb", 3, 2, 2, false},
        {L"a\nb", 4, 2, 2, true},
        {L"a\nb", 5, 2, 1, false},
        {L"one\ntwo\nthree\nfour", 5, 4, 2, false},
    };
    for (const Case& c : cases) {
        const Gdiplus::Size size = Measure(balloon, c.text);
        // Measure gives the height of one line, so H is the height of the whole text.
        const int w = size.Width, h = size.Height, H = c.lines * h;
        ASSERT_GT(w, 0);
        ASSERT_GT(h, 0);
        const int x = kPoint.x, y = kPoint.y;
        RECT expected{0, 0, 0, 0};
        // For mode 5 and a line height of 20, two lines give max(40 - 35, 22) = 22, the one-line
        // minimum, while four lines give max(80 - 35, 22) = 45.
        switch (c.mode) {
        // To the right of the point and centred on it. With w 100 and one line of 20 the rectangle
        // is 500, 280, 640, 320. H / 2 is rounded down before it is subtracted, which matters for
        // an odd height.
        case 1: expected = RECT{x, y - H / 2 - 10, x + w + 40, y - H / 2 - 10 + H + 20}; break;
        // To the left, with the right edge on the point. The top stays 27 above the point, so more
        // lines only move the bottom edge.
        case 2: expected = RECT{x - w - 40, y - 27, x, y + H - 7}; break;
        // Below the point, starting 25 to its left; the size is the text plus 40 by 30.
        case 3: expected = RECT{x - 25, y, x + w + 15, y + H + 30}; break;
        // Above the point, with the bottom edge on it and centred across. The half width is
        // rounded once and used for both edges, so the full width stays w + 30.
        case 4: expected = RECT{x - (w + 30) / 2, y - H - 20, x - (w + 30) / 2 + w + 30, y}; break;
        // Never less than one line high.
        case 5: expected = RECT{x, y - 10, x + w + 40, y - 10 + std::max(H - 35, h + 2)}; break;
        // Mode 9 has no placement, so the rectangle stays all zero, yet the request still returns
        // 1 and the text is laid out centred.
        default: break;
        }
        EXPECT_EQ(1, balloon.SetAirBladderMsg(c.text, kPoint, Pelk::AIRBLADDER_TYPE_STAY,
                                              static_cast<Pelk::AIRBLADDER_MODE>(c.mode)));
        const RECT actual = WindowRect(balloon.GetSafeHwnd());
        const std::string what = "mode " + std::to_string(c.mode) + ", " + std::to_string(c.lines) + " lines";
        EXPECT_EQ(expected.left, actual.left) << what;
        EXPECT_EQ(expected.top, actual.top) << what;
        EXPECT_EQ(expected.right, actual.right) << what;
        EXPECT_EQ(expected.bottom, actual.bottom) << what;
        EXPECT_EQ(c.laidOut, balloon.LineCount()) << what;
        // Across and down share one setting: one-line texts are centred in every mode, longer ones
        // only in mode 4.
        const auto alignment = c.centred ? Gdiplus::StringAlignmentCenter : Gdiplus::StringAlignmentNear;
        EXPECT_EQ(alignment, balloon.Alignment()) << what;
        EXPECT_EQ(alignment, balloon.LineAlignment()) << what;
        // Between two requests of the same text, another one.
        balloon.SetAirBladderMsg(L"-", POINT{0, 0}, Pelk::AIRBLADDER_TYPE_STAY, Pelk::AIRBLADDER_MODE_BELOW);
    }
    balloon.DestroyWindow();
}

TEST(BalloonTest, SameRequestAgainPaintsNothing) {
    DesktopInputLock desktop;
    OwnerWindow owner;
    ProbeBalloon balloon;
    balloon.Make(owner.Handle());
    Pump();
    // Creating the window may paint too, so those messages are pumped out before the counting
    // starts.
    balloon.paints = 0;
    balloon.SetAirBladderMsg(L"Press to record", kPoint, Pelk::AIRBLADDER_TYPE_STAY, Pelk::AIRBLADDER_MODE_BELOW);
    Pump();
    EXPECT_GE(balloon.paints, 1);
    const RECT placed = WindowRect(balloon.GetSafeHwnd());

    balloon.paints = 0;
    EXPECT_EQ(1, balloon.SetAirBladderMsg(L"Press to record", kPoint, Pelk::AIRBLADDER_TYPE_STAY,
                                          Pelk::AIRBLADDER_MODE_BELOW));
    Pump();
    // A repeated request must leave the window alone: no paint here, and the same rectangle below.
    EXPECT_EQ(0, balloon.paints);
    const RECT again = WindowRect(balloon.GetSafeHwnd());
    EXPECT_TRUE(EqualRect(&placed, &again));

    // Any one part differing is a new request.
    struct Change {
        const wchar_t* text;
        POINT point;
        int type;
        int mode;
    };
    // From the second row on, each row differs from the one before in exactly one part: x 500 to
    // 501, type 4 to 1, mode 3 to 1. The first row begins with a lower-case p, so a change of case
    // alone counts as new text.
    const Change changes[] = {
        {L"press to record", kPoint, 4, 3},
        {L"press to record", POINT{501, 300}, 4, 3},
        {L"press to record", POINT{501, 300}, 1, 3},
        {L"press to record", POINT{501, 300}, 1, 1},
    };
    for (const Change& change : changes) {
        balloon.paints = 0;
        balloon.SetAirBladderMsg(change.text, change.point, static_cast<Pelk::AIRBLADDER_TYPE>(change.type),
                                 static_cast<Pelk::AIRBLADDER_MODE>(change.mode));
        // Nothing is pumped in this loop, so the paint has to happen within the request itself.
        EXPECT_GE(balloon.paints, 1) << change.point.x << " " << change.type << " " << change.mode;
    }
    balloon.DestroyWindow();
}

TEST(BalloonTest, HidesAfterFiveSecondsUnlessItStays) {
    DesktopInputLock desktop;
    OwnerWindow owner;
    // Mode 5 keeps focus changes between the two balloons out of the way.
    ProbeBalloon timed, staying, toldToStay;
    timed.Make(owner.Handle());
    staying.Make(owner.Handle());
    toldToStay.Make(owner.Handle());
    // A timed request followed by one that stays.
    toldToStay.SetAirBladderMsg(L"Timed first", POINT{300, 500}, Pelk::AIRBLADDER_TYPE_BUTTON,
                                Pelk::AIRBLADDER_MODE_RIGHT_SHORT);
    toldToStay.SetAirBladderMsg(L"Then staying", POINT{300, 500}, Pelk::AIRBLADDER_TYPE_STAY,
                                Pelk::AIRBLADDER_MODE_RIGHT_SHORT);
    toldToStay.ShowWindow(SW_SHOWNOACTIVATE);
    timed.SetAirBladderMsg(L"Timed", POINT{300, 300}, Pelk::AIRBLADDER_TYPE_BUTTON, Pelk::AIRBLADDER_MODE_RIGHT_SHORT);
    staying.SetAirBladderMsg(L"Staying", POINT{300, 400}, Pelk::AIRBLADDER_TYPE_STAY,
                             Pelk::AIRBLADDER_MODE_RIGHT_SHORT);
    timed.ShowWindow(SW_SHOWNOACTIVATE);
    staying.ShowWindow(SW_SHOWNOACTIVATE);
    // Both checkpoints below are measured from here; subtracting the time already spent keeps
    // delays in the steps between from adding up.
    const DWORD start = GetTickCount();

    PumpFor(2500);
    // The same request does not start the five seconds over.
    timed.SetAirBladderMsg(L"Timed", POINT{300, 300}, Pelk::AIRBLADDER_TYPE_BUTTON, Pelk::AIRBLADDER_MODE_RIGHT_SHORT);
    timed.ShowWindow(SW_SHOWNOACTIVATE);
    PumpFor(4500 - (GetTickCount() - start));
    // The checks at 4.5 and 6 seconds stand on either side of the five. Had the repeated request
    // at 2.5 seconds restarted the timer, the balloon would hide at about 7.5 and the second check
    // would fail.
    EXPECT_TRUE(timed.IsWindowVisible());
    PumpFor(6000 - (GetTickCount() - start));
    EXPECT_FALSE(timed.IsWindowVisible());
    EXPECT_TRUE(staying.IsWindowVisible());
    // A timer left over from its first, timed request would have hidden it by now.
    EXPECT_TRUE(toldToStay.IsWindowVisible());
    // The staying balloon never had the timer.
    EXPECT_FALSE(KillTimer(staying.GetSafeHwnd(), 10));
    // Hiding keeps the window and its text.
    EXPECT_TRUE(IsWindow(timed.GetSafeHwnd()));
    timed.DestroyWindow();
    staying.DestroyWindow();
    toldToStay.DestroyWindow();
}

TEST(BalloonTest, LosingTheFocusHidesItExceptInMode5) {
    DesktopInputLock desktop;
    OwnerWindow owner;
    struct Case {
        Pelk::AIRBLADDER_MODE mode;
        bool staysVisible;
    };
    for (const Case c : {Case{Pelk::AIRBLADDER_MODE_BELOW, false}, Case{Pelk::AIRBLADDER_MODE_ABOVE, false},
                         Case{Pelk::AIRBLADDER_MODE_RIGHT_SHORT, true}}) {
        ProbeBalloon balloon;
        balloon.Make(owner.Handle());
        balloon.SetAirBladderMsg(L"Focus", kPoint, Pelk::AIRBLADDER_TYPE_STAY, c.mode);
        // SW_SHOW activates the window, unlike the SW_SHOWNOACTIVATE of the other tests, because
        // the balloon needs the focus before it can lose it.
        balloon.ShowWindow(SW_SHOW);
        SetForegroundWindow(balloon.GetSafeHwnd());
        balloon.SetFocus();
        Pump();
        // Without this, mode 5 would pass merely because there was no focus to lose.
        ASSERT_EQ(balloon.GetSafeHwnd(), GetFocus()) << c.mode;
        SetForegroundWindow(owner.Handle());
        SetActiveWindow(owner.Handle());
        SetFocus(owner.Handle());
        Pump();
        EXPECT_EQ(c.staysVisible, balloon.IsWindowVisible() != 0) << "mode " << c.mode;
        balloon.DestroyWindow();
    }
}

TEST(BalloonTest, ShowsItsSkinAndDarkTextOnTheScreen) {
    DesktopInputLock desktop;
    // A skin of a single colour, so any other colour inside the balloon must come from the text.
    const DWORD skin = 0x3C78B4;
    const std::wstring background = TestSkins::WriteStrip(L"balloon-bk", 30, 30, {skin});
    ASSERT_FALSE(background.empty());
    {
        OwnerWindow owner;
        ProbeBalloon balloon;
        balloon.Make(owner.Handle());
        ASSERT_EQ(1, balloon.LoadBKImage(CString(background.c_str())));
        // Arrows load but are never drawn.
        EXPECT_EQ(0, balloon.LoadArrowTImage(CString(L"no-such-arrow.png")));
        balloon.SetAirBladderMsg(L"Record a macro\nthen save it", POINT{400, 500}, Pelk::AIRBLADDER_TYPE_STAY,
                                 Pelk::AIRBLADDER_MODE_BELOW);
        balloon.ShowWindow(SW_SHOWNOACTIVATE);
        EXPECT_NE(0, GetWindowLongPtrW(balloon.GetSafeHwnd(), GWL_EXSTYLE) & WS_EX_LAYERED);

        const RECT rect = WindowRect(balloon.GetSafeHwnd());
        const int cw = rect.right - rect.left, ch = rect.bottom - rect.top;
        const std::vector<DWORD> pixels = ScreenPixels::Capture(rect);
        ASSERT_EQ(static_cast<size_t>(cw * ch), pixels.size());
        // The capture is stored row by row, so a pixel's index is y × width + x.
        auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * cw + x]; };
        // Both samples lie outside the text's layout rectangle, near the top and the left edge, so
        // they show the bare skin.
        EXPECT_LT(ScreenPixels::Distance2(skin, at(cw / 2, 3)), 12) << std::hex << at(cw / 2, 3);
        EXPECT_LT(ScreenPixels::Distance2(skin, at(4, ch / 2)), 12);

        // The text lies in its layout rectangle: x 8 to cw - 8, two lines centred.
        const int h = Measure(balloon, L"Record a macro").Height;
        // The balloon is 2h + 30 high in this mode, so the top is 30 / 2 + 1 = 16 and the bottom
        // 2h + 18.
        const int top = (ch - 2 * h) / 2 + 1, bottom = top + 2 * h + 2;
        int inside = 0, outside = 0;
        // Apart from the rounded corners and the unpainted last column and row.
        for (int y = 1; y < ch - 1; ++y) {
            for (int x = 1; x < cw - 1; ++x) {
                // Leaves out a square of about four pixels at each corner, where the rounding lets
                // the screen behind show through.
                if ((x < 4 || x >= cw - 5) && (y < 4 || y >= ch - 5)) continue;
                // Unpainted pixels show as black; the ink is never that dark.
                const bool dark = at(x, y) != 0 &&
                                  ScreenPixels::Distance2(at(x, y), 0x141414) < ScreenPixels::Distance2(at(x, y), skin);
                const bool inLayout = x >= 8 && x < cw - 8 && y >= top && y < bottom;
                (inLayout ? inside : outside) += dark ? 1 : 0;
            }
        }
        // Enough dark pixels inside prove that the text was drawn, and none outside that it stayed
        // within its rectangle.
        EXPECT_GT(inside, 40);
        EXPECT_EQ(0, outside);
        balloon.DestroyWindow();
    }
    // Runs after the inner block, when the balloon that loaded the image is already gone.
    TestSkins::Remove(background);
}

TEST(BalloonTest, LibraryCloseRequestClosesIt) {
    DesktopInputLock desktop;
    OwnerWindow owner;
    ProbeBalloon balloon;
    balloon.Make(owner.Handle());
    // Kept in a variable so that the handle can still be tested once the window is closed.
    HWND window = balloon.GetSafeHwnd();
    EXPECT_EQ(1, SendMessageW(window, 0x442, 1, 0));
    // The answer 1 shows that the window still exists right after the request. Closing is put off
    // until messages are pumped, so the sender never returns into a destroyed window.
    EXPECT_EQ(1, SendMessageW(window, WM_ERASEBKGND, 0, 0));
    Pump();
    EXPECT_FALSE(IsWindow(window));
}
