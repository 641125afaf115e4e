// The paint manager's message and progress overlay on a real dialog, read
// back from its pixels, and the self-drawn caret of layered windows.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <vector>

#include "ClientCapture.h"
#include "DesktopInputLock.h"
#include "MCaretObject.h"
#include "MControl.h"
#include "MDialog.h"
#include "PaintTestWindow.h"
#include "RenderSurface.h"

using Pelk::MDialog;

namespace {

// Tick and TimerRuns reach a timer by its id alone, so these have to equal the ids under which the
// manager starts its timers. With a wrong id, a check that a timer does not run would pass without
// testing anything.
constexpr UINT kCaretTimer = 6553;
constexpr UINT kMessageTimer = 66;
constexpr UINT kFadeTimer = 88;
constexpr UINT kProgressTimer = 99;
// The same colour that the dialog sets as its back and border colour. Here it is compared exactly,
// so a single blended pixel outside the overlay fails the test.
constexpr DWORD kBack = 0x202830; // 0x00RRGGBB as read back

constexpr DWORD Rgb(BYTE red, BYTE green, BYTE blue) {
    return (static_cast<DWORD>(red) << 16) | (static_cast<DWORD>(green) << 8) | blue;
}

// Compares channel by channel and leaves out the top byte. The tolerance allows for the rounding
// of blended fills.
bool Near(DWORD pixel, DWORD expected, int tolerance = 3) {
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF);
        const int b = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance) return false;
    }
    return true;
}

// An 800 x 600 dialog shown on the shared desktop (held while it lives).
class OverlayDialog : public MDialog {
public:
    OverlayDialog() {
        // A popup without a caption or border has a client area as large as its window, so the 800
        // x 600 rectangle gives client coordinates from (0, 0) to (799, 599), on which the
        // expected positions rely.
        Create(nullptr, L"overlay", WS_POPUP, WS_EX_NOACTIVATE, CRect(40, 40, 840, 640));
        GetPaintManager()->SetBackColor(RGB(0x20, 0x28, 0x30), RGB(0x20, 0x28, 0x30));
        EnableWndDrag(0);
        ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
        ::UpdateWindow(m_hWnd);
    }
    // The window is destroyed in the body, before the member that holds the desktop is released,
    // so the next holder does not find this dialog still on the screen.
    ~OverlayDialog() override { DestroyWindow(); }

    DWORD Pixel(int x, int y) { return ClientPixel(m_hWnd, x, y); }
    // Runs a manager timer by hand: the window's real timers do not run
    // while nothing pumps the thread's messages.
    void Tick(UINT id) { ::SendMessageW(m_hWnd, WM_TIMER, id, 0); }
    // The timer that is put back has a period of 100 seconds, not its own. After this call the
    // timer still exists but will not fire within a test, so further steps have to come from Tick
    // and not from PumpFor.
    bool TimerRuns(UINT id) {
        // KillTimer answers whether the timer existed; put it back then.
        if (!::KillTimer(m_hWnd, id)) return false;
        ::SetTimer(m_hWnd, id, 100000, nullptr);
        return true;
    }
    void PumpFor(DWORD milliseconds) {
        const DWORD start = GetTickCount();
        MSG message;
        // The unsigned difference stays right when the tick count wraps round to zero, which a
        // comparison with a precomputed end time would not.
        while (GetTickCount() - start < milliseconds) {
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&message);
                DispatchMessageW(&message);
            }
            Sleep(5);
        }
    }

private:
    DesktopInputLock m_desktop;
};

} // namespace

