// The control test harness itself: what the probe dialog logs and on which
// thread, that its posted and real input reach the controls as the paint
// manager routes them, the layered variant, the tick driver's thread, firing
// a control's window timer by key, and the readback's boundary checks.
#include <gtest/gtest.h>

#include <atomic>

#include "ClientPixels.h"
#include "MButton.h"
#include "PaintManager.h"
#include "ProbeDialog.h"
#include "RecordingControl.h"
#include "ScopedControlClass.h"
#include "TestSkins.h"
#include "TickDriver.h"

namespace {

using Call = RecordingControl::Call;

// A control that runs a window timer under key 42 and ticks on the
// multimedia timer, counting both and the threads they came on.
class TimedControl : public Pelk::MControl {
public:
    TimedControl(Pelk::MObject* parent, UINT id, CRect rect, int visible, int enabled)
        : MControl(parent, id, rect, visible, enabled, 1) {
        SetRunTimer(1);
    }
    void DrawControl(HDC&, CRect) override {}
    // Both kinds of timer end here: ticks from TickDriver's thread and window timers fired on the
    // dialog's thread. The thread id is what tells them apart.
    int OnControlTimer() override {
        ++calls;
        thread = GetCurrentThreadId();
        return 1;
    }

    // Atomic because TickDriver calls the handler on its own thread while the test reads the
    // values from another.
    std::atomic<int> calls{0};
    std::atomic<DWORD> thread{0};
};

TEST(ControlHarness, LogsNotificationsAndRepaintsInOrderWithTheirThread) {
    ProbeDialog dialog;
    auto* button = dialog.MakeAs<Pelk::MButton>(L"MButton", 9, CRect(10, 10, 110, 40), L"x");
    ASSERT_NE(nullptr, button);
    // Drops whatever making the button logged, so that log[0] is the repaint asked for below.
    dialog.ClearLog();
    button->UpdateControl(1, 0);
    button->SendMessageW(2, 5, 6);
    const auto log = dialog.Log();
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ(ProbeDialog::Event::Kind::Repaint, log[0].kind);
    EXPECT_EQ(1, log[0].flag);
    EXPECT_EQ(ProbeDialog::Event::Kind::Notify, log[1].kind);
    EXPECT_EQ(9u, log[1].id);
    EXPECT_EQ(5u, log[1].wParam);
    EXPECT_EQ(6, log[1].lParam);
    EXPECT_EQ(dialog.UiThread(), log[1].thread);
    // The same two events as text for control 9: R with the repaint flag, then N with the
    // notification code.
    EXPECT_EQ("R1 N2", dialog.Trace(9));
}

TEST(ControlHarness, PostedMouseWheelAndKeysReachTheControl) {
    ScopedControlClass<RecordingControl, Pelk::ConstructorForm::VisibleEnabled> recording(L"MPicture");
    // The record is static and shared by the RecordingControl objects of all tests. Calls left
    // from an earlier test would spoil the exact counts below.
    RecordingControl::Log().clear();
    ProbeDialog dialog;
    ASSERT_NE(nullptr, dialog.Make(L"MPicture", 3, CRect(100, 100, 200, 200)));
    dialog.MoveTo(150, 150);
    dialog.Press(150, 150);
    dialog.Release(150, 150);
    // A delta of -120 is one wheel notch towards the user. The control is told a direction, 1
    // here, and not the raw delta.
    dialog.Wheel(150, 150, -120);
    dialog.Key(VK_SPACE);
    EXPECT_FALSE(RecordingControl::Calls(3, Call::Move).empty());
    EXPECT_EQ(1u, RecordingControl::Calls(3, Call::Down).size());
    EXPECT_EQ(1u, RecordingControl::Calls(3, Call::Up).size());
    ASSERT_EQ(1u, RecordingControl::Calls(3, Call::Scroll).size());
    EXPECT_EQ(1u, RecordingControl::Calls(3, Call::Scroll)[0].value) << "towards the user";
    ASSERT_EQ(1u, RecordingControl::Calls(3, Call::Key).size());
    EXPECT_EQ(static_cast<UINT>(VK_SPACE), RecordingControl::Calls(3, Call::Key)[0].value);
    EXPECT_EQ(0u, RecordingControl::Calls(3, Call::Key)[0].extra) << "no modifier held";
}

TEST(ControlHarness, RealInputCarriesTheSystemsModifierState) {
    ScopedControlClass<RecordingControl, Pelk::ConstructorForm::VisibleEnabled> recording(L"MPicture");
    RecordingControl::Log().clear();
    ProbeDialog dialog;
    ASSERT_NE(nullptr, dialog.Make(L"MPicture", 3, CRect(100, 100, 200, 200)));
    dialog.RealMoveTo(150, 150);
    dialog.RealKey('A', VK_SHIFT);
    // Shift goes down before the letter and may be recorded as a key of its own, so the number of
    // calls is left open and only the last one is checked.
    const auto keys = RecordingControl::Calls(3, Call::Key);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(static_cast<UINT>('A'), keys.back().value);
    EXPECT_NE(0u, keys.back().extra) << "Shift read from GetKeyState";
}

TEST(ControlHarness, LayeredDialogKeepsItsClassAndReadsBackFromTheScreen) {
    // Four frames of 40 by 30 pixels, one colour each, so the colour read back tells which frame
    // was drawn.
    const std::wstring strip = TestSkins::WriteStrip(L"harness", 40, 30, {0xC03030, 0x30C030, 0x3030C0, 0x808020});
    ProbeDialog dialog(true);
    EXPECT_STREQ(L"MDialog", dialog.GetClassNameW());
    EXPECT_NE(0, GetWindowLongPtrW(dialog.Handle(), GWL_EXSTYLE) & WS_EX_LAYERED);
    auto* button = dialog.MakeAs<Pelk::MButton>(L"MButton", 1, CRect(200, 100, 300, 140));
    ASSERT_NE(nullptr, button);
    button->SetImage(strip.c_str(), 4);
    const ClientPixels pixels = dialog.Capture();
    EXPECT_EQ(ProbeDialog::kWidth, pixels.Width());
    EXPECT_EQ(ProbeDialog::kHeight, pixels.Height());
    // The point (250, 120) is the middle of the button, which spans 200 to 300 and 100 to 140.
    // Nothing has touched the button, so it shows the first frame.
    EXPECT_TRUE(pixels.IsNear(250, 120, 0xC03030, 10));
    TestSkins::Remove(strip);
}

TEST(ControlHarness, TickDriverTicksFromItsOwnThread) {
    ScopedControlClass<TimedControl, Pelk::ConstructorForm::VisibleEnabled> timed(L"MPicture");
    ProbeDialog dialog;
    auto* control = dynamic_cast<TimedControl*>(dialog.Make(L"MPicture", 4, CRect(0, 0, 10, 10)));
    ASSERT_NE(nullptr, control);
    // The control has to be on the multimedia timer before the driver ticks, or the count below
    // would stay at 0.
    control->AddMTimer();
    TickDriver ticks(dialog.Manager());
    ticks.Tick(3);
    // The count is read as soon as Tick returns, so this relies on Tick waiting until its three
    // calls are done.
    EXPECT_EQ(3, control->calls.load());
    EXPECT_EQ(ticks.ThreadId(), control->thread.load());
    EXPECT_NE(dialog.UiThread(), ticks.ThreadId());
}

TEST(ControlHarness, FiresAControlsWindowTimerByKey) {
    ScopedControlClass<TimedControl, Pelk::ConstructorForm::VisibleEnabled> timed(L"MPicture");
    ProbeDialog dialog;
    auto* control = dynamic_cast<TimedControl*>(dialog.Make(L"MPicture", 4, CRect(0, 0, 10, 10)));
    ASSERT_NE(nullptr, control);
    EXPECT_FALSE(FireControlTimer(dialog.Manager(), control, 42)) << "no timer yet";
    // A minute is far longer than the test runs, so the timer does not expire by itself and the
    // single call counted below comes from FireControlTimer.
    ASSERT_EQ(1, dialog.Manager().SetTimer(control, 42, 60000));
    EXPECT_NE(0u, dialog.Manager().GetTimerId(control, 42));
    // Timers are found by control and key together. A key that was never set gives id 0, which is
    // no timer.
    EXPECT_EQ(0u, dialog.Manager().GetTimerId(control, 43));
    ASSERT_TRUE(FireControlTimer(dialog.Manager(), control, 42));
    EXPECT_EQ(1, control->calls.load());
    EXPECT_EQ(dialog.UiThread(), control->thread.load());
    dialog.Manager().KillTimer(control, 42);
    EXPECT_FALSE(FireControlTimer(dialog.Manager(), control, 42)) << "a stopped timer";
}

TEST(ControlHarness, BoundaryChecksFindABorderedFrame) {
    const std::wstring strip =
        TestSkins::WriteBorderedStrip(L"bordered", 40, 30, {0x2040C0, 0x20C040, 0xC04020, 0x808080}, 0xFFFFFF, 2);
    ProbeDialog dialog;
    // With a black background, anything Marks finds that is not black was drawn by the button.
    dialog.Manager().SetBackColor(RGB(0, 0, 0), RGB(0, 0, 0));
    auto* button = dialog.MakeAs<Pelk::MButton>(L"MButton", 1, CRect(100, 100, 220, 130));
    ASSERT_NE(nullptr, button);
    // The frame of 4 pixels is wider than the 2-pixel border, so the border lies wholly in the
    // part that is not stretched. Stretching the 40-pixel picture plainly to 120 would make the
    // border 6 pixels wide.
    button->SetFrameSize(4);
    button->SetImage(strip.c_str(), 4);
    const ClientPixels pixels = dialog.Capture();
    // A nine-grid keeps the 2-pixel border at the edges however wide.
    EXPECT_EQ(100, pixels.FirstInRow(115, 0xFFFFFF, 90, 230));
    // The right edge of a rectangle is exclusive: a button from 100 to 220 has its last column at
    // 219. The two border columns are 218 and 219, which leaves 217 as the last one of the fill.
    EXPECT_EQ(219, pixels.LastInRow(115, 0xFFFFFF, 90, 230));
    EXPECT_EQ(102, pixels.FirstInRow(115, 0x2040C0, 90, 230));
    EXPECT_EQ(217, pixels.LastInRow(115, 0x2040C0, 90, 230));
    EXPECT_EQ(100, pixels.FirstInColumn(160, 0xFFFFFF, 90, 140));
    EXPECT_EQ(129, pixels.LastInColumn(160, 0xFFFFFF, 90, 140));
    const RECT marks = pixels.Marks(RECT{80, 80, 240, 150}, 0x000000);
    EXPECT_EQ((RECT{100, 100, 220, 130}).left, marks.left);
    // Marks gives a rectangle with an exclusive bottom, hence 130, while LastInColumn above names
    // the last pixel itself, 129.
    EXPECT_EQ(130, marks.bottom);
    // The button is 120 by 30, and taking 2 pixels off each side leaves 116 by 26. Every pixel
    // inside the border must have the fill colour, so a gap or a smeared edge changes the count.
    EXPECT_EQ(116 * 26, pixels.Count(RECT{102, 102, 218, 128}, 0x2040C0, 4));
    EXPECT_FALSE(pixels.SaveForTest().empty());
    TestSkins::Remove(strip);
}

} // namespace
