// The spin box with typed digits and the slider on a real dialog: the wrap
// rule and the digit rules as keys reach the focused spin box, its buttons
// and its focus highlight; the slider's thumb placement, press, drag,
// release and wheel, and its drawn track.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CImageButton.h"
#include "ClientPixels.h"
#include "MSlider.h"
#include "MSpinButton.h"
#include "PaintManager.h"
#include "ProbeDialog.h"
#include "RealInput.h"
#include "TestSkins.h"

namespace {

constexpr DWORD kBack = 0x101418;
constexpr DWORD kFace = 0x404040;
constexpr DWORD kHighlightRgb = 0x3399FF;
constexpr UINT kSpinId = 50;
constexpr UINT kSliderId = 60;

constexpr COLORREF Colorref(DWORD rgb) {
    // The constants are written 0xRRGGBB while a COLORREF holds red in its lowest byte, so the
    // outer bytes change places: 0x101418 becomes 0x00181410.
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

class SpinSliderTest : public testing::Test {
protected:
    void SetUp() override {
        dialog = std::make_unique<ProbeDialog>();
        // Both colours are the same, so the probes can compare with kBack whichever of the two is
        // drawn.
        dialog->Manager().SetBackColor(Colorref(kBack), Colorref(kBack));
    }
    void TearDown() override { dialog.reset(); }

    // Gives the codes one control sent since the log was last cleared, in the order they were
    // sent. The wParam is dropped; tests that need it read Notifications directly.
    std::vector<UINT> Codes(UINT id) const {
        std::vector<UINT> codes;
        for (const auto& event : dialog->Notifications(id)) codes.push_back(event.code);
        return codes;
    }

    std::unique_ptr<ProbeDialog> dialog;
};

// --- spin box ---------------------------------------------------------------------------

struct SpinRow {
    // One scenario on the spin box: a start value, then keys with the value expected after each.
    // keys and values run in parallel and must have the same length.
    const char* name;
    int start;
    std::vector<WORD> keys;
    std::vector<int> values; // the value after each key
    // Can be smaller than the number of keys: three backspaces from 57 give 5, 0 and 0, and the
    // last one changes nothing and sends nothing.
    int notifications;       // 28s sent over all keys
};

// The rows pin down how a digit is added: the value times ten plus the digit, wrapped into 1 to
// 100. After 1 and 12, a 3 would make 123, which is past the top and wraps to 1. A 0 at 0 is below
// the bottom and wraps to 100. At 100 a digit starts a new number, so 5 gives 5. Backspace drops
// the last digit and may leave 0, which the wrap itself never gives.
TEST_F(SpinSliderTest, SpinBoxKeysFollowTheWrapAndDigitRules) {
    const std::vector<SpinRow> rows = {
        {"up from the start", 0, {VK_UP}, {1}, 1},
        {"down from the start", 0, {VK_DOWN}, {100}, 1},
        {"pad plus wraps at the top", 100, {VK_ADD}, {1}, 1},
        {"pad minus", 50, {VK_SUBTRACT}, {49}, 1},
        {"typed 1, 2, 3", 0, {'1', '2', '3'}, {1, 12, 1}, 3},
        {"pad digits", 0, {VK_NUMPAD4, VK_NUMPAD2}, {4, 42}, 2},
        {"5 at the maximum", 100, {'5'}, {5}, 1},
        {"0 at 0", 0, {'0'}, {100}, 1},
        // A digit that rebuilds the same number still reports.
        {"0 at 10 stays 100", 10, {'0'}, {100}, 1},
        {"backspace to nothing", 57, {VK_BACK, VK_BACK, VK_BACK}, {5, 0, 0}, 2},
        {"left and right do nothing", 7, {VK_LEFT, VK_RIGHT}, {7, 7}, 0},
        {"other keys do nothing", 7, {'A', VK_SPACE}, {7, 7}, 0},
    };
    auto* spin = dialog->MakeAs<Pelk::MSpinButton>(L"MSpinButton", kSpinId, CRect(20, 20, 120, 50));
    ASSERT_NE(nullptr, spin);
    // Keys reach the focused control, so without this step each row would fail as in
    // SpinBoxWithoutFocusIgnoresKeys.
    dialog->Manager().SetFocusControl(spin);
    ASSERT_TRUE(spin->IsFocused());
    for (const SpinRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The start value is set before the log is cleared, so the count below covers the keys
        // alone. It also frees each row from the value the row before left behind.
        spin->SetCurValue(row.start);
        dialog->ClearLog();
        for (std::size_t i = 0; i < row.keys.size(); ++i) {
            dialog->Key(row.keys[i]);
            EXPECT_EQ(row.values[i], spin->GetCurValue()) << "after key " << i;
        }
        const std::vector<UINT> codes = Codes(kSpinId);
        EXPECT_EQ(static_cast<std::size_t>(row.notifications), codes.size());
        for (UINT code : codes) EXPECT_EQ(28u, code);
    }
}

TEST_F(SpinSliderTest, SpinBoxWithoutFocusIgnoresKeys) {
    auto* spin = dialog->MakeAs<Pelk::MSpinButton>(L"MSpinButton", kSpinId, CRect(20, 20, 120, 50));
    ASSERT_NE(nullptr, spin);
    spin->SetCurValue(5);
    dialog->ClearLog();
    // One key of each kind that would change the value with focus: step up, step down, digit and
    // backspace. The casts give the braced list a single type.
    for (WORD key : {WORD(VK_UP), WORD(VK_DOWN), WORD('3'), WORD(VK_BACK)}) dialog->Key(key);
    EXPECT_EQ(5, spin->GetCurValue());
    EXPECT_TRUE(Codes(kSpinId).empty());
}

TEST_F(SpinSliderTest, SpinButtonsStepAndPlaceThemselvesAtTheRightEdge) {
    auto* spin = dialog->MakeAs<Pelk::MSpinButton>(L"MSpinButton", kSpinId, CRect(20, 20, 120, 50));
    ASSERT_NE(nullptr, spin);
    Pelk::MControl* up = spin->GetControl(Pelk::MSpinButton::kUpButtonId);
    Pelk::MControl* down = spin->GetControl(Pelk::MSpinButton::kDownButtonId);
    ASSERT_NE(nullptr, up);
    ASSERT_NE(nullptr, down);
    EXPECT_NE(nullptr, dynamic_cast<Pelk::CImageButton*>(up));
    EXPECT_NE(nullptr, dynamic_cast<Pelk::CImageButton*>(down));
    // img_spin_up.png and img_spin_down.png: 4 frames of 14 x 10.
    EXPECT_EQ(CRect(102, 25, 116, 35), up->GetRect());
    // The buttons end 4 pixels before the right edge, 120 - 4 = 116, and are 14 wide, so they
    // start at 102. They meet at the middle of the box, y = 35, with the up button's 10 pixels
    // above it and the down button's 10 below.
    EXPECT_EQ(CRect(102, 35, 116, 45), down->GetRect());
    // The buttons have to follow a new rectangle: 220 - 4 - 14 = 202 from the left, meeting at the
    // new middle, y = 120.
    spin->SetControlRect(CRect(20, 100, 220, 140));
    EXPECT_EQ(CRect(202, 110, 216, 120), up->GetRect());
    EXPECT_EQ(CRect(202, 120, 216, 130), down->GetRect());

    spin->SetCurValue(99);
    dialog->ClearLog();
    // x = 209 is the middle of both moved buttons. y = 115 lies in the upper one and y = 125 in
    // the lower one.
    dialog->Click(209, 115);
    dialog->Click(209, 115);
    EXPECT_EQ(1, spin->GetCurValue()) << "99 -> 100 -> wraps to the minimum";
    dialog->Click(209, 125);
    EXPECT_EQ(100, spin->GetCurValue());
    // Three clicks give exactly three entries, all of them value changes. A button click passed on
    // to the parent would show up as an extra code.
    EXPECT_EQ((std::vector<UINT>{28, 28, 28}), Codes(kSpinId))
        << "the buttons' own clicks stay inside the spin box";
}

TEST_F(SpinSliderTest, SpinHighlightShowsOnlyWhileFocused) {
    // The four frames have one colour, so a change of state on focus cannot change the face. A
    // different pixel at the probe then comes from the highlight alone.
    const std::wstring face = TestSkins::WriteStrip(L"spinface", 40, 30, {kFace, kFace, kFace, kFace});
    auto* spin = dialog->MakeAs<Pelk::MSpinButton>(L"MSpinButton", kSpinId, CRect(20, 20, 140, 50));
    ASSERT_NE(nullptr, spin);
    ASSERT_EQ(1, spin->SetImage(face.c_str(), 4));
    spin->SetCurValue(7);
    // The highlight box: x from 5 to width - 23, 14 high around the middle;
    // probed right of the digit.
    const int probeX = 20 + 80;
    // The box spans x 20 to 140 and y 20 to 50, so the highlight covers x 25 to 117 and y 28 to
    // 42. The probe at (100, 35) is inside it, and the later one at y = 23 is above it but still
    // on the face.
    const int probeY = 20 + 15;
    ClientPixels unfocused = dialog->Capture();
    EXPECT_TRUE(unfocused.IsNear(probeX, probeY, kFace, 10));
    dialog->Manager().SetFocusControl(spin);
    ClientPixels focused = dialog->Capture();
    EXPECT_TRUE(focused.IsNear(probeX, probeY, kHighlightRgb, 12));
    EXPECT_TRUE(focused.IsNear(probeX, 20 + 3, kFace, 10)) << "only a 14-pixel band";
    dialog->Manager().SetFocusControl(nullptr);
    EXPECT_FALSE(spin->IsFocused());
    EXPECT_TRUE(dialog->Capture().IsNear(probeX, probeY, kFace, 10));
    TestSkins::Remove(face);
}

// --- slider -----------------------------------------------------------------------------

class SliderTest : public SpinSliderTest {
protected:
    // Builds the slider that the numbers in these tests depend on: 236 wide with a thumb of 36,
    // which leaves 200 pixels of travel. Over the range 0 to 10 each step moves the thumb by 20
    // pixels. It returns null when the control cannot be made, and the caller asserts on that.
    Pelk::MSlider* MakeSlider() {
        auto* slider = dialog->MakeAs<Pelk::MSlider>(L"MSlider", kSliderId, CRect(left, top, left + 236, top + 60));
        if (!slider) return nullptr;
        slider->SetImage(L"img_slider_back.png", 1);
        slider->SetThumbImage(L"img_thumb.png");
        return slider;
    }
    // The slider's corner in client coordinates. Positions are written as left + n, so n can be
    // put straight into the pick and placement formulas.
    const int left = 100;
    const int top = 100;
};

// The thumb's left edge is the value times the travel divided by the range: 5 * 200 / 10 = 100,
// and the maximum lands at 200, the end of the travel.
TEST_F(SliderTest, ThumbPlacementUsesTheRangeAsDivisor) {
    auto* slider = MakeSlider();
    ASSERT_NE(nullptr, slider);
    EXPECT_EQ(36, slider->GetThumbRect().Width());
    EXPECT_EQ(5, slider->SetProgress(5));
    EXPECT_EQ(left + 100, slider->GetThumbRect().left);
    EXPECT_EQ(10, slider->SetProgress(11)) << "clamped to the maximum";
    EXPECT_EQ(left + 200, slider->GetThumbRect().left);
    EXPECT_EQ(10, slider->SetProgress(-1)) << "a negative value changes nothing";
    // With a minimum of -5 the value -2 lies inside the range, yet it is still refused: the sign
    // is tested, not the range.
    slider->SetMinProgress(-5);
    EXPECT_EQ(10, slider->SetProgress(-2)) << "also with a negative minimum";
    EXPECT_TRUE(Codes(kSliderId).empty()) << "setting the value is silent";
}

// Picking and placing use different divisors, so the thumb need not land under the pointer. A
// press at 150 picks 8, and 8 puts the thumb at 160 to 196, to the right of the pointer. A press
// at 60 gives 60 * 11 / 200 = 3, and 3 puts the thumb at 60 to 96, which holds the pointer, so a
// drag begins.
TEST_F(SliderTest, PressOffTheThumbJumpsAndDragsOnlyWhenTheThumbLandsUnderIt) {
    auto* slider = MakeSlider();
    ASSERT_NE(nullptr, slider);
    slider->SetProgress(5);
    dialog->ClearLog();
    dialog->Press(left + 150, top + 10);
    // 150 * 11 / 200 = 8: the pick divides by the travel with one step more.
    EXPECT_EQ(8, slider->GetProgress());
    EXPECT_EQ(left + 160, slider->GetThumbRect().left);
    EXPECT_NE(2, slider->GetState()) << "the thumb is not under the pointer";
    dialog->Release(left + 150, top + 10);
    ASSERT_EQ(2u, Codes(kSliderId).size());
    // Code 8 reports a changed value and carries it in wParam, which here also happens to be 8.
    // Code 2 reports the end of the press.
    EXPECT_EQ(8u, dialog->Notifications(kSliderId)[0].code);
    EXPECT_EQ(8u, dialog->Notifications(kSliderId)[0].wParam);
    EXPECT_EQ(2u, dialog->Notifications(kSliderId)[1].code);

    dialog->ClearLog();
    dialog->Press(left + 60, top + 10);
    EXPECT_EQ(3, slider->GetProgress());
    EXPECT_EQ(2, slider->GetState()) << "the thumb landed under the pointer: a drag";
    // Two pixels further the value is still 3, so this move must not send a second code 8.
    dialog->MoveTo(left + 62, top + 10);
    dialog->MoveTo(left + 300, top + 10);
    EXPECT_EQ(10, slider->GetProgress()) << "dragged past the end";
    // Still past the end, and now lower down as well. The value stays 10, so this move adds
    // nothing to the log.
    dialog->MoveTo(left + 320, top + 40);
    dialog->MoveTo(left - 50, top + 10);
    EXPECT_EQ(0, slider->GetProgress()) << "and past the start";
    dialog->Release(left - 50, top + 10);
    EXPECT_EQ(0, slider->GetState());
    const auto events = dialog->Notifications(kSliderId);
    std::vector<std::pair<UINT, WPARAM>> seen;
    for (const auto& event : events) seen.emplace_back(event.code, event.wParam);
    // The press gives 3, the move to 300 stops at 10, the move to -50 stops at 0, and the release
    // reports 0 with code 2. The moves to 62 and 320 leave no entry.
    EXPECT_EQ((std::vector<std::pair<UINT, WPARAM>>{{8, 3}, {8, 10}, {8, 0}, {2, 0}}), seen)
        << "8 only on changes, 2 on the release";
}

// With the system's own pointer and button: a drag whose release is lost,
// because another window took the capture or the system cancelled the mouse
// mode, ends there: the thumb stops following the pointer, the parent hears
// the end of the press (code 2) once, and the window's input is its own again.
TEST_F(SliderTest, ADragEndsWhenTheCaptureIsTakenOrTheMouseModeCancelled) {
    // Both ways of losing the capture run on one dialog. Each round makes its own slider and
    // removes it at the end, so the second does not start from the state of the first.
    for (const bool cancelMode : {false, true}) {
        SCOPED_TRACE(cancelMode ? "WM_CANCELMODE" : "capture taken");
        auto* slider = MakeSlider();
        ASSERT_NE(nullptr, slider);
        ::SetForegroundWindow(dialog->Handle());
        dialog->PumpFor(50);
        // At 0 the thumb covers left to left + 36, so the press at left + 15 below lands on it and
        // starts a drag.
        slider->SetProgress(0);
        dialog->ClearLog();
        dialog->RealMoveTo(left + 15, top + 10);
        RealInput::Button(MOUSEEVENTF_LEFTDOWN);
        dialog->Pump();
        ASSERT_EQ(2, slider->GetState()) << "the press took the thumb";
        dialog->RealMoveTo(left + 100, top + 10);
        dialog->Pump();
        // 100 * 11 / 200 = 5 by integer division.
        ASSERT_EQ(5, slider->GetProgress()) << "the drag follows the pointer";

        // A second window of this same thread. Giving it the capture makes Windows send
        // WM_CAPTURECHANGED to the window that had it, while the button is still down.
        HWND other = ::CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 20, 20, nullptr,
                                       nullptr, nullptr, nullptr);
        ASSERT_NE(nullptr, other);
        // WM_CANCELMODE is sent and not posted, so the dialog has handled it before the checks go
        // on.
        if (cancelMode) {
            ::SendMessageW(dialog->Handle(), WM_CANCELMODE, 0, 0);
        } else {
            ::SetCapture(other);
        }
        dialog->Pump();
        // Compared with the drag state and not with 0, because the pointer still rests over the
        // slider and another state may be right.
        EXPECT_NE(2, slider->GetState()) << "the drag ended";
        // The button is still down here. A drag that was still alive would take the value to 10 at
        // this position.
        dialog->RealMoveTo(left + 200, top + 10);
        dialog->Pump();
        EXPECT_EQ(5, slider->GetProgress()) << "no longer following the pointer";
        ::ReleaseCapture();
        // The system's button is let go after the capture is released. Left down, it would carry
        // over into the real click below and into later tests.
        RealInput::Button(MOUSEEVENTF_LEFTUP);
        dialog->Pump();
        dialog->RealMoveTo(left + 180, top + 10);
        dialog->Pump();
        // Neither the late release nor the move to 180, which would pick 9, may change the value.
        EXPECT_EQ(5, slider->GetProgress());
        const auto events = dialog->Notifications(kSliderId);
        std::vector<UINT> ends;
        for (const auto& event : events) {
            if (event.code == 2) ends.push_back(event.code);
        }
        EXPECT_FALSE(ends.empty()) << "the end of the press is reported";
        ::DestroyWindow(other);

        // A new press elsewhere in the window goes where it lands.
        dialog->ClearLog();
        dialog->RealClick(left + 150, top + 10);
        dialog->Pump();
        EXPECT_EQ(8, slider->GetProgress());
        // The next round makes a slider with the same id and place, so this one has to go first.
        dialog->Manager().RemoveControl(slider);
        dialog->Pump();
    }
}

// A wheel step changes the value by one and reports code 2, the code a finished press sends, with
// no code 8 before it. At either end the step changes nothing and sends nothing.
TEST_F(SliderTest, WheelStepsAndStopsAtTheEnds) {
    auto* slider = MakeSlider();
    ASSERT_NE(nullptr, slider);
    slider->SetProgress(10);
    dialog->ClearLog();
    // The second argument is the direction: 0 steps up and 1 steps down. The call returns 1 even
    // at the maximum, where the value cannot move.
    EXPECT_EQ(1, slider->OnControlScroll(1, 0, CPoint(left + 10, top + 10)));
    EXPECT_EQ(10, slider->GetProgress());
    EXPECT_TRUE(Codes(kSliderId).empty()) << "nothing at the maximum";
    EXPECT_EQ(1, slider->OnControlScroll(1, 1, CPoint(left + 10, top + 10)));
    EXPECT_EQ(9, slider->GetProgress());
    EXPECT_EQ((std::vector<UINT>{2}), Codes(kSliderId));
    slider->SetProgress(0);
    dialog->ClearLog();
    // A delta of -120 is one wheel notch towards the user and steps down; +120 steps up.
    dialog->Wheel(left + 10, top + 10, -120);
    EXPECT_EQ(0, slider->GetProgress());
    EXPECT_TRUE(Codes(kSliderId).empty()) << "nothing at the minimum";
    dialog->Wheel(left + 10, top + 10, 120);
    EXPECT_EQ(1, slider->GetProgress());
    EXPECT_EQ((std::vector<UINT>{2}), Codes(kSliderId));
}

// Covers the divisors that can become zero or negative: the range, when the maximum is not above
// the minimum, and the travel, when the slider is no wider than its thumb.
TEST_F(SliderTest, EmptyRangeAndNarrowSliderNeverDivideByZero) {
    auto* slider = MakeSlider();
    ASSERT_NE(nullptr, slider);
    slider->SetMaxProgress(0);
    // The same rectangle is set again so that the thumb is placed with the range just given.
    slider->SetControlRect(slider->GetRect());
    EXPECT_EQ(left, slider->GetThumbRect().left) << "max == min: the thumb stays at the start";
    slider->SetMinProgress(4);
    slider->SetMaxProgress(2);
    slider->SetControlRect(slider->GetRect());
    EXPECT_EQ(left, slider->GetThumbRect().left) << "max < min";
    // Drawing also has to get through the reversed range of 4 to 2.
    dialog->Capture();

    slider->SetMinProgress(3);
    slider->SetMaxProgress(9);
    // 30 pixels are fewer than the thumb's 36, so the travel would be -6 and there is nothing a
    // press could be divided by.
    slider->SetControlRect(CRect(left, top, left + 30, top + 60));
    dialog->Press(left + 20, top + 10);
    EXPECT_EQ(3, slider->GetProgress()) << "no travel: a press gives the minimum";
    dialog->Release(left + 20, top + 10);
}

TEST_F(SliderTest, DrawsTheFilledTrackUpToTheThumbAndTheLabel) {
    auto* slider = MakeSlider();
    ASSERT_NE(nullptr, slider);
    slider->SetTitle(L"Speed ");
    slider->SetTextColor(Gdiplus::Color(0xFFFFFFFF));
    // At 5 the thumb covers 100 to 136, so the probe at 40 lies in the filled part and the one at
    // 200 in the empty part.
    slider->SetProgress(5);
    const ClientPixels shown = dialog->Capture();
    shown.SaveForTest();
    // The label band at the bottom holds text; with show text off it is empty.
    const RECT label{left, top + 40, left + 236, top + 60};
    // Asks for more than a handful of pixels that differ from the background, without depending on
    // the exact shapes of the font.
    EXPECT_GT(shown.CountOther(label, kBack), 10);
    // The filled part (upper half of the track) differs from the empty part.
    const DWORD filled = shown.At(left + 40, top + 18);
    const DWORD empty = shown.At(left + 200, top + 18);
    EXPECT_FALSE(ClientPixels::Near(filled, empty, 20));
    EXPECT_FALSE(ClientPixels::Near(filled, kBack, 20));
    slider->SetShowText(0);
    // The slider is updated after the switch, so the next capture shows it without the text. The
    // band must then match the background in every pixel.
    slider->UpdateControl(1, 0);
    EXPECT_EQ(0, dialog->Capture().CountOther(label, kBack));
}

} // namespace