TEST(PaintOverlay, AMessageShowsInTheDefaultBoxForThreeSecondsThenFades) {
    OverlayDialog dialog;
    ASSERT_NE(dialog.GetSafeHwnd(), nullptr);
    dialog.SetMessage(L"Profile saved", CRect(), Pelk::MSG_LEVEL_INFO);
    // Without a rectangle of its own the box is 200 wide and centred, (800 - 200) / 2 = 300, and
    // ends 2 pixels above the bottom edge.
    EXPECT_EQ(dialog.GetPaintManager()->GetOverlayRect(), CRect(300, 540, 500, 598));
    EXPECT_EQ(dialog.GetPaintManager()->GetOverlayAlpha(), 255);
    dialog.PumpFor(1000);
    EXPECT_TRUE(Near(dialog.Pixel(300, 540), Rgb(0xE6, 0xE6, 0xE6)));
    // Right and bottom of the rectangle are exclusive, so the last pixel of the box is (499, 597).
    // Together with the first it shows the border colour at both ends.
    EXPECT_TRUE(Near(dialog.Pixel(499, 597), Rgb(0xE6, 0xE6, 0xE6)));
    EXPECT_TRUE(Near(dialog.Pixel(302, 542), Rgb(0xFE, 0xFE, 0xFE)));
    EXPECT_TRUE(Near(dialog.Pixel(497, 595), Rgb(0xFE, 0xFE, 0xFE)));
    EXPECT_EQ(dialog.Pixel(299, 540), kBack);
    EXPECT_EQ(dialog.Pixel(300, 539), kBack);
    // The text lies in the box: some pixel of its layout is dark.
    bool inked = false;
    const std::vector<DWORD> pixels = CaptureClient(dialog.GetSafeHwnd());
    for (int y = 545; y < 595 && !inked; ++y) {
        // The low byte is blue, which is near 0xFE on the box itself, so a value under 0x80 can
        // only come from the text. The search stays 5 pixels inside the box to keep clear of its
        // border.
        for (int x = 305; x < 495 && !inked; ++x) inked = (pixels[y * 800 + x] & 0xFF) < 0x80;
    }
    EXPECT_TRUE(inked);
    // Five seconds have been pumped by now, which covers the three seconds of the message and the
    // fade after them.
    dialog.PumpFor(4000);
    EXPECT_EQ(dialog.GetPaintManager()->GetOverlayAlpha(), 0);
    EXPECT_EQ(dialog.Pixel(302, 542), kBack);
}

TEST(PaintOverlay, ProgressClimbsByTwoToItsTargetAndDrawsItsBar) {
    OverlayDialog dialog;
    Pelk::PaintManager* manager = dialog.GetPaintManager();
    dialog.SetProgress(50, L"Downloading", CRect());
    EXPECT_EQ(manager->GetOverlayRect(), CRect(0, 540, 800, 598));
    EXPECT_EQ(manager->GetShownProgress(), 0);
    std::vector<int> shown;
    // The limit of 100 ticks ends the loop when the progress stands still; the comparison with the
    // expected list then reports it.
    while (manager->GetShownProgress() < 50 && shown.size() < 100) {
        dialog.Tick(kProgressTimer);
        shown.push_back(manager->GetShownProgress());
    }
    std::vector<int> expected;
    for (int value = 2; value <= 50; value += 2) expected.push_back(value);
    EXPECT_EQ(shown, expected);
    EXPECT_FALSE(dialog.TimerRuns(kProgressTimer));
    // The target was 50, so the overlay stays up: reaching a target below 100 ends the climb but
    // starts no fade.
    EXPECT_FALSE(dialog.TimerRuns(kFadeTimer));

    const DWORD yellow = Rgb(0xFF, 0xE1, 0x00);
    const std::vector<DWORD> pixels = CaptureClient(dialog.GetSafeHwnd());
    auto at = [&](int x, int y) { return pixels[y * 800 + x]; };
    for (int row : {582, 583, 584}) {
        EXPECT_TRUE(Near(at(10, row), yellow)) << row;
        // The bar covers the columns 10 to 399, which is 390 pixels, or half of a 780 pixel line
        // with a margin of 10 on both sides.
        EXPECT_TRUE(Near(at(399, row), yellow)) << row;
        EXPECT_FALSE(Near(at(400, row), yellow)) << row;
        EXPECT_FALSE(Near(at(9, row), yellow)) << row;
    }
    EXPECT_FALSE(Near(at(200, 581), yellow));
    EXPECT_FALSE(Near(at(200, 585), yellow));
    // The grey line runs on beyond the bar.
    EXPECT_LT(at(600, 583) & 0xFF, 0xF0u);
    EXPECT_TRUE(Near(at(600, 581), Rgb(0xFE, 0xFE, 0xFE)));
}

TEST(PaintOverlay, AtAHundredTheOverlayFadesInTwentyFourSteps) {
    OverlayDialog dialog;
    Pelk::PaintManager* manager = dialog.GetPaintManager();
    dialog.SetProgress(100, L"Done", CRect());
    // Fifty steps of two reach exactly 100, and the last of them starts the fade timer.
    for (int tick = 0; tick < 50; ++tick) dialog.Tick(kProgressTimer);
    EXPECT_EQ(manager->GetShownProgress(), 100);
    EXPECT_TRUE(dialog.TimerRuns(kFadeTimer));
    for (int step = 1; step <= 23; ++step) dialog.Tick(kFadeTimer);
    // Each step takes 10 from the alpha, so 23 steps leave 25. The next one goes straight to 0 and
    // not to 15, and it also resets the progress and stops the timer.
    EXPECT_EQ(manager->GetOverlayAlpha(), 255 - 230);
    dialog.Tick(kFadeTimer);
    EXPECT_EQ(manager->GetOverlayAlpha(), 0);
    EXPECT_EQ(manager->GetShownProgress(), 0);
    EXPECT_FALSE(dialog.TimerRuns(kFadeTimer));
    EXPECT_EQ(dialog.Pixel(400, 583), kBack);

    // A small step is shown at once; a new run below 5 stops a fade.
    dialog.SetProgress(3, L"Again", CRect());
    EXPECT_EQ(manager->GetShownProgress(), 3);
    EXPECT_EQ(manager->GetOverlayAlpha(), 255);
    dialog.SetProgress(3, L"Same", CRect());
    // The second call asked for the value already shown and was ignored as a whole, its new text
    // included.
    EXPECT_EQ(manager->GetOverlayText(), CString(L"Again"));
}

TEST(PaintOverlay, TheMessageTimerHandsOverToTheFade) {
    OverlayDialog dialog;
    dialog.SetMessage(L"Hello", CRect(10, 10, 200, 60), Pelk::MSG_LEVEL_WARNING);
    EXPECT_EQ(dialog.GetPaintManager()->GetOverlayLevel(), Pelk::MSG_LEVEL_WARNING);
    EXPECT_TRUE(dialog.TimerRuns(kMessageTimer));
    dialog.Tick(kMessageTimer);
    EXPECT_FALSE(dialog.TimerRuns(kMessageTimer));
    EXPECT_TRUE(dialog.TimerRuns(kFadeTimer));
    // The handover itself does not change the alpha; the first step of the fade does, from 255 to
    // 245.
    EXPECT_EQ(dialog.GetPaintManager()->GetOverlayAlpha(), 255);
    dialog.Tick(kFadeTimer);
    EXPECT_EQ(dialog.GetPaintManager()->GetOverlayAlpha(), 245);
}

namespace {

// Stands in for the rich edit: a control whose focus and text colour the
// caret reads.
class CaretStandIn : public Pelk::MControl, public Pelk::MCaretObject {
public:
    CaretStandIn() : MControl(nullptr, 7, CRect(0, 0, 100, 30), 1, 1, 1) {}
    void DrawControl(HDC&, CRect) override {}
    // Both answers come from plain fields, so a test can take the focus away from the edit without
    // touching the focus of the window.
    int IsCaretFocused() override { return focused; }
    DWORD GetCaretColor() override { return colour; }
    int focused = 1;
    DWORD colour = 0x3366CC; // 0xRRGGBB
};

} // namespace

TEST(PaintCaret, TheCaretIsFilledInItsEditsColourWhileBothHaveTheFocus) {
    PaintTestWindow window(200, 100, true);
    Pelk::PaintManager& manager = window.Manager();
    CaretStandIn edit;
    ::SetForegroundWindow(window.Handle());
    ::SetFocus(window.Handle());
    // Drawing the caret depends on the real keyboard focus, so the test ends here when the desktop
    // did not grant it; the later checks would fail for the wrong reason.
    ASSERT_EQ(::GetFocus(), window.Handle());
    EXPECT_EQ(manager.CreateCaret(nullptr, 2, 16), 1);
    EXPECT_EQ(manager.SetCaretPos(&edit, 30, 20), 1);
    EXPECT_EQ(manager.GetCurrentCaretObject(), &edit);
    // Position plus size: 30 + 2 and 20 + 16.
    EXPECT_EQ(manager.GetCaretRect(), CRect(30, 20, 32, 36));
    EXPECT_EQ(manager.ShowCaret(1), 1);
    EXPECT_EQ(manager.GetCaretPhase(), 1);

    RenderSurface surface(200, 100, 0);
    manager.DrawCaret(surface.Dc(), CRect(0, 0, 200, 100));
    const uint32_t filled = surface.Pixel(31, 28);
    EXPECT_EQ(RenderSurface::Alpha(filled), 0xFE);
    // The colour is given as 0xRRGGBB, so red has to be 0x33. If it were taken for a COLORREF, red
    // and blue would change places.
    EXPECT_NEAR(RenderSurface::Red(filled), 0x33, 2);
    EXPECT_NEAR(RenderSurface::Green(filled), 0x66, 2);
    EXPECT_NEAR(RenderSurface::Blue(filled), 0xCC, 2);
    // Column 32 and row 36 are the exclusive edges of the caret rectangle, the first pixels that
    // must stay empty.
    EXPECT_EQ(surface.Pixel(32, 28), 0u);
    EXPECT_EQ(surface.Pixel(31, 36), 0u);
    // Only what lies inside the clip is filled.
    RenderSurface clipped(200, 100, 0);
    // The clip ends at row 25 and cuts through the caret, which covers the rows 20 to 35: row 22
    // is filled and row 28 is not.
    manager.DrawCaret(clipped.Dc(), CRect(0, 0, 200, 25));
    EXPECT_NE(clipped.Pixel(31, 22), 0u);
    EXPECT_EQ(clipped.Pixel(31, 28), 0u);

    // Each blink flips the phase; an invisible phase fills nothing.
    ::SendMessageW(window.Handle(), WM_TIMER, kCaretTimer, 0);
    EXPECT_EQ(manager.GetCaretPhase(), 0);
    RenderSurface dark(200, 100, 0);
    manager.DrawCaret(dark.Dc(), CRect(0, 0, 200, 100));
    EXPECT_EQ(dark.Pixel(31, 28), 0u);
    ::SendMessageW(window.Handle(), WM_TIMER, kCaretTimer, 0);
    // The caret has to be in its visible phase again before the focus is taken away, or the empty
    // surface below could be the work of the blink.
    EXPECT_EQ(manager.GetCaretPhase(), 1);

    // The edit loses the focus: the blink stops.
    edit.focused = 0;
    RenderSurface unfocused(200, 100, 0);
    // No message tells the manager about the lost focus. The draw call itself asks the edit, fills
    // nothing, resets the phase and stops the timer.
    manager.DrawCaret(unfocused.Dc(), CRect(0, 0, 200, 100));
    EXPECT_EQ(unfocused.Pixel(31, 28), 0u);
    EXPECT_EQ(manager.GetCaretPhase(), 0);
    // KillTimer fails for a timer that does not exist, which shows that the blink was stopped.
    EXPECT_FALSE(::KillTimer(window.Handle(), kCaretTimer));
    ::DestroyCaret();
}

TEST(PaintCaret, TheBlinkStopsWhenTheWindowLosesTheFocus) {
    PaintTestWindow window(200, 100, true);
    PaintTestWindow other(50, 50, false, 400, 40);
    Pelk::PaintManager& manager = window.Manager();
    CaretStandIn edit;
    ::SetForegroundWindow(window.Handle());
    ::SetFocus(window.Handle());
    manager.CreateCaret(nullptr, 2, 16);
    manager.SetCaretPos(&edit, 30, 20);
    manager.ShowCaret(1);
    ::SetForegroundWindow(other.Handle());
    ::SetFocus(other.Handle());
    ASSERT_NE(::GetFocus(), window.Handle());
    RenderSurface surface(200, 100, 0);
    manager.DrawCaret(surface.Dc(), CRect(0, 0, 200, 100));
    EXPECT_EQ(surface.Pixel(31, 28), 0u);
    EXPECT_EQ(manager.GetCaretPhase(), 0);
    EXPECT_FALSE(::KillTimer(window.Handle(), kCaretTimer));
    // Hiding twice is one hide; showing again starts the blink again.
    EXPECT_EQ(manager.ShowCaret(0), 1);
    EXPECT_EQ(manager.ShowCaret(0), 1);
    // One show is enough after two hides, unlike the Win32 caret, where hides add up and need as
    // many shows.
    EXPECT_EQ(manager.ShowCaret(1), 1);
    // Success means that the blink timer was running; the same call also stops it.
    EXPECT_TRUE(::KillTimer(window.Handle(), kCaretTimer));
    ::DestroyCaret();
}
